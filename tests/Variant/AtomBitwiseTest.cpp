/*
 * Checks the bitwise And, Or and Xor of atoms against tables of operands and expected results.
 * Both operands are brought to a common integer kind, each widened by the sign rule of its own
 * kind, and the bits are combined there.
 */
#include "Variant/AtomOperatorCases.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using namespace AtomOperatorCases;

TEST(AtomBinaryAnd, OperandsExtendedByTheirOwnSignedness)
{
    const std::uint64_t v = 0x0123456789ABCDEF;
    checkCases(AtomOperators::BinaryAnd, {
        {boolAtom(true), boolAtom(true), Atom(1)},
        {Atom(std::int8_t{-1}), Atom(std::uint8_t{255}), Atom(255)},
        {char32(-1), Atom(v), Atom(v)}, // sign-extended to 64 one bits
        {Atom(v), char32(-1), Atom(v)},
        {Atom(std::uint32_t{0xFFFFFFFFu}), Atom(std::int64_t{-1}), Atom(std::int64_t{0xFFFFFFFF})}, // zero-extended
        {Atom(-1), Atom(std::uint32_t{0xF0}), Atom(std::uint32_t{0xF0})},
        {char16(0xFFFF), Atom(std::int64_t{-1}), Atom(std::int64_t{0xFFFF})},
    });
}

TEST(AtomBinaryOr, CommonKinds)
{
    // Int8 -128 widens to 0xFFFFFF80, and with the lowest bit set that is -127.
    checkCases(AtomOperators::BinaryOr, {
        {Atom(-1), Atom(std::uint32_t{0}), Atom(std::uint32_t{0xFFFFFFFFu})},
        {Atom(std::int8_t{-128}), Atom(std::uint16_t{1}), Atom(-127)},
        {Atom(std::int16_t{-1}), Atom(std::uint64_t{0}), Atom(std::uint64_t{UINT64_MAX})},
        {Atom(std::uint32_t{1}), Atom(std::int64_t{2}), Atom(std::int64_t{3})},
        {char8('a'), char8(' '), Atom(int{'a'})},
    });
}

TEST(AtomBinaryXor, CommonKindsAndCommutation)
{
    // Int64 -1 against the zero-extended 0xFFFFFFFF leaves the upper 32 bits set, which is
    // -4294967296. Char8 0xFF widens to 0xFFFFFFFF, so against 0xFFFF it leaves 0xFFFF0000, or
    // -65536.
    checkCases(AtomOperators::BinaryXor, {
        {Atom(std::int64_t{-1}), Atom(std::uint32_t{0xFFFFFFFFu}), Atom(std::int64_t{-4294967296})},
        {Atom(std::uint32_t{0xFFFFFFFFu}), Atom(std::int64_t{-1}), Atom(std::int64_t{-4294967296})},
        {char16(0xFFFF), char8(0xFF), Atom(-65536)},
        {char8(0xFF), char16(0xFFFF), Atom(-65536)},
        {Atom(std::uint64_t{1}), Atom(-1), Atom(std::uint64_t{0} - 2)},
        {boolAtom(true), boolAtom(false), Atom(1)},
    });
}

} // namespace
