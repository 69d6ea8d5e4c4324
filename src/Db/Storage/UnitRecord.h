#pragma once

#include "Db/Storage/RecordText.h"
#include "Lang/TypeName.h"

#include <cstddef>
#include <cstdint>

namespace Db {

// The row of one unit in __tblUnits. 36 bytes, little-endian:
//
//   byte 0  id    the unit id
//   byte 4  name  32 bytes of UTF-8
#pragma pack(push, 4)
struct UnitRecord {
    std::int32_t id;    // unit id
    UnitNameText name;  // unit name ("s", "Hz", ...)
};
#pragma pack(pop)

static_assert(sizeof(UnitRecord) == 36);
static_assert(offsetof(UnitRecord, id) == 0);
static_assert(offsetof(UnitRecord, name) == 4);

LANG_TYPE_NAME(UnitRecord, "struct Db::UnitRecord")

} // namespace Db
