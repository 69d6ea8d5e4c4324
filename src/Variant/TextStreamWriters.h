#pragma once

// Writers of UTF-32 and UTF-8 text, unit by unit, into UTF-16 and UTF-32
// streams. The atom printers write blob texts through them and the string
// operators write text ranges through them.

#include "Lang/Strings.h"
#include "Xtl/BasicOstream.h"

namespace Lang {

// What a UTF-8 writer achieved.
enum class Utf8Write {
    Complete = 0,  // the whole range was written
    Truncated = 1, // a sequence runs past the end; nothing more was written
    Illegal = 3,   // an illegal sequence; nothing more was written
};

// Writes the units of [position, end) into out: a code point above 0xFFFF
// (and below 0x110000) as a surrogate pair, a lone surrogate value (0xD800 to
// 0xDFFF) and a value of 0x110000 or more, negative ones included, as U+FFFD,
// every other value as itself. The separator, when not null, is written
// after every unit (after each half of a pair). Leaves position at end.
// REQUIRES: [position, end) is a valid range.
int writeUtf32RangeToWide(const Char32*& position, const Char32* end, const char16_t* separator,
                          Xtl::BasicOstream<char16_t>& out);

// Decodes the UTF-8 text [position, end) and writes it into out, a code
// point above 0xFFFF as a surrogate pair. A lead byte of 0x80 to 0xC1 or above
// 0xF4, a continuation byte outside 0x80 to 0xBF, and a second byte outside
// 0xA0-0xBF after 0xE0, 0x80-0x9F after 0xED, 0x90-0xBF after 0xF0 or
// 0x80-0x8F after 0xF4 make the sequence illegal. The separator, when not
// null, follows every unit written. On Truncated and Illegal, position is
// left at the start of the sequence that was not written.
Utf8Write writeUtf8RangeToWide(const char*& position, const char* end, const char16_t* separator,
                               Xtl::BasicOstream<char16_t>& out);

// The same decoding, each code point written as one UTF-32 unit.
Utf8Write writeUtf8RangeToUtf32(const char*& position, const char* end, const Char32* separator,
                                Xtl::BasicOstream<Char32>& out);

} // namespace Lang
