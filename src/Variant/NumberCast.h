#pragma once

// Conversion of the number one numeric atom kind stands for into the number
// type of another, defined for every input.

#include "Lang/FloatNarrowing.h"
#include "Lang/Truncation.h"
#include "Variant/AtomType.h"

#include <cstdint>
#include <type_traits>

namespace Lang {

// The value of a numeric kind's type From as the numeric kind's type To:
// - To bool: true when the number is not zero (NaN counts as not zero);
// - To an integer or character type from an integer, character or bool: the
//   number modulo 2^width of To (sign-extended from a signed source);
// - To an integer or character type from float or double: truncation toward
//   zero into a signed 32-bit integer, or a signed 64-bit one for uint32_t,
//   int64_t and uint64_t, then To's low bits; NaN and values outside the
//   intermediate's range give its minimum (0x80000000, 0x8000000000000000)
//   before the low bits are taken, except that a value in [2^63, 2^64)
//   converts exactly to uint64_t;
// - To float or double: the nearest value (integers as the signed or unsigned
//   numbers they are); a double beyond float's range gives an infinity.
template <class To, class From>
constexpr To castNumber(From from) noexcept
{
    static_assert(isNumericAtomType<To> && isNumericAtomType<From>);
    using Source = NumberOf<From>;
    using Target = NumberOf<To>;
    const Source value = static_cast<Source>(from);

    if constexpr (std::is_same_v<To, bool>) {
        return value != 0;
    } else if constexpr (std::is_same_v<Target, float> && std::is_same_v<Source, double>) {
        return narrowToFloat(value);
    } else if constexpr (std::is_floating_point_v<Target>) {
        return static_cast<To>(value);
    } else if constexpr (std::is_integral_v<Source>) {
        return static_cast<To>(static_cast<Target>(value));
    } else if constexpr (std::is_same_v<Target, std::uint64_t>) {
        constexpr double two63 = 9223372036854775808.0;
        constexpr double two64 = 18446744073709551616.0;
        const double real = value;
        if (real >= two63 && real < two64)
            return static_cast<std::uint64_t>(real);
        return static_cast<std::uint64_t>(truncateToInt64(real));
    } else if constexpr (std::is_same_v<Target, std::uint32_t> || std::is_same_v<Target, std::int64_t>) {
        return static_cast<To>(static_cast<Target>(truncateToInt64(value)));
    } else {
        return static_cast<To>(static_cast<Target>(truncateToInt32(value)));
    }
}

} // namespace Lang
