/*
 * Checks the low-level readers that turn text into numbers: scanInteger64 with base detection,
 * readDecimalDouble, readBase2Long, and four conversions with a chosen base and width. Each skips
 * leading white space, takes an optional sign and reports how far it read, so a caller can compare
 * readings by length. They differ in what happens out of range: the integer scan wraps, the binary
 * reader stops at the limits, the decimal reader gives infinity or zero, and the conversions stop
 * at the limits and also set a flag.
 */
#include "Lang/NumberReaders.h"

#include "Support/Units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using Support::unitsOf;

// Holds nothing. It exists so that each test below runs once for narrow, 16-bit and 32-bit units.
template <typename Unit>
class NumberReadersTest : public ::testing::Test {};

using UnitTypes = ::testing::Types<char, char16_t, Char32>;
TYPED_TEST_SUITE(NumberReadersTest, UnitTypes);

// The count starts at the beginning of the text, so it includes white space and sign: "  -42x"
// gives 2 + 1 + 2 = 5. Without a match both value and count are 0.
TYPED_TEST(NumberReadersTest, IntegerScanDetectsTheBaseAndCountsWhatItConsumed)
{
    struct Case {
        const char* text;
        bool matched;
        std::int64_t value;
        std::size_t count;
    };
    // A leading zero selects octal, so "08" is the number 0 followed by an 8 that is not read.
    // After "0x" a hexadecimal digit has to follow, otherwise the whole text fails to match and
    // not even the zero is taken.
    const Case cases[] = {
        {"42", true, 42, 2},
        {"  -42x", true, -42, 5},
        {"+7", true, 7, 2},
        {"0x1F", true, 31, 4},
        {"0X1fg", true, 31, 4},
        {"-0x10", true, -16, 5},
        {"017", true, 15, 3},
        {"08", true, 0, 1},
        {"0", true, 0, 1},
        {"\t\n\v\f\r 5", true, 5, 7},
        {"9223372036854775807", true, INT64_MAX, 19},
        {"-9223372036854775808", true, INT64_MIN, 20},
        {"18446744073709551617", true, 1, 20}, // wraps modulo 2^64
        {"0x", false, 0, 0},
        {"0xg", false, 0, 0},
        {"-", false, 0, 0},
        {"- 5", false, 0, 0},
        {"", false, 0, 0},
        {"   ", false, 0, 0},
        {"abc", false, 0, 0},
        {".5", false, 0, 0},
    };
    for (const Case& c : cases) {
        auto text = unitsOf<TypeParam>(c.text);
        Lang::IntegerScan scan = Lang::scanInteger64(text.c_str());
        EXPECT_EQ(scan.matched, c.matched) << c.text;
        EXPECT_EQ(scan.value, c.value) << c.text;
        EXPECT_EQ(scan.count, c.count) << c.text;
    }
}

TYPED_TEST(NumberReadersTest, DecimalReaderReadsOnlyTheDecimalForm)
{
    struct Case {
        const char* text;
        double value;
        // Zero means that no number was found, which the value cannot tell, as it is 0.0 in that
        // case too.
        std::size_t length; // units consumed
    };
    // An exponent counts only with at least one digit: in "1e+" reading goes back to the 1 and
    // reports length 1. Hexadecimal floats, "inf" and "nan" are not read, so "0x1p3" gives the
    // zero before the x.
    const Case cases[] = {
        {"2.5", 2.5, 3},
        {"  -2.5xyz", -2.5, 6},
        {"+.5", 0.5, 3},
        {"5.", 5.0, 2},
        {"1e3", 1000.0, 3},
        {"1E+3", 1000.0, 4},
        {"2.5e-1", 0.25, 6},
        {"1e", 1.0, 1},
        {"1e+", 1.0, 1},
        {"1.5d3", 1.5, 3},
        {"0x1p3", 0.0, 1},
        {"12abc", 12.0, 2},
        {"0.1", 0.1, 3},
        {"1e-400", 0.0, 6},
        {"00000000000000000000000000000000001.25", 1.25, 38},
        {".", 0.0, 0},
        {"-.", 0.0, 0},
        {"e5", 0.0, 0},
        {"inf", 0.0, 0},
        {"nan", 0.0, 0},
        {"infinity", 0.0, 0},
        {"", 0.0, 0},
    };
    for (const Case& c : cases) {
        auto text = unitsOf<TypeParam>(c.text);
        auto read = Lang::readDecimalDouble(text.c_str());
        EXPECT_EQ(read.value, c.value) << c.text;
        EXPECT_EQ(static_cast<std::size_t>(read.end - text.c_str()), c.length) << c.text;
    }
}

