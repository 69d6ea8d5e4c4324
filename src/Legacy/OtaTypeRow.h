#pragma once

#include "Legacy/IdLists.h"
#include "Legacy/LineNotes.h"
#include "Legacy/RowText.h"

#include <cstddef>
#include <cstdint>

// One over-the-air message type of OTAType.txt.
// code ^ ids ^ "name" ^ "categoryIds"; the code in any base, written
// "0x%04X"; ids a quoted list, or unquoted one number.
struct OtaTypeRow {
    static constexpr std::size_t columns = 4;
    static constexpr std::size_t minFields = 4;

    std::uint32_t code = 0;
    IdList ids;                          // the ids that go with the code, in file order
    IdSet categoryIds;                   // the categories it is listed in
    RowText name = Lang::String();
    std::int32_t descriptionId = -1;     // not in the file

    // code followed by ids, compared element by element, a prefix first.
    IdList key() const;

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
