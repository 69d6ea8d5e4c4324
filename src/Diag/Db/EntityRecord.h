#pragma once

#include "Db/Storage/RecordText.h"
#include "Lang/TypeName.h"

#include <cstddef>
#include <cstdint>

namespace Diag::Db {

// The record of one entity (log item, event, message, request, response,
// subsystem request or response, NV item) in an entity table. 276 bytes,
// little-endian, 4-byte packing:
//
//   byte   0  id          the entity's identifier; the primary key
//   byte   4  name        256 bytes of UTF-8
//   byte 260  typeId      the payload type; 0x80000000: none
//   byte 264  categoryId  its category; indexed
//   byte 268  flags       an EntityFlags value (32 bits)
//   byte 272  descId      its description; 0x80000000: none
#pragma pack(push, 4)
struct EntityRecord {
    std::int32_t id;           // entity identifier
    ::Db::NameText name;       // entity name
    std::int32_t typeId;       // payload type id, or no id
    std::int32_t categoryId;   // category id
    std::uint32_t flags;       // an EntityFlags value
    std::int32_t descId;       // description id, or no id
};
#pragma pack(pop)

static_assert(sizeof(EntityRecord) == 276);
static_assert(offsetof(EntityRecord, id) == 0);
static_assert(offsetof(EntityRecord, name) == 4);
static_assert(offsetof(EntityRecord, typeId) == 260);
static_assert(offsetof(EntityRecord, categoryId) == 264);
static_assert(offsetof(EntityRecord, flags) == 268);
static_assert(offsetof(EntityRecord, descId) == 272);

// The length in bits that records of an entity table are written with.
constexpr std::uint32_t entityRecordBits = sizeof(EntityRecord) * 8;
static_assert(entityRecordBits == 2208);

LANG_TYPE_NAME(EntityRecord, "struct Diag::Db::EntityRecord")

} // namespace Diag::Db
