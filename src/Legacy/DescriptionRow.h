#pragma once

#include "Legacy/LineNotes.h"
#include "Legacy/RowText.h"

#include <cstddef>
#include <cstdint>

// One description text of Description.txt: id ^ "text".
struct DescriptionRow {
    static constexpr std::size_t columns = 2;
    static constexpr std::size_t minFields = 2;

    std::uint32_t id = 0;
    RowText text = Lang::String();

    std::uint32_t key() const { return id; }

    // As CategoryRow::parse.
    bool parse(const Lang::String& line, LineNotes& notes);
    // text non-empty.
    bool isValid() const;
    // As CategoryRow::toLine.
    bool toLine(Lang::String& line) const;
};
