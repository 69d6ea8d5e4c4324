/*
 * Reads integers and decimal numbers from the start of zero-terminated text and reports where each
 * reading stopped. The fixed-width readers share one digit loop that saturates at 64 bits, and
 * then apply the limits of their own type. The three template readers take any of the supported
 * unit types and differ on overlong input: the integer scan wraps, the base-2 reader clamps to 32
 * bits, and the decimal reader gives infinity or zero. They all skip leading space and one
 * optional sign, and rely on the terminating zero to stop their loops.
 */
#include "Lang/NumberReaders.h"

#include <cassert>
#include <charconv>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>

namespace Lang {
namespace {

template <typename Unit>
constexpr bool isSpace(Unit unit) noexcept
{
    std::int64_t c = unitCode(unit);
    // The range from tab to carriage return also takes in line feed, vertical tab and form feed;
    // the locale plays no part.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

template <typename Unit>
constexpr bool isUnit(Unit unit, char ascii) noexcept
{
    return unitCode(unit) == static_cast<unsigned char>(ascii);
}

template <typename Unit>
constexpr int decimalDigit(Unit unit) noexcept
{
    std::int64_t c = unitCode(unit);
    return c >= '0' && c <= '9' ? static_cast<int>(c - '0') : -1;
}

template <typename Unit>
constexpr int hexDigit(Unit unit) noexcept
{
    std::int64_t c = unitCode(unit);
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c - 'A' + 10);
    return -1;
}

template <typename Unit>
const Unit* skipSpace(const Unit* p) noexcept
{
    while (isSpace(*p))
        ++p;
    return p;
}

// Skips an optional sign; tells whether it was a minus.
template <typename Unit>
bool takeSign(const Unit*& p) noexcept
{
    if (isUnit(*p, '-')) {
        ++p;
        return true;
    }
    if (isUnit(*p, '+'))
        ++p;
    return false;
}

// The digits of a runtime integer conversion: their magnitude, saturated at
// the 64-bit maximum with overflow set, the sign before them and the end.
struct MagnitudeRead {
    std::uint64_t magnitude; // saturated at the 64-bit maximum
    bool overflow;           // the digits went beyond 64 bits
    bool negative;           // a minus came before them
    const char* end;         // text when no digit was read
};

int digitOf(char c) noexcept
{
    const int code = static_cast<unsigned char>(c);
    if (code >= '0' && code <= '9')
        return code - '0';
    if (code >= 'a' && code <= 'z')
        return code - 'a' + 10;
    if (code >= 'A' && code <= 'Z')
        return code - 'A' + 10;
    // 36 is not below any permitted base, so the digit loop stops at every other character, the
    // terminating zero included.
    return 36;
}

// Base 0 takes the base from the prefix. An unusable base gives magnitude 0 with end at text, the
// same result as a text without digits.
MagnitudeRead readMagnitude(const char* text, int base) noexcept
{
    MagnitudeRead read{0, false, false, text};
    if (base != 0 && (base < 2 || base > 36))
        return read;
    const char* p = skipSpace(text);
    read.negative = takeSign(p);
    // The prefix is skipped only when a hexadecimal digit follows. In base 16, "0xg" therefore
    // reads as the single digit 0 and stops at the x.
    if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digitOf(p[2]) < 16) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        base = p[0] == '0' ? 8 : 10;
    }
    const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
    const char* first = p;
    for (; digitOf(*p) < base; ++p) {
        const auto digit = static_cast<std::uint64_t>(digitOf(*p));
        const auto b = static_cast<std::uint64_t>(base);
        // Tests before multiplying, so the product cannot wrap. In base 10 with digit 6 the bound
        // is 1844674407370955160, so 1844674407370955161 followed by 6 overflows, while followed
        // by 5 it gives exactly the maximum. After an overflow the loop runs on, so that end still
        // lies past the last digit.
        if (read.magnitude > (limit - digit) / b) {
            read.overflow = true;
            read.magnitude = limit;
        } else if (!read.overflow) {
            read.magnitude = read.magnitude * b + digit;
        }
    }
    // Without a digit, end keeps its initial value, text, so skipped spaces, and a sign that is
    // dropped here, do not count as read.
    if (p == first) {
        read.negative = false;
        return read;
    }
    read.end = p;
    return read;
}

