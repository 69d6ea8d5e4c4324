#pragma once

#include "Legacy/IdLists.h"
#include "Legacy/RowText.h"

#include <cstdint>
#include <utility>

// One subsystem request or response of SubsysRequest.txt or SubsysResponse.txt.
struct SubsysRequestRow {
    using Key = std::pair<std::uint32_t, std::uint32_t>; // (subsystemId, commandCode)

    std::uint32_t subsystemId = 0;
    std::uint32_t commandCode = 0;
    IdSet categoryIds;                   // the categories it is listed in
    RowText name = Lang::String();
    std::int32_t descriptionId = -1;     // not in the file

    Key key() const { return {subsystemId, commandCode}; }
};
