#pragma once

#include "Lang/Platform/CodePoint.h"
#include "Lang/TypeName.h"

#include <cstddef>

namespace Lang::Platform {

// UTF-8, written only into the fixed-size name fields of stored records.
struct Utf8 {
    using Unit = char;

    Utf8() = delete;

    static constexpr std::size_t maxUnits = 4;

    // Writes the 1 to 4 bytes of the code point at destination and returns
    // their end. Throws std::invalid_argument "code point exceeds valid UTF-32
    // range" for a code point outside 0..0x10FFFF, and "insufficient space for
    // UTF-32 to UTF-8 conversion" when the bytes do not fit before
    // destinationEnd; either way nothing is written.
    static char* toStorage(CodePoint codePoint, char* destination, char* destinationEnd);

    // REQUIRES: position < last.
    // Decodes the sequence at position and moves position past it. A byte
    // that starts no whole sequence (a stray continuation, a truncated,
    // overlong or surrogate sequence, one beyond U+10FFFF) gives -1 and
    // moves position past that byte alone.
    static CodePoint toChar(const char*& position, const char* last);

    // Fills count bytes at destination with as many whole copies of the code
    // point's encoding as fit, and zero bytes after them. When count > 0, a
    // code point outside 0..0x10FFFF throws as toStorage does.
    static void fill(char* destination, std::size_t count, CodePoint codePoint);

    // Converts narrow text in [first, last) into the buffer [destination,
    // destinationEnd) and returns the bytes written. A buffer that fills
    // exactly drops the rest of the text; a code point whose encoding does
    // not fit in the room left throws as toStorage does. Writes no terminator.
    static std::size_t fromWindows1252(const char* first, const char* last, char* destination, char* destinationEnd);
};

LANG_TYPE_NAME(Utf8, "class Lang::Platform::Utf8")

} // namespace Lang::Platform
