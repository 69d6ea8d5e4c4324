#include "Lang/Platform/Windows1252.h"

#include "Lang/Platform/CheckRange.h"
#include "Lang/Platform/Recode.h"
#include "Lang/Platform/Utf16.h"
#include "Lang/Platform/Utf32.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace Lang::Platform {

namespace {

// Code points of the bytes 0x80..0x9F; every other byte stands for the code
// point of its own value. The five bytes the code page leaves unassigned
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) keep their own value as well.
constexpr std::array<std::uint16_t, 32> upperControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98
};

CodePoint codePointOfByte(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return upperControls[byte - 0x80];
    return byte;
}

// The byte that stands for the code point, or -1 when the code page has none.
int byteOfCodePoint(CodePoint codePoint)
{
    if (codePoint >= 0 && codePoint < 256 && codePointOfByte(static_cast<unsigned char>(codePoint)) == codePoint)
        return codePoint;
    const auto* found = std::find(upperControls.begin(), upperControls.end(), codePoint);
    if (found != upperControls.end())
        return 0x80 + static_cast<int>(found - upperControls.begin());
    return -1;
}

int digitValue(char c, int base)
{
    int value;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    else
        return -1;
    return value < base ? value : -1;
}

// Reads the digits of a reference in [position, last) and, when they are
// followed by ";" and give a code point, returns it with `end` after the ";".
// Only digits are read: no blanks, signs or "0x" prefix, and never past last.
bool readReference(const char* position, const char* last, int base, CodePoint& codePoint, const char*& end)
{
    std::uint32_t value = 0;
    const char* p = position;
    for (; p < last; ++p) {
        const int digit = digitValue(*p, base);
        if (digit < 0)
            break;
        if (value <= static_cast<std::uint32_t>(maxCodePoint)) // stays far below overflow
            value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    }
    if (p == position || p == last || *p != ';' || value > static_cast<std::uint32_t>(maxCodePoint))
        return false;
    codePoint = static_cast<CodePoint>(value);
    end = p + 1;
    return true;
}

int hexDigitCount(std::uint32_t value)
{
    int digits = 1;
    while (value >= 16) {
        value >>= 4;
        ++digits;
    }
    return digits;
}

} // namespace

CodePoint Windows1252::toChar(const char*& position, const char* last)
{
    checkRange(position, last, 1, "Lang::Platform::Windows1252::toChar");
    const char* p = position;
    if (p[0] == '&' && last - p >= 4 && p[1] == '#') {
        const bool hexadecimal = p[2] == 'x';
        CodePoint codePoint;
        const char* end;
        if (readReference(p + (hexadecimal ? 3 : 2), last, hexadecimal ? 16 : 10, codePoint, end)) {
            position = end;
            return codePoint;
        }
    }
    ++position;
    return codePointOfByte(static_cast<unsigned char>(*p));
}

char* Windows1252::toStorage(CodePoint codePoint, char* destination, char* destinationEnd)
{
    static const char* const operation = "Lang::Platform::Windows1252::toStorage";
    checkCodePoint(codePoint);
    checkRange(destination, destinationEnd, 1, operation);
    const int byte = byteOfCodePoint(codePoint);
    if (byte >= 0) {
        *destination = static_cast<char>(byte);
        return destination + 1;
    }
    const auto value = static_cast<std::uint32_t>(codePoint);
    const int digits = hexDigitCount(value);
    const std::size_t size = 4 + static_cast<std::size_t>(digits); // "&#x" digits ";"
    checkRange(destination, destinationEnd, size, operation);
    static const char hex[] = "0123456789ABCDEF";
    char* out = destination;
    *out++ = '&';
    *out++ = '#';
    *out++ = 'x';
    for (int i = digits - 1; i >= 0; --i)
        *out++ = hex[(value >> (4 * i)) & 0xF];
    *out++ = ';';
    return out;
}

const char* Windows1252::find(const char* first, std::size_t count, CodePoint codePoint)
{
    return findEncoded<Windows1252>(first, count, codePoint);
}

Lang::String& Windows1252::appendUtf16(const char16_t* first, const char16_t* last, Lang::String& target)
{
    return appendRecoded<Windows1252, Utf16>(first, last, target);
}

Lang::String& Windows1252::appendUtf32(const Char32* first, const Char32* last, Lang::String& target)
{
    return appendRecoded<Windows1252, Utf32>(first, last, target);
}

} // namespace Lang::Platform
