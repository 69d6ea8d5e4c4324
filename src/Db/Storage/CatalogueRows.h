#pragma once

// Builders of constant catalogue rows, for every catalogue compiled into the
// program (the built-in one and those of applications on top of the engine).
// A row states what sets it apart; every other member takes the value a
// catalogue row holds when nothing is said of it, so that all catalogues agree
// on those values. The builders are constexpr, so the rows they make can be
// constant-initialised.

#include "Db/Storage/EnumValueRecord.h"
#include "Db/Storage/FieldRecord.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/RecordText.h"
#include "Db/Storage/TypeRecord.h"

#include <cstdint>

namespace Db::CatalogueRows {

// A type row of one element without a parent, format or extractor.
constexpr TypeRecord type(std::int32_t id, NameText name, std::int32_t typeClass, std::int32_t length,
                          std::int32_t listId, std::int64_t flags, std::uint16_t packing, std::int32_t descId,
                          std::int32_t categoryId)
{
    return TypeRecord{
        .id = id,
        .parentTypeId = noId,
        .typeClass = typeClass,
        .name = name,
        .length = length,
        .listId = listId,
        .descId = descId,
        .categoryId = categoryId,
        .flags = flags,
        .count = 1,
        .minCount = 1,
        .maxCount = 1,
        .ptr = 0,
        .packing = packing,
        .formatId = noId,
        .extractorId = noUnsignedId,
        .printFormatId = -1,
        .printArgId = 0,
    };
}

// A field row at a fixed place; byte is the member's byte offset, stored in
// bits. length is 0 (the type's length) except for texts. No description,
// unit, format, validation or printer; descriminator and condition hold 0.
constexpr FieldRecord field(std::int32_t id, std::int32_t parentId, std::uint32_t position, NameText name,
                            std::int32_t typeId, std::int32_t byte, std::int32_t length, std::uint32_t count,
                            std::int64_t keys, std::int32_t tableRef)
{
    return FieldRecord{
        .id = id,
        .parentId = parentId,
        .name = name,
        .typeId = typeId,
        .position = position,
        .offset = byte * 8,
        .length = length,
        .count = count,
        .validCount = noId,
        .validValue = noId,
        .descId = noId,
        .flags = keys,
        .ptr = 0,
        .tableRef = tableRef,
        .fieldRef = noId,
        .unitId = noId,
        .formatId = noId,
        .descriminator = 0,
        .condition = 0,
        .extractorId = noUnsignedId,
        .printerId = noUnsignedId,
        .spare = 0,
        .reserved = {0, 0},
        .validation = 0,
        .invalidValueTag = noId,
        .visibility = 0,
        .minOffset = 0,
        .maxOffset = 0,
        .minLength = 0,
        .maxLength = 0,
        .minCount = 0,
        .maxCount = 0,
        .tti = 0,
        .ttiFrame = noId,
        .ttiSubframe = noId,
        .maxTtiFrame = 0,
        .maxTtiSubframe = 0,
    };
}

// An enumeration or bitmask value without description or flags.
constexpr EnumValueRecord enumValue(std::int32_t id, std::int32_t parentId, NameText name, std::int64_t value)
{
    return EnumValueRecord{
        .id = id,
        .parentId = parentId,
        .name = name,
        .value = value,
        .descId = noId,
        .flags = 0,
    };
}

} // namespace Db::CatalogueRows
