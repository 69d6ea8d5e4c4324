#pragma once

#include "Legacy/RowText.h"

#include <cstdint>

// One field definition of Field.txt.
struct FieldRow {
    std::uint32_t id = 0;
    std::uint32_t sizeBits = 0;          // size in bits; 4294967295 for no fixed size
    std::int32_t kind = -1;              // 0 a plain value, 1 or 2 an enumeration
    std::uint32_t type = 0;              // kind 0: a type code 0 to 17; else an enum's id
    bool hexDisplay = false;             // the value is shown in hexadecimal
    bool internalFlag = false;           // an internal (proprietary) field
    std::int32_t descriptionId = -1;     // a description, -1 none
    RowText name = Lang::String();

    std::uint32_t key() const { return id; }
};