// Numbers that are too large or too small are still consumed to their end.
TYPED_TEST(NumberReadersTest, DecimalReaderGivesSignedInfinityAndZeroOutOfRange)
{
    auto big = unitsOf<TypeParam>("-1e400");
    auto read = Lang::readDecimalDouble(big.c_str());
    EXPECT_EQ(read.value, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(read.end, big.c_str() + 6);

    // The exponent itself does not fit a 64-bit integer, so it must not wrap round to a small or
    // negative one while its digits are collected.
    auto huge = unitsOf<TypeParam>("1e99999999999999999999");
    EXPECT_EQ(Lang::readDecimalDouble(huge.c_str()).value, std::numeric_limits<double>::infinity());

    // The value is -1e-327, below the smallest double, although an exponent of -320 alone would
    // still be within reach. The digits after the point have to count as well.
    auto tiny = unitsOf<TypeParam>("-0.0000001e-320");
    read = Lang::readDecimalDouble(tiny.c_str());
    EXPECT_EQ(read.value, 0.0);
    // Needed beside the comparison above, because -0.0 equals 0.0.
    EXPECT_TRUE(std::signbit(read.value));

    // A zero stays zero whatever its exponent, so the large exponent alone must not lead to
    // infinity.
    auto zero = unitsOf<TypeParam>("0e99999");
    EXPECT_EQ(Lang::readDecimalDouble(zero.c_str()).value, 0.0);
}

// Thirty-one ones are exactly INT32_MAX, and a one with 31 zeros after a minus is exactly
// INT32_MIN. Longer numbers keep the limit, but their digits are still consumed, as the length of
// 69 shows.
TYPED_TEST(NumberReadersTest, Base2ReaderSaturatesAtThe32BitLimits)
{
    struct Case {
        const char* text;
        std::int32_t value;
        // A final b is not counted, so "1011b" gives 4. Taking the suffix is left to the caller.
        std::size_t length;
    };
    const Case cases[] = {
        {"1011b", 11, 4},
        {" -101", -5, 5},
        {"+1", 1, 2},
        {"12ab", 1, 1},
        {"1111111111111111111111111111111", INT32_MAX, 31},
        {"11111111111111111111111111111111b", INT32_MAX, 32},
        {"111111111111111111111111111111111111111111111111111111111111111111111", INT32_MAX, 69},
        {"-10000000000000000000000000000000", INT32_MIN, 33},
        {"-10000000000000000000000000000001", INT32_MIN, 33},
        {"-1111111111111111111111111111111111111111111111111111111111111111111", INT32_MIN, 68},
        {"0b101", 0, 1},
        {"b", 0, 0},
        {"-b", 0, 0},
        {"2", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        auto text = unitsOf<TypeParam>(c.text);
        auto read = Lang::readBase2Long(text.c_str());
        EXPECT_EQ(read.value, c.value) << c.text;
        EXPECT_EQ(static_cast<std::size_t>(read.end - text.c_str()), c.length) << c.text;
    }
}

TEST(NumberReaders, NonAsciiUnitsAreNoDigitsNorSpace)
{
    // Fullwidth digit one, no-break space, a UTF-32 unit whose low bits are "1".
    const char16_t fullwidth[] = {0xFF11, 0};
    EXPECT_FALSE(Lang::scanInteger64(fullwidth).matched);
    const char16_t noBreak[] = {0x00A0, u'5', 0};
    EXPECT_FALSE(Lang::scanInteger64(noBreak).matched);
    // Cut down to 16 bits, 0x10031 would be 0x31, the digit '1', so the unit has to be compared at
    // its full width.
    const Char32 wrapped[] = {static_cast<Char32>(0x10031), static_cast<Char32>('1'), Char32{}};
    // An end equal to the start means that nothing was read.
    EXPECT_EQ(Lang::readBase2Long(wrapped).end, wrapped);
    // As a signed char this byte is negative, so it must not be used unconverted as an index or
    // passed to a character test.
    const char latin[] = {'\xA0', '5', 0};
    EXPECT_EQ(Lang::readDecimalDouble(latin).end, latin);
}

} // namespace

namespace {

// One text through the four runtime conversions of the system's widths.
TEST(RuntimeConversionsTest, ReadAtTheSystemsWidthsWithItsPrefixSignAndRangeRules)
{
    struct Case {
        const char* text;
        // Base 0 takes the base from the prefix, base 16 allows "0x" but does not need it, and
        // base 10 knows no prefix, so "0x1F" stops after the zero.
        int base;
        std::uint32_t u32;
        // Tells a value held at the limit from one that really is the limit: 4294967295 and
        // 4294967296 give the same number and differ only here.
        bool u32OutOfRange;
        std::int32_t s32;
        bool s32OutOfRange;
        std::uint64_t u64;
        std::int64_t s64;
        std::size_t consumed; // the same for all four
    };
    // A minus is allowed for the unsigned widths too. The size is checked before the sign is
    // applied, and the result wraps, so "-1" gives 4294967295 in range while "-4294967296" is out
    // of range and gives the upper limit. A bare "0x" gives 0 and consumes one unit, where
    // scanInteger64 finds no match.
    const Case cases[] = {
        {"42", 10, 42, false, 42, false, 42, 42, 2},
        {" \t+7z", 10, 7, false, 7, false, 7, 7, 4},
        {"4294967295", 10, 4294967295u, false, INT32_MAX, true, 4294967295u, 4294967295, 10},
        {"4294967296", 10, UINT32_MAX, true, INT32_MAX, true, 4294967296u, 4294967296, 10},
        {"-1", 10, 4294967295u, false, -1, false, UINT64_MAX, -1, 2},
        {"-4294967296", 10, UINT32_MAX, true, INT32_MIN, true, 18446744069414584320u, -4294967296, 11},
        {"2147483648", 10, 2147483648u, false, INT32_MAX, true, 2147483648u, 2147483648, 10},
        {"-2147483648", 10, 2147483648u, false, INT32_MIN, false, 18446744071562067968u, -2147483648LL, 11},
        {"18446744073709551616", 10, UINT32_MAX, true, INT32_MAX, true, UINT64_MAX, INT64_MAX, 20},
        {"-9223372036854775809", 10, UINT32_MAX, true, INT32_MIN, true, 9223372036854775807u, INT64_MIN, 20},
        {"0x1F", 16, 31, false, 31, false, 31, 31, 4},
        {"1f", 16, 31, false, 31, false, 31, 31, 2},
        {"0x", 16, 0, false, 0, false, 0, 0, 1},
        {"0xg", 0, 0, false, 0, false, 0, 0, 1},
        {"0x1F", 10, 0, false, 0, false, 0, 0, 1},
        {"-0x10", 0, 4294967280u, false, -16, false, 18446744073709551600u, -16, 5},
        {"010", 0, 8, false, 8, false, 8, 8, 3},
        {"08", 0, 0, false, 0, false, 0, 0, 1},
        {"12", 0, 12, false, 12, false, 12, 12, 2},
        {"", 10, 0, false, 0, false, 0, 0, 0},
        {"  -", 10, 0, false, 0, false, 0, 0, 0},
        {"+-1", 10, 0, false, 0, false, 0, 0, 0},
        {"x", 0, 0, false, 0, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const auto u32 = Lang::readUnsigned32(c.text, c.base);
        const auto s32 = Lang::readSigned32(c.text, c.base);
        const auto u64 = Lang::readUnsigned64(c.text, c.base);
        const auto s64 = Lang::readSigned64(c.text, c.base);
        EXPECT_EQ(u32.value, c.u32) << c.text;
        EXPECT_EQ(u32.outOfRange, c.u32OutOfRange) << c.text;
        EXPECT_EQ(s32.value, c.s32) << c.text;
        EXPECT_EQ(s32.outOfRange, c.s32OutOfRange) << c.text;
        EXPECT_EQ(u64.value, c.u64) << c.text;
        EXPECT_EQ(s64.value, c.s64) << c.text;
        // The end does not depend on the width, because digits are consumed even after the value
        // has left the range.
        for (const char* end : {u32.end, s32.end, u64.end, s64.end})
            EXPECT_EQ(static_cast<std::size_t>(end - c.text), c.consumed) << c.text;
    }
    // The table has no flag for the 64-bit widths, so their borders are checked here: 2^64 is out
    // and 2^64 - 1 is in for unsigned, 2^63 is out and -2^63 is in for signed.
    EXPECT_TRUE(Lang::readUnsigned64("18446744073709551616", 10).outOfRange);
    EXPECT_FALSE(Lang::readUnsigned64("18446744073709551615", 10).outOfRange);
    EXPECT_TRUE(Lang::readSigned64("9223372036854775808", 10).outOfRange);
    EXPECT_FALSE(Lang::readSigned64("-9223372036854775808", 10).outOfRange);
}

} // namespace
