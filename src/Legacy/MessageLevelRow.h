#pragma once

#include "Legacy/IdLists.h"
#include "Legacy/RowText.h"

#include <cstdint>
#include <utility>

// One debug-message level of MessageLevel.txt.
struct MessageLevelRow {
    using Key = std::pair<std::uint32_t, std::uint32_t>; // (ssid, level)

    std::uint32_t ssid = 0;              // the subsystem id
    std::uint32_t level = 0;
    IdSet categoryIds;                   // the categories it is listed in
    RowText name = Lang::String();
    std::int32_t descriptionId = -1;     // not in the file

    Key key() const { return {ssid, level}; }
};
