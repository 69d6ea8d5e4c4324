#pragma once

// The encoding policy of each unit type, and narrow bytes and code values in
// a unit type.

#include <cstdint>
#include <string>
#include <type_traits>

#include "Lang/Platform/Utf16.h"
#include "Lang/Platform/Utf32.h"
#include "Lang/Platform/Windows1252.h"
#include "Lang/Strings.h"

namespace Xtl {

template <class C>
struct UnitEncoding;
template <>
struct UnitEncoding<char> {
    using Policy = Lang::Platform::Windows1252;
};
template <>
struct UnitEncoding<char16_t> {
    using Policy = Lang::Platform::Utf16;
};
template <>
struct UnitEncoding<Char32> {
    using Policy = Lang::Platform::Utf32;
};

// A narrow byte as a unit: copied for char, sign-extended for the wider units
// (the digits, signs and letters of number texts are ASCII and stay as they are).
template <class C>
C fromNarrow(char byte)
{
    if constexpr (std::is_same_v<C, char>)
        return byte;
    else if constexpr (std::is_same_v<C, char16_t>)
        return static_cast<char16_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<signed char>(byte))));
    else
        return static_cast<C>(static_cast<std::int32_t>(static_cast<signed char>(byte)));
}

// Narrow text (ASCII: digits, signs, letters of number texts) as units.
template <class C>
std::basic_string<C> fromNarrowText(const std::string& text)
{
    std::basic_string<C> units;
    units.reserve(text.size());
    for (char byte : text)
        units += fromNarrow<C>(byte);
    return units;
}

// A code value cut to one unit: its low 8, low 16 or all 32 bits.
template <class C>
C cutToUnit(std::uint32_t code)
{
    if constexpr (std::is_same_v<C, char>)
        return static_cast<char>(static_cast<unsigned char>(code & 0xFFu));
    else if constexpr (std::is_same_v<C, char16_t>)
        return static_cast<char16_t>(code & 0xFFFFu);
    else
        return static_cast<C>(static_cast<std::int32_t>(code));
}

// The unit's value, never sign-extended.
template <class C>
std::uint32_t unitCode(C unit)
{
    if constexpr (std::is_same_v<C, char>)
        return static_cast<unsigned char>(unit);
    else
        return static_cast<std::uint32_t>(unit);
}

} // namespace Xtl
