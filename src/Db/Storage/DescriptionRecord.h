#pragma once

#include "Db/Storage/RecordText.h"
#include "Lang/TypeName.h"

#include <cstddef>
#include <cstdint>

namespace Db {

// One piece of a description text in __tblDescriptions; a text is cut into
// pieces of at most 63 bytes that share one id. 72 bytes, little-endian:
//
//   byte 0  blockId  identifies this record
//   byte 4  id       the description it belongs to
//   byte 8  text     64 bytes of UTF-8
#pragma pack(push, 4)
struct DescriptionRecord {
    std::int32_t blockId;   // record id
    std::int32_t id;        // description id
    DescriptionText text;   // one piece of the text
};
#pragma pack(pop)

static_assert(sizeof(DescriptionRecord) == 72);
static_assert(offsetof(DescriptionRecord, blockId) == 0);
static_assert(offsetof(DescriptionRecord, id) == 4);
static_assert(offsetof(DescriptionRecord, text) == 8);

LANG_TYPE_NAME(DescriptionRecord, "struct Db::DescriptionRecord")

} // namespace Db
