#pragma once

#include "Legacy/IdLists.h"
#include "Legacy/LineNotes.h"
#include "Legacy/RowText.h"

#include <cstddef>
#include <cstdint>

// One diagnostic entity of Diag.txt with its payload struct:
// type ^ "keyIds after the first" ^ "name" ^ structId ^ formatSpecifierId
// [^ internalFlag [^ extFormatSpecifierId [^ auxValue [^ auxFlag]]]].
struct DiagRow {
    static constexpr std::size_t columns = 9;
    static constexpr std::size_t minFields = 5;

    std::int32_t type = -1;                 // the entity kind, 0 to 11
    IdList keyIds;                          // type first, then the ids of its second column
    std::int32_t structId = -1;             // the payload struct, -1 none
    std::int32_t formatSpecifierId = -1;    // a Format Specifier row, -1 none
    bool internalFlag = false;              // an internal (proprietary) entity
    std::int32_t auxValue = 0;              // carried through unchanged
    bool auxFlag = false;                   // carried through unchanged
    std::int32_t extFormatSpecifierId = -1; // an Extended Format Specifier row, -1 none
    RowText name = Lang::String();

    // Compared element by element, a prefix first.
    const IdList& key() const { return keyIds; }

    // Reads a line into this default row; false when it has too few fields or
    // the row breaks its rule. notes receives doubts about a line that reads.
    // Ids of the second column that are no number are dropped.
    bool parse(const Lang::String& line, LineNotes& notes);

    // type 0 to 11; at least two key ids, the first equal to type; structId
    // and formatSpecifierId at least -1; name non-empty.
    bool isValid() const;

    // The line as written: six columns when the last three fields hold what
    // a six-column line reads back with (no extended format specifier, an
    // auxiliary value of 0, a clear auxiliary flag), otherwise nine. False
    // for a row that breaks its rule or holds a text a line cannot carry.
    bool toLine(Lang::String& line) const;
};
