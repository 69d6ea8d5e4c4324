#pragma once

#include "Legacy/IdLists.h"
#include "Legacy/RowText.h"

#include <cstdint>

// One event of EventID.txt.
struct EventIdRow {
    std::uint32_t id = 0;
    IdSet categoryIds;                   // the categories it is listed in
    RowText name = Lang::String();
    std::int32_t descriptionId = -1;     // a description, -1 none

    std::uint32_t key() const { return id; }
};
