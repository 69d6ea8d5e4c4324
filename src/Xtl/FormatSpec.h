#pragma once

// The number format record under which the value printers write integers,
// characters, truth values and floating-point numbers into a stream of units
// C (char, char16_t or Char32).

#include <cstdint>
#include <ios>
#include <string>
#include <type_traits>

#include "Lang/Platform/CodePoint.h"
#include "Xtl/BasicOstream.h"
#include "Xtl/FormatFlags.h"

namespace Xtl {

template <class C>
class FormatSpec {
public:
    using Stream = BasicOstream<C>;
    using Text = std::basic_string<C>;

    // The defaults: no binary, no centre, leading zeros stripped, width 0,
    // precision 6, blank fill, no flags, no stream, "inf" and "NaN".
    FormatSpec();
    FormatSpec(const FormatSpec&) = default;
    FormatSpec& operator=(const FormatSpec&) = default;

    // A default record that writes integers in hexadecimal with at least bits
    // bits, every digit of them kept, "0x" before them with showBase and
    // upper-case digits with upperCase.
    static FormatSpec hex(int bits, bool showBase, bool upperCase);

    // Sets the stream's flags (low 16 bits of m_flags), fill (cut to one
    // unit), width and precision (6 when m_precision is negative) and keeps
    // the stream's old state in this record until restoreStream.
    // REQUIRES: the record is applied to one stream at a time.
    void applyToStream(Stream& stream);
    // Puts back the state the last applyToStream saved.
    void restoreStream(Stream& stream) const;

    // Writes the zero-terminated text padded to m_width with copies of the
    // fill's encoding (each copy one position): centred (an odd remainder to
    // the right), or left-aligned under AlignLeft, or right-aligned. Throws
    // what the encoding throws for a fill outside the code points.
    void writePadded(Stream& stream, const C* text) const;

    // Integer writers over the value's bit pattern (zero-extended to 64 bits,
    // at most bits bits of it significant; a bits count above 64 counts as 64).
    // Hexadecimal: "0x" under ShowBase (always lower case), digits in the
    // case of UpperCase; without m_keepLeadingZeros leading zero digits are
    // stripped, with it every byte below bits gives two digits.
    void writeHex(Stream& stream, std::uint64_t pattern, int bits) const;
    // Binary: one digit a bit from bit bits - 1 down, stripped as writeHex,
    // and a "b" ("B" under UpperCase) after them under ShowBase.
    void writeBits(Stream& stream, std::uint64_t pattern, int bits) const;
    // Octal: "0" under ShowBase, zeros to bits / 3 + 1 digits with
    // m_keepLeadingZeros (counted on the unsigned pattern, so a negative
    // value gets no more digits than its width holds), then the digits.
    void writeOctal(Stream& stream, std::uint64_t pattern, int bits) const;
    // Decimal: the stream's standard insertion of value under this record.
    // T is a 16-, 32- or 64-bit integer type, or bool (inserted as 0 or 1).
    template <class T>
    void writeDecimal(Stream& stream, T value);

    // Writes an integer by the flags: writeHex under Hexadecimal, else
    // writeBits under m_binary, else writeDecimal unless Octal, else
    // writeOctal, with bitsForDigits for T's width. T is bool or a fixed-width
    // integer type of 8 to 64 bits; 8-bit values are inserted as 64-bit
    // numbers in decimal, and bool is written as an 8-bit 0 or 1.
    template <class T>
    Stream& writeInteger(Stream& stream, T value);

    // The 32-bit unsigned printer of this stream kind: writeInteger.
    Stream& writeNumber(Stream& stream, std::uint32_t value) { return writeInteger(stream, value); }

    // Writes text as a value printer does: centred through writePadded under
    // m_centre, otherwise with this record applied to the stream, inserted
    // by the stream (its width, fill and alignment pad it), and the stream
    // restored.
    void writeInserted(Stream& stream, const C* text);

    bool m_binary = false;           // integers as a bit string
    bool m_centre = false;           // centre the text in the width
    bool m_keepLeadingZeros = false; // every digit of the bit count
    std::int32_t m_width = 0;        // minimum number of characters
    std::int32_t m_precision = 6;    // fraction digits; -n: at least n bits for hex, octal, binary
    Lang::Platform::CodePoint m_fill = 0x20; // padding character
    std::uint32_t m_flags = 0;       // FormatFlag bits
    Stream* m_stream = nullptr;      // the stream the caller prints into; not owned
    Text m_infinity;                 // printed for an infinite value
    Text m_nan;                      // printed for a NaN

private:
    std::int32_t m_savedWidth = 0;              // the stream's width before applyToStream
    std::int32_t m_savedPrecision = 0;          // its precision before
    std::uint32_t m_savedFill = 0;              // its fill before
    std::ios_base::fmtflags m_savedFlags{};     // its flags before
};

extern template class FormatSpec<char>;
extern template class FormatSpec<char16_t>;
extern template class FormatSpec<Char32>;

// The number of bits an integer writer shows for value, a W-bit integer of
// type T (W = 8 × sizeof(T)): W when the precision is 0 or more, when its
// magnitude is W or more, or for a negative signed value; otherwise the
// smallest multiple of the digit size (4 hexadecimal, 3 octal, 1 binary) at
// or above -precision that holds the value (it may exceed W for octal).
template <class C, class T>
int bitsForDigits(const FormatSpec<C>& spec, T value)
{
    constexpr int width = static_cast<int>(8 * sizeof(T));
    const int digitBits = (spec.m_flags & Hexadecimal) ? 4 : (spec.m_flags & Octal) ? 3 : 1;
    if (spec.m_precision >= 0 || spec.m_precision <= -width)
        return width;
    if constexpr (std::is_signed_v<T>) {
        if (value < 0)
            return width;
    }
    const std::uint64_t pattern = static_cast<std::make_unsigned_t<T>>(value);
    const int wanted = -spec.m_precision;
    int bits = digitBits * ((wanted + digitBits - 1) / digitBits);
    // A shift by the width or more leaves nothing.
    while (bits < width && (pattern >> bits) != 0) {
        bits += digitBits;
        if (bits > width)
            break;
    }
    return bits;
}

// The names of the narrow forms' counterparts for the wider streams.
template <class C>
void applyFormat(FormatSpec<C>& spec, BasicOstream<C>& stream)
{
    spec.applyToStream(stream);
}
inline void writeUtf16(const FormatSpec<char16_t>& spec, BasicOstream<char16_t>& stream, const char16_t* text)
{
    spec.writePadded(stream, text);
}
inline void writeUtf32(const FormatSpec<Char32>& spec, BasicOstream<Char32>& stream, const Char32* text)
{
    spec.writePadded(stream, text);
}

} // namespace Xtl
