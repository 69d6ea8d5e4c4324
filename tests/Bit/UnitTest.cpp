#include "Bit/Unit.h"

#include "Bit/BitOracle.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using BitOracle::Bytes;

// Reads through the reader of Value's unit into a destination that starts
// dirty, so that a reader which does not clear it is caught.
template <class Value>
Value readUnit(const std::uint8_t* base, std::uint32_t p, std::uint32_t w, unsigned f)
{
    Value y = static_cast<Value>(0x5A5A5A5A5A5A5A5Aull);
    Bit::readUnit(y, base, p, w, f);
    return y;
}

std::uint64_t lowBits(std::uint64_t x, std::uint32_t w)
{
    return w >= 64 ? x : x & ((std::uint64_t{1} << w) - 1);
}

TEST(BitUnit, WholeUnitsAreStoresInEitherByteOrder)
{
    for (unsigned flags : {0u, 1u, 2u, 3u}) {
        std::uint8_t bytes[4] = {};
        Bit::writeUnit32(bytes, 0, 32, 0x11223344, flags);
        const bool big = (flags & 2) != 0;
        const Bytes expected = big ? Bytes{0x11, 0x22, 0x33, 0x44} : Bytes{0x44, 0x33, 0x22, 0x11};
        EXPECT_EQ(Bytes(bytes, bytes + 4), expected) << "flags " << flags;

        std::uint8_t wide[8] = {};
        Bit::writeUnit64(wide, 0, 64, 0x1122334455667788ull, flags);
        const Bytes expectedWide = big ? Bytes{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}
                                       : Bytes{0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
        EXPECT_EQ(Bytes(wide, wide + 8), expectedWide) << "flags " << flags;
    }
}

TEST(BitUnit, FixedExamples)
{
    struct Case {
        unsigned unitBits;
        std::uint32_t position;
        std::uint32_t width;
        std::uint64_t value;
        unsigned flags;
        Bytes expected;
    };
    const Case cases[] = {
        {8, 2, 3, 5, 0, {0x14}},
        {8, 2, 3, 5, 1, {0x28}},
        {8, 2, 3, 5, 3, {0x28}},
        {8, 2, 3, 5, 2, {0x14}},
        {16, 0, 4, 0xA, 0, {0x0A, 0x00}},
        {16, 0, 4, 0xA, 1, {0x00, 0xA0}},
        {8, 4, 8, 0xC3, 0, {0x30, 0x0C}},
        {8, 4, 8, 0xC3, 3, {0x0C, 0x30}},
        {32, 0, 12, 0xABC, 1, {0x00, 0x00, 0xC0, 0xAB}},
        {16, 8, 16, 0x1234, 3, {0x00, 0x12, 0x34}},
        // A field crossing from one little-endian unit into the next.
        {16, 12, 8, 0xA5, 1, {0x0A, 0x00, 0x00, 0x50}},
        // Low-to-high in big-endian units, away from a unit boundary.
        {16, 4, 8, 0xA5, 2, {0x0A, 0x50}},
        // Wider than the unit: the value first, zeros after it.
        {8, 0, 12, 0xFF, 0, {0xFF, 0x00}},
    };
    for (const Case& c : cases) {
        Bytes bytes(c.expected.size(), 0);
        if (c.unitBits == 8)
            Bit::writeUnit8(bytes.data(), c.position, c.width, static_cast<std::uint8_t>(c.value), c.flags);
        else if (c.unitBits == 16)
            Bit::writeUnit16(bytes.data(), c.position, c.width, static_cast<std::uint16_t>(c.value), c.flags);
        else
            Bit::writeUnit32(bytes.data(), c.position, c.width, static_cast<std::uint32_t>(c.value), c.flags);
        EXPECT_EQ(bytes, c.expected) << c.unitBits << " bits at " << c.position << " width " << c.width
                                     << " flags " << c.flags;
    }
    const std::uint8_t stored[3] = {0x00, 0x12, 0x34};
    EXPECT_EQ(readUnit<std::uint16_t>(stored, 8, 16, 3), 0x1234);
}

template <class Value>
void checkAgainstOracle(std::mt19937_64& random)
{
    constexpr std::uint32_t n = 8 * sizeof(Value);
    for (unsigned flags = 0; flags < 8; ++flags) {
        // Every position inside a unit and the first byte of the next one, so
        // that every field crosses a unit boundary at every offset.
        for (std::uint32_t p = 0; p < 8 + n; ++p) {
            for (std::uint32_t w = 1; w <= n + 9; ++w) {
                const Bytes before = BitOracle::randomBytes(random, 4 * 8 + 16);
                const Value x = static_cast<Value>(random());
                Bytes expected = before;
                BitOracle::writeField(expected, p, w, x, n, flags);
                Bytes written = before;
                Bit::writeUnit(written.data(), p, w, x, flags);
                ASSERT_EQ(written, expected) << n << "-bit write at " << p << " width " << w << " flags " << flags;

                const Value y = readUnit<Value>(before.data(), p, w, flags);
                ASSERT_EQ(y, BitOracle::readField(before, p, w, n, flags))
                    << n << "-bit read at " << p << " width " << w << " flags " << flags;
                const Value back = readUnit<Value>(written.data(), p, w, flags);
                ASSERT_EQ(back, lowBits(x, w)) << n << "-bit round trip at " << p << " width " << w;
            }
        }
    }
}

TEST(BitUnit, WritersAndReadersMatchBitByBitReference)
{
    std::mt19937_64 random(116);
    checkAgainstOracle<std::uint8_t>(random);
    checkAgainstOracle<std::uint16_t>(random);
    checkAgainstOracle<std::uint32_t>(random);
    checkAgainstOracle<std::uint64_t>(random);
}

TEST(BitUnit, ReadersTouchOnlyTheFieldsBytes)
{
    // A one-byte field at the end of a block: the reader must not look past it
    // (the sanitizer run catches a read beyond the allocation).
    auto* block = new std::uint8_t[1]{0xB4};
    std::uint8_t y8 = 0;
    Bit::readUnit8(y8, block, 2, 6, 3);
    EXPECT_EQ(y8, 0x34);
    std::uint64_t y64 = 0;
    Bit::readUnit64(y64, block, 0, 8, 0);
    EXPECT_EQ(y64, 0xB4u);
    delete[] block;
}

TEST(BitUnit, SwapBytes64)
{
    std::uint64_t value = 0x0102030405060708ull;
    Bit::swapBytes64(value);
    EXPECT_EQ(value, 0x0807060504030201ull);
}

} // namespace
