#pragma once

#include "Legacy/IdLists.h"
#include "Legacy/RowText.h"

#include <cstdint>

// One diagnostic request or response of DiagRequest.txt or DiagResponse.txt.
struct DiagRequestRow {
    std::uint32_t id = 0;                // 0 to 255
    IdSet categoryIds;                   // the categories it is listed in
    RowText name = Lang::String();
    std::int32_t descriptionId = -1;     // not in the file

    std::uint32_t key() const { return id; }
};
