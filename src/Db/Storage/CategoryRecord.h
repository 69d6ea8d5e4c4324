#pragma once

#include "Db/Storage/RecordText.h"
#include "Lang/TypeName.h"

#include <cstddef>
#include <cstdint>

namespace Db {

// The row of one category in __tblCategories. 268 bytes, little-endian:
//
//   byte   0  id      the category id
//   byte   4  parent  the parent category (0x80000000: the root)
//   byte   8  name    256 bytes of UTF-8
//   byte 264  descId  its description
#pragma pack(push, 4)
struct CategoryRecord {
    std::int32_t id;      // category id
    std::int32_t parent;  // parent category id, or no id
    NameText name;        // category name
    std::int32_t descId;  // description id, or no id
};
#pragma pack(pop)

static_assert(sizeof(CategoryRecord) == 268);
static_assert(offsetof(CategoryRecord, id) == 0);
static_assert(offsetof(CategoryRecord, parent) == 4);
static_assert(offsetof(CategoryRecord, name) == 8);
static_assert(offsetof(CategoryRecord, descId) == 264);

LANG_TYPE_NAME(CategoryRecord, "struct Db::CategoryRecord")

} // namespace Db
