#pragma once

#include "Legacy/LineNotes.h"
#include "Legacy/MergeIdMap.h"
#include "Legacy/RowText.h"

#include <cstddef>
#include <cstdint>
#include <utility>

// One fragment of Struct.txt: a member of the struct structId, at index.
// structId ^ index ^ elementKind ^ elementId ^ "name" ^ offsetBits ^
// specifierKind ^ "specifierText".
struct StructRow {
    static constexpr std::size_t columns = 8;
    static constexpr std::size_t minFields = 8;

    // (structId, index): a struct's fragments in order, index 0 first.
    using Key = std::pair<std::uint32_t, std::uint32_t>;

    // What a fragment is (elementKind).
    enum ElementKind : std::int32_t {
        fieldElement = 0,        // elementId is a field
        structElement = 1,       // elementId is a nested struct
        bitPadding = 2,          // elementId bits of padding, 1 to 2^31 - 1
        lengthInBits = 3,        // the field elementId holds the struct's length in bits
        lengthInBytes = 4,       // the same, in bytes
        bytePadding = 5,
        bigEndian = 6,           // the struct is big-endian; fragment 0 only
        littleEndian = 7,        // the struct is little-endian; fragment 0 only
    };

    // What specifierText says (specifierKind).
    enum SpecifierKind : std::int32_t {
        noSpecifier = 0,         // the empty text
        fixedCount = 1,          // an element count
        countField = 2,          // the field that holds the count
        unchecked3 = 3,          // any text, not read
        unchecked4 = 4,          // any text, not read
        condition = 5,           // field, operator and value: the member is present when it holds
        fieldDifference = 6,     // two fields whose difference is the count
        operation = 7,           // field, operator and value: the count
        stringLength8 = 8,       // the field that holds a string member's length
        stringLength9 = 9,
        stringLength10 = 10,
    };

    std::uint32_t structId = 0;
    std::uint32_t index = 0;
    std::int32_t offsetBits = 0;         // fixed bit offset of the member, -1 none
    std::int32_t elementKind = -1;       // what the fragment is, 0 to 7
    std::uint32_t elementId = 0;         // the id or number the element kind refers to
    std::int32_t specifierKind = -1;     // what specifierText says, 0 to 10
    RowText specifierText = Lang::String();
    RowText name = Lang::String();       // the member's name, may be empty

    Key key() const { return {structId, index}; }

    // Reads a line into this default row; false when it has too few fields or
    // the row breaks its rule. notes receives doubts about a line that reads.
    bool parse(const Lang::String& line, LineNotes& notes);

    // elementKind 0 to 7 and specifierKind 0 to 10; both texts present; the
    // byte order kinds only at index 0; padding of bits not 0; the
    // specifier's text as its kind needs: empty for none, not empty for
    // kinds 1, 2 and 5 to 10, anything for 3 and 4; a string length only on
    // a field.
    bool isValid() const;

    // The line as written; false for a row that breaks its rule or holds a
    // text that a line cannot carry.
    bool toLine(Lang::String& line) const;

    // This fragment with the ids of another database replaced by their
    // mappings, made through its line: the struct id through structMap, the
    // element id through fieldMap for a field or a length field (element
    // kinds 0, 3 and 4) and through structMap for a nested struct, and the
    // field ids inside the specifier text (kinds 2, 5 to 10). A fragment
    // that breaks its rule, a specifier text that does not read, or an id
    // that its map lacks gives a default (invalid) fragment. The maps are
    // only searched.
    StructRow translateIds(const MergeIdMap& fieldMap, const MergeIdMap& structMap) const;
};
