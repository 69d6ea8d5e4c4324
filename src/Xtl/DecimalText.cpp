#include "Xtl/DecimalText.h"

#include "Lang/Decimals.h"
#include "Xtl/IntegerDigits.h"

#include <algorithm>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Xtl {

namespace {

// The number of digits before the point, 10^(L-1) <= a < 10^L for a > 0
// (0 or negative below 1). log10 can miss a neighbouring power of ten by one,
// which would give a "digit" 10 or a leading zero, so the estimate is checked
// against the powers of ten on both sides.
int integerDigits(double a)
{
    if (a == 0.0)
        return 0;
    int digits = static_cast<int>(std::ceil(std::log10(a)));
    if (a == std::pow(10.0, digits))
        ++digits;
    while (a >= std::pow(10.0, digits))
        ++digits;
    while (a < std::pow(10.0, digits - 1))
        --digits;
    return digits;
}

// Moves a to the next larger double unless the low four bits of its
// representation are all zero or all one (a value that is exact, or one
// already rounded up).
double nudgeUp(double a)
{
    std::uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    unsigned low = static_cast<unsigned>(bits & 0xF);
    if (low == 0x0 || low == 0xF)
        return a;
    return std::nextafter(a, std::numeric_limits<double>::infinity());
}

// The decimal digit of a truncated value, taken modulo 10.
char digitOf(double truncated)
{
    double digit = std::fabs(std::fmod(truncated, 10.0));
    return static_cast<char>('0' + static_cast<int>(digit));
}

void appendExponent(std::string& text, int exponent, bool upper)
{
    text += upper ? 'E' : 'e';
    text += exponent < 0 ? '-' : '+';
    unsigned magnitude = exponent < 0 ? 0u - static_cast<unsigned>(exponent) : static_cast<unsigned>(exponent);
    appendDigits(text, magnitude, 10, false, 3);
}

} // namespace

char decimalPoint()
{
    const std::lconv* conventions = std::localeconv();
    if (conventions == nullptr || conventions->decimal_point == nullptr || conventions->decimal_point[0] == '\0')
        return '.';
    return conventions->decimal_point[0];
}

void appendDecimal(std::string& text, double a, const DecimalLayout& layout)
{
    int exponent = 0;
    if (layout.exponent && a != 0.0) {
        while (a < 1.0) {
            a *= 10.0;
            --exponent;
        }
        while (a >= 10.0) {
            a /= 10.0;
            ++exponent;
        }
    }

    int digits = integerDigits(a);
    int decimals;
    if (layout.significant) {
        // Counted wide: a precision near INT_MAX less a negative digit count
        // would overflow an int.
        const long long wanted = layout.precision < 0 ? 6 : layout.precision;
        decimals = wanted > digits ? static_cast<int>(std::min<long long>(wanted - digits, INT_MAX)) : 0;
    } else if (layout.precision < 0) {
        decimals = 6 > digits ? 6 - digits : 0;
    } else {
        decimals = layout.precision;
    }

    // The nudges decide halfway cases the way the system always has: a
    // double just below a half (1.005) rounds up, and the digits taken from
    // the rounded value do not fall one short.
    if (digits < 6)
        a = nudgeUp(a);
    a = Lang::roundDecimals(a, -decimals);
    digits = integerDigits(a);
    if (digits < 6 && a != 0.0)
        a = std::nextafter(a, std::numeric_limits<double>::infinity());

    double fraction;
    if (a < 1.0) {
        text += '0';
        fraction = a;
    } else {
        double written = 0.0;
        for (int i = 0; i < digits; ++i) {
            double place = std::pow(10.0, digits - 1 - i);
            double digit = std::trunc((a - written) / place);
            // Just below a power of ten the quotient can round to 10 (1e23
            // divided by 1e22); the place still holds a 9.
            if (digit > 9.0)
                digit = 9.0;
            text += digitOf(digit);
            written += digit * place;
        }
        fraction = a - written;
    }

    const bool point = layout.precision != 0 || layout.alternate;
    if (point)
        text += decimalPoint();
    for (int i = 0; i < decimals; ++i) {
        fraction *= 10.0;
        double whole = std::trunc(fraction);
        text += digitOf(whole);
        fraction -= whole;
    }

    // Only a fraction loses its trailing zeros; without a point they are
    // digits of the number (-10 must not become -1).
    if (layout.strip && point)
        while (text.size() > 2 && text.back() == '0')
            text.pop_back();
    if (!layout.alternate && !text.empty() && text.back() == decimalPoint())
        text.pop_back();

    if (layout.exponent)
        appendExponent(text, exponent, layout.upper);
}

} // namespace Xtl
