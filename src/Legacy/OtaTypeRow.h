#pragma once

#include "Legacy/IdLists.h"
#include "Legacy/RowText.h"

#include <cstdint>

// One over-the-air message type of OTAType.txt.
struct OtaTypeRow {
    std::uint32_t code = 0;
    IdList ids;                          // the ids that go with the code, in file order
    IdSet categoryIds;                   // the categories it is listed in
    RowText name = Lang::String();
    std::int32_t descriptionId = -1;     // not in the file

    // code followed by ids, compared element by element, a prefix first.
    IdList key() const;
};