template <typename T>
LimitedRead<T> readUnsigned(const char* text, int base) noexcept
{
    const MagnitudeRead read = readMagnitude(text, base);
    constexpr std::uint64_t max = std::numeric_limits<T>::max();
    if (read.overflow || read.magnitude > max)
        return {static_cast<T>(max), read.end, true};
    const T magnitude = static_cast<T>(read.magnitude);
    // A minus wraps within T instead of failing: "-1" read as 32 bits gives 4294967295 without the
    // out-of-range mark.
    return {read.negative ? static_cast<T>(0 - magnitude) : magnitude, read.end, false};
}

template <typename T>
LimitedRead<T> readSigned(const char* text, int base) noexcept
{
    const MagnitudeRead read = readMagnitude(text, base);
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    if (read.negative) {
        // The negative side reaches one further than the positive: for 32 bits 2147483648 is
        // accepted after a minus, and 2147483649 gives the minimum with the mark set.
        if (read.overflow || read.magnitude > max + 1)
            return {std::numeric_limits<T>::min(), read.end, true};
        // -(max + 1) is the minimum itself; computed in unsigned, no overflow.
        return {static_cast<T>(0 - read.magnitude), read.end, false};
    }
    if (read.overflow || read.magnitude > max)
        return {std::numeric_limits<T>::max(), read.end, true};
    return {static_cast<T>(read.magnitude), read.end, false};
}

} // namespace

LimitedRead<std::uint32_t> readUnsigned32(const char* text, int base)
{
    assert(text != nullptr);
    return readUnsigned<std::uint32_t>(text, base);
}

LimitedRead<std::int32_t> readSigned32(const char* text, int base)
{
    assert(text != nullptr);
    return readSigned<std::int32_t>(text, base);
}

LimitedRead<std::uint64_t> readUnsigned64(const char* text, int base)
{
    assert(text != nullptr);
    return readUnsigned<std::uint64_t>(text, base);
}

LimitedRead<std::int64_t> readSigned64(const char* text, int base)
{
    assert(text != nullptr);
    return readSigned<std::int64_t>(text, base);
}

// Decimal, octal after a leading 0, hexadecimal after 0x. The count includes leading space and
// sign, so " -12" gives -12 with count 4.
template <typename Unit>
IntegerScan scanInteger64(const Unit* text)
{
    assert(text != nullptr);
    const Unit* p = skipSpace(text);
    bool negative = takeSign(p);

    unsigned base = 10;
    bool started = false;
    if (isUnit(*p, '0')) {
        if (isUnit(p[1], 'x') || isUnit(p[1], 'X')) {
            // The prefix alone is no number: a hexadecimal digit must follow.
            p += 2;
            base = 16;
        } else {
            ++p;
            base = 8;
            // The leading 0 is itself a digit read, so "0" alone matches. In "08" the 8 is no
            // octal digit, which leaves value 0 and count 1.
            started = true;
        }
    }

    std::uint64_t value = 0; // unsigned, so that an overlong number wraps
    for (;; ++p) {
        int digit = base == 16 ? hexDigit(*p) : decimalDigit(*p);
        if (digit < 0 || static_cast<unsigned>(digit) >= base)
            break;
        // Unsigned arithmetic drops the high bits: 18446744073709551615 comes out as -1 after the
        // final cast, and one more as 0.
        value = value * base + static_cast<unsigned>(digit);
        started = true;
    }
    if (!started)
        return {false, 0, 0};
    if (negative)
        value = 0 - value;
    return {true, static_cast<std::int64_t>(value), static_cast<std::size_t>(p - text)};
}

