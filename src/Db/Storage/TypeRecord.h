#pragma once

#include "Db/Storage/RecordText.h"
#include "Lang/TypeName.h"

#include <cstddef>
#include <cstdint>

namespace Db {

// The row of one type in __tblTypes. 324 bytes, little-endian, 4-byte
// packing (flags is a 64-bit word at a 4-byte offset):
//
//   byte   0  id             the type id
//   byte   4  parentTypeId   the type it derives from
//   byte   8  typeClass      a TypeClass value
//   byte  12  name           256 bytes of UTF-8
//   byte 268  length         in bits; -1 when the data decide it
//   byte 272  listId         a string's character type, a union's default member field
//   byte 276  descId         its description
//   byte 280  categoryId     its category
//   byte 284  flags          a TypeFlags value (64 bits)
//   byte 292  count          elements
//   byte 296  minCount
//   byte 300  maxCount
//   byte 304  ptr            16 bits; non-zero: the value is a pointer
//   byte 306  packing        16 bits; largest member alignment in bits
//   byte 308  formatId       its display format
//   byte 312  extractorId    0xFFFFFFFF: none
//   byte 316  printFormatId  a description id
//   byte 320  printArgId     a description id
#pragma pack(push, 4)
struct TypeRecord {
    std::int32_t id;             // type id
    std::int32_t parentTypeId;   // parent type id, or no id
    std::int32_t typeClass;      // a TypeClass value
    NameText name;               // type name
    std::int32_t length;         // in bits, -1: variable
    std::int32_t listId;         // character type or default member field, or no id
    std::int32_t descId;         // description id, or no id
    std::int32_t categoryId;     // category id
    std::int64_t flags;          // a TypeFlags value
    std::int32_t count;          // elements
    std::int32_t minCount;       // fewest elements
    std::int32_t maxCount;       // most elements
    std::int16_t ptr;            // non-zero: a pointer
    std::uint16_t packing;       // alignment in bits, 1: none
    std::int32_t formatId;       // format id, or no id
    std::uint32_t extractorId;   // 0xFFFFFFFF: none
    std::int32_t printFormatId;  // description id of a print format
    std::int32_t printArgId;     // description id of its arguments
};
#pragma pack(pop)

static_assert(sizeof(TypeRecord) == 324);
static_assert(offsetof(TypeRecord, id) == 0);
static_assert(offsetof(TypeRecord, parentTypeId) == 4);
static_assert(offsetof(TypeRecord, typeClass) == 8);
static_assert(offsetof(TypeRecord, name) == 12);
static_assert(offsetof(TypeRecord, length) == 268);
static_assert(offsetof(TypeRecord, listId) == 272);
static_assert(offsetof(TypeRecord, descId) == 276);
static_assert(offsetof(TypeRecord, categoryId) == 280);
static_assert(offsetof(TypeRecord, flags) == 284);
static_assert(offsetof(TypeRecord, count) == 292);
static_assert(offsetof(TypeRecord, minCount) == 296);
static_assert(offsetof(TypeRecord, maxCount) == 300);
static_assert(offsetof(TypeRecord, ptr) == 304);
static_assert(offsetof(TypeRecord, packing) == 306);
static_assert(offsetof(TypeRecord, formatId) == 308);
static_assert(offsetof(TypeRecord, extractorId) == 312);
static_assert(offsetof(TypeRecord, printFormatId) == 316);
static_assert(offsetof(TypeRecord, printArgId) == 320);

LANG_TYPE_NAME(TypeRecord, "struct Db::TypeRecord")

} // namespace Db
