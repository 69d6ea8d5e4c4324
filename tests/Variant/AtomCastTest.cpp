/*
 * Pins down what an Atom of one kind becomes as another kind, through convert, the getters and the
 * text accessors. Most tests are tables of CastCase rows that checkCases converts and compares by
 * sameAtom, which is stricter than a plain comparison of values. A refused conversion shows as an
 * Empty atom from convert and as the null value of the requested kind from a getter. One test
 * walks all pairs of source and target kinds, and the last ones look at the dispatch entry and the
 * report texts.
 */
#include "Variant/AtomCast.h"

#include "Bit/Buffer.h"
#include "Variant/Atom.h"
#include "Variant/AtomCastEntry.h"
#include "Variant/AtomOperatorCases.h"
#include "Variant/AtomReports.h"
#include "Lang/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Lang::Atom;
using AtomOperatorCases::boolAtom;
using AtomOperatorCases::describe;
using AtomOperatorCases::sameText;
using AtomOperatorCases::u32;
using AtomOperatorCases::utf32;

const double infinity = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// The pointer type chooses the text kind of the Atom, so these give a String8, StringUtf16 or
// StringUtf32 without text. A bare nullptr would not say which one is meant.
const char* const nullNarrow = nullptr;
const char16_t* const nullUtf16 = nullptr;
const Char32* const nullUtf32 = nullptr;