// Collects the digits as narrow text for the conversion below, whatever the unit type. Without any
// digit it returns 0.0 with end at text.
template <typename Unit>
NumberRead<double, Unit> readDecimalDouble(const Unit* text)
{
    assert(text != nullptr);
    const Unit* p = skipSpace(text);
    bool negative = takeSign(p);

    std::string integer;
    while (decimalDigit(*p) >= 0)
        integer.push_back(static_cast<char>(unitCode(*p++)));
    std::string fraction;
    if (isUnit(*p, '.')) {
        const Unit* q = p + 1;
        while (decimalDigit(*q) >= 0)
            fraction.push_back(static_cast<char>(unitCode(*q++)));
        // A point needs a digit on at least one side: "5." and ".5" are accepted with the point.
        if (!integer.empty() || !fraction.empty())
            p = q;
    }
    if (integer.empty() && fraction.empty())
        return {0.0, text};

    // The decimal exponent, saturated far beyond any double's reach.
    constexpr std::int64_t exponentLimit = 100000000;
    std::int64_t exponent = 0;
    if (isUnit(*p, 'e') || isUnit(*p, 'E')) {
        const Unit* q = p + 1;
        bool negativeExponent = takeSign(q);
        // An exponent counts only with a digit. For "1e+" p stays before the e, and the reading
        // ends after the 1.
        if (decimalDigit(*q) >= 0) {
            // Once the limit is reached further digits are passed over without being added, so the
            // exponent stays below 1000000000 and cannot overflow, while q still reaches the end
            // of the digits.
            for (; decimalDigit(*q) >= 0; ++q)
                if (exponent < exponentLimit)
                    exponent = exponent * 10 + decimalDigit(*q);
            if (negativeExponent)
                exponent = -exponent;
            p = q;
        }
    }

    // The digits reach the standard library's correctly rounded conversion
    // only in the form checked above, so none of the other forms it knows
    // (infinity and NaN words) can get through.
    std::string number = (integer.empty() ? "0" : integer) + "." + (fraction.empty() ? "0" : fraction) +
                         "e" + std::to_string(exponent);
    double value = 0.0;
    auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Overflow or underflow, told apart by the decimal position of the
        // first significant digit.
        std::size_t nonZero = integer.find_first_not_of('0');
        // Counts as if the number were written 0.d times a power of ten: 123 gives 3, and 0.001
        // gives -2. Thus "1e400" has 1 + 400 above zero and becomes infinity, while "0.001e-400"
        // has -402 and becomes 0.
        std::int64_t magnitude = nonZero != std::string::npos
                                     ? static_cast<std::int64_t>(integer.size() - nonZero)
                                     : -static_cast<std::int64_t>(fraction.find_first_not_of('0'));
        value = magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    // The sign is applied last, so "-0" gives negative zero and an overflow after a minus gives
    // negative infinity.
    return {negative ? -value : value, p};
}

// Reads the digits only; a "b" suffix is left for the caller to count.
template <typename Unit>
NumberRead<std::int32_t, Unit> readBase2Long(const Unit* text)
{
    assert(text != nullptr);
    const Unit* p = skipSpace(text);
    bool negative = takeSign(p);
    if (decimalDigit(*p) != 0 && decimalDigit(*p) != 1)
        return {0, text};

    // Accumulate the magnitude up to just past the signed 32-bit range.
    constexpr std::uint64_t cap = std::uint64_t{1} << 32;
    std::uint64_t magnitude = 0;
    for (; isUnit(*p, '0') || isUnit(*p, '1'); ++p) {
        magnitude = magnitude * 2 + static_cast<unsigned>(decimalDigit(*p));
        // The cap lies above both limits tested below, so a capped value is still seen as out of
        // range, and doubling it cannot overflow however many digits follow.
        if (magnitude > cap)
            magnitude = cap;
    }
    constexpr std::uint64_t maxPositive = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    // Clamps instead of wrapping: 32 ones give 2147483647, or -2147483648 after a minus. A
    // magnitude of exactly 2147483648 is in range only after a minus.
    if (negative)
        value = magnitude > maxPositive + 1 ? std::numeric_limits<std::int32_t>::min()
                                            : -static_cast<std::int64_t>(magnitude);
    else
        value = magnitude > maxPositive ? std::numeric_limits<std::int32_t>::max()
                                        : static_cast<std::int64_t>(magnitude);
    return {static_cast<std::int32_t>(value), p};
}

// The definitions are local to this source file, so each unit type that callers use must be listed
// here.
template IntegerScan scanInteger64(const char*);
template IntegerScan scanInteger64(const char16_t*);
template IntegerScan scanInteger64(const Char32*);
template NumberRead<double, char> readDecimalDouble(const char*);
template NumberRead<double, char16_t> readDecimalDouble(const char16_t*);
template NumberRead<double, Char32> readDecimalDouble(const Char32*);
template NumberRead<std::int32_t, char> readBase2Long(const char*);
template NumberRead<std::int32_t, char16_t> readBase2Long(const char16_t*);
template NumberRead<std::int32_t, Char32> readBase2Long(const Char32*);

} // namespace Lang
