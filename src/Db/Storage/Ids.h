#pragma once

// The "none" values of stored ids.

#include <cstdint>

namespace Db {

// No object, in every signed id of a stored record.
inline constexpr std::int32_t noId = static_cast<std::int32_t>(0x80000000u);

// No page or optional object, in the unsigned ids of a stored record
// (headId, tailId, rootId, leftId, rightId, extractorId, printerId, and the
// printer tables' own ids).
inline constexpr std::uint32_t noUnsignedId = 0xFFFFFFFFu;

} // namespace Db
