#pragma once

#include "Lang/Platform/CodePoint.h"
#include "Lang/Strings.h"

namespace Lang::Platform {

// UTF-32 text of Char32 units: one unit a code point.
struct Utf32 {
    using Unit = Char32;

    Utf32() = delete;

    static constexpr std::size_t maxUnits = 1;

    // REQUIRES: position < last (else std::range_error).
    // Returns the unit as it is (no validation) and moves position by one.
    static CodePoint toChar(const Char32*& position, const Char32* last);

    // Stores the code point at destination and returns destination + 1.
    // Throws std::invalid_argument for a code point outside 0..0x10FFFF and
    // std::range_error when there is no room before destinationEnd.
    static Char32* toStorage(CodePoint codePoint, Char32* destination, Char32* destinationEnd);

    // Append the UTF-32 form of the narrow or UTF-16 text in [first, last) to
    // target and return target. When a code point fails to decode, the
    // exception leaves target with what was appended before it.
    static Lang::StringUtf32& appendWindows1252(const char* first, const char* last, Lang::StringUtf32& target);
    static Lang::StringUtf32& appendUtf16(const char16_t* first, const char16_t* last, Lang::StringUtf32& target);
};

} // namespace Lang::Platform
