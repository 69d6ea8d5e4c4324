#pragma once

// Rounding of a double to a decimal position.

namespace Lang {

// Rounds x up to a multiple of 10 to the power n (n = -2 works in hundredths,
// n = 1 in tens): ceilDecimals(1.001, -2) is 1.01, ceilDecimals(11, 1) is 20.
// When the position lies beyond the range of a double (the scaled value or
// the factor overflows), x is returned unchanged, or rounded to a zero or
// infinite multiple when the factor underflows to zero.
double ceilDecimals(double x, int n);

// Rounds x to the nearest multiple of 10 to the power n, halves away from
// zero: roundDecimals(2.5, 0) is 3, roundDecimals(-2.5, 0) is -3. The range
// rule of ceilDecimals applies.
double roundDecimals(double x, int n);

} // namespace Lang
