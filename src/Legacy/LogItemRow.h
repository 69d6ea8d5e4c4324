#pragma once

#include "Legacy/IdLists.h"
#include "Legacy/RowText.h"

#include <cstdint>

// One log item of LogItem.txt.
struct LogItemRow {
    std::uint32_t code = 0;              // the log code
    IdSet categoryIds;                   // the categories it is listed in
    bool flag = false;
    RowText name = Lang::String();
    std::int32_t descriptionId = -1;     // not in the file

    std::uint32_t key() const { return code; }
};