// Same kind, and the same value: texts unit by unit (null only matches null),
// floating values by value (NaN matches NaN), every other kind by all eight
// payload bytes, so that bytes the kind does not use must be zero.
::testing::AssertionResult sameAtom(const Atom& actual, const Atom& expected)
{
    // Kinds are compared first, because the accessors below read both atoms as the type of that
    // one kind.
    bool same = actual.kind() == expected.kind();
    if (same) {
        switch (actual.kind()) {
        case Atom::String8: same = sameText(actual.string8(), expected.string8()); break;
        case Atom::StringUtf16: same = sameText(actual.stringUtf16(), expected.stringUtf16()); break;
        case Atom::StringUtf32: same = sameText(actual.stringUtf32(), expected.stringUtf32()); break;
        case Atom::Float: {
            float a = actual.payloadAs<float>(), b = expected.payloadAs<float>();
            // NaN does not equal itself, so two NaNs are matched by isnan. Since 0.0 == -0.0
            // holds, the sign bits are compared as well to keep the two zeros apart.
            same = (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
            // The float covers four of the eight payload bytes, so the upper four are checked
            // apart; bytes left over from the source value would fail here although the number
            // matches.
            same = same && actual.payloadAs<std::uint64_t>() >> 32 == 0;
            break;
        }
        case Atom::Double: {
            double a = actual.payloadAs<double>(), b = expected.payloadAs<double>();
            same = (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
            break;
        }
        default: same = actual.payloadAs<std::uint64_t>() == expected.payloadAs<std::uint64_t>(); break;
        }
    }
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << describe(actual) << ", expected " << describe(expected);
}

// One row of a conversion table: source converted to target must match expected, and what names
// the row when it fails. An expected Atom() is Empty and stands for a refused conversion.
struct CastCase {
    const char* what;
    Atom source;
    Atom::Kind target;
    Atom expected;
};

void checkCases(const std::vector<CastCase>& cases)
{
    for (const CastCase& c : cases)
        EXPECT_TRUE(sameAtom(c.source.convert(c.target), c.expected)) << c.what;
}

// Integers are taken modulo 2^n for a target of n bits, after a signed source has been
// sign-extended. Int8 -128 to Uint16 is 65536 - 128 = 0xFF80, and Uint8 200 to Int8 is 200 - 256 =
// -56. Char8 is signed, so 0xE9 becomes 0xFFE9 as Char16, while Char16 0xFFE9 stays positive as
// Int32.
TEST(AtomCast, NumbersKeepTheirValueOrWrapModuloTheTargetWidth)
{
    // Conversions to a floating kind round to the nearest value instead. 2^53 + 1 lies halfway
    // between two doubles and goes to the even one, 2^53, and Uint64 max becomes 2^64. A Double
    // too large for Float becomes an infinity of the same sign.
    checkCases({
        {"Int32 -1 to Uint8", Atom(-1), Atom::Uint8, Atom(std::uint8_t{255})},
        {"Int32 -1 to Uint16", Atom(-1), Atom::Uint16, Atom(std::uint16_t{65535})},
        {"Int32 -1 to Uint32", Atom(-1), Atom::Uint32, Atom(std::uint32_t{4294967295u})},
        {"Int32 -1 to Uint64", Atom(-1), Atom::Uint64, Atom(UINT64_MAX)},
        {"Int32 -1 to Char16", Atom(-1), Atom::Char16, Atom(char16_t{0xFFFF})},
        {"Int32 -1 to Double", Atom(-1), Atom::Double, Atom(-1.0)},
        {"Int32 -1 to Float", Atom(-1), Atom::Float, Atom(-1.0f)},
        {"Int8 -128 to Int16", Atom(std::int8_t{-128}), Atom::Int16, Atom(std::int16_t{-128})},
        {"Int8 -128 to Int64", Atom(std::int8_t{-128}), Atom::Int64, Atom(std::int64_t{-128})},
        {"Int8 -128 to Uint16", Atom(std::int8_t{-128}), Atom::Uint16, Atom(std::uint16_t{0xFF80})},
        {"Uint8 200 to Int8", Atom(std::uint8_t{200}), Atom::Int8, Atom(std::int8_t{-56})},
        {"Uint8 200 to Int32", Atom(std::uint8_t{200}), Atom::Int32, Atom(200)},
        {"Uint16 65535 to Int64", Atom(std::uint16_t{65535}), Atom::Int64, Atom(std::int64_t{65535})},
        {"Uint32 max to Int64", Atom(std::uint32_t{4294967295u}), Atom::Int64, Atom(std::int64_t{4294967295})},
        {"Char8 0xE9 to Int32", Atom('\xE9'), Atom::Int32, Atom(-23)},
        {"Char8 0xE9 to Char16", Atom('\xE9'), Atom::Char16, Atom(char16_t{0xFFE9})},
        {"Char8 0xE9 to Uint8", Atom('\xE9'), Atom::Uint8, Atom(std::uint8_t{0xE9})},
        {"Char8 0xE9 to Char32", Atom('\xE9'), Atom::Char32, Atom(static_cast<Char32>(-23))},
        {"Char16 0xFFE9 to Int32", Atom(char16_t{0xFFE9}), Atom::Int32, Atom(0xFFE9)},
        {"Char32 -1 to Uint32", Atom(static_cast<Char32>(-1)), Atom::Uint32, Atom(std::uint32_t{0xFFFFFFFF})},
        {"Char32 U+1F600 to Char16", Atom(static_cast<Char32>(0x1F600)), Atom::Char16, Atom(char16_t{0xF600})},
        {"Char32 U+1F600 to Char8", Atom(static_cast<Char32>(0x1F600)), Atom::Char8, Atom('\0')},
        {"Int64 to Int32 keeps the low bits", Atom(std::int64_t{0x123456789}), Atom::Int32, Atom(0x23456789)},
        {"Int64 to Uint16 keeps the low bits", Atom(std::int64_t{0x123456789}), Atom::Uint16,
         Atom(std::uint16_t{0x6789})},
        {"Uint64 max to Int64", Atom(UINT64_MAX), Atom::Int64, Atom(std::int64_t{-1})},
        {"Uint64 max to Double", Atom(UINT64_MAX), Atom::Double, Atom(18446744073709551616.0)},
        {"Uint64 max to Float", Atom(UINT64_MAX), Atom::Float, Atom(18446744073709551616.0f)},
        {"Uint32 max to Float", Atom(std::uint32_t{4294967295u}), Atom::Float, Atom(4294967296.0f)},
        {"Int64 2^53+1 to Double rounds", Atom(std::int64_t{9007199254740993}), Atom::Double,
         Atom(9007199254740992.0)},
        {"Int64 min to Double", Atom(INT64_MIN), Atom::Double, Atom(-9223372036854775808.0)},
        {"Double 0.1 to Float rounds", Atom(0.1), Atom::Float, Atom(0.1f)},
        {"Double 1e300 to Float overflows", Atom(1e300), Atom::Float, Atom(std::numeric_limits<float>::infinity())},
        {"Double -1e300 to Float overflows", Atom(-1e300), Atom::Float,
         Atom(-std::numeric_limits<float>::infinity())},
        {"Float 0.1 to Double widens exactly", Atom(0.1f), Atom::Double, Atom(static_cast<double>(0.1f))},
        {"Bool true to Int32", boolAtom(true), Atom::Int32, Atom(1)},
        {"Bool true to Double", boolAtom(true), Atom::Double, Atom(1.0)},
        {"Bool false to Uint64", boolAtom(false), Atom::Uint64, Atom(std::uint64_t{0})},
        {"Bool true to Char16", boolAtom(true), Atom::Char16, Atom(char16_t{1})},
    });
}

// The fraction is dropped first and the integer is then cut to the target width: 300.7 gives 300
// and 300 - 256 = 44, and 70000.5 gives 70000 - 65536 = 4464. Uint32 takes its low bits from a
// 64-bit integer, which is why 4e9 fits it but gives INT32_MIN as Int32.
TEST(AtomCast, FloatingValuesTruncateTowardZeroThroughA32Or64BitInteger)
{
    // The cut still follows when the intermediate cannot hold the value. NaN to Uint32 passes
    // through INT64_MIN, whose low 32 bits are 0, and 1e20 to Uint16 likewise ends with 16 zero
    // bits. 2^64 as Uint64 gives 0x8000000000000000, the bits of INT64_MIN.
    checkCases({
        {"Double 3.99 to Int32", Atom(3.99), Atom::Int32, Atom(3)},
        {"Double -3.99 to Int32", Atom(-3.99), Atom::Int32, Atom(-3)},
        {"Double 300.7 to Uint8", Atom(300.7), Atom::Uint8, Atom(std::uint8_t{44})},
        {"Double 4e9 to Uint32", Atom(4000000000.0), Atom::Uint32, Atom(std::uint32_t{4000000000u})},
        {"Double -1 to Uint32", Atom(-1.0), Atom::Uint32, Atom(std::uint32_t{0xFFFFFFFF})},
        {"Double -1 to Uint64", Atom(-1.0), Atom::Uint64, Atom(UINT64_MAX)},
        {"Double 70000.5 to Int16", Atom(70000.5), Atom::Int16, Atom(std::int16_t{4464})},
        {"Double 65.9 to Char8", Atom(65.9), Atom::Char8, Atom('A')},
        {"Double 9.9e9 to Int64", Atom(9.9e9), Atom::Int64, Atom(std::int64_t{9900000000})},
        {"Float -2.5 to Int8", Atom(-2.5f), Atom::Int8, Atom(std::int8_t{-2})},
        {"Float 3e9 to Uint32", Atom(3e9f), Atom::Uint32, Atom(std::uint32_t{3000000000u})},
        // Beyond the intermediate integer: its minimum, then the low bits.
        {"Double 4e9 to Int32", Atom(4000000000.0), Atom::Int32, Atom(INT32_MIN)},
        {"Double 1e20 to Int32", Atom(1e20), Atom::Int32, Atom(INT32_MIN)},
        {"Double 1e20 to Uint16", Atom(1e20), Atom::Uint16, Atom(std::uint16_t{0})},
        {"Double -1e20 to Int64", Atom(-1e20), Atom::Int64, Atom(INT64_MIN)},
        {"NaN to Int32", Atom(nan), Atom::Int32, Atom(INT32_MIN)},
        {"NaN to Char32", Atom(nan), Atom::Char32, Atom(static_cast<Char32>(INT32_MIN))},
        {"NaN to Uint32", Atom(nan), Atom::Uint32, Atom(std::uint32_t{0})},
        {"NaN to Int64", Atom(nan), Atom::Int64, Atom(INT64_MIN)},
        {"infinity to Int32", Atom(infinity), Atom::Int32, Atom(INT32_MIN)},
        // Uint64 takes [2^63, 2^64) exactly.
        {"Double 2^63 to Uint64", Atom(9223372036854775808.0), Atom::Uint64,
         Atom(std::uint64_t{9223372036854775808u})},
        {"Double 1.8e19 to Uint64", Atom(1.8e19), Atom::Uint64, Atom(std::uint64_t{18000000000000000000u})},
        {"Double 2^64 to Uint64", Atom(18446744073709551616.0), Atom::Uint64,
         Atom(std::uint64_t{0x8000000000000000})},
        {"Double 2^63 to Int64", Atom(9223372036854775808.0), Atom::Int64, Atom(INT64_MIN)},
    });
}

// A Bool read from a record keeps its byte, and its number is that byte in
// every conversion and operator; only its text reads it as a truth.
TEST(AtomCast, ABoolsNumberIsItsByte)
{
    using Lang::AtomOperators;
    // Byte 2 is the telling one: as a truth it equals 1, as a number it does not.
    for (const std::uint8_t byte : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}}) {
        const std::uint8_t bytes[] = {byte};
        Atom truth;
        // Unpacking puts the raw byte into the atom; setBool takes a truth and could not bring in
        // a 2. The 8 returned matches the width of the field in bits.
        ASSERT_EQ(truth.unpack(Atom::Bool, Bit::Buffer::fromBits(bytes, 8, 0), 0, 8, 0), 8u);
        ASSERT_EQ(truth.payloadAs<std::uint8_t>(), byte);
        const int number = byte;
        EXPECT_EQ(truth.getInt32(), number);
        EXPECT_EQ(truth.getBool(), byte != 0);
        // For byte 2 the rows work out as 2 + 1 = 3, 2 * 1.5 = 3.0 and 2 & 2 = 2. Equal to Int32 1
        // is false there although the text is "true", and Less than 2 is false as well.
        const struct {
            const char* what;
            Atom actual;
            Atom expected;
        } cases[] = {
            {"to Int32", truth.convert(Atom::Int32), Atom(number)},
            {"to Uint8", truth.convert(Atom::Uint8), Atom(byte)},
            {"to Int64", truth.convert(Atom::Int64), Atom(std::int64_t{number})},
            {"to Double", truth.convert(Atom::Double), Atom(double(number))},
            {"to Char16", truth.convert(Atom::Char16), Atom(static_cast<char16_t>(number))},
            {"to Bool keeps the byte", truth.convert(Atom::Bool), truth},
            {"to String8", truth.convert(Atom::String8), Atom(byte ? "true" : "false")},
            {"Equal Int32", AtomOperators::Equal(truth, Atom(number)), boolAtom(true)},
            {"Equal Int32 1", AtomOperators::Equal(truth, Atom(1)), boolAtom(byte == 1)},
            {"Less than Int32 2", AtomOperators::Less(truth, Atom(2)), boolAtom(byte < 2)},
            {"Add Int32 1", AtomOperators::Add(truth, Atom(1)), Atom(number + 1)},
            {"Multiply Double", AtomOperators::Multiply(truth, Atom(1.5)), Atom(number * 1.5)},
            {"BinaryAnd Int32 2", AtomOperators::BinaryAnd(truth, Atom(2)), Atom(number & 2)},
        };
        for (const auto& c : cases)
            EXPECT_TRUE(sameAtom(c.actual, c.expected)) << c.what << " of byte " << number;
    }
}

