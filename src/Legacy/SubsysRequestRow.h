#pragma once

#include "Legacy/IdLists.h"
#include "Legacy/LineNotes.h"
#include "Legacy/RowText.h"

#include <cstddef>
#include <cstdint>
#include <utility>

// One subsystem request or response of SubsysRequest.txt or SubsysResponse.txt.
// subsystemId ^ commandCode ^ "name" ^ "categoryIds".
struct SubsysRequestRow {
    static constexpr std::size_t columns = 4;
    static constexpr std::size_t minFields = 4;

    using Key = std::pair<std::uint32_t, std::uint32_t>; // (subsystemId, commandCode)

    std::uint32_t subsystemId = 0;
    std::uint32_t commandCode = 0;
    IdSet categoryIds;                   // the categories it is listed in
    RowText name = Lang::String();
    std::int32_t descriptionId = -1;     // not in the file

    Key key() const { return {subsystemId, commandCode}; }

    // Reads a line into this default row; false when it has too few fields or
    // the row breaks its rule. notes receives doubts about a line that reads.
    bool parse(const Lang::String& line, LineNotes& notes);

    // categoryIds not empty, each at least -1; name non-empty; descriptionId
    // at least -1.
    bool isValid() const;

    // The line as written; false for a row that breaks its rule or holds a
    // text that a line cannot carry.
    bool toLine(Lang::String& line) const;
};
