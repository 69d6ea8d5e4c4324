/*
 * Checks parseNumberText, which tries several readings of a text (truth words, binary with a final
 * b, integer with a base prefix, real) and keeps the one that reaches furthest. The result is a
 * NumberReading with a kind, a value and the position where reading stopped, and its conversions
 * turn it into the number type the caller wants. One table runs for three character widths, and
 * parseNumber is checked as the short form for narrow text and unsigned results.
 */
#include "Lang/NumberParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Widens plain ASCII text to the unit type under test. Going through unsigned char keeps a char
// above 0x7F from becoming a huge unit where char is signed.
template <typename Unit>
std::basic_string<Unit> unitsOf(const std::string& text)
{
    std::basic_string<Unit> units;
    for (char c : text)
        units.push_back(static_cast<Unit>(static_cast<unsigned char>(c)));
    return units;
}

// The kind inside NumberReading belongs to a class template, so a table shared by the unit types
// needs a kind of its own. The test maps one to the other.
enum class Read { Nothing, Integer, Real };

struct ParseCase {
    std::string text;
    int last;     // offset of last, -1 for none
    Read kind;
    double value; // integer values are exact in a double here
    int stop;     // offset of the stop position, -1 when not set
};

// One digit more than 31 bits can hold, so the binary reading stops at 2147483647 but still
// consumes the digits and the suffix, 33 units. It has to be defined before the table, which uses
// it during its own initialisation.
const std::string thirtyTwoOnes(32, '1');

// The stop shows which reading won. In "1e3" the integer ends at 1 and the real at 3, so the real
// wins, while in "42" both end at 2 and the integer is kept.
const ParseCase parseCases[] = {
    {"42", -1, Read::Integer, 42, 2},
    {"0x1F", -1, Read::Integer, 31, 4},
    {"017", -1, Read::Integer, 15, 3},
    {"1011b", -1, Read::Integer, 11, 5},
    {"1011B", -1, Read::Integer, 11, 5},
    {"-101b", -1, Read::Integer, -5, 5},
    {thirtyTwoOnes + "b", -1, Read::Integer, 2147483647, 33},
    {"0101b", -1, Read::Integer, 5, 5},    // binary before the octal reading
    {"0xABb", -1, Read::Integer, 0xABB, 5}, // hexadecimal digits may end in b
    {"2.5", -1, Read::Real, 2.5, 3},
    {"1e3", -1, Read::Real, 1000, 3},       // the real reading is longer
    {"08", -1, Read::Real, 8, 2},           // octal stops at 8, the real goes on
    {"1.5b", -1, Read::Real, 1.5, 3},
    {"0x", -1, Read::Real, 0, 1},
    {"12abc", -1, Read::Integer, 12, 2},
    {"12ab", -1, Read::Integer, 1, 2},      // binary and integer tie: binary stays
    {"b", -1, Read::Integer, 0, 1},         // the suffix is the whole text
    {"abcb", -1, Read::Integer, 0, 1},      // no digits, but the suffix counts
    {"TRUE", -1, Read::Integer, 1, 4},
    {"true", -1, Read::Integer, 1, 4},
    {"fAlSe", -1, Read::Integer, 0, 5},
    {"true ", -1, Read::Nothing, 0, -1},
    {" 7", -1, Read::Integer, 7, 2},
    {"3.25xyz", -1, Read::Real, 3.25, 4},
    {"abc", -1, Read::Nothing, 0, -1},
    {"", -1, Read::Nothing, 0, -1},
    {"   ", -1, Read::Nothing, 0, -1},
    // With a last position short of the terminating zero.
    {"1011b tail", 5, Read::Integer, 11, 5},
    {"42abc", 2, Read::Integer, 42, 2},
    {"3.25xyz", 2, Read::Real, 3.25, 4},    // readers read on past last
    {"trueish", 4, Read::Nothing, 0, -1},   // the truth words need the whole text
    {"42", 0, Read::Integer, 42, 2},        // an empty range takes no suffix
};

template <typename Unit>
class NumberParserTest : public ::testing::Test {};

using UnitTypes = ::testing::Types<char, char16_t, Char32>;
TYPED_TEST_SUITE(NumberParserTest, UnitTypes);

