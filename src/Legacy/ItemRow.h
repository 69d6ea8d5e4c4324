#pragma once

#include "Legacy/IdLists.h"
#include "Legacy/LineNotes.h"
#include "Legacy/RowText.h"

#include <cstddef>
#include <cstdint>

// One item of a file that lists items by id in categories (EventID.txt,
// NVItem.txt, Display.txt).
// id ^ "name" ^ "categoryIds" ^ descriptionId.
struct ItemRow {
    static constexpr std::size_t columns = 4;
    static constexpr std::size_t minFields = 4;

    std::uint32_t id = 0;
    IdSet categoryIds;                   // the categories it is listed in
    RowText name = Lang::String();
    std::int32_t descriptionId = -1;     // a description, -1 none

    std::uint32_t key() const { return id; }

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
