/*
 * Writes integers and ready text into a stream under a format record. writeInteger turns a value
 * into an unsigned bit pattern, picks the base from the flags and passes on the number of bits to
 * show. The hexadecimal, binary and octal writers build narrow text, convert it to the stream's
 * units and pad it through writePadded, without applying the record to the stream. Decimal numbers
 * and inserted text that are not centred go through the stream's own insertion instead, between
 * applyToStream and restoreStream, which share the saved state in the record.
 */
#include "Xtl/FormatSpec.h"

#include <algorithm>
#include <climits>

#include "Xtl/BasicOstringStream.h"
#include "Xtl/IntegerDigits.h"
#include "Xtl/StreamInsert.h"
#include "Xtl/UnitEncoding.h"

namespace Xtl {

namespace {

std::int32_t clampToInt32(std::streamsize value)
{
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<std::int32_t>(value);
}

// Keeps the writers' shifts below 64, and makes a count of 0 or less still yield a digit.
int clampBits(int bits)
{
    return bits < 1 ? 1 : bits > 64 ? 64 : bits;
}

} // namespace

template <class C>
FormatSpec<C>::FormatSpec() : m_infinity(fromNarrowText<C>("inf")), m_nan(fromNarrowText<C>("NaN"))
{
}

template <class C>
FormatSpec<C> FormatSpec<C>::hex(int bits, bool showBase, bool upperCase)
{
    FormatSpec spec;
    spec.m_binary = false;
    spec.m_keepLeadingZeros = true;
    // A negative precision carries the minimum bit count. INT_MIN has no positive counterpart, and
    // the INT_MAX it becomes makes bitsForDigits show the full width of the type.
    spec.m_precision = bits == INT_MIN ? INT_MAX : -bits;
    spec.m_flags = (spec.m_flags | Hexadecimal) & ~static_cast<std::uint32_t>(Decimal | Octal);
    if (showBase)
        spec.m_flags |= ShowBase;
    if (upperCase)
        spec.m_flags |= UpperCase;
    return spec;
}

template <class C>
void FormatSpec<C>::applyToStream(Stream& stream)
{
    // Each setter hands back the previous value, which is kept for restoreStream. A second call
    // before the restore would overwrite it with this record's own settings.
    m_savedFlags = stream.flags(toStreamFlags(m_flags & 0xFFFFu));
    m_savedFill = unitCode(stream.fill(cutToUnit<C>(static_cast<std::uint32_t>(m_fill))));
    m_savedWidth = clampToInt32(stream.width(m_width));
    m_savedPrecision = clampToInt32(stream.precision(m_precision < 0 ? 6 : m_precision));
}

template <class C>
void FormatSpec<C>::restoreStream(Stream& stream) const
{
    stream.precision(m_savedPrecision);
    stream.width(m_savedWidth);
    stream.fill(cutToUnit<C>(m_savedFill));
    stream.flags(m_savedFlags);
}

template <class C>
void FormatSpec<C>::writePadded(Stream& stream, const C* text) const
{
    const std::size_t length = std::char_traits<C>::length(text);
    // The sign test comes first because a negative width cast to size_t would turn into a huge
    // one.
    if (m_width <= 0 || length >= static_cast<std::size_t>(m_width)) {
        stream.write(text, static_cast<std::streamsize>(length));
        return;
    }
    using Policy = typename UnitEncoding<C>::Policy;
    C encoded[Policy::maxUnits];
    C* encodedEnd = Policy::toStorage(m_fill, encoded, encoded + Policy::maxUnits);
    const Text fill(encoded, static_cast<std::size_t>(encodedEnd - encoded));

    const std::size_t missing = static_cast<std::size_t>(m_width) - length;
    // For a width of 8 and a text of 3 units, 5 positions are missing: centring puts 2 before and
    // 3 after. AlignLeft puts all 5 after, and anything else, AlignInternal included, puts them
    // before.
    std::size_t before;
    if (m_centre)
        before = missing / 2;
    else if (m_flags & AlignLeft)
        before = 0;
    else
        before = missing;
    Text padded;
    padded.reserve(missing * fill.size() + length);
    for (std::size_t i = 0; i < before; ++i)
        padded += fill;
    padded.append(text, length);
    for (std::size_t i = before; i < missing; ++i)
        padded += fill;
    stream.write(padded.data(), static_cast<std::streamsize>(padded.size()));
}

template <class C>
void FormatSpec<C>::writeHex(Stream& stream, std::uint64_t pattern, int bits) const
{
    const char* digitSet = (m_flags & UpperCase) ? "0123456789ABCDEF" : "0123456789abcdef";
    // Room for "0x", 16 digits and the final zero.
    char text[19];
    int length = 0;
    if (m_flags & ShowBase) {
        text[length++] = '0';
        text[length++] = 'x';
    }
    // Rounds up to whole bytes: 12 bits give 2 * (11 / 8 + 1) = 4 digits, so 0x123 with leading
    // zeros kept is written 0123.
    const int nibbles = 2 * ((clampBits(bits) - 1) / 8 + 1);
    bool leading = !m_keepLeadingZeros;
    for (int i = nibbles - 1; i >= 0; --i) {
        unsigned nibble = static_cast<unsigned>((pattern >> (4 * i)) & 0xF);
        // The lowest digit is written even when zero, so a zero value still shows as 0.
        if (leading && nibble == 0 && i != 0)
            continue;
        leading = false;
        text[length++] = digitSet[nibble];
    }
    text[length] = '\0';
    writePadded(stream, fromNarrowText<C>(text).c_str());
}

template <class C>
void FormatSpec<C>::writeBits(Stream& stream, std::uint64_t pattern, int bits) const
{
    char text[66];
    int length = 0;
    bool leading = !m_keepLeadingZeros;
    for (int i = clampBits(bits) - 1; i >= 0; --i) {
        bool set = ((pattern >> i) & 1u) != 0;
        if (leading && !set && i != 0)
            continue;
        leading = false;
        text[length++] = set ? '1' : '0';
    }
    if (m_flags & ShowBase)
        text[length++] = (m_flags & UpperCase) ? 'B' : 'b';
    text[length] = '\0';
    writePadded(stream, fromNarrowText<C>(text).c_str());
}

template <class C>
void FormatSpec<C>::writeOctal(Stream& stream, std::uint64_t pattern, int bits) const
{
    std::string text;
    if (m_flags & ShowBase)
        text += '0';
    if (m_keepLeadingZeros) {
        // One zero for each of the bits / 3 lower places the value leaves empty.
        std::uint64_t rest = pattern;
        // With bits 8 there are two lower places: 5 gets two zeros and reads 005, 9 gets one and
        // reads 011, 64 gets none and reads 100.
        for (int place = 0; place < bits / 3; ++place) {
            if (rest < 8)
                text += '0';
            rest >>= 3;
        }
    }
    appendDigits(text, pattern, 8);
    writePadded(stream, fromNarrowText<C>(text).c_str());
}

template <class C>
template <class T>
void FormatSpec<C>::writeDecimal(Stream& stream, T value)
{
    auto insert = [&value](Stream& target) {
        if constexpr (std::is_same_v<T, bool>)
            insertBool(target, value);
        else
            insertInteger(target, value);
    };
    if (!m_centre) {
        applyToStream(stream);
        insert(stream);
        restoreStream(stream);
        return;
    }
    // The stream's alignment flags have no centring, so the number is made in a scratch stream and
    // padded here.
    BasicOstringStream<typename UnitEncoding<C>::Policy> scratch;
    FormatSpec scratchSpec = *this; // keeps this record's saved state untouched
    scratchSpec.applyToStream(scratch);
    // applyToStream has just set the full width; left there, the scratch text could come out
    // already padded, with nothing for writePadded to centre.
    scratch.width(0);
    insert(scratch);
    writePadded(stream, scratch.str().c_str());
}

template <class C>
template <class T>
auto FormatSpec<C>::writeInteger(Stream& stream, T value) -> Stream&
{
    using Digits = std::conditional_t<std::is_same_v<T, bool>, std::uint8_t, T>;
    const Digits digits = static_cast<Digits>(value);
    // Going through the unsigned type of the same size keeps sign bits out of the upper part: an
    // 8-bit -1 becomes 0xFF, not 64 ones. make_unsigned does not accept bool, hence Digits.
    const std::uint64_t pattern = static_cast<std::make_unsigned_t<Digits>>(digits);
    const int bits = bitsForDigits(*this, digits);
    // Only octal may show more bits than the type holds.
    const int storedBits = std::min(bits, static_cast<int>(8 * sizeof(Digits)));
    // Hexadecimal outranks m_binary, and m_binary outranks Octal; with none of them the value is
    // decimal, even when Decimal is not set.
    if (m_flags & Hexadecimal) {
        writeHex(stream, pattern, storedBits);
    } else if (m_binary) {
        writeBits(stream, pattern, storedBits);
    } else if (!(m_flags & Octal)) {
        if constexpr (std::is_same_v<T, bool>)
            writeDecimal(stream, value);
        else if constexpr (sizeof(T) == 1 && std::is_signed_v<T>)
            writeDecimal(stream, static_cast<long long>(value));
        else if constexpr (sizeof(T) == 1)
            writeDecimal(stream, static_cast<unsigned long long>(value));
        else
            writeDecimal(stream, value);
    } else {
        writeOctal(stream, pattern, bits);
    }
    return stream;
}

template <class C>
void FormatSpec<C>::writeInserted(Stream& stream, const C* text)
{
    if (m_centre) {
        writePadded(stream, text);
        return;
    }
    applyToStream(stream);
    insertText(stream, text, std::char_traits<C>::length(text));
    restoreStream(stream);
}

// The member templates are defined in this file, and instantiating the class does not instantiate
// them, so each supported integer type is named here; another one would not link.
#define XTL_FORMAT_SPEC_FOR_UNIT(C)                                                             \
    template class FormatSpec<C>;                                                               \
    template BasicOstream<C>& FormatSpec<C>::writeInteger<bool>(BasicOstream<C>&, bool);        \
    template BasicOstream<C>& FormatSpec<C>::writeInteger<std::int8_t>(BasicOstream<C>&, std::int8_t); \
    template BasicOstream<C>& FormatSpec<C>::writeInteger<std::uint8_t>(BasicOstream<C>&, std::uint8_t); \
    template BasicOstream<C>& FormatSpec<C>::writeInteger<std::int16_t>(BasicOstream<C>&, std::int16_t); \
    template BasicOstream<C>& FormatSpec<C>::writeInteger<std::uint16_t>(BasicOstream<C>&, std::uint16_t); \
    template BasicOstream<C>& FormatSpec<C>::writeInteger<std::int32_t>(BasicOstream<C>&, std::int32_t); \
    template BasicOstream<C>& FormatSpec<C>::writeInteger<std::uint32_t>(BasicOstream<C>&, std::uint32_t); \
    template BasicOstream<C>& FormatSpec<C>::writeInteger<std::int64_t>(BasicOstream<C>&, std::int64_t); \
    template BasicOstream<C>& FormatSpec<C>::writeInteger<std::uint64_t>(BasicOstream<C>&, std::uint64_t); \
    template void FormatSpec<C>::writeDecimal<std::uint16_t>(BasicOstream<C>&, std::uint16_t);

XTL_FORMAT_SPEC_FOR_UNIT(char)
XTL_FORMAT_SPEC_FOR_UNIT(char16_t)
XTL_FORMAT_SPEC_FOR_UNIT(Char32)

#undef XTL_FORMAT_SPEC_FOR_UNIT

} // namespace Xtl
