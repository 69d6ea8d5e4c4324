#pragma once

#include "Legacy/LineNotes.h"
#include "Legacy/RowText.h"

#include <cstddef>
#include <cstdint>
#include <utility>

// One named value of an enumeration, of EnumEntry.txt:
// enumId ^ value ^ "name" [^ descriptionId].
struct EnumEntryRow {
    static constexpr std::size_t columns = 4;
    static constexpr std::size_t minFields = 3;

    // (enumId, value), the value ordered as a signed number.
    using Key = std::pair<std::uint32_t, std::int32_t>;

    std::uint32_t enumId = 0;
    std::int32_t value = -1;            // -1 too when the column held no number
    bool hexValue = false;              // the value was written with "0x" and is written so again
    RowText name = Lang::String();
    std::int32_t descriptionId = -1;    // a description, -1 none

    Key key() const { return {enumId, value}; }

    // As CategoryRow::parse. The value is read strictly in base 0; a text
    // that is no number gives -1 and a note, and the row is still read.
    bool parse(const Lang::String& line, LineNotes& notes);
    // name non-empty, descriptionId at least -1.
    bool isValid() const;
    // As CategoryRow::toLine; the value in "0x%X" with hexValue, else "%d".
    bool toLine(Lang::String& line) const;
};
