#pragma once

#include "Legacy/IdLists.h"
#include "Legacy/RowText.h"

#include <cstdint>

// One NV item of NVItem.txt.
struct NvItemRow {
    IdSet categoryIds;                   // the categories it is listed in
    std::uint32_t id = 0;
    RowText name = Lang::String();
    std::int32_t descriptionId = -1;     // a description, -1 none

    std::uint32_t key() const { return id; }
};
