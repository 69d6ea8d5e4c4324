/*
 * Checks how numbers, truth values and texts are written to a stream, once for each of the three
 * unit types in UnitText::UnitTypes. A test sets flags, precision, width or fill on a UnitStream,
 * calls the insert functions and compares text() with a literal. Since text() turns the units back
 * into narrow text, one expected string serves all the unit types. Settings must be made before
 * the insertion they are meant for, and a width lasts for one insertion only.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ios>
#include <limits>

#include "Xtl/StreamInsert.h"
#include "Xtl/UnitStream.h"

namespace {

using UnitText::UnitStream;

// The fixture is empty; it only gives the typed tests a name to hang TypeParam on.
template <class C>
class StreamInsert : public ::testing::Test {};
TYPED_TEST_SUITE(StreamInsert, UnitText::UnitTypes);

struct DoubleCase {
    double value;
    std::ios_base::fmtflags flags;
    int precision;
    const char* text;
};

// No flag at all, so neither fixed nor scientific is chosen and doubles take the general form.
// Passed to flags(), it also clears the dec flag, and integers still come out in decimal.
const std::ios_base::fmtflags general{};
const std::ios_base::fmtflags fixed = std::ios_base::fixed;
const std::ios_base::fmtflags scientific = std::ios_base::scientific;

// The exponent has at least three digits, as in 1e+006. Halves round away from zero: 0.125 at two
// places gives 0.13 and 2.5 at none gives 3. A carry out of the leading digit is not moved into
// the exponent, so 999999 at three places gives 10.000e+005. A negative precision counts as six.
// Zero takes no sign, even with showpos, but -0.00001 rounded to two places keeps its minus.
// 4503599627370497 is 2^52 + 1, where adding a half to round would land on the next even number.
const DoubleCase doubleCases[] = {
    {0.0, general, 6, "0"},
    {-0.0, general, 6, "0"},
    {1.0, general, 6, "1"},
    {1.5, general, 6, "1.5"},
    {-2.25, general, 6, "-2.25"},
    {2.0 / 3.0, general, 6, "0.666667"},
    {3.14159265, general, 6, "3.14159"},
    {10.0, general, 6, "10"},
    {100.0, general, 6, "100"},
    {999999.0, general, 6, "999999"},
    {1000000.0, general, 6, "1e+006"},
    {10000000.0, general, 6, "1e+007"},
    {123456789.0, general, 6, "1.23457e+008"},
    {1234567.0, general, 6, "1.23457e+006"},
    {0.0001, general, 6, "0.0001"},
    {0.000123456789, general, 6, "0.000123457"},
    {0.00001234, general, 6, "1.234e-005"},
    {1e-7, general, 6, "1e-007"},
    {0.15, general, 6, "0.15"},
    {0.125, general, 6, "0.125"},
    {9.9999996e-5, general, 6, "10e-005"},
    {1.5, std::ios_base::showpos, 6, "+1.5"},
    {0.0, std::ios_base::showpos, 6, "0"},
    {1.5, fixed, 2, "1.50"},
    {0.125, fixed, 2, "0.13"},
    {-0.00001, fixed, 2, "-0.00"},
    {1e7, fixed, 2, "10000000.00"},
    {1.5, fixed, 0, "2"},
    {2.5, fixed, 0, "3"},
    {0.4, fixed, 0, "0"},
    {1.5, fixed | std::ios_base::showpoint, 0, "2."},
    {1.5, fixed, -3, "1.500000"},
    {4503599627370497.0, fixed, 0, "4503599627370497"},
    {1e23, fixed, 0, "99999999999999980000000"},
    {0.0, scientific, 3, "0.000e+000"},
    {10.0, scientific, 3, "1.000e+001"},
    {100.0, scientific, 3, "1.000e+002"},
    {2.0 / 3.0, scientific, 3, "6.667e-001"},
    {1e100, scientific, 3, "1.000e+100"},
    {123456789.0, scientific | std::ios_base::uppercase, 6, "1.234568E+008"},
    {999999.0, scientific, 3, "10.000e+005"},
    {std::numeric_limits<double>::quiet_NaN(), general, 6, "NaN"},
    {std::numeric_limits<double>::infinity(), fixed, 2, "inf"},
    {-std::numeric_limits<double>::infinity(), general, 6, "inf"},
};

TYPED_TEST(StreamInsert, DoublesInGeneralFixedAndScientificModes)
{
    for (const DoubleCase& c : doubleCases) {
        UnitStream<TypeParam> out;
        // flags() replaces the whole set, including the defaults of a new stream, so a row's flags
        // are the only ones in force.
        out.stream.flags(c.flags);
        out.stream.precision(c.precision);
        out.stream.insertDouble(c.value);
        EXPECT_EQ(c.text, out.text()) << c.value << " flags " << c.flags << " precision " << c.precision;
    }
}

TYPED_TEST(StreamInsert, WidthPadsTheWholeNumberText)
{
    UnitStream<TypeParam> out;
    out.stream.width(8);
    // The first insertion uses up the width: 1.5 gets five blanks to fill eight places, and 2.5
    // follows with no padding.
    out.stream.insertDouble(1.5).insertDouble(2.5);
    EXPECT_EQ("     1.52.5", out.text());

    UnitStream<TypeParam> left;
    left.stream.flags(std::ios_base::left);
    left.stream.fill(static_cast<TypeParam>('*'));
    left.stream.width(6);
    left.stream.insertFloat(-0.5f);
    EXPECT_EQ("-0.5**", left.text());
}

TYPED_TEST(StreamInsert, VeryLongFixedTextsAreWholeAndFloatsWiden)
{
    UnitStream<TypeParam> out;
    out.stream.flags(fixed);
    out.stream.precision(300);
    // 1e300 has 301 digits before the point and the precision asks for 300 after it, 602 units in
    // all. A fixed buffer sized for ordinary numbers would cut this text short.
    out.stream.insertDouble(1e300);
    std::string text = out.text();
    EXPECT_EQ(301u + 1u + 300u, text.size());
    EXPECT_EQ('1', text[0]);

    UnitStream<TypeParam> single;
    // Widened to double, 0.1f is about 0.10000000149; six significant digits hide the difference.
    single.stream.insertFloat(0.1f);
    EXPECT_EQ("0.1", single.text());
}

struct IntegerCase {
    long long value;
    std::ios_base::fmtflags flags;
    int width;
    const char* text;
};

TYPED_TEST(StreamInsert, IntegersTheStandardWay)
{
    // Hexadecimal shows the 64-bit pattern, so -1 gives sixteen f digits. Zero gets no 0x prefix
    // even with showbase, yet it does take a plus here, unlike a double zero. Internal alignment
    // puts the fill after the sign or the prefix: 255 in six places becomes 0x, two blanks, ff.
    const IntegerCase cases[] = {
        {0, general, 0, "0"},
        {-42, general, 0, "-42"},
        {42, std::ios_base::showpos, 0, "+42"},
        {0, std::ios_base::showpos, 0, "+0"},
        {std::numeric_limits<long long>::min(), general, 0, "-9223372036854775808"},
        {255, std::ios_base::hex, 0, "ff"},
        {255, std::ios_base::hex | std::ios_base::showbase | std::ios_base::uppercase, 0, "0XFF"},
        {0, std::ios_base::hex | std::ios_base::showbase, 0, "0"},
        {8, std::ios_base::oct | std::ios_base::showbase, 0, "010"},
        {-1, std::ios_base::hex, 0, "ffffffffffffffff"},
        {-42, general, 6, "   -42"},
        {-42, std::ios_base::left, 6, "-42   "},
        {-42, std::ios_base::internal, 6, "-   42"},
        {255, std::ios_base::hex | std::ios_base::showbase | std::ios_base::internal, 6, "0x  ff"},
    };
    for (const IntegerCase& c : cases) {
        UnitStream<TypeParam> out;
        out.stream.flags(c.flags);
        out.stream.width(c.width);
        out.stream.insertInt64(c.value);
        EXPECT_EQ(c.text, out.text()) << c.value << " flags " << c.flags;
        // The width must be back at zero after each insertion, also in the rows that pad.
        EXPECT_EQ(0, out.stream.width());
    }

    UnitStream<TypeParam> out;
    out.stream.flags(std::ios_base::showpos);
    // An unsigned value takes no plus sign, even with showpos set.
    out.stream.insertUint64(std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ("18446744073709551615", out.text());
}

TYPED_TEST(StreamInsert, TruthValuesAndTexts)
{
    UnitStream<TypeParam> out;
    Xtl::insertBool(out.stream, true);
    out.stream.flags(std::ios_base::boolalpha);
    Xtl::insertBool(out.stream, false);
    const TypeParam text[] = {static_cast<TypeParam>('a'), static_cast<TypeParam>('b')};
    out.stream.width(4);
    // The array has no terminator, so the length of 2 is what ends the text. Width 4 then leaves
    // two blanks in front of it.
    Xtl::insertText(out.stream, text, 2);
    EXPECT_EQ("1false  ab", out.text());
}

TYPED_TEST(StreamInsert, AFailedStreamTakesNothing)
{
    UnitStream<TypeParam> out;
    out.stream.setstate(std::ios_base::failbit);
    // Chaining tries both insertions on the failed stream, and neither may leave a unit behind.
    out.stream.insertInt64(5).insertDouble(1.5);
    EXPECT_EQ("", out.text());
}

} // namespace
