#pragma once

// Rounding of a double to float with the result defined for every input. A
// plain cast of a value outside float's range is undefined; here it gives what
// IEEE round-to-nearest gives: the largest float for values that round down
// to it, an infinity of the value's sign beyond that. NaN stays NaN.

#include <limits>

namespace Lang {

constexpr float narrowToFloat(double value) noexcept
{
    constexpr float largest = std::numeric_limits<float>::max();
    // Halfway between the largest float and 2^128: from here on (the tie
    // included, the largest float being odd) the nearest value is infinity.
    constexpr double overflow = 340282356779733661637539395458142568448.0;
    if (value >= overflow)
        return std::numeric_limits<float>::infinity();
    if (value <= -overflow)
        return -std::numeric_limits<float>::infinity();
    if (value > largest)
        return largest;
    if (value < -largest)
        return -largest;
    return static_cast<float>(value);
}

} // namespace Lang
