#pragma once

#include "Lang/Platform/CodePoint.h"
#include "Lang/Strings.h"

#include <cstddef>

namespace Lang::Platform {

// Narrow text: one Windows-1252 byte for each code point the code page holds,
// and the reference "&#x" upper-case hexadecimal digits ";" for every other
// one. Bytes the code page leaves unassigned stand for the code point of the
// same value, so every byte decodes and every code point survives a round trip.
struct Windows1252 {
    using Unit = char;

    Windows1252() = delete;

    // The longest encoding of one valid code point: "&#x10FFFF;".
    static constexpr std::size_t maxUnits = 10;

    // REQUIRES: position < last (else std::range_error).
    // Decodes the code point at position and moves position past it: a whole
    // "&#x<hex>;" or "&#<decimal>;" reference of a value up to 0x10FFFF, or
    // else one byte. Anything that is not such a reference is read byte by byte.
    static CodePoint toChar(const char*& position, const char* last);

    // Writes the encoding of the code point at destination and returns the
    // end of what it wrote. Throws std::invalid_argument for a code point
    // outside 0..0x10FFFF and std::range_error when the room before
    // destinationEnd is smaller than the encoding.
    static char* toStorage(CodePoint codePoint, char* destination, char* destinationEnd);

    // The first place in [first, first + count) where the code point's
    // encoding starts, or first + count when it does not occur. Throws as
    // toStorage does for a code point outside 0..0x10FFFF.
    static const char* find(const char* first, std::size_t count, CodePoint codePoint);

    // Append the narrow form of the UTF-16 or UTF-32 text in [first, last) to
    // target and return target. When a code point fails to decode or encode,
    // the exception leaves target with what was appended before it.
    static Lang::String& appendUtf16(const char16_t* first, const char16_t* last, Lang::String& target);
    static Lang::String& appendUtf32(const Char32* first, const Char32* last, Lang::String& target);
};

} // namespace Lang::Platform
