#pragma once

#include "Legacy/LineNotes.h"
#include "Legacy/RowText.h"

#include <cstddef>
#include <cstdint>

// One field definition of Field.txt:
// id ^ "name" ^ sizeBits ^ kind ^ type ^ hexDisplay [^ descriptionId [^ internalFlag]].
struct FieldRow {
    static constexpr std::size_t columns = 8;
    static constexpr std::size_t minFields = 6;

    // The size that stands for no fixed size (written -1).
    static constexpr std::uint32_t unsized = 0xFFFFFFFFu;

    std::uint32_t id = 0;
    std::uint32_t sizeBits = 0;          // size in bits; unsized for no fixed size
    std::int32_t kind = -1;              // 0 a plain value, 1 or 2 an enumeration
    std::uint32_t type = 0;              // kind 0: a type code 0 to 17; else an enum's id
    bool hexDisplay = false;             // the value is shown in hexadecimal
    bool internalFlag = false;           // an internal (proprietary) field
    std::int32_t descriptionId = -1;     // a description, -1 none
    RowText name = Lang::String();

    std::uint32_t key() const { return id; }

    // Reads a line into this default row; false when it has too few fields or
    // the row breaks its rule. notes receives doubts about a line that reads.
    bool parse(const Lang::String& line, LineNotes& notes);

    // name non-empty and free of "^" and ","; kind 0, 1 or 2; descriptionId
    // at least -1; sizeBits fits the kind: 1 to 32 for an enumeration, and
    // for a plain value the range of its type code (sizeFits).
    bool isValid() const;

    // Whether a plain value of type code typeCode may be sizeBits wide; false
    // for a code outside 0 to 17.
    static bool sizeFits(std::uint32_t typeCode, std::uint32_t sizeBits);

    // The line as written, always with all eight columns; false for a row
    // that breaks its rule.
    bool toLine(Lang::String& line) const;
};
