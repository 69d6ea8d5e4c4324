#pragma once

#include "Legacy/IdLists.h"
#include "Legacy/LineNotes.h"
#include "Legacy/RowText.h"

#include <cstddef>
#include <cstdint>

// One diagnostic request or response of DiagRequest.txt or DiagResponse.txt.
// id ^ "name" ^ "categoryIds"; an id above 255 fails the line.
struct DiagRequestRow {
    static constexpr std::size_t columns = 3;
    static constexpr std::size_t minFields = 3;

    std::uint32_t id = 0;                // 0 to 255
    IdSet categoryIds;                   // the categories it is listed in
    RowText name = Lang::String();
    std::int32_t descriptionId = -1;     // not in the file

    std::uint32_t key() const { return id; }

    // Reads a line into this default row; false when it has too few fields or
    // the row breaks its rule. notes receives doubts about a line that reads.
    bool parse(const Lang::String& line, LineNotes& notes);

    // categoryIds not empty, each at least -1; name non-empty.
    bool isValid() const;

    // The line as written; false for a row that breaks its rule or holds a
    // text that a line cannot carry.
    bool toLine(Lang::String& line) const;
};
