#pragma once

#include "Db/Storage/RecordText.h"
#include "Lang/TypeName.h"

#include <cstddef>
#include <cstdint>

namespace Db {

// The row of one enumeration or bitmask value in __tblEnumValues. 284 bytes,
// little-endian, 4-byte packing (flags is a 64-bit word at a 4-byte offset):
//
//   byte   0  id        the value's id
//   byte   4  parentId  the enumeration or bitmask type
//   byte   8  name      256 bytes of UTF-8
//   byte 264  value     signed 64 bits
//   byte 272  descId    its description
//   byte 276  flags     an EnumValueFlags value (64 bits)
#pragma pack(push, 4)
struct EnumValueRecord {
    std::int32_t id;        // enum value id
    std::int32_t parentId;  // owning type id
    NameText name;          // value name
    std::int64_t value;     // the value
    std::int32_t descId;    // description id, or no id
    std::int64_t flags;     // an EnumValueFlags value
};
#pragma pack(pop)

static_assert(sizeof(EnumValueRecord) == 284);
static_assert(offsetof(EnumValueRecord, id) == 0);
static_assert(offsetof(EnumValueRecord, parentId) == 4);
static_assert(offsetof(EnumValueRecord, name) == 8);
static_assert(offsetof(EnumValueRecord, value) == 264);
static_assert(offsetof(EnumValueRecord, descId) == 272);
static_assert(offsetof(EnumValueRecord, flags) == 276);

LANG_TYPE_NAME(EnumValueRecord, "struct Db::EnumValueRecord")

} // namespace Db