// A number is true when it differs from zero in its own kind. Int64 0x100000000 has 32 low zero
// bits and Char16 0x100 a zero low byte, yet both are true, so the test must come before any
// narrowing. NaN differs from zero and is true, while -0.0 equals zero and is false.
TEST(AtomCast, TruthOfNumbers)
{
    checkCases({
        {"Float NaN", Atom(std::numeric_limits<float>::quiet_NaN()), Atom::Bool, boolAtom(true)},
        {"Double 0", Atom(0.0), Atom::Bool, boolAtom(false)},
        {"Double -0", Atom(-0.0), Atom::Bool, boolAtom(false)},
        {"Double 0.25", Atom(0.25), Atom::Bool, boolAtom(true)},
        {"Int64 0x100000000", Atom(std::int64_t{0x100000000}), Atom::Bool, boolAtom(true)},
        {"Uint64 high bit", Atom(std::uint64_t{1} << 63), Atom::Bool, boolAtom(true)},
        {"Int32 0", Atom(0), Atom::Bool, boolAtom(false)},
        {"Char16 0x100", Atom(char16_t{0x100}), Atom::Bool, boolAtom(true)},
        {"Char8 0", Atom('\0'), Atom::Bool, boolAtom(false)},
    });
}

// A text that is no number gives a value fixed by the target: the maximum for unsigned kinds, 0
// for Int8 and Int32, INT64_MIN for Int64, minus infinity for Float and Double. "-1" gives the
// unsigned maximum too, so the value alone does not tell a failure from a real number. Null texts
// give 0 in the rows below.
TEST(AtomCast, TextsParseAsNumbers)
{
    // A number that parses is then narrowed: "300" to Uint8 is 300 - 256 = 44, and "7.9" loses its
    // fraction. The prefix 0x means base 16 and a trailing b base 2, so "1011b" is 8 + 2 + 1 = 11.
    checkCases({
        {"300 to Uint8", Atom("300"), Atom::Uint8, Atom(std::uint8_t{44})},
        {"abc to Uint8", Atom("abc"), Atom::Uint8, Atom(std::uint8_t{255})},
        {"7.9 to Uint8", Atom("7.9"), Atom::Uint8, Atom(std::uint8_t{7})},
        {"7.9 to Int32", Atom("7.9"), Atom::Int32, Atom(7)},
        {"-7.9 to Int16", Atom("-7.9"), Atom::Int16, Atom(std::int16_t{-7})},
        {"0x10 to Int32", Atom("0x10"), Atom::Int32, Atom(16)},
        {"-1 to Uint64", Atom("-1"), Atom::Uint64, Atom(UINT64_MAX)},
        {"-1 to Uint8", Atom("-1"), Atom::Uint8, Atom(std::uint8_t{255})},
        {"abc to Int8", Atom("abc"), Atom::Int8, Atom(std::int8_t{0})},
        {"abc to Int32", Atom("abc"), Atom::Int32, Atom(0)},
        {"abc to Int64", Atom("abc"), Atom::Int64, Atom(INT64_MIN)},
        {"abc to Uint16", Atom("abc"), Atom::Uint16, Atom(std::uint16_t{65535})},
        {"abc to Uint32", Atom("abc"), Atom::Uint32, Atom(std::uint32_t{4294967295u})},
        {"abc to Uint64", Atom("abc"), Atom::Uint64, Atom(UINT64_MAX)},
        {"abc to Double", Atom("abc"), Atom::Double, Atom(-infinity)},
        {"abc to Float", Atom("abc"), Atom::Float, Atom(-std::numeric_limits<float>::infinity())},
        {"2.5 to Double", Atom("2.5"), Atom::Double, Atom(2.5)},
        {"42 to Double", Atom("42"), Atom::Double, Atom(42.0)},
        {"0.1 to Float", Atom("0.1"), Atom::Float, Atom(0.1f)},
        {"1e300 to Float overflows", Atom("1e300"), Atom::Float, Atom(std::numeric_limits<float>::infinity())},
        {"1011b to Int32", Atom("1011b"), Atom::Int32, Atom(11)},
        {"true to Int8", Atom("true"), Atom::Int8, Atom(std::int8_t{1})},
        {"null text to Int32", Atom(nullNarrow), Atom::Int32, Atom(0)},
        {"null text to Uint8", Atom(nullNarrow), Atom::Uint8, Atom(std::uint8_t{0})},
        {"null text to Double", Atom(nullNarrow), Atom::Double, Atom(0.0)},
        {"empty text to Int32", Atom(""), Atom::Int32, Atom(0)},
        {"UTF-16 42 to Int32", Atom(u"42"), Atom::Int32, Atom(42)},
        {"UTF-16 1e3 to Double", Atom(u"1e3"), Atom::Double, Atom(1000.0)},
        {"UTF-16 abc to Uint16", Atom(u"abc"), Atom::Uint16, Atom(std::uint16_t{65535})},
        {"UTF-16 null to Float", Atom(nullUtf16), Atom::Float, Atom(0.0f)},
        {"UTF-32 0x1F to Int16", utf32(U"0x1F"), Atom::Int16, Atom(std::int16_t{31})},
        {"UTF-32 abc to Int64", utf32(U"abc"), Atom::Int64, Atom(INT64_MIN)},
        {"UTF-32 300 to Uint8", utf32(U"300"), Atom::Uint8, Atom(std::uint8_t{44})},
        {"UTF-32 null to Uint32", Atom(nullUtf32), Atom::Uint32, Atom(std::uint32_t{0})},
    });
}

