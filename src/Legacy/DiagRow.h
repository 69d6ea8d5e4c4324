#pragma once

#include "Legacy/IdLists.h"
#include "Legacy/RowText.h"

#include <cstdint>

// One diagnostic entity of Diag.txt with its payload struct.
struct DiagRow {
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
};
