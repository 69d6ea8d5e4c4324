#pragma once

// The runtime's text-to-number readers as the system expects them: a 64-bit
// integer scan with base detection and a count of consumed characters, a
// decimal double reader and a base-2 reader into a signed 32-bit value. The
// host's own readers differ (they accept hexadecimal floats, "inf" and "nan",
// and read base-2 values into 64 bits), so these are written here.
//
// Each reader takes zero-terminated text of narrow (char), UTF-16 (char16_t)
// or UTF-32 (Char32) units and reads up to the terminating zero at most.
// White space is the C locale's: blank, tab, line feed, vertical tab, form
// feed and carriage return. Digits, signs and letters are the ASCII ones in
// every unit type; any other unit stops a reading.

#include "Lang/Strings.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Lang {

// A unit's code: narrow bytes above 0x7F count as 128 to 255, so that they
// never read as negative and never pass for ASCII.
template <typename Unit>
constexpr std::int64_t unitCode(Unit unit) noexcept
{
    if constexpr (std::is_same_v<Unit, char>)
        return static_cast<unsigned char>(unit);
    else
        return static_cast<std::int64_t>(unit);
}

// What a reader read, and the first unit it did not consume.
template <typename T, typename Unit>
struct NumberRead {
    T value;
    const Unit* end;
};

// The integer scan: white space, an optional sign, then "0x" or "0X" and
// hexadecimal digits, or "0" and octal digits, or decimal digits.
// REQUIRES: text is not null.
// Returns matched false (value 0, count 0) when no digit was read; "0x"
// without a hexadecimal digit after it does not match. Otherwise count is the
// number of units consumed, white space and prefix included. A value beyond
// 64 bits wraps modulo 2 to the 64th, and a negative sign negates modulo the
// same.
struct IntegerScan {
    bool matched;       // at least one digit was read
    std::int64_t value; // the value read, 0 when not matched
    std::size_t count;  // units consumed, 0 when not matched
};
template <typename Unit>
IntegerScan scanInteger64(const Unit* text);

// The decimal double reader: white space, an optional sign, decimal digits
// with an optional "." among or before or after them (at least one digit),
// and an optional exponent of "e" or "E", an optional sign and at least one
// digit. The value is the correctly rounded double; a value too large for a
// double gives an infinity, one too small a zero, each with the sign read.
// REQUIRES: text is not null.
// Returns value 0 and end = text when nothing could be read.
template <typename Unit>
NumberRead<double, Unit> readDecimalDouble(const Unit* text);

// The base-2 reader: white space, an optional sign, binary digits. A value
// outside the signed 32-bit range saturates at 2147483647 or -2147483648; the
// end still follows every digit.
// REQUIRES: text is not null.
// Returns value 0 and end = text when no digit was read.
template <typename Unit>
NumberRead<std::int32_t, Unit> readBase2Long(const Unit* text);

// The runtime's narrow integer conversions at the widths the system had (its
// long is 32 bits): white space, one optional sign, then digits of the base.
// Base 16 or 0 skips a "0x" or "0X" prefix that a hexadecimal digit follows
// (otherwise the "0" alone is the number); base 0 then reads hexadecimal
// after the prefix, octal after a leading 0 and decimal otherwise. Bases 2 to
// 36 and 0 are known; any other reads nothing.
// REQUIRES: text is not null.
// No digit: value 0, end = text, outOfRange false. The unsigned forms negate
// a value read after a minus modulo 2 to the 32nd (64th); a magnitude above
// their maximum gives the maximum and outOfRange, after a minus too. The
// signed forms give their minimum or maximum and outOfRange outside their range.
template <typename T>
struct LimitedRead {
    T value;         // the value read, saturated when outOfRange
    const char* end; // the first character not read
    bool outOfRange; // the number did not fit T
};
LimitedRead<std::uint32_t> readUnsigned32(const char* text, int base);
LimitedRead<std::int32_t> readSigned32(const char* text, int base);
LimitedRead<std::uint64_t> readUnsigned64(const char* text, int base);
LimitedRead<std::int64_t> readSigned64(const char* text, int base);

} // namespace Lang