// Empty keeps a text that is neither a truth word nor a number apart from one that says false; a
// null text counts as false, but an empty one gives Empty. "0.5" is false and "2.5" true, as if
// the integer part decided, whereas the Double 0.25 is true.
TEST(AtomCast, TextsParseAsTruthOrGiveEmpty)
{
    checkCases({
        {"true", Atom("true"), Atom::Bool, boolAtom(true)},
        {"TRUE", Atom("TRUE"), Atom::Bool, boolAtom(true)},
        {"1", Atom("1"), Atom::Bool, boolAtom(true)},
        {"0x10", Atom("0x10"), Atom::Bool, boolAtom(true)},
        {"2.5", Atom("2.5"), Atom::Bool, boolAtom(true)},
        {"false", Atom("false"), Atom::Bool, boolAtom(false)},
        {"0", Atom("0"), Atom::Bool, boolAtom(false)},
        {"0.5", Atom("0.5"), Atom::Bool, boolAtom(false)},
        {"abc", Atom("abc"), Atom::Bool, Atom()},
        {"empty text", Atom(""), Atom::Bool, Atom()},
        {"null text", Atom(nullNarrow), Atom::Bool, boolAtom(false)},
        {"UTF-16 abc", Atom(u"abc"), Atom::Bool, Atom()},
        {"UTF-16 -3", Atom(u"-3"), Atom::Bool, boolAtom(true)},
        {"UTF-32 False", utf32(U"False"), Atom::Bool, boolAtom(false)},
        {"UTF-32 null", Atom(nullUtf32), Atom::Bool, boolAtom(false)},
    });
}

