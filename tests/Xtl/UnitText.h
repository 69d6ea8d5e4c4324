#pragma once

// Helpers for tests that run over the three unit types.

#include <cstdio>
#include <string>

#include "Lang/Strings.h"

namespace UnitText {

using UnitTypes = ::testing::Types<char, char16_t, Char32>;

// The unit value as a number, never sign-extended.
template <class C>
unsigned long code(C unit)
{
    if constexpr (std::is_same_v<C, char>)
        return static_cast<unsigned char>(unit);
    else
        return static_cast<std::uint32_t>(unit);
}

// ASCII text in the unit type.
template <class C>
std::basic_string<C> widen(const std::string& text)
{
    std::basic_string<C> units;
    for (char c : text)
        units += static_cast<C>(static_cast<unsigned char>(c));
    return units;
}

// Units as readable narrow text: ASCII as itself, any other unit as {hex}.
template <class C>
std::string show(const std::basic_string<C>& units)
{
    std::string text;
    for (C unit : units) {
        unsigned long value = code(unit);
        if (value >= 0x20 && value < 0x7F) {
            text += static_cast<char>(value);
        } else {
            char hex[16];
            std::snprintf(hex, sizeof hex, "{%lx}", value);
            text += hex;
        }
    }
    return text;
}

} // namespace UnitText
