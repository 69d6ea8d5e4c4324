#pragma once

// The flag update that types, fields and formats share: a 64-bit flag word
// set through its two 32-bit halves.

#include <cstdint>

namespace Db {

// flags with the bits of the mask taken from the value, in each half.
inline std::int64_t mergeFlagHalves(std::int64_t flags, std::uint32_t valueLow, std::uint32_t valueHigh,
                                    std::uint32_t maskLow, std::uint32_t maskHigh) noexcept
{
    const std::uint64_t value = (std::uint64_t{valueHigh} << 32) | valueLow;
    const std::uint64_t mask = (std::uint64_t{maskHigh} << 32) | maskLow;
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(flags) & ~mask) | (value & mask));
}

} // namespace Db