// A longer text is no error: the rest after the first unit is ignored, and null or empty text
// gives the zero unit. Cutting to a narrower character keeps the low bits, so U+263A becomes 0x3A,
// the colon, and U+1F600 becomes 0xF600 as Char16 and 0x00 as Char8. String8 to Char16 or Char32
// and UTF-16 to Char32 are refused whatever the text holds, null included.
TEST(AtomCast, TextsGiveTheirFirstUnitAsACharacter)
{
    checkCases({
        {"String8 abc to Char8", Atom("abc"), Atom::Char8, Atom('a')},
        {"String8 abc to Char16", Atom("abc"), Atom::Char16, Atom()},
        {"String8 abc to Char32", Atom("abc"), Atom::Char32, Atom()},
        {"String8 null to Char16", Atom(nullNarrow), Atom::Char16, Atom()},
        {"String8 empty to Char8", Atom(""), Atom::Char8, Atom('\0')},
        {"String8 null to Char8", Atom(nullNarrow), Atom::Char8, Atom('\0')},
        {"UTF-16 abc to Char16", Atom(u"abc"), Atom::Char16, Atom(char16_t{0x61})},
        {"UTF-16 abc to Char8", Atom(u"abc"), Atom::Char8, Atom('a')},
        {"UTF-16 abc to Char32", Atom(u"abc"), Atom::Char32, Atom()},
        {"UTF-16 U+263A to Char8", Atom(u"\u263A"), Atom::Char8, Atom(':')},
        {"UTF-16 null to Char16", Atom(nullUtf16), Atom::Char16, Atom(char16_t{0})},
        {"UTF-32 U+1F600 to Char32", utf32(U"\U0001F600"), Atom::Char32, Atom(static_cast<Char32>(0x1F600))},
        {"UTF-32 U+1F600 to Char16", utf32(U"\U0001F600"), Atom::Char16, Atom(char16_t{0xF600})},
        {"UTF-32 U+1F600 to Char8", utf32(U"\U0001F600"), Atom::Char8, Atom('\0')},
        {"UTF-32 null to Char32", Atom(nullUtf32), Atom::Char32, Atom(static_cast<Char32>(0))},
    });
}

// The character kinds differ by target. Char16 is written as its number into the wide texts, 0x41
// giving "65", but as a character into String8. Char8 into the texts tried here, and Char32 into
// the wide ones, have line feed written as CR LF and carriage return dropped; Char16 and Char32
// into String8 keep them as they are.
TEST(AtomCast, NumbersAndCharactersAsText)
{
    // Floating values are written with six significant digits, so 2/3 gives 0.666667, and an
    // exponent has at least three digits, as in 1e+006. In String8, U+20AC is the single byte
    // 0x80, while U+263A has no byte and becomes a numeric character reference.
    checkCases({
        {"Bool true to String8", boolAtom(true), Atom::String8, Atom("true")},
        {"Bool true to UTF-16", boolAtom(true), Atom::StringUtf16, Atom(u"true")},
        {"Bool true to UTF-32", boolAtom(true), Atom::StringUtf32, utf32(U"true")},
        {"Bool false to String8", boolAtom(false), Atom::String8, Atom("false")},
        {"Int8 -5 to String8", Atom(std::int8_t{-5}), Atom::String8, Atom("-5")},
        {"Int16 -300 to UTF-16", Atom(std::int16_t{-300}), Atom::StringUtf16, Atom(u"-300")},
        {"Int64 min to String8", Atom(INT64_MIN), Atom::String8, Atom("-9223372036854775808")},
        {"Uint8 200 to String8", Atom(std::uint8_t{200}), Atom::String8, Atom("200")},
        {"Uint64 max to UTF-32", Atom(UINT64_MAX), Atom::StringUtf32, utf32(U"18446744073709551615")},
        {"Char8 A to String8", Atom('A'), Atom::String8, Atom("A")},
        {"Char8 line feed to String8", Atom('\n'), Atom::String8, Atom("\r\n")},
        {"Char8 carriage return to String8", Atom('\r'), Atom::String8, Atom("")},
        {"Char8 0 to String8", Atom('\0'), Atom::String8, Atom("")},
        {"Char8 0xE9 to String8", Atom('\xE9'), Atom::String8, Atom("\xE9")},
        {"Char8 0x80 to UTF-16 is not decoded", Atom('\x80'), Atom::StringUtf16, Atom(u"\u0080")},
        {"Char8 line feed to UTF-32", Atom('\n'), Atom::StringUtf32, utf32(U"\r\n")},
        {"Char16 0x41 to UTF-16", Atom(char16_t{0x41}), Atom::StringUtf16, Atom(u"65")},
        {"Char16 0x41 to UTF-32", Atom(char16_t{0x41}), Atom::StringUtf32, utf32(U"65")},
        {"Char16 0x41 to String8", Atom(char16_t{0x41}), Atom::String8, Atom("A")},
        {"Char16 U+263A to String8", Atom(char16_t{0x263A}), Atom::String8, Atom("&#x263A;")},
        {"Char16 U+20AC to String8", Atom(char16_t{0x20AC}), Atom::String8, Atom("\x80")},
        {"Char16 line feed to String8 bypasses the stream", Atom(char16_t{'\n'}), Atom::String8, Atom("\n")},
        {"Char16 0 to String8", Atom(char16_t{0}), Atom::String8, Atom("")},
        {"Char32 U+263A to String8", Atom(static_cast<Char32>(0x263A)), Atom::String8, Atom("&#x263A;")},
        {"Char32 carriage return to String8", Atom(static_cast<Char32>('\r')), Atom::String8, Atom("\r")},
        {"Char32 U+1F600 to UTF-16", Atom(static_cast<Char32>(0x1F600)), Atom::StringUtf16, Atom(u"\U0001F600")},
        {"Char32 line feed to UTF-16", Atom(static_cast<Char32>('\n')), Atom::StringUtf16, Atom(u"\r\n")},
        {"Char32 A to UTF-32", Atom(static_cast<Char32>('A')), Atom::StringUtf32, utf32(U"A")},
        {"Char32 carriage return to UTF-32", Atom(static_cast<Char32>('\r')), Atom::StringUtf32, utf32(U"")},
        {"Double 1.5 to String8", Atom(1.5), Atom::String8, Atom("1.5")},
        {"Double 1e6 to String8", Atom(1e6), Atom::String8, Atom("1e+006")},
        {"Double -2.25 to UTF-16", Atom(-2.25), Atom::StringUtf16, Atom(u"-2.25")},
        {"Double NaN to String8", Atom(nan), Atom::String8, Atom("NaN")},
        {"Double minus infinity to UTF-32", Atom(-infinity), Atom::StringUtf32, utf32(U"inf")},
        {"Float 0.1 to String8", Atom(0.1f), Atom::String8, Atom("0.1")},
        {"Float 2/3 to UTF-32", Atom(2.0f / 3.0f), Atom::StringUtf32, utf32(U"0.666667")},
    });
}

