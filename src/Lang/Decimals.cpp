#include "Lang/Decimals.h"

#include <cmath>

namespace Lang {

namespace {

// 10 to the power -n, from 10 to the power |n| built by repeated squaring.
double decimalFactor(int n)
{
    unsigned magnitude = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    double result = 1.0;
    double base = 10.0;
    while (magnitude != 0) {
        if (magnitude & 1u)
            result *= base;
        base *= base;
        magnitude >>= 1;
    }
    return n > 0 ? 1.0 / result : result;
}

} // namespace

double ceilDecimals(double x, int n)
{
    double f = decimalFactor(n);
    if (f == 0.0)
        return x > 0.0 ? HUGE_VAL : x * 0.0;
    double scaled = x * f;
    if (!std::isfinite(scaled) || !std::isfinite(f))
        return x;
    return std::ceil(scaled) / f;
}

double roundDecimals(double x, int n)
{
    double f = decimalFactor(n);
    if (f == 0.0)
        return x * 0.0;
    double scaled = x * f;
    if (!std::isfinite(scaled) || !std::isfinite(f))
        return x;
    // The half is compared with the part cut off rather than added: the sum
    // itself can round up (0.49999999999999994 + 0.5 is 1, and so is an odd
    // integer from 2^52 on plus a half).
    if (x >= 0.0) {
        double whole = std::floor(scaled);
        return (scaled - whole >= 0.5 ? whole + 1.0 : whole) / f;
    }
    double whole = std::ceil(scaled);
    return (whole - scaled >= 0.5 ? whole - 1.0 : whole) / f;
}

} // namespace Lang
