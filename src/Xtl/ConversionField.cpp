/*
 * Appends one converted number to a field string, after whatever the field already holds. Integers
 * put their sign or base prefix straight into the field and leave the digits to appendDigits.
 * Floating-point values pass appendSpecialValue first; finite ones are then built as narrow text,
 * sign first, and widened to the field's units in one step.
 */
#include "Xtl/ConversionField.h"

#include <cmath>
#include <cstring>

#include "Lang/Strings.h"
#include "Xtl/DecimalText.h"
#include "Xtl/IntegerDigits.h"
#include "Xtl/UnitEncoding.h"

namespace Xtl {

namespace {

// The sign of a floating-point field; zero takes no "+".
void appendFloatSign(std::string& text, const ConversionSpec& spec, double x)
{
    // Negative zero compares equal to zero, so it takes no minus, only the space if that flag is
    // set.
    if (x < 0.0)
        text += '-';
    else if (x > 0.0 && spec.plus)
        text += '+';
    else if (spec.space)
        text += ' ';
}

// NaN and infinities of either sign have fixed texts and no sign.
template <class C>
bool appendSpecialValue(std::basic_string<C>& field, double x)
{
    if (std::isnan(x))
        field += fromNarrowText<C>("NaN");
    else if (std::isinf(x))
        field += fromNarrowText<C>("inf");
    else
        return false;
    // True tells the caller that the field is finished and no sign or digits may follow.
    return true;
}

} // namespace

template <class C>
void appendSignedField(std::basic_string<C>& field, const ConversionSpec& spec, std::int64_t value)
{
    // The magnitude is taken as unsigned, so the most negative value prints whole.
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    if (value < 0) {
        // Unsigned negation wraps modulo 2^64: -5 gives 5, and the lowest value gives 2^63, which
        // a signed negation could not hold.
        magnitude = 0 - magnitude;
        field += fromNarrow<C>('-');
    } else if (value > 0 && spec.plus) {
        field += fromNarrow<C>('+');
    } else if (spec.space) {
        field += fromNarrow<C>(' ');
    }
    appendDigits(field, magnitude, 10, false, spec.precision);
}

template <class C>
void appendUnsignedField(std::basic_string<C>& field, const ConversionSpec& spec, std::uint64_t value, unsigned base)
{
    // The prefix depends on flag and base alone, so a value of zero gets it too.
    if (spec.alternate && base == 8) {
        field += fromNarrow<C>('0');
    } else if (spec.alternate && base == 16) {
        field += fromNarrow<C>('0');
        field += fromNarrow<C>(spec.upper ? 'X' : 'x');
    }
    appendDigits(field, value, base, spec.upper, spec.precision);
}

template <class C>
void appendDecimalFloatField(std::basic_string<C>& field, const ConversionSpec& spec, double x, char conversion)
{
    if (appendSpecialValue(field, x))
        return;
    DecimalLayout layout;
    layout.precision = spec.precision;
    layout.alternate = spec.alternate;
    layout.upper = spec.upper;
    // The sign is written separately from x, so the layout choice and the digits work on the
    // magnitude.
    double a = std::fabs(x);
    if (conversion == 'e') {
        layout.exponent = true;
    } else if (conversion == 'f') {
        if (layout.precision < 0)
            layout.precision = 6;
    } else {
        // A missing precision (-1) taken as unsigned always allows fixed style.
        double limit = static_cast<double>(static_cast<unsigned>(spec.precision));
        // Up to 10 the precision plays no part; above that it limits the power of ten. With
        // precision 3, 1000 has logarithm 3 and stays fixed, while 1234.5 has about 3.09 and takes
        // an exponent. Above 999999 the exponent form is always used.
        bool fixed = a == 0.0 || (a >= 0.0001 && a <= 10.0) || (a > 10.0 && a <= 999999.0 && std::log10(a) <= limit);
        layout.exponent = !fixed;
        layout.significant = true;
        layout.strip = true;
    }
    std::string text;
    appendFloatSign(text, spec, x);
    appendDecimal(text, a, layout);
    field += fromNarrowText<C>(text);
}

template <class C>
void appendHexFloatField(std::basic_string<C>& field, const ConversionSpec& spec, double x)
{
    if (appendSpecialValue(field, x))
        return;
    std::uint64_t bits;
    // Copying the bytes reads the double's bit pattern without breaking the aliasing rules.
    std::memcpy(&bits, &x, sizeof bits);
    std::string text;
    appendFloatSign(text, spec, x);
    text += spec.upper ? "0X1." : "0x1.";
    const char* digitSet = spec.upper ? "0123456789ABCDEF" : "0123456789abcdef";
    int precision = spec.precision < 0 ? 6 : spec.precision;
    for (int i = 0; i < precision; ++i) {
        // The fraction's 13 digits, most significant first; then zeros.
        text += i < 13 ? digitSet[(bits >> (48 - 4 * i)) & 0xF] : '0';
    }
    // The mask drops the sign bit and 1023 is the exponent bias: 8.0 stores 1026, giving "p+3".
    int exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
    text += spec.upper ? 'P' : 'p';
    text += exponent < 0 ? '-' : '+';
    appendDigits(text, static_cast<std::uint64_t>(exponent < 0 ? -exponent : exponent), 10);
    field += fromNarrowText<C>(text);
}

#define XTL_CONVERSION_FIELDS_FOR_UNIT(C)                                                                \
    template void appendSignedField<C>(std::basic_string<C>&, const ConversionSpec&, std::int64_t);       \
    template void appendUnsignedField<C>(std::basic_string<C>&, const ConversionSpec&, std::uint64_t, unsigned); \
    template void appendDecimalFloatField<C>(std::basic_string<C>&, const ConversionSpec&, double, char); \
    template void appendHexFloatField<C>(std::basic_string<C>&, const ConversionSpec&, double);

XTL_CONVERSION_FIELDS_FOR_UNIT(char)
XTL_CONVERSION_FIELDS_FOR_UNIT(char16_t)
XTL_CONVERSION_FIELDS_FOR_UNIT(Char32)

#undef XTL_CONVERSION_FIELDS_FOR_UNIT

} // namespace Xtl
