#pragma once

// The values of the numeric literals of formula text.

#include "Variant/Atom.h"

#include <cstdint>

namespace Db::Vm {

// An integer literal's value. text is the literal as the scanner matched it:
// digits in the given radix (16 after its "0x" or "0X", 8 after its leading
// "0", or 10), then an optional suffix of at most one "u"/"U" and at most one
// "l"/"L"/"i64"/"I64". The value is unsigned when the suffix has "u" or "U".
// It is an Int32 (Uint32) when the number fits a signed (unsigned) 32-bit
// integer, an Int64 (Uint64) otherwise; a number beyond 64 bits keeps its low
// 64 bits.
// REQUIRES: text is such a literal, zero-terminated; radix is 8, 10 or 16.
Lang::Atom integerLiteral(const char* text, unsigned radix);

// A floating literal's value: the text read as a decimal real, as a Float or
// a Double. With a suffix "f" or "F" it is a Float. Otherwise a literal with a
// decimal point (hasPoint) is a Float when its double survives a round trip
// through float unchanged, and one with only an exponent is a Double.
// REQUIRES: text is such a literal, zero-terminated.
Lang::Atom floatingLiteral(const char* text, bool hasPoint);

// A character literal's value: the first character after an optional "L"
// and the opening quote, where C's simple escapes, up to three octal digits
// and "\x" with its hexadecimal digits each stand for one byte (the low
// eight bits of their number). A narrow literal gives that byte as a signed
// char, a wide one as an unsigned byte; an empty literal, a lone backslash
// and a null text give 0. Any text is read without going past its zero.
std::int32_t characterLiteral(const char* text);

} // namespace Db::Vm