TYPED_TEST(NumberParserTest, ReadsTheLongestReading)
{
    using Reading = Lang::NumberReading<TypeParam>;
    for (const ParseCase& c : parseCases) {
        auto text = unitsOf<TypeParam>(c.text);
        // A null last stands for the whole text up to its terminating zero. Both positions point
        // into text, which therefore has to stay alive and unchanged until the checks are done.
        const TypeParam* last = c.last < 0 ? nullptr : text.c_str() + c.last;
        Reading reading = Lang::parseNumberText(text.c_str(), last);
        switch (c.kind) {
        case Read::Nothing:
            EXPECT_EQ(reading.kind, Reading::Kind::Nothing) << c.text;
            break;
        case Read::Integer:
            EXPECT_EQ(reading.kind, Reading::Kind::Integer) << c.text;
            EXPECT_EQ(reading.integer, static_cast<std::int64_t>(c.value)) << c.text;
            break;
        case Read::Real:
            EXPECT_EQ(reading.kind, Reading::Kind::Real) << c.text;
            EXPECT_EQ(reading.real, c.value) << c.text;
            break;
        }
        // A null stop goes with the rows that read nothing. It differs from a stop at the start of
        // the text, which would be offset 0.
        const TypeParam* stop = c.stop < 0 ? nullptr : text.c_str() + c.stop;
        EXPECT_EQ(reading.stop, stop) << c.text;
    }
}

// A null pointer counts as the number 0, unlike an empty text, which reads as nothing. The null
// stop alone does not tell the two apart; the kind does.
TYPED_TEST(NumberParserTest, NullTextReadsAsZeroWithoutStop)
{
    auto reading = Lang::parseNumberText<TypeParam>(nullptr);
    EXPECT_EQ(reading.kind, Lang::NumberReading<TypeParam>::Kind::Integer);
    EXPECT_EQ(reading.stop, nullptr);
    EXPECT_EQ(reading.toInt64(), 0);
    EXPECT_EQ(reading.toUint64(), 0u);
    EXPECT_EQ(reading.toDouble(), 0.0);
}

// Builds readings by hand so that the conversions are checked without the parser.
TEST(NumberReading, TypedResultsTruncateAndGiveNullValues)
{
    using Reading = Lang::NumberReading<char>;
    auto real = [](double value) {
        Reading r;
        r.kind = Reading::Kind::Real;
        r.real = value;
        return r;
    };
    auto integer = [](std::int64_t value) {
        Reading r;
        r.kind = Reading::Kind::Integer;
        r.integer = value;
        return r;
    };

    EXPECT_EQ(real(2.9).toInt64(), 2);
    EXPECT_EQ(real(-2.9).toInt64(), -2);
    // Truncation towards zero gives -2 first, and its 64-bit pattern is then taken as unsigned.
    EXPECT_EQ(real(-2.9).toUint64(), 0xFFFFFFFFFFFFFFFEu);
    // A real beyond the 64-bit range gives the lowest integer, and the unsigned result is the same
    // bit pattern, 2^63. A NaN is treated alike.
    EXPECT_EQ(real(1e30).toInt64(), INT64_MIN);
    EXPECT_EQ(real(1e30).toUint64(), 0x8000000000000000u);
    EXPECT_EQ(real(std::nan("")).toInt64(), INT64_MIN);
    // This is exactly -2^63 and fits, so here INT64_MIN is the true value and not a sign of
    // overflow.
    EXPECT_EQ(real(-9223372036854775808.0).toInt64(), INT64_MIN);
    EXPECT_EQ(real(2.5).toDouble(), 2.5);

    EXPECT_EQ(integer(-1).toUint64(), UINT64_MAX);
    // 2^63 - 1 needs 63 bits and a double holds 53, so the nearest double is 2^63.
    EXPECT_EQ(integer(INT64_MAX).toDouble(), 9223372036854775808.0);
    EXPECT_EQ(integer(-7).toInt64(), -7);

    // A default reading is of the kind Nothing, and each conversion has its own null value for it.
    // The unsigned one is all ones and not the bit pattern of the signed one.
    Reading nothing;
    EXPECT_EQ(nothing.toInt64(), INT64_MIN);
    EXPECT_EQ(nothing.toUint64(), UINT64_MAX);
    EXPECT_EQ(nothing.toDouble(), -std::numeric_limits<double>::infinity());
}

// Follows the unsigned conversion, so "-1" and a text without a number both give UINT64_MAX and
// cannot be told apart by the result. A null pointer gives 0.
TEST(NumberParser, ParseNumberIsTheNarrowUnsignedParser)
{
    EXPECT_EQ(Lang::parseNumber("42"), 42u);
    EXPECT_EQ(Lang::parseNumber("0x1F"), 31u);
    EXPECT_EQ(Lang::parseNumber("1.9"), 1u);
    EXPECT_EQ(Lang::parseNumber("-1"), UINT64_MAX);
    EXPECT_EQ(Lang::parseNumber("abc"), UINT64_MAX);
    EXPECT_EQ(Lang::parseNumber(""), UINT64_MAX);
    EXPECT_EQ(Lang::parseNumber(nullptr), 0u);
}

} // namespace
