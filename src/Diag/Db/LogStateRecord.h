#pragma once

#include "Lang/TypeName.h"

#include <cstddef>
#include <cstdint>

namespace Diag::Db {

// The value of the "State" global. 8 bytes, little-endian:
//
//   byte 0  timeStamp  a Time64: 100 ns intervals since 1601-01-01 UTC
#pragma pack(push, 4)
struct LogStateRecord {
    std::uint64_t timeStamp;  // Time64 value
};
#pragma pack(pop)

static_assert(sizeof(LogStateRecord) == 8);
static_assert(offsetof(LogStateRecord, timeStamp) == 0);

LANG_TYPE_NAME(LogStateRecord, "struct Diag::Db::LogStateRecord")

} // namespace Diag::Db