// References written into String8 for characters without a byte are read back on the way to a wide
// text, so such text survives the round trip. Unlike single characters, whole texts keep their
// line feeds. A null text becomes an empty one when its kind changes.
TEST(AtomCast, TextsAreReencoded)
{
    checkCases({
        {"UTF-16 U+263A to String8", Atom(u"a\u263Ab"), Atom::String8, Atom("a&#x263A;b")},
        {"String8 reference to UTF-16", Atom("a&#x263A;b"), Atom::StringUtf16, Atom(u"a\u263Ab")},
        {"String8 0x80 to UTF-16", Atom("\x80"), Atom::StringUtf16, Atom(u"\u20AC")},
        {"String8 0x80 to UTF-32", Atom("\x80"), Atom::StringUtf32, utf32(U"\u20AC")},
        {"UTF-32 U+1F600 to UTF-16", utf32(U"x\U0001F600"), Atom::StringUtf16, Atom(u"x\U0001F600")},
        {"UTF-16 pair to UTF-32", Atom(u"x\U0001F600"), Atom::StringUtf32, utf32(U"x\U0001F600")},
        {"UTF-32 U+1F600 to String8", utf32(U"\U0001F600"), Atom::String8, Atom("&#x1F600;")},
        {"line feed stays", Atom("a\nb"), Atom::StringUtf16, Atom(u"a\nb")},
        {"String8 null to UTF-16", Atom(nullNarrow), Atom::StringUtf16, Atom(u"")},
        {"UTF-16 null to String8", Atom(nullUtf16), Atom::String8, Atom("")},
        {"UTF-32 null to UTF-16", Atom(nullUtf32), Atom::StringUtf16, Atom(u"")},
        {"UTF-16 null to UTF-32", Atom(nullUtf16), Atom::StringUtf32, utf32(U"")},
    });
}

// A value's text comes from the data: what the encodings refuse in it is
// told as the library's own failure, with the encoding's text, by every
// conversion and text accessor.
TEST(AtomCast, EncodingErrorsAreTheLibrarysOwn)
{
    // The unit after 0xD800 decides the message: 'b' is no low surrogate and makes it unpaired,
    // while the end of the text makes the pair incomplete. The arrays are spelled unit by unit and
    // so need their own closing zero.
    const char16_t unpairedHigh[] = {u'a', 0xD800, u'b', 0};
    const char16_t incomplete[] = {u'a', 0xD800, 0};
    const char16_t unpairedLow[] = {0xDC00, u'b', 0};
    // 0x110000 is one past 0x10FFFF, the last valid code point.
    const Char32 beyond[] = {static_cast<Char32>(0x61), static_cast<Char32>(0x110000), static_cast<Char32>(0)};
    struct Case {
        const char* name;
        // The conversion is wrapped in a function so that it throws inside the try of the loop
        // below, not while the table is being built.
        std::function<void()> convert;
        const char* message;
    };
    const Case cases[] = {
        {"high surrogate unpaired, to String8", [&] { Atom(unpairedHigh).convert(Atom::String8); },
         "Unpaired UTF-16 high-surrogate"},
        {"high surrogate at the end, toString8", [&] { Atom(incomplete).toString8(); },
         "Incomplete UTF-16 surrogate pair"},
        {"high surrogate at the end, toStringUtf32", [&] { Atom(incomplete).toStringUtf32(); },
         "Incomplete UTF-16 surrogate pair"},
        {"low surrogate first, toString8", [&] { Atom(unpairedLow).toString8(); }, "Unpaired UTF-16 low-surrogate"},
        {"code point beyond, toString8", [&] { Atom(beyond).toString8(); }, "code point exceeds valid UTF-32 range"},
        {"code point beyond, toStringUtf16", [&] { Atom(beyond).toStringUtf16(); },
         "code point exceeds valid UTF-32 range"},
        {"character beyond, to String8", [] { Atom(static_cast<Char32>(0x110000)).convert(Atom::String8); },
         "code point exceeds valid UTF-32 range"},
        {"character beyond, toStringUtf16", [] { Atom(static_cast<Char32>(0x110000)).toStringUtf16(); },
         "code point exceeds valid UTF-32 range"},
    };
    for (const Case& c : cases) {
        try {
            c.convert();
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const Lang::Exception& e) {
            EXPECT_STREQ(e.what(), c.message) << c.name;
        } catch (const std::exception& e) {
            // An exception of another standard type would end the test without naming the case, so
            // it is caught and reported here.
            ADD_FAILURE() << c.name << ": " << e.what() << " is no Lang::Exception";
        }
    }
}

