#include "Lang/Platform/Utf32.h"

#include "Lang/Platform/CheckRange.h"
#include "Lang/Platform/Utf16.h"
#include "Lang/Platform/Windows1252.h"

namespace Lang::Platform {

namespace {

template <class Decoder, class Unit>
Lang::StringUtf32& append(const Unit* first, const Unit* last, Lang::StringUtf32& target, Decoder decode)
{
    while (first < last) {
        Char32 encoded[Utf32::maxUnits];
        const Char32* end = Utf32::toStorage(decode(first, last), encoded, encoded + Utf32::maxUnits);
        target.append(encoded, static_cast<std::size_t>(end - encoded));
    }
    return target;
}

} // namespace

CodePoint Utf32::toChar(const Char32*& position, const Char32* last)
{
    checkRange(position, last, 1, "Lang::Platform::Utf32::toChar");
    return static_cast<CodePoint>(*position++);
}

Char32* Utf32::toStorage(CodePoint codePoint, Char32* destination, Char32* destinationEnd)
{
    checkCodePoint(codePoint);
    checkRange(destination, destinationEnd, 1, "Lang::Platform::Utf32::toStorage");
    *destination = static_cast<Char32>(codePoint);
    return destination + 1;
}

Lang::StringUtf32& Utf32::appendWindows1252(const char* first, const char* last, Lang::StringUtf32& target)
{
    return append(first, last, target, [](const char*& p, const char* e) { return Windows1252::toChar(p, e); });
}

Lang::StringUtf32& Utf32::appendUtf16(const char16_t* first, const char16_t* last, Lang::StringUtf32& target)
{
    return append(first, last, target, [](const char16_t*& p, const char16_t* e) { return Utf16::toChar(p, e); });
}

} // namespace Lang::Platform
