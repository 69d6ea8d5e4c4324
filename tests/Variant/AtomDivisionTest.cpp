/*
 * Runs Divide and Modulus over rows of left operand, right operand and expected result, which
 * checkCases applies to the operator it is given. The integer rows depend on both operands being
 * brought to one common kind first, since that decides sign, width and overflow. Floating operands
 * divide by IEEE rules but have no remainder. Integer operations without a result, and operands
 * that are not numbers, are expected to give an empty Atom.
 */
#include "Variant/AtomOperatorCases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using namespace AtomOperatorCases;

const double infinity = std::numeric_limits<double>::infinity();
const float floatInfinity = std::numeric_limits<float>::infinity();

TEST(AtomDivide, IntegersTruncateTowardZero)
{
    // Signed and unsigned meet in the common kind: -1 with a Uint32 is 4294967295, and halving it
    // gives 2147483647. Int8 -128 by -1 gives 128 because the division is done in Int32.
    checkCases(AtomOperators::Divide, {
        {Atom(std::int8_t{-128}), Atom(std::int8_t{-1}), Atom(128)},
        {boolAtom(true), boolAtom(true), Atom(1)},
        {Atom(7), Atom(2), Atom(3)},
        {Atom(-7), Atom(2), Atom(-3)},
        {Atom(7), Atom(-2), Atom(-3)},
        {Atom(-1), Atom(std::uint32_t{2}), Atom(std::uint32_t{2147483647u})},
        {Atom(std::int64_t{-9}), Atom(std::uint32_t{2}), Atom(std::int64_t{-4})},
        {Atom(std::uint64_t{UINT64_MAX}), Atom(-1), Atom(std::uint64_t{1})},
        {char16(0xFFFF), char8(0xFF), Atom(-65535)},
    });
}

TEST(AtomDivide, Floating)
{
    // An integer zero becomes +0.0 beside a Double, so the result is an infinity and not Empty.
    // UINT64_MAX rounds to 2^64 as a Double, hence exactly 2^63 after halving.
    checkCases(AtomOperators::Divide, {
        {Atom(7), Atom(2.0f), Atom(3.5f)},
        {Atom(1.0f), Atom(4.0), Atom(0.25)},
        {Atom(1.0), Atom(0), Atom(infinity)},
        {Atom(-1.0), Atom(0), Atom(-infinity)},
        {Atom(1.0), Atom(-0.0), Atom(-infinity)},
        {Atom(1.0f), Atom(0.0f), Atom(floatInfinity)},
        {Atom(std::uint64_t{UINT64_MAX}), Atom(2.0), Atom(9223372036854775808.0)},
    });
    const Atom nan = AtomOperators::Divide(Atom(0.0f), Atom(0.0f));
    // The kind is asserted first so that the payload is read as float only when it is one. NaN is
    // unequal to itself, so isnan has to decide.
    ASSERT_EQ(nan.kind(), Atom::Float);
    EXPECT_TRUE(std::isnan(nan.payloadAs<float>()));
}

TEST(AtomModulus, RemainderHasTheDividendsSign)
{
    checkCases(AtomOperators::Modulus, {
        {Atom(-7), Atom(2), Atom(-1)},
        {Atom(7), Atom(-2), Atom(1)},
        {Atom(std::uint8_t{200}), Atom(std::uint8_t{7}), Atom(4)},
        {Atom(-1), Atom(std::uint32_t{2}), Atom(std::uint32_t{1})},
        {Atom(std::uint64_t{100}), Atom(std::int8_t{-7}), Atom(std::uint64_t{100})}, // -7 is 2^64 - 7
        {Atom(std::int64_t{-7}), Atom(std::uint32_t{4}), Atom(std::int64_t{-3})},
        {boolAtom(true), Atom(5), Atom(1)},
    });
}

// Integer results that do not exist: a zero divisor gives Empty; the minimum
// divided by -1 gives the minimum, with remainder 0.
TEST(AtomDivision, ZeroDivisorAndMinimumByMinusOne)
{
    // The divisor 2^32 has a zero low half, so a zero test made on 32 bits would wrongly give
    // Empty here. INT32_MIN by an Int64 -1 is computed in Int64, where 2147483648 fits.
    checkCases(AtomOperators::Divide, {
        {Atom(1), Atom(0), Atom()},
        {Atom(std::uint64_t{1}), boolAtom(false), Atom()},
        {Atom(std::int64_t{5}), Atom(std::uint32_t{0}), Atom()},
        {Atom(1), Atom(std::int64_t{1} << 32), Atom(std::int64_t{0})},
        {Atom(INT32_MIN), Atom(-1), Atom(INT32_MIN)},
        {Atom(INT64_MIN), Atom(std::int64_t{-1}), Atom(INT64_MIN)},
        {Atom(INT32_MIN), Atom(std::int64_t{-1}), Atom(std::int64_t{2147483648})},
    });
    checkCases(AtomOperators::Modulus, {
        {Atom(1), Atom(0), Atom()},
        {char8('a'), char16(0), Atom()},
        {Atom(std::uint32_t{3}), Atom(std::uint64_t{0}), Atom()},
        {Atom(INT32_MIN), Atom(-1), Atom(0)},
        {Atom(INT64_MIN), Atom(std::int64_t{-1}), Atom(std::int64_t{0})},
    });
}

TEST(AtomDivision, RefusedAndUnusableOperands)
{
    // One floating operand on either side is enough to leave Modulus without a result.
    checkCases(AtomOperators::Modulus, {
        {Atom(7.5f), Atom(2), Atom()},
        {Atom(7), Atom(2.0), Atom()},
        {Atom(1), blobAtom(), Atom()},
    });
    // Texts are not parsed for arithmetic: "6" by 3 is Empty, not 2.
    checkCases(AtomOperators::Divide, {
        {Atom("6"), Atom(3), Atom()},
        {Atom(6), utf32(U"3"), Atom()},
        {Atom(), Atom(1), Atom()},
    });
}

} // namespace
