#pragma once

#include "Legacy/LineNotes.h"
#include "Legacy/RowText.h"

#include <cstddef>
#include <cstdint>

// One node of a category tree, from any category file:
// id ^ "name" ^ descriptionId ^ parentId.
struct CategoryRow {
    static constexpr std::size_t columns = 4;
    static constexpr std::size_t minFields = 4;

    std::uint32_t id = 0;
    std::int32_t parentId = -1;          // a category of the same file, -1 for a root
    RowText name = Lang::String();
    std::int32_t descriptionId = -1;     // a description, -1 none

    std::uint32_t key() const { return id; }

    // Reads a line into this default row; false when it has too few fields or
    // the row breaks its rule. notes receives doubts about a line that reads.
    bool parse(const Lang::String& line, LineNotes& notes);

    // name non-empty; both ids at least -1.
    bool isValid() const;

    // The line as written; false for a row that breaks its rule or holds a
    // text that a line cannot carry.
    bool toLine(Lang::String& line) const;
};
