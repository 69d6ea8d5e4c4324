#pragma once

#include "Lang/TypeName.h"

#include <cstddef>
#include <cstdint>

namespace Diag::Db {

// The record of one log item's sizes and classification in tblLogInfo.
// 18 bytes, little-endian, 2-byte packing (the 32-bit members lie at 2-byte
// offsets; never bind a reference to one):
//
//   byte  0  id       the log code, 16 bits; the primary key
//   byte  2  minSize  smallest payload
//   byte  6  maxSize  largest payload
//   byte 10  filter   a LogInfoFilterFlags value (32 bits)
//   byte 14  state    a LogInfoStateFlags value (32 bits)
#pragma pack(push, 2)
struct LogInfoRecord {
    std::uint16_t id;        // log code
    std::uint32_t minSize;   // smallest payload size
    std::uint32_t maxSize;   // largest payload size
    std::uint32_t filter;    // a LogInfoFilterFlags value
    std::uint32_t state;     // a LogInfoStateFlags value
};
#pragma pack(pop)

static_assert(sizeof(LogInfoRecord) == 18);
static_assert(offsetof(LogInfoRecord, id) == 0);
static_assert(offsetof(LogInfoRecord, minSize) == 2);
static_assert(offsetof(LogInfoRecord, maxSize) == 6);
static_assert(offsetof(LogInfoRecord, filter) == 10);
static_assert(offsetof(LogInfoRecord, state) == 14);

LANG_TYPE_NAME(LogInfoRecord, "struct Diag::Db::LogInfoRecord")

} // namespace Diag::Db
