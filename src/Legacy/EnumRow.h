#pragma once

#include "Legacy/LineNotes.h"
#include "Legacy/RowText.h"

#include <cstddef>
#include <cstdint>

// One enumeration of Enum.txt: id ^ "name" ^ descriptionId ^ internalFlag.
struct EnumRow {
    static constexpr std::size_t columns = 4;
    static constexpr std::size_t minFields = 4;

    std::uint32_t id = 0;
    bool internalFlag = false;          // an internal (proprietary) enumeration
    std::int32_t descriptionId = -1;    // a description, -1 none
    RowText name = Lang::String();

    std::uint32_t key() const { return id; }

    // As CategoryRow::parse.
    bool parse(const Lang::String& line, LineNotes& notes);
    // name non-empty, descriptionId at least -1.
    bool isValid() const;
    // As CategoryRow::toLine.
    bool toLine(Lang::String& line) const;
};
