#pragma once

// The digits of an unsigned integer, shared by the printf-style engines, the
// number insertion of the output streams and FormatSpec's octal
// writer.

#include <cstdint>
#include <string>

#include "Xtl/UnitEncoding.h"

namespace Xtl {

// Appends the digits of value in base (2 to 16), most significant first,
// after zeros enough for at least minimum digits; letters are upper case with
// upper. Zero is the digit "0".
template <class C>
void appendDigits(std::basic_string<C>& text, std::uint64_t value, unsigned base, bool upper = false, int minimum = 0)
{
    const char* digitSet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char digits[64];
    int count = 0;
    do {
        digits[count++] = digitSet[value % base];
        value /= base;
    } while (value != 0);
    for (int zeros = minimum - count; zeros > 0; --zeros)
        text += fromNarrow<C>('0');
    while (count > 0)
        text += fromNarrow<C>(digits[--count]);
}

} // namespace Xtl
