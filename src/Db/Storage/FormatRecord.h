#pragma once

#include "Lang/TypeName.h"

#include <cstddef>
#include <cstdint>

namespace Db {

// The row of one display format in __tblFormats. 24 bytes, little-endian,
// 4-byte packing (flags is a 64-bit word at byte 16):
//
//   byte  0  id               the format id
//   byte  4  width            16 bits
//   byte  6  labelWidth       16 bits
//   byte  8  precision        16 bits
//   byte 10  elementsPerLine  16 bits
//   byte 12  fill             16 bits
//   byte 14  separator        16 bits
//   byte 16  flags            a FormatFlags value (64 bits)
#pragma pack(push, 4)
struct FormatRecord {
    std::int32_t id;                // format id
    std::uint16_t width;            // field width
    std::uint16_t labelWidth;       // label width
    std::uint16_t precision;        // digits after the point
    std::uint16_t elementsPerLine;  // array elements per line
    std::uint16_t fill;             // fill character
    std::uint16_t separator;        // separator character
    std::int64_t flags;             // a FormatFlags value
};
#pragma pack(pop)

static_assert(sizeof(FormatRecord) == 24);
static_assert(offsetof(FormatRecord, id) == 0);
static_assert(offsetof(FormatRecord, width) == 4);
static_assert(offsetof(FormatRecord, labelWidth) == 6);
static_assert(offsetof(FormatRecord, precision) == 8);
static_assert(offsetof(FormatRecord, elementsPerLine) == 10);
static_assert(offsetof(FormatRecord, fill) == 12);
static_assert(offsetof(FormatRecord, separator) == 14);
static_assert(offsetof(FormatRecord, flags) == 16);

LANG_TYPE_NAME(FormatRecord, "struct Db::FormatRecord")

} // namespace Db
