#include "Variant/TextStreamWriters.h"

#include "Variant/Atom.h"
#include "Variant/TextForms.h"
#include "Xtl/StreamInsert.h"

#include <cassert>
#include <cstdint>
#include <string>

namespace Lang {
namespace {

constexpr std::uint32_t replacement = 0xFFFD;

// Units go out as one-unit writes: a single-unit put would pass through the
// stream's int_type, where U+FFFF is the UTF-16 end-of-file value.
template <typename Unit>
void putUnit(Xtl::BasicOstream<Unit>& out, Unit unit, const Unit* separator)
{
    out.write(&unit, 1);
    if (separator)
        out.write(separator, static_cast<std::streamsize>(std::char_traits<Unit>::length(separator)));
}

// Writes one code point as UTF-16: a pair above 0xFFFF, U+FFFD for surrogate
// values and values beyond the code space.
void putUtf16(Xtl::BasicOstream<char16_t>& out, std::uint32_t value, const char16_t* separator)
{
    if (value >= 0x110000 || (value >= 0xD800 && value <= 0xDFFF)) {
        putUnit(out, static_cast<char16_t>(replacement), separator);
    } else if (value > 0xFFFF) {
        putUnit(out, static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10)), separator);
        putUnit(out, static_cast<char16_t>(0xDC00 + (value & 0x3FF)), separator);
    } else {
        putUnit(out, static_cast<char16_t>(value), separator);
    }
}

// The length of the sequence a lead byte announces, before its legality is
// judged, so that a cut-off sequence reads as truncated rather than illegal.
std::ptrdiff_t sequenceLength(unsigned char lead)
{
    if (lead < 0xC0)
        return 1;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    if (lead < 0xF8)
        return 4;
    if (lead < 0xFC)
        return 5;
    return 6;
}

bool isLegal(const unsigned char* bytes, std::ptrdiff_t length)
{
    unsigned char lead = bytes[0];
    if (length > 4 || (lead >= 0x80 && lead < 0xC2) || lead > 0xF4)
        return false;
    for (std::ptrdiff_t i = 1; i < length; ++i)
        if (bytes[i] < 0x80 || bytes[i] > 0xBF)
            return false;
    if (length > 1) {
        unsigned char second = bytes[1];
        switch (lead) {
        case 0xE0:
            return second >= 0xA0;
        case 0xED:
            return second <= 0x9F;
        case 0xF0:
            return second >= 0x90;
        case 0xF4:
            return second <= 0x8F;
        default:
            break;
        }
    }
    return true;
}

// Decodes [position, end) and hands each code point to put.
template <typename Put>
Utf8Write decodeUtf8(const char*& position, const char* end, Put put)
{
    while (position < end) {
        auto bytes = reinterpret_cast<const unsigned char*>(position);
        std::ptrdiff_t length = sequenceLength(bytes[0]);
        if (length > end - position)
            return Utf8Write::Truncated;
        if (!isLegal(bytes, length))
            return Utf8Write::Illegal;
        std::uint32_t value = length == 1 ? bytes[0] : bytes[0] & (0x7Fu >> length);
        for (std::ptrdiff_t i = 1; i < length; ++i)
            value = (value << 6) | (bytes[i] & 0x3Fu);
        put(value);
        position += length;
    }
    return Utf8Write::Complete;
}

} // namespace

Xtl::BasicOstream<char16_t>& Atom::writeUtf32ToWide(Xtl::BasicOstream<char16_t>& out, const ::Char32* text)
{
    assert(text != nullptr);
    const Lang::StringUtf16 wide = utf16Text(text);
    return Xtl::insertText(out, wide.data(), wide.size());
}

int writeUtf32RangeToWide(const Char32*& position, const Char32* end, const char16_t* separator,
                          Xtl::BasicOstream<char16_t>& out)
{
    assert(position <= end);
    for (; position < end; ++position)
        putUtf16(out, static_cast<std::uint32_t>(*position), separator);
    return 0;
}

Utf8Write writeUtf8RangeToWide(const char*& position, const char* end, const char16_t* separator,
                               Xtl::BasicOstream<char16_t>& out)
{
    return decodeUtf8(position, end, [&](std::uint32_t value) { putUtf16(out, value, separator); });
}

Utf8Write writeUtf8RangeToUtf32(const char*& position, const char* end, const Char32* separator,
                                Xtl::BasicOstream<Char32>& out)
{
    return decodeUtf8(position, end,
                      [&](std::uint32_t value) { putUnit(out, static_cast<Char32>(value), separator); });
}

} // namespace Lang
