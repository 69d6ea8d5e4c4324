#pragma once

// The system's own conversion of a double to decimal digits, shared by the
// printf-style engines and the number insertion of the output streams.

#include <string>

namespace Xtl {

// How the digits of one value are laid out.
struct DecimalLayout {
    bool exponent = false;    // mantissa in [1, 10) followed by an exponent
    int precision = -1;       // fraction digits; -1: none given (six significant digits)
    bool significant = false; // the precision counts significant digits (g)
    bool alternate = false;   // keep the decimal point even when no digit follows
    bool strip = false;       // drop trailing zeros of the fraction (g, general mode)
    bool upper = false;       // exponent letter "E"
};

// Appends the digits of the finite magnitude a (a >= 0) to text, which holds
// the sign already (the sign counts in the trailing-zero rule). The decimal
// point is the first character of the C locale's decimal point. The text is
// as long as the value and layout need; nothing is cut.
void appendDecimal(std::string& text, double a, const DecimalLayout& layout);

// The decimal point character of the current C locale.
char decimalPoint();

} // namespace Xtl