// Null stays null here, unlike in a conversion between two text kinds, which makes it empty.
TEST(AtomCast, SameKindIsADeepCopy)
{
    checkCases({
        {"Int32", Atom(7), Atom::Int32, Atom(7)},
        {"Double NaN", Atom(nan), Atom::Double, Atom(nan)},
        {"Bool", boolAtom(true), Atom::Bool, boolAtom(true)},
        {"String8", Atom("abc"), Atom::String8, Atom("abc")},
        {"String8 null stays null", Atom(nullNarrow), Atom::String8, Atom(nullNarrow)},
        {"UTF-16 null stays null", Atom(nullUtf16), Atom::StringUtf16, Atom(nullUtf16)},
        {"UTF-32", utf32(U"\U0001F600"), Atom::StringUtf32, utf32(U"\U0001F600")},
    });
    Atom source("abc");
    Atom copy = source.convert(Atom::String8);
    // A null copy would also differ from the source pointer, so it is ruled out before the
    // addresses are compared.
    ASSERT_NE(copy.string8(), nullptr);
    EXPECT_NE(copy.string8(), source.string8());
}

TEST(AtomCast, NothingConvertsToBlob)
{
    // "01 02" has the form of a Blob's own text, yet it is not read back into bytes.
    for (Atom source : {Atom(5), Atom("01 02"), boolAtom(true), Atom(2.5), Atom()})
        EXPECT_EQ(source.convert(Atom::Blob).kind(), Atom::Empty) << describe(source);
}

// Every cell gives an atom of its target kind, except the refused pairs,
// which give Empty.
TEST(AtomCast, EveryCellGivesItsTargetKindOrEmptyWhereRefused)
{
    const std::uint8_t bytes[] = {0x31, 0x32};
    Atom blob;
    blob.setBlob(Bit::Buffer::fromBits(bytes, 16, 0));
    // The order is that of the kind numbers, from 0 up to StringUtf32, because the loop below
    // checks each kind against its index. A kind added to the enumeration needs a source here at
    // its own place.
    const Atom sources[] = {
        boolAtom(true), Atom(std::int8_t{12}), Atom(std::int16_t{12}), Atom(12), Atom(std::int64_t{12}),
        Atom(std::uint8_t{12}), Atom(std::uint16_t{12}), Atom(std::uint32_t{12}), Atom(std::uint64_t{12}),
        Atom('1'), Atom(char16_t{'1'}), Atom(12.0f), Atom(12.0), Atom("12"), Atom(u"12"), blob,
        Atom(static_cast<Char32>('1')), utf32(U"12"),
    };
    auto isText = [](Atom::Kind kind) {
        return kind == Atom::String8 || kind == Atom::StringUtf16 || kind == Atom::StringUtf32;
    };
    for (const Atom& source : sources) {
        // The index comes from the element's address, so source must stay a reference; the address
        // of a copy would have no place in the array. The check shows that no kind is skipped or
        // doubled.
        ASSERT_EQ(static_cast<int>(source.kind()), static_cast<int>(&source - sources));
        for (std::uint32_t t = 0; t <= Atom::StringUtf32; ++t) {
            const auto target = static_cast<Atom::Kind>(t);
            const Atom::Kind from = source.kind();
            // Of the 18 * 18 = 324 pairs 35 are refused: 18 with Blob as target, 14 from Blob to
            // kinds that are neither text nor Blob, two from String8 and one from StringUtf16. A
            // pair that gains or loses its conversion must be changed here too.
            const bool refused = target == Atom::Blob || (from == Atom::Blob && !isText(target)) ||
                                 (from == Atom::String8 && (target == Atom::Char16 || target == Atom::Char32)) ||
                                 (from == Atom::StringUtf16 && target == Atom::Char32);
            EXPECT_EQ(source.convert(t).kind(), refused ? Atom::Empty : target)
                << "source " << source.kind() << ", target " << t;
        }
    }
}

// A Blob is text only through its hexadecimal form; as any other kind it
// gives Empty, so the getters give their null values.
TEST(AtomCast, BlobsConvertOnlyToText)
{
    const std::uint8_t bytes[] = {0x01, 0xAB};
    Atom blob;
    blob.setBlob(Bit::Buffer::fromBits(bytes, 16, 0));
    for (Atom::Kind target : {Atom::Bool, Atom::Int8, Atom::Int32, Atom::Uint64, Atom::Char8, Atom::Char16,
                              Atom::Char32, Atom::Float, Atom::Double, Atom::Blob})
        EXPECT_EQ(blob.convert(target).kind(), Atom::Empty) << target;
    // These are null values supplied by the getters after an Empty conversion, not results of a
    // parse. For Int32 the two differ: a Blob gives INT32_MIN, while the text "abc" gives 0.
    EXPECT_EQ(blob.getDouble(), -infinity);
    EXPECT_EQ(blob.getInt32(), INT32_MIN);
    EXPECT_EQ(blob.getUint16(), 65535u);
    EXPECT_FALSE(blob.getBool());
    EXPECT_EQ(blob.toString8(), "01 AB");
    EXPECT_EQ(blob.toStringUtf16(), u"01 AB");
    EXPECT_EQ(blob.toStringUtf32(), u32(U"01 AB"));
}

