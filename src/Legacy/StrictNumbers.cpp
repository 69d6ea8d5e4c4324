/*
 * Reads numbers strictly and writes them in decimal. The signed readers share parseSigned, which
 * picks an unsigned or signed conversion by base and prefix, and parseUInt32 uses the unsigned one
 * alone; isClean then judges the result before out is touched. Null and empty texts are refused
 * first, because the prefix and sign tests dereference the text.
 */
#include "Legacy/StrictNumbers.h"

#include "Lang/NumberReaders.h"

#include <charconv>

namespace {

bool isSpace(char c)
{
    // The range from tab to carriage return also takes in line feed, vertical tab and form feed,
    // whatever the locale.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

const char* skipSpace(const char* text)
{
    while (isSpace(*text))
        ++text;
    return text;
}

bool isHexadecimal(const char* text)
{
    const char* p = skipSpace(text);
    if (*p == '+' || *p == '-')
        ++p;
    // p[1] is looked at only after a '0', so an empty rest is not read past its terminator.
    return p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
}

bool isNegative(const char* text)
{
    return *skipSpace(text) == '-';
}

// A conversion's result is taken when it fitted, read a digit and stopped at
// the end of the text or at white space.
template <typename T>
bool isClean(const Lang::LimitedRead<T>& read, const char* text)
{
    return !read.outOfRange && read.end != text && (*read.end == '\0' || isSpace(*read.end));
}

template <typename Signed, typename Unsigned, typename ReadUnsigned, typename ReadSigned>
bool parseSigned(const char* text, int base, Signed& out, ReadUnsigned readUnsigned, ReadSigned readSigned)
{
    if (text == nullptr || *text == '\0')
        return false;
    // Base 16 needs no prefix to come here: "FFFFFFFF" gives -1 as a 32-bit value. In base 0
    // "-0x10" fails on its sign, while "-010" takes the signed path and gives -8.
    if (base == 16 || (base == 0 && isHexadecimal(text))) {
        if (isNegative(text))
            return false;
        const Lang::LimitedRead<Unsigned> read = readUnsigned(text, base);
        if (!isClean(read, text))
            return false;
        out = static_cast<Signed>(read.value); // the bits as written: 0xFFFFFFFF is -1
        return true;
    }
    const Lang::LimitedRead<Signed> read = readSigned(text, base);
    if (!isClean(read, text))
        return false;
    out = read.value;
    return true;
}

template <typename T>
bool formatNumber(T value, char* buffer)
{
    if (buffer == nullptr)
        return false;
    // to_chars writes no terminator, so one byte is held back for it. The longest 32-bit text,
    // "-2147483648", takes 11 of the 63 left.
    const std::to_chars_result result = std::to_chars(buffer, buffer + numberBufferSize - 1, value);
    if (result.ec != std::errc()) {
        buffer[0] = '\0';
        return false;
    }
    *result.ptr = '\0';
    return true;
}

} // namespace

bool parseInt32(const char* text, int base, std::int32_t& out)
{
    return parseSigned<std::int32_t, std::uint32_t>(text, base, out, Lang::readUnsigned32, Lang::readSigned32);
}

bool parseUInt32(const char* text, int base, std::uint32_t& out)
{
    // The sign is refused before converting, so that a negative text cannot come back as a large
    // wrapped value.
    if (text == nullptr || *text == '\0' || isNegative(text))
        return false;
    const Lang::LimitedRead<std::uint32_t> read = Lang::readUnsigned32(text, base);
    if (!isClean(read, text))
        return false;
    out = read.value;
    return true;
}

bool parseInt64(const char* text, int base, std::int64_t& out)
{
    return parseSigned<std::int64_t, std::uint64_t>(text, base, out, Lang::readUnsigned64, Lang::readSigned64);
}

bool parseInt32Auto(const char* text, std::int32_t& out)
{
    return parseInt32(text, 0, out);
}

bool parseUInt32Auto(const char* text, std::uint32_t& out)
{
    return parseUInt32(text, 0, out);
}

bool formatInt(std::int32_t value, char* buffer)
{
    return formatNumber(value, buffer);
}

bool formatUInt(std::uint32_t value, char* buffer)
{
    return formatNumber(value, buffer);
}
