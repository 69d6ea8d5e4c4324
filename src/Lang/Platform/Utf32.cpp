/*
 * Reads and writes UTF-32 text, one unit a code point, and appends other encodings through the
 * shared recoding loop.
 */
#include "Lang/Platform/Utf32.h"

#include "Lang/Platform/CheckRange.h"
#include "Lang/Platform/Recode.h"
#include "Lang/Platform/Utf16.h"
#include "Lang/Platform/Windows1252.h"

namespace Lang::Platform {

CodePoint Utf32::toChar(const Char32*& position, const Char32* last)
{
    checkRange(position, last, 1, "Lang::Platform::Utf32::toChar");
    return static_cast<CodePoint>(*position++);
}

Char32* Utf32::toStorage(CodePoint codePoint, Char32* destination, Char32* destinationEnd)
{
    // The value is checked before the room, so a bad code point gives std::invalid_argument even
    // when the destination is full.
    checkCodePoint(codePoint);
    checkRange(destination, destinationEnd, 1, "Lang::Platform::Utf32::toStorage");
    *destination = static_cast<Char32>(codePoint);
    return destination + 1;
}

Lang::StringUtf32& Utf32::appendWindows1252(const char* first, const char* last, Lang::StringUtf32& target)
{
    return appendRecoded<Utf32, Windows1252>(first, last, target);
}

Lang::StringUtf32& Utf32::appendUtf16(const char16_t* first, const char16_t* last, Lang::StringUtf32& target)
{
    // A surrogate pair becomes one unit; an unpaired surrogate throws out of Utf16::toChar.
    return appendRecoded<Utf32, Utf16>(first, last, target);
}

} // namespace Lang::Platform