TEST(AtomCast, TheEntryDispatchesThroughTheMatrixAfterTheFirstConversion)
{
    // The result is dropped; the call makes sure that a conversion has run, after which the entry
    // pointer must hold castDispatch. The check therefore does not depend on which tests ran
    // before.
    Atom(1).convert(Atom::Int8);
    EXPECT_EQ(Lang::atomCastEntry, &Lang::castDispatch);

    Atom result;
    Atom target;
    target = Atom(0.0f); // a Float template with a zero payload
    // The kind of the second argument picks the conversion and the third gives the value, so 7
    // arrives in result as 7.0f.
    Lang::castDispatch(result, target, Atom(7));
    EXPECT_TRUE(sameAtom(result, Atom(7.0f)));
}

TEST(AtomGetters, OtherKindsAreReadThroughTheMatrix)
{
    EXPECT_EQ(Atom("42").getInt32(), 42);
    EXPECT_EQ(Atom("0x10").getInt32(), 16);
    // The parse fails but the conversion still yields an Int32, so the getter returns that 0 and
    // not its null value. The Int64, Uint8 and Double lines below likewise show the value of a
    // failed parse.
    EXPECT_EQ(Atom("abc").getInt32(), 0);
    EXPECT_EQ(Atom("abc").getInt64(), INT64_MIN);
    EXPECT_EQ(Atom("abc").getUint8(), 255u);
    EXPECT_EQ(Atom("abc").getDouble(), -infinity);
    EXPECT_EQ(Atom(300.7).getUint8(), 44u);
    EXPECT_EQ(Atom(-1).getUint64(), UINT64_MAX);
    EXPECT_EQ(Atom('\xE9').getInt32(), -23);
    EXPECT_EQ(Atom(u"abc").getChar16(), u'a');
    EXPECT_EQ(Atom(7).getFloat(), 7.0f);
    EXPECT_TRUE(Atom(std::int64_t{0x100000000}).getBool());
    EXPECT_TRUE(Atom("2.5").getBool());
}

TEST(AtomGetters, PairsWithoutAConversionGiveTheNullValue)
{
    // The conversion yields Empty; the getter then gives its kind's null value.
    EXPECT_EQ(Atom("abc").getChar16(), char16_t{0});
    EXPECT_EQ(Atom("abc").getChar32(), Char32{});
    EXPECT_EQ(Atom(u"abc").getChar32(), Char32{});
    // getBool folds Empty into false, so "abc" and "" look the same as "false" here; convert to
    // Bool keeps them apart.
    EXPECT_FALSE(Atom("abc").getBool());
    EXPECT_FALSE(Atom("").getBool());
}

TEST(AtomTextAccessors, OtherKindsAreWrittenThroughTheMatrix)
{
    EXPECT_EQ(Atom(-5).toString8(), "-5");
    EXPECT_EQ(Atom(2.5).toStringUtf16(), u"2.5");
    // The accessors follow the same rules as convert: a Char16 is written as its number in a wide
    // text, and on the next line a Char8 line feed becomes CR LF.
    EXPECT_EQ(Atom(char16_t{0x41}).toStringUtf32(), u32(U"65"));
    EXPECT_EQ(Atom('\n').toString8(), "\r\n");
    EXPECT_EQ(boolAtom(true).toStringUtf16(), u"true");
    EXPECT_EQ(Atom(u"\u263A").toString8(), "&#x263A;");
    EXPECT_EQ(Atom("&#x263A;").toStringUtf16(), u"\u263A");
    EXPECT_EQ(Atom("&#x263A;").toStringUtf32(), u32(U"\u263A"));
}

TEST(AtomCastReports, InvalidPairAndUndefinedCastTexts)
{
    // Both reports end in CR LF and show each operand as a name and its value. The first names the
    // kinds, such as Int8, the second the C++ types, such as int.
    EXPECT_EQ(Lang::invalidPairReport("Divide", Atom(std::int8_t{5}), Atom("abc")),
              "Invalid: Divide(Int8: 5, String8: abc)\r\n");
    EXPECT_EQ(Lang::undefinedCastReport(Atom(0), Atom(2.5)),
              "Undefined: struct Lang::Cast<void,void>(int: 0, double: 2.5)\r\n");
    // The refused text-to-character pairs: the target template prints its
    // zero unit as one narrow character.
    const char refused[] = "Invalid: Cast(Char16: \0, String8: abc)\r\n";
    // The expected text holds a zero in the middle, so it is built with an explicit length; as a
    // plain C string it would end after "Char16: ". sizeof counts the closing zero too, hence the
    // 1 taken off.
    EXPECT_EQ(Lang::invalidPairReport("Cast", Atom(char16_t{0}), Atom("abc")),
              std::string(refused, sizeof refused - 1));

    // result starts Empty and must still be so after each of the three calls: they leave no value
    // behind for the caller to mistake for a converted one.
    Atom result;
    Lang::undefinedCast(result, Atom(0), Atom(2.5));
    EXPECT_EQ(result.kind(), Atom::Empty);
    Lang::invalidPair("Cast", result, Atom(char16_t{0}), Atom("abc"));
    EXPECT_EQ(result.kind(), Atom::Empty);
    Lang::invalidOperands(result, Atom(1), Atom(2));
    EXPECT_EQ(result.kind(), Atom::Empty);
}

} // namespace
