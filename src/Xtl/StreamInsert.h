#pragma once

// Insertion of texts, numbers and truth values into the system's output
// streams. The runtime has no number facets for char16_t and Char32, so these
// write the units themselves, the same way for all three widths, and follow
// the standard insertion rules: the stream's width, fill and adjustment pad
// the whole text and the width is reset to 0 afterwards; nothing is written
// when the stream is not good, and a short write sets badbit.

#include <cstddef>
#include <ios>
#include <string>

#include "Xtl/BasicOstream.h"

namespace Xtl {

// The text of count units, padded: fill after it with left, before it otherwise.
template <class C>
BasicOstream<C>& insertText(BasicOstream<C>& stream, const C* text, std::size_t count);

// An integer of any integral type T other than bool. Decimal unless the base
// field says octal or hexadecimal; decimal shows "-" for a negative value and
// "+" for a non-negative one of a signed type under showpos; octal and
// hexadecimal show the unsigned pattern of T, with "0" or "0x" ("0X" under
// uppercase) before a non-zero value under showbase and upper-case digits
// under uppercase. With internal adjustment the fill goes between the sign
// or base prefix and the digits.
template <class C, class T>
BasicOstream<C>& insertInteger(BasicOstream<C>& stream, T value);

// A truth value: the words "true" and "false" under boolalpha, else 1 or 0
// inserted as a signed long integer.
template <class C>
BasicOstream<C>& insertBool(BasicOstream<C>& stream, bool value);

// The system's own double-to-text conversion under the stream's flags
// (scientific, fixed, showpoint, showpos, uppercase) and, with fixed or
// scientific, its precision (a negative precision counts as 6): up to six
// significant digits in general mode, which takes an exponent below 0.0001
// and above 999999; "NaN" and "inf" for the special values. The text is as
// long as it needs to be.
template <class C>
BasicOstream<C>& insertDouble(BasicOstream<C>& stream, double value);

// The text insertDouble writes, before padding, for a stream of flags and
// precision.
std::string doubleText(double value, std::ios_base::fmtflags flags, std::streamsize precision);

} // namespace Xtl
