/*
 * Feeds pairs of atoms to Add, Subtract and Multiply and compares the results with expected atoms
 * through the shared checkCases. The rows follow the usual arithmetic conversions of C++: Bool,
 * characters and integers narrower than 32 bits count as Int32, then the common kind of both
 * operands is used, and a floating operand makes the result floating. Integer results wrap modulo
 * their width. NaN results are checked apart, because NaN compares unequal even to itself.
 */
#include "Variant/AtomOperatorCases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using namespace AtomOperatorCases;

const float floatInfinity = std::numeric_limits<float>::infinity();
const double infinity = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

TEST(AtomAdd, Numbers)
{
    // Int32 -1 plus Uint32 0 is worked out in Uint32 and gives 4294967295, but Uint32 4294967295
    // plus Int64 -1 is worked out in Int64, which can hold both, and gives 4294967294. Char8 0xE9
    // counts as signed, 233 - 256 = -23, while Char16 0xFFFF counts as 65535.
    checkCases(AtomOperators::Add, {
        {Atom(INT32_MAX), Atom(1), Atom(INT32_MIN)},
        {Atom(std::uint8_t{255}), Atom(std::uint8_t{1}), Atom(256)},
        {boolAtom(true), boolAtom(true), Atom(2)},
        {Atom(std::int16_t{-32768}), Atom(std::int16_t{-32768}), Atom(-65536)},
        {Atom(std::uint32_t{4294967295u}), Atom(std::int64_t{-1}), Atom(std::int64_t{4294967294})},
        {Atom(-1), Atom(std::uint32_t{0}), Atom(std::uint32_t{4294967295u})},
        {Atom(std::uint32_t{4294967295u}), Atom(std::uint32_t{1}), Atom(std::uint32_t{0})},
        {Atom(INT64_MAX), Atom(std::int64_t{1}), Atom(INT64_MIN)},
        {Atom(std::uint64_t{UINT64_MAX}), Atom(std::int8_t{1}), Atom(std::uint64_t{0})},
        {Atom(std::int64_t{-1}), Atom(std::uint64_t{0}), Atom(std::uint64_t{UINT64_MAX})},
        {char8(0xE9), Atom(std::int8_t{0}), Atom(-23)},
        {char16(0xFFFF), Atom(std::int8_t{0}), Atom(65535)},
        {char32(-1), Atom(std::uint8_t{1}), Atom(0)},
        {char32('a'), char32(1), Atom(98)},
        {Atom(std::int64_t{3}), Atom(0.5f), Atom(3.5f)},
        {Atom(3.0e38f), Atom(3.0e38f), Atom(floatInfinity)},
        {Atom(1.5f), Atom(0.25), Atom(1.75)},
        {Atom(std::uint64_t{UINT64_MAX}), Atom(0.0), Atom(18446744073709551616.0)},
        {Atom(std::uint32_t{4294967295u}), Atom(0.0), Atom(4294967295.0)},
        {Atom(1e308), Atom(1e308), Atom(infinity)},
    });
}

TEST(AtomSubtract, Numbers)
{
    checkCases(AtomOperators::Subtract, {
        {Atom(std::uint8_t{0}), Atom(std::uint8_t{1}), Atom(-1)},
        {Atom(std::uint32_t{0}), Atom(std::uint32_t{1}), Atom(std::uint32_t{4294967295u})},
        {Atom(std::int64_t{0}), Atom(std::uint32_t{1}), Atom(std::int64_t{-1})},
        {Atom(INT32_MIN), Atom(1), Atom(INT32_MAX)},
        {Atom(INT64_MIN), Atom(std::int64_t{1}), Atom(INT64_MAX)},
        {Atom(std::uint64_t{0}), Atom(1), Atom(std::uint64_t{UINT64_MAX})},
        {Atom(1), Atom(5), Atom(-4)}, // the left operand is the minuend
        {char16(0), char16(1), Atom(-1)},
        {boolAtom(false), boolAtom(true), Atom(-1)},
        {Atom(1.0f), Atom(0.25f), Atom(0.75f)},
        {Atom(0.0), Atom(0.0), Atom(0.0)},
        {Atom(-0.0), Atom(0.0), Atom(-0.0)},
    });
}

TEST(AtomMultiply, Numbers)
{
    // 65535 * 65535 is 4294836225, which wraps in Int32 to 4294836225 - 4294967296 = -131071. 2^32
    // times 2^31 is 2^63, one past the Int64 maximum, and so becomes its minimum.
    checkCases(AtomOperators::Multiply, {
        {Atom(std::uint16_t{65535}), Atom(std::uint16_t{65535}), Atom(-131071)},
        {Atom(65536), Atom(65536), Atom(0)},
        {Atom(INT32_MIN), Atom(-1), Atom(INT32_MIN)},
        {Atom(std::uint64_t{5}), Atom(std::int64_t{-1}), Atom(std::uint64_t{0} - 5)},
        {Atom(INT64_MIN), Atom(std::int64_t{-1}), Atom(INT64_MIN)},
        {Atom(std::uint32_t{65536}), Atom(std::uint32_t{65536}), Atom(std::uint32_t{0})},
        {Atom(std::int64_t{1} << 32), Atom(std::uint32_t{1u << 31}), Atom(INT64_MIN)},
        {char8(0x80), char8(0x80), Atom(16384)},
        {Atom(7), Atom(0.5f), Atom(3.5f)},
        {Atom(2.0f), Atom(0.1), Atom(2.0f * 0.1)},
        {Atom(1e200), Atom(-1e200), Atom(-infinity)},
    });
}

TEST(AtomArithmetic, NotANumber)
{
    const Atom sum = AtomOperators::Add(Atom(infinity), Atom(-infinity));
    // The kind is asserted first, so that the payload is then read as the type it was stored as.
    ASSERT_EQ(sum.kind(), Atom::Double);
    EXPECT_TRUE(std::isnan(sum.payloadAs<double>()));
    const Atom product = AtomOperators::Multiply(Atom(std::numeric_limits<float>::quiet_NaN()), Atom(2));
    ASSERT_EQ(product.kind(), Atom::Float);
    EXPECT_TRUE(std::isnan(product.payloadAs<float>()));
    const Atom difference = AtomOperators::Subtract(Atom(1), Atom(nan));
    ASSERT_EQ(difference.kind(), Atom::Double);
    EXPECT_TRUE(std::isnan(difference.payloadAs<double>()));
}

// Only the bytes of the operand's own width count.
TEST(AtomArithmetic, PayloadBeyondTheKindsWidthIsNotRead)
{
    // The low byte here is 2 and the low 16 bits of the next value are 3, so the sums below are 2
    // and 5; reading all 32 bits would bring in the set upper bytes.
    const Atom int8 = rawAtom(Atom::Int8, 0xFFFFFF02u);
    const Atom uint16 = rawAtom(Atom::Uint16, 0x12340003u);
    checkCases(AtomOperators::Add, {
        {int8, Atom(0), Atom(2)},
        {uint16, int8, Atom(5)},
    });
    // A Bool's number is its own byte.
    checkCases(AtomOperators::Add, {{rawAtom(Atom::Bool, 0x0302), Atom(0), Atom(2)}});
}

} // namespace
