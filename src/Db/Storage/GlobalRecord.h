#pragma once

#include "Db/Storage/RecordText.h"
#include "Lang/TypeName.h"

#include <cstddef>
#include <cstdint>

namespace Db {

// The row of one named global value in __tblGlobals. 276 bytes,
// little-endian:
//
//   byte   0  id       the global id
//   byte   4  name     256 bytes of UTF-8
//   byte 260  typeId   the value's type
//   byte 264  blockId  first block of the stored value
//   byte 268  length   the stored value's length
//   byte 272  descId   its description
#pragma pack(push, 4)
struct GlobalRecord {
    std::int32_t id;        // global id
    NameText name;          // global name
    std::int32_t typeId;    // value type id
    std::uint32_t blockId;  // where the value is stored
    std::uint32_t length;   // how long the stored value is
    std::int32_t descId;    // description id, or no id
};
#pragma pack(pop)

static_assert(sizeof(GlobalRecord) == 276);
static_assert(offsetof(GlobalRecord, id) == 0);
static_assert(offsetof(GlobalRecord, name) == 4);
static_assert(offsetof(GlobalRecord, typeId) == 260);
static_assert(offsetof(GlobalRecord, blockId) == 264);
static_assert(offsetof(GlobalRecord, length) == 268);
static_assert(offsetof(GlobalRecord, descId) == 272);

LANG_TYPE_NAME(GlobalRecord, "struct Db::GlobalRecord")

} // namespace Db
