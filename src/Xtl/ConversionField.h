#pragma once

// One conversion directive of the printf-style engine, and the text of
// a number's field before the engine pads it to the width: sign, base
// prefix, precision zeros and digits.

#include <cstdint>
#include <string>

namespace Xtl {

// Size classes of an integer argument.
enum SizeClass { SizeChar = 0, SizeShort = 1, SizeInt = 2, SizeLong = 3, Size64 = 4 };

// One conversion directive, from its "%" to its conversion unit.
struct ConversionSpec {
    bool left = false;          // "-": pad after the field with blanks
    bool plus = false;          // "+"
    bool space = false;         // " "
    bool alternate = false;     // "#"
    bool upper = false;         // A, E, F, G, X, p
    bool widthGiven = false;    // a width digit or "*" came
    bool longDouble = false;    // "L": a floating-point argument is a long double
    char fill = ' ';            // "0" before any width digit makes it "0"
    int width = -1;             // -1: none
    int precision = -1;         // -1: none
    int size = SizeInt;         // SizeClass
};

// d, i: "-" for a negative value, else "+" under plus for a positive one,
// else a blank under space; then precision zeros and the digits of the
// magnitude (the most negative value whole).
template <class C>
void appendSignedField(std::basic_string<C>& field, const ConversionSpec& spec, std::int64_t value);

// u, o, x, X, p in base 10, 8 or 16: under alternate "0" before octal and
// "0x" ("0X" under upper) before hexadecimal digits; precision zeros count
// the digits only.
template <class C>
void appendUnsignedField(std::basic_string<C>& field, const ConversionSpec& spec, std::uint64_t value, unsigned base);

// e, f, g (conversion in lower case; E, F, G set spec.upper): "NaN" and "inf"
// for the special values, otherwise the sign and the system's own decimal
// digits in the style the conversion and the value choose.
template <class C>
void appendDecimalFloatField(std::basic_string<C>& field, const ConversionSpec& spec, double x, char conversion);

// a, A: the sign, "0x1." and the precision's hexadecimal digits of the
// fraction, cut, then "p" and the signed binary exponent.
template <class C>
void appendHexFloatField(std::basic_string<C>& field, const ConversionSpec& spec, double x);

} // namespace Xtl
