#pragma once

#include "Legacy/RowText.h"

#include <cstdint>
#include <utility>

// One fragment of Struct.txt: a member of the struct structId, at index.
struct StructRow {
    // (structId, index): a struct's fragments in order, index 0 first.
    using Key = std::pair<std::uint32_t, std::uint32_t>;

    std::uint32_t structId = 0;
    std::uint32_t index = 0;
    std::int32_t offsetBits = 0;         // fixed bit offset of the member, -1 none
    std::int32_t elementKind = -1;       // what the fragment is, 0 to 7
    std::uint32_t elementId = 0;         // the id or number the element kind refers to
    std::int32_t specifierKind = -1;     // what specifierText says, 0 to 10
    RowText specifierText = Lang::String();
    RowText name = Lang::String();       // the member's name, may be empty

    Key key() const { return {structId, index}; }
};
