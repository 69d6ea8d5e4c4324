/*
 * Writes text, integers, truth values and doubles straight to a stream's buffer in any of the
 * three unit types. Numbers and truth words are first built as narrow ASCII, then insertPadded
 * turns them into the stream's units and adds the fill; insertText pads text that is already in
 * those units. Both hold a sentry while they write and set the width to 0 afterwards, even when
 * the sentry refuses. The stream's flags and precision are only read.
 */
#include "Xtl/StreamInsert.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>

#include "Xtl/DecimalText.h"
#include "Xtl/IntegerDigits.h"
#include "Xtl/UnitEncoding.h"

namespace Xtl {

namespace {

template <class C>
void putUnits(BasicOstream<C>& stream, const C* units, std::size_t count)
{
    // Callers pass empty prefixes and zero padding freely; those end here without reaching the
    // buffer.
    if (count == 0)
        return;
    // sputn may take fewer units than offered. The setstate below throws if the stream's exception
    // mask holds badbit.
    std::streamsize written = stream.rdbuf()->sputn(units, static_cast<std::streamsize>(count));
    if (written != static_cast<std::streamsize>(count))
        stream.setstate(std::ios_base::badbit);
}

template <class C>
void putFill(BasicOstream<C>& stream, std::size_t count)
{
    std::basic_string<C> fill(count, stream.fill());
    putUnits(stream, fill.data(), fill.size());
}

// Writes prefix and body (narrow ASCII) padded to the stream's width.
template <class C>
BasicOstream<C>& insertPadded(BasicOstream<C>& stream, const std::string& prefix, const std::string& body)
{
    // The sentry is false when the stream is not good. It lives to the end of the function, so a
    // flush asked for by unitbuf follows the last unit.
    typename std::basic_ostream<C>::sentry ready(stream);
    if (ready) {
        const std::basic_string<C> head = fromNarrowText<C>(prefix);
        const std::basic_string<C> tail = fromNarrowText<C>(body);
        std::size_t length = head.size() + tail.size();
        std::streamsize width = stream.width();
        // The width is tested for being positive before the cast, since a negative one would
        // become a huge unsigned count. Width 8 with prefix "-" and body "42" has length 3 and so
        // padding 5.
        std::size_t padding = width > 0 && static_cast<std::size_t>(width) > length ? static_cast<std::size_t>(width) - length : 0;
        std::ios_base::fmtflags adjust = stream.flags() & std::ios_base::adjustfield;
        if (adjust == std::ios_base::left) {
            putUnits(stream, head.data(), head.size());
            putUnits(stream, tail.data(), tail.size());
            putFill(stream, padding);
        } else if (adjust == std::ios_base::internal) {
            // With fill '*', that example comes out as "-*****42" here, "-42*****" for left and
            // "*****-42" for right.
            putUnits(stream, head.data(), head.size());
            putFill(stream, padding);
            putUnits(stream, tail.data(), tail.size());
        } else {
            // Right adjustment and an empty adjust field both end here.
            putFill(stream, padding);
            putUnits(stream, head.data(), head.size());
            putUnits(stream, tail.data(), tail.size());
        }
    }
    stream.width(0);
    return stream;
}

} // namespace

template <class C>
BasicOstream<C>& insertText(BasicOstream<C>& stream, const C* text, std::size_t count)
{
    typename std::basic_ostream<C>::sentry ready(stream);
    if (ready) {
        std::streamsize width = stream.width();
        // Both sides count units, not characters: a UTF-16 surrogate pair uses up two of the
        // width.
        std::size_t padding = width > 0 && static_cast<std::size_t>(width) > count ? static_cast<std::size_t>(width) - count : 0;
        // Internal adjustment counts as right here, because plain text has no prefix to split off.
        bool left = (stream.flags() & std::ios_base::adjustfield) == std::ios_base::left;
        if (!left)
            putFill(stream, padding);
        putUnits(stream, text, count);
        if (left)
            putFill(stream, padding);
    }
    stream.width(0);
    return stream;
}

template <class C, class T>
BasicOstream<C>& insertInteger(BasicOstream<C>& stream, T value)
{
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
    using Unsigned = std::make_unsigned_t<T>;
    std::ios_base::fmtflags flags = stream.flags();
    std::ios_base::fmtflags base = flags & std::ios_base::basefield;
    bool upper = (flags & std::ios_base::uppercase) != 0;
    std::string prefix;
    std::string digits;
    if (base == std::ios_base::oct || base == std::ios_base::hex) {
        // Casting to T's own unsigned type before widening keeps the pattern at T's width: a short
        // of -1 in hexadecimal gives "ffff", not sixteen digits.
        std::uint64_t pattern = static_cast<Unsigned>(value);
        if ((flags & std::ios_base::showbase) && pattern != 0)
            prefix = base == std::ios_base::oct ? "0" : (upper ? "0X" : "0x");
        appendDigits(digits, pattern, base == std::ios_base::oct ? 8 : 16, upper);
    } else {
        std::uint64_t magnitude = static_cast<Unsigned>(value);
        if constexpr (std::is_signed_v<T>) {
            if (value < 0) {
                // Negating the unsigned pattern avoids signed overflow at the lowest value. For a
                // 32-bit int of -5 the pattern 0xFFFFFFFB becomes 0xFFFFFFFF00000005, and the mask
                // below cuts it to 5. The lowest int gives 2147483648 the same way.
                magnitude = 0 - magnitude;
                magnitude &= static_cast<Unsigned>(-1);
                prefix = "-";
            } else if (flags & std::ios_base::showpos) {
                prefix = "+";
            }
        }
        appendDigits(digits, magnitude, 10);
    }
    return insertPadded(stream, prefix, digits);
}

template <class C>
BasicOstream<C>& insertBool(BasicOstream<C>& stream, bool value)
{
    if (stream.flags() & std::ios_base::boolalpha)
        return insertPadded(stream, std::string(), value ? "true" : "false");
    // As a signed type, long makes showpos apply, so true becomes "+1".
    return insertInteger(stream, static_cast<long>(value));
}

std::string doubleText(double value, std::ios_base::fmtflags flags, std::streamsize precision)
{
    // The special values return before any flag is looked at, so neither gets a sign and both
    // infinities read "inf".
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return "inf";

    bool scientific = (flags & std::ios_base::scientific) != 0;
    bool fixed = (flags & std::ios_base::fixed) != 0;
    double magnitude = std::fabs(value);

    DecimalLayout layout;
    layout.alternate = (flags & std::ios_base::showpoint) != 0;
    layout.upper = (flags & std::ios_base::uppercase) != 0;
    if (scientific || fixed) {
        // A stream precision can be wider than the int the layout takes, so it is capped at
        // INT_MAX. Zero stays zero.
        layout.precision = precision < 0 ? 6 : precision > INT_MAX ? INT_MAX : static_cast<int>(precision);
        // With both flags set, scientific wins.
        layout.exponent = scientific;
    } else {
        // General mode leaves the stream's precision out. Zero is excluded first, as it would
        // otherwise fall below 0.0001 and take an exponent. 999999.0 stays plain, while 999999.5
        // takes an exponent.
        layout.exponent = magnitude != 0.0 && (magnitude < 0.0001 || magnitude > 999999.0);
        layout.strip = true;
    }

    std::string text;
    // The layout gets only the magnitude, so the sign is added here. Both comparisons fail for
    // zero, which gets no sign even under showpos or as negative zero.
    if (value < 0.0)
        text += '-';
    else if (value > 0.0 && (flags & std::ios_base::showpos))
        text += '+';
    appendDecimal(text, magnitude, layout);
    return text;
}

template <class C>
BasicOstream<C>& insertDouble(BasicOstream<C>& stream, double value)
{
    // The sign is part of the body and the prefix is empty, so internal adjustment puts the fill
    // before the sign.
    return insertPadded(stream, std::string(), doubleText(value, stream.flags(), stream.precision()));
}

// The header only declares these templates, so an integer type used elsewhere needs its line here
// or the program does not link.
#define XTL_INSERT_FOR_UNIT(C)                                                                        \
    template BasicOstream<C>& insertText<C>(BasicOstream<C>&, const C*, std::size_t);                  \
    template BasicOstream<C>& insertInteger<C, short>(BasicOstream<C>&, short);                        \
    template BasicOstream<C>& insertInteger<C, unsigned short>(BasicOstream<C>&, unsigned short);      \
    template BasicOstream<C>& insertInteger<C, int>(BasicOstream<C>&, int);                            \
    template BasicOstream<C>& insertInteger<C, unsigned>(BasicOstream<C>&, unsigned);                  \
    template BasicOstream<C>& insertInteger<C, long>(BasicOstream<C>&, long);                          \
    template BasicOstream<C>& insertInteger<C, unsigned long>(BasicOstream<C>&, unsigned long);        \
    template BasicOstream<C>& insertInteger<C, long long>(BasicOstream<C>&, long long);                \
    template BasicOstream<C>& insertInteger<C, unsigned long long>(BasicOstream<C>&, unsigned long long); \
    template BasicOstream<C>& insertBool<C>(BasicOstream<C>&, bool);                                   \
    template BasicOstream<C>& insertDouble<C>(BasicOstream<C>&, double);

XTL_INSERT_FOR_UNIT(char)
XTL_INSERT_FOR_UNIT(char16_t)
XTL_INSERT_FOR_UNIT(Char32)

#undef XTL_INSERT_FOR_UNIT

} // namespace Xtl
