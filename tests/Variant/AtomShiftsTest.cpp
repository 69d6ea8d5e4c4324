/*
 * Checks right and left shifts of Atoms as rows of left operand, count and expected result, which
 * checkCases runs through the given operator. The left operand alone sets the result kind, and
 * kinds narrower than 32 bits widen to Int32 first. Just the low byte of the count matters. A
 * 32-bit shift then takes that byte modulo 32, while a 64-bit shift moves every bit out once the
 * byte reaches 64.
 */
#include "Variant/AtomOperatorCases.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using namespace AtomOperatorCases;

TEST(AtomShiftRight, ResultKindIsTheLeftOperandsWidenedKind)
{
    // Widening keeps the sign of signed kinds, and Char8 counts as signed: 0x80 becomes -128 and
    // shifts to -64. Char16 is unsigned, so 65535 >> 4 is 4095.
    checkCases(AtomOperators::ShiftRight, {
        {Atom(std::uint8_t{128}), Atom(1), Atom(64)},
        {Atom(std::int8_t{-128}), Atom(1), Atom(-64)},
        {char8(0x80), Atom(1), Atom(-64)},
        {Atom(std::int16_t{-2}), Atom(1), Atom(-1)},
        {char16(65535), Atom(4), Atom(4095)},
        {Atom(std::uint16_t{0x8000}), Atom(15), Atom(1)},
        {char32(-8), Atom(1), Atom(-4)},
        {boolAtom(true), Atom(1), Atom(0)},
        // The right operand's kind never changes the result kind.
        {Atom(16), Atom(std::uint64_t{2}), Atom(4)},
        {Atom(std::uint32_t{16}), Atom(std::int64_t{2}), Atom(std::uint32_t{4})},
        {Atom(std::int64_t{16}), boolAtom(true), Atom(std::int64_t{8})},
    });
}

TEST(AtomShiftRight, ThirtyTwoBitCountsModulo32)
{
    // A count of 33 acts as 1, so -16 becomes -8. An Int8 count of -1 has the low byte 255, and
    // 255 modulo 32 is 31, which brings the top bit of 0x80000000 down to 1.
    checkCases(AtomOperators::ShiftRight, {
        {Atom(-1), Atom(32), Atom(-1)},
        {Atom(-16), Atom(33), Atom(-8)},
        {Atom(std::uint32_t{0x80000000u}), Atom(std::int8_t{-1}), Atom(std::uint32_t{1})},
        {Atom(INT32_MIN), Atom(31), Atom(-1)},
        {Atom(std::uint32_t{0x80000000u}), Atom(31), Atom(std::uint32_t{1})},
        {Atom(0x100), Atom(256 + 4), Atom(0x10)}, // only the low byte of the count
        {Atom(0x100), char16(0x1004), Atom(0x10)},
    });
}

TEST(AtomShiftRight, SixtyFourBitCounts)
{
    // From 64 up a signed value leaves its sign, 0 or -1, and an unsigned one leaves 0. The low
    // byte is taken first: 256 becomes 0 and changes nothing, and 260 becomes 4, so 0x1234 gives
    // 0x123.
    checkCases(AtomOperators::ShiftRight, {
        {Atom(std::int64_t{-1}), Atom(64), Atom(std::int64_t{-1})},
        {Atom(std::int64_t{5}), Atom(64), Atom(std::int64_t{0})},
        {Atom(std::int64_t{-5}), Atom(200), Atom(std::int64_t{-1})},
        {Atom(std::int64_t{0x1234}), Atom(256), Atom(std::int64_t{0x1234})},
        {Atom(std::int64_t{0x1234}), Atom(260), Atom(std::int64_t{0x123})},
        {Atom(std::int64_t{0x1234}), Atom(std::uint64_t{0x100000004}), Atom(std::int64_t{0x123})},
        {Atom(std::int64_t{-256}), Atom(-1), Atom(std::int64_t{-1})}, // low byte 255
        {Atom(std::uint64_t{0x8000000000000000}), Atom(63), Atom(std::uint64_t{1})},
        {Atom(std::uint64_t{0x8000000000000000}), Atom(64), Atom(std::uint64_t{0})},
        {Atom(std::uint64_t{0x8000000000000000}), Atom(32), Atom(std::uint64_t{0x80000000})},
        {Atom(INT64_MIN), Atom(32), Atom(std::int64_t{-2147483648})},
        {Atom(INT64_MIN), Atom(63), Atom(std::int64_t{-1})},
    });
}

TEST(AtomShiftLeft, Counts)
{
    // Uint8 255 widens to Int32, so a shift by 24 gives 0xFF000000, which is -16777216. For 64-bit
    // values a count of 259 acts as 3 and gives 8, and -200 has the low byte 56. The count -1 acts
    // as 31 on 32 bits but as 255 on 64 bits, which clears the value.
    checkCases(AtomOperators::ShiftLeft, {
        {Atom(std::uint8_t{255}), Atom(24), Atom(-16777216)},
        {Atom(1), Atom(32), Atom(1)},
        {Atom(1), Atom(31), Atom(INT32_MIN)},
        {Atom(-1), Atom(1), Atom(-2)},
        {boolAtom(true), Atom(std::uint8_t{31}), Atom(INT32_MIN)},
        {Atom(std::uint32_t{3}), Atom(std::int16_t{-1}), Atom(std::uint32_t{0x80000000u})},
        {char8(0xFF), Atom(4), Atom(-16)},
        {Atom(std::int64_t{1}), Atom(63), Atom(INT64_MIN)},
        {Atom(std::int64_t{1}), Atom(64), Atom(std::int64_t{0})},
        {Atom(std::int64_t{1}), Atom(200), Atom(std::int64_t{0})},
        {Atom(std::int64_t{1}), Atom(259), Atom(std::int64_t{8})},
        {Atom(std::int64_t{-1}), Atom(1), Atom(std::int64_t{-2})},
        {Atom(std::uint64_t{3}), Atom(std::int16_t{-1}), Atom(std::uint64_t{0})},
        {Atom(std::uint64_t{3}), Atom(std::int16_t{-200}), Atom(std::uint64_t{3} << 56)},
        {Atom(std::uint64_t{3}), Atom(63), Atom(std::uint64_t{1} << 63)},
    });
}

} // namespace
