#pragma once

// Conversion of a double to a signed integer by truncation toward zero, with
// the result defined for every input: a value whose truncation lies outside
// the target's range, and NaN, give the target's minimum (the "integer
// indefinite" value of the x86 truncating conversion).

#include <cstdint>
#include <limits>

namespace Lang {

constexpr std::int64_t truncateToInt64(double value) noexcept
{
    // 2^63 is exact in a double; no double lies between -2^63 and the next
    // one below it that still truncates into range.
    constexpr double limit = 9223372036854775808.0;
    if (!(value >= -limit && value < limit))
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

constexpr std::int32_t truncateToInt32(double value) noexcept
{
    constexpr double limit = 2147483648.0;
    if (!(value > -limit - 1.0 && value < limit))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

} // namespace Lang
