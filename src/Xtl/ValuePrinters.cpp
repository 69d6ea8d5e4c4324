/*
 * Prints values that arrive as untyped addresses. Each function copies its own type out of the
 * address and hands the value to the FormatSpec, which writes it to the stream; doubles are first
 * turned into text by the printf-style engine. Nothing here can check the type behind an address,
 * so the caller must pair each value with the matching function.
 */
#include "Xtl/ValuePrinters.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "Lang/Platform/Utf16.h"
#include "Lang/Platform/Windows1252.h"
#include "Xtl/Format.h"
#include "Xtl/StreamInsert.h"
#include "Xtl/UnitEncoding.h"

namespace Xtl {

namespace {

template <class T>
T valueAt(const void* value)
{
    // Copying the bytes works at any alignment. The address must not be null and must have
    // sizeof(T) readable bytes holding a valid T.
    T result;
    std::memcpy(&result, value, sizeof result);
    return result;
}

template <class C, class T>
BasicOstream<C>& formatIntegerAt(FormatSpec<C>& spec, BasicOstream<C>& stream, const void* value)
{
    return spec.writeInteger(stream, valueAt<T>(value));
}

} // namespace

template <class C>
BasicOstream<C>& formatBool(FormatSpec<C>& spec, BasicOstream<C>& stream, const void* value)
{
    const bool truth = valueAt<bool>(value);
    if (!(spec.m_flags & BoolAsWords))
        return spec.writeInteger(stream, truth);
    // insertBool looks at the stream's flags and not at the spec, so the spec is put onto the
    // stream first and taken off again afterwards.
    spec.applyToStream(stream);
    insertBool(stream, truth);
    spec.restoreStream(stream);
    return stream;
}

template <class C>
BasicOstream<C>& formatInt8(FormatSpec<C>& spec, BasicOstream<C>& stream, const void* value)
{
    // An 8-bit integer takes the integer path although its type is a character type; formatChar8
    // is the one for characters.
    return formatIntegerAt<C, std::int8_t>(spec, stream, value);
}
template <class C>
BasicOstream<C>& formatInt16(FormatSpec<C>& spec, BasicOstream<C>& stream, const void* value)
{
    return formatIntegerAt<C, std::int16_t>(spec, stream, value);
}
template <class C>
BasicOstream<C>& formatInt32(FormatSpec<C>& spec, BasicOstream<C>& stream, const void* value)
{
    return formatIntegerAt<C, std::int32_t>(spec, stream, value);
}
template <class C>
BasicOstream<C>& formatInt64(FormatSpec<C>& spec, BasicOstream<C>& stream, const void* value)
{
    return formatIntegerAt<C, std::int64_t>(spec, stream, value);
}
template <class C>
BasicOstream<C>& formatUint8(FormatSpec<C>& spec, BasicOstream<C>& stream, const void* value)
{
    return formatIntegerAt<C, std::uint8_t>(spec, stream, value);
}
template <class C>
BasicOstream<C>& formatUint16(FormatSpec<C>& spec, BasicOstream<C>& stream, const void* value)
{
    return formatIntegerAt<C, std::uint16_t>(spec, stream, value);
}
template <class C>
BasicOstream<C>& formatUint32(FormatSpec<C>& spec, BasicOstream<C>& stream, const void* value)
{
    // This width calls writeNumber directly, where the other integer functions go through
    // writeInteger.
    return spec.writeNumber(stream, valueAt<std::uint32_t>(value));
}
template <class C>
BasicOstream<C>& formatUint64(FormatSpec<C>& spec, BasicOstream<C>& stream, const void* value)
{
    return formatIntegerAt<C, std::uint64_t>(spec, stream, value);
}

template <class C>
BasicOstream<C>& formatChar8(FormatSpec<C>& spec, BasicOstream<C>& stream, const void* value)
{
    const char byte = valueAt<char>(value);
    if constexpr (std::is_same_v<C, char16_t>) {
        // A UTF-16 stream gets the byte's unit value as a decimal number: 'A' is passed as 65, and
        // byte 0xE9, sign-extended to 0xFFE9, as 65513.
        spec.writeDecimal(stream, static_cast<std::uint16_t>(fromNarrow<char16_t>(byte)));
    } else {
        // No length is passed on, so the second, zero unit marks the end of the text.
        const C text[2] = {fromNarrow<C>(byte), C{}};
        spec.writeInserted(stream, text);
    }
    return stream;
}

template <class C>
BasicOstream<C>& formatChar32(FormatSpec<C>& spec, BasicOstream<C>& stream, const void* value)
{
    const Char32 character = valueAt<Char32>(value);
    // A UTF-32 stream takes the character as it is; the other two need it encoded, possibly into
    // several units.
    if constexpr (std::is_same_v<C, Char32>) {
        const C text[2] = {character, C{}};
        spec.writeInserted(stream, text);
    } else {
        using Policy = typename UnitEncoding<C>::Policy;
        // All twelve units start as zero and the encoder may fill at most eleven, so the text
        // stays zero-terminated whatever its length. A character outside the basic plane takes two
        // units in UTF-16.
        C text[12] = {};
        Policy::toStorage(static_cast<Lang::Platform::CodePoint>(character), text, text + 11);
        spec.writeInserted(stream, text);
    }
    return stream;
}

template <class C>
BasicOstream<C>& formatDouble(FormatSpec<C>& spec, BasicOstream<C>& stream, const void* value)
{
    const double number = valueAt<double>(value);
    // NaN and infinity use the spec's own texts and never reach the engine. Negative infinity gets
    // the same text as positive, and ShowPositive adds nothing.
    if (std::isnan(number)) {
        spec.writePadded(stream, spec.m_nan.c_str());
        return stream;
    }
    if (std::isinf(number)) {
        spec.writePadded(stream, spec.m_infinity.c_str());
        return stream;
    }
    const bool upper = (spec.m_flags & UpperCase) != 0;
    // The longest format, such as "%+#.*f", has six characters. The array is not zero-terminated,
    // which is why its length is passed along below.
    char narrowFormat[8];
    int length = 0;
    narrowFormat[length++] = '%';
    if (spec.m_flags & ShowPositive)
        narrowFormat[length++] = '+';
    if (spec.m_flags & ShowPoint)
        narrowFormat[length++] = '#';
    narrowFormat[length++] = '.';
    narrowFormat[length++] = '*';
    // Fixed wins over Scientific, and neither flag means general form. Fixed keeps a lower-case
    // 'f' under UpperCase, as finite values print no letters there. ShowPositive with UpperCase
    // alone gives "%+.*G".
    if (spec.m_flags & Fixed)
        narrowFormat[length++] = 'f';
    else if (spec.m_flags & Scientific)
        narrowFormat[length++] = upper ? 'E' : 'e';
    else
        narrowFormat[length++] = upper ? 'G' : 'g';
    const std::basic_string<C> units = fromNarrowText<C>(std::string(narrowFormat, static_cast<std::size_t>(length)));

    // The '*' in the format reads this int before the double, so the argument order must stay. A
    // negative precision becomes 6; zero is kept.
    const int precision = spec.m_precision < 0 ? 6 : spec.m_precision;
    // The format is one of the twenty built above, each taking an int and a double.
    const std::basic_string<C> text = Xtl::format(units.c_str(), precision, number);
    spec.writePadded(stream, text.c_str());
    return stream;
}

// Inserts the characters one at a time up to the zero unit; text must not be null. insertText
// resets the width each time, so only the first character is padded: width 5 and "ab" give four
// fill units, then "ab", under right adjustment. Empty text writes nothing and leaves the width
// alone.
BasicOstream<Char32>& writeUtf32String(BasicOstream<Char32>& stream, const Char32* text)
{
    for (; *text != Char32{}; ++text)
        insertText(stream, text, 1);
    return stream;
}

// The templates are defined only in this source, so a new printer needs a line here for all three
// unit types.
#define XTL_PRINTERS_FOR_UNIT(C)                                                       \
    template BasicOstream<C>& formatBool<C>(FormatSpec<C>&, BasicOstream<C>&, const void*);   \
    template BasicOstream<C>& formatInt8<C>(FormatSpec<C>&, BasicOstream<C>&, const void*);   \
    template BasicOstream<C>& formatInt16<C>(FormatSpec<C>&, BasicOstream<C>&, const void*);  \
    template BasicOstream<C>& formatInt32<C>(FormatSpec<C>&, BasicOstream<C>&, const void*);  \
    template BasicOstream<C>& formatInt64<C>(FormatSpec<C>&, BasicOstream<C>&, const void*);  \
    template BasicOstream<C>& formatUint8<C>(FormatSpec<C>&, BasicOstream<C>&, const void*);  \
    template BasicOstream<C>& formatUint16<C>(FormatSpec<C>&, BasicOstream<C>&, const void*); \
    template BasicOstream<C>& formatUint32<C>(FormatSpec<C>&, BasicOstream<C>&, const void*); \
    template BasicOstream<C>& formatUint64<C>(FormatSpec<C>&, BasicOstream<C>&, const void*); \
    template BasicOstream<C>& formatChar8<C>(FormatSpec<C>&, BasicOstream<C>&, const void*);  \
    template BasicOstream<C>& formatChar32<C>(FormatSpec<C>&, BasicOstream<C>&, const void*); \
    template BasicOstream<C>& formatDouble<C>(FormatSpec<C>&, BasicOstream<C>&, const void*);

XTL_PRINTERS_FOR_UNIT(char)
XTL_PRINTERS_FOR_UNIT(char16_t)
XTL_PRINTERS_FOR_UNIT(Char32)

#undef XTL_PRINTERS_FOR_UNIT

} // namespace Xtl
