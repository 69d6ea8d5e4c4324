#include "Bit/Buffer.h"

#include "Bit/BufferBytes.h"

#include "Bit/BitOracle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using BitOracle::Bytes;
constexpr std::uint32_t toEnd = Bit::Buffer::toEnd;

using BufferBytes::bufferOf;
using BufferBytes::bytesOf;

template <class Value>
std::uint32_t set(Bit::Buffer& buffer, Value x, std::uint32_t p, std::uint32_t w, unsigned f, std::uint32_t r)
{
    if constexpr (sizeof(Value) == 1)
        return buffer.setUint8(x, p, w, f, r);
    else if constexpr (sizeof(Value) == 2)
        return buffer.setUint16(x, p, w, f, r);
    else if constexpr (sizeof(Value) == 4)
        return buffer.setUint32(x, p, w, f, r);
    else
        return buffer.setUint64(x, p, w, f, r);
}

template <class Value>
std::uint32_t get(const Bit::Buffer& buffer, Value& y, std::uint32_t p, std::uint32_t w, unsigned f)
{
    if constexpr (sizeof(Value) == 1)
        return buffer.getUint8(y, p, w, f);
    else if constexpr (sizeof(Value) == 2)
        return buffer.getUint16(y, p, w, f);
    else if constexpr (sizeof(Value) == 4)
        return buffer.getUint32(y, p, w, f);
    else
        return buffer.getUint64(y, p, w, f);
}

// The value a getter gives back for a field of width w holding x.
std::uint64_t expectedRead(std::uint64_t x, std::uint32_t w, std::uint32_t n, unsigned f)
{
    const std::uint64_t unitMask = n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
    if (w >= n)
        return x & unitMask;
    std::uint64_t y = x & ((std::uint64_t{1} << w) - 1);
    if ((f & 4) != 0 && ((y >> (w - 1)) & 1) != 0)
        y |= ~std::uint64_t{0} << w;
    return y & unitMask;
}

// Every typed field written through a buffer lands where the bit-by-bit
// reference of its layout puts it, leaves every other bit alone and reads back.
template <class Value>
void checkFields(std::mt19937_64& random)
{
    constexpr std::uint32_t n = 8 * sizeof(Value);
    for (unsigned f = 0; f < 8; ++f) {
        for (std::uint32_t p = 0; p < 8 + n; ++p) {
            for (std::uint32_t w = 1; w <= n; ++w) {
                const Bytes before = BitOracle::randomBytes(random, 24);
                Bit::Buffer buffer = bufferOf(before);
                const Value x = static_cast<Value>(random());
                ASSERT_EQ(set<Value>(buffer, x, p, w, f, toEnd), w) << n << " bits at " << p << " width " << w
                                                                    << " flags " << f;
                Bytes expected = before;
                BitOracle::writeField(expected, p, w, x, n, f);
                ASSERT_EQ(bytesOf(buffer), expected) << n << " bits at " << p << " width " << w << " flags " << f;
                Value y = 0;
                ASSERT_EQ(get<Value>(buffer, y, p, w, f), w);
                ASSERT_EQ(y, static_cast<Value>(expectedRead(x, w, n, f)))
                    << n << " bits at " << p << " width " << w << " flags " << f;
            }
        }
    }
}

TEST(BitBufferField, TypedFieldsMatchTheirLayouts)
{
    std::mt19937_64 random(1115);
    checkFields<std::uint8_t>(random);
    checkFields<std::uint16_t>(random);
    checkFields<std::uint32_t>(random);
    checkFields<std::uint64_t>(random);
}

// The streams in a window that starts inside a byte: positions count from
// that byte's first bit in the layout's own order.
TEST(BitBufferField, StreamsInAWindowInsideAByte)
{
    std::mt19937_64 random(3);
    for (unsigned f : {0u, 3u}) {
        for (std::uint32_t p = 0; p < 8; ++p) {
            for (std::uint32_t w = 1; w <= 32; ++w) {
                const Bytes before = BitOracle::randomBytes(random, 8);
                Bit::Buffer record = bufferOf(before);
                Bit::Buffer window = record.slice(3, 56, true);
                const auto x = static_cast<std::uint32_t>(random());
                ASSERT_EQ(window.setUint32(x, p, w, f, toEnd), w);
                Bytes expected = before;
                BitOracle::writeField(expected, 3 + p, w, x, 32, f);
                ASSERT_EQ(bytesOf(record), expected) << "at " << p << " width " << w << " flags " << f;
                std::uint32_t y = 0;
                ASSERT_EQ(window.getUint32(y, p, w, f), w);
                ASSERT_EQ(y, static_cast<std::uint32_t>(expectedRead(x, w, 32, f)));
            }
        }
    }
}

TEST(BitBufferField, UnitLayoutsPrepareTheFieldsOwnBits)
{
    // A 4-bit field at position 0 in 16-bit units lies in the unit's top bits.
    Bit::Buffer buffer;
    EXPECT_EQ(buffer.setUint16(0xA, 0, 4, 1, toEnd), 4u);
    EXPECT_EQ(buffer.length(), 16u);
    EXPECT_EQ(bytesOf(buffer), (Bytes{0x00, 0xA0}));

    // A field crossing into the next unit.
    Bit::Buffer crossing;
    EXPECT_EQ(crossing.setUint16(0xA5, 12, 8, 1, toEnd), 8u);
    EXPECT_EQ(bytesOf(crossing), (Bytes{0x0A, 0x00, 0x00, 0x50}));
    std::uint16_t value = 0;
    EXPECT_EQ(crossing.getUint16(value, 12, 8, 1), 8u);
    EXPECT_EQ(value, 0xA5);
    // Its bits are not one run: it cannot replace a run of another width.
    EXPECT_EQ(crossing.setUint16(0xA5, 12, 8, 1, 4), 0u);
    EXPECT_EQ(crossing.length(), 32u);

    // Low-to-high in big-endian units.
    Bit::Buffer big;
    EXPECT_EQ(big.setUint32(0xABC, 4, 12, 2, toEnd), 12u);
    EXPECT_EQ(bytesOf(big), (Bytes{0x00, 0x00, 0xAB, 0xC0}));

    // Wider than the unit is refused under the unit layouts.
    EXPECT_EQ(big.setUint16(0x1, 0, 20, 1, toEnd), 0u);
    EXPECT_EQ(bytesOf(big), (Bytes{0x00, 0x00, 0xAB, 0xC0}));
}

TEST(BitBufferField, FixedWindowsAreNotWidenedForAUnit)
{
    Bit::Buffer record = bufferOf({0x00, 0x00, 0x77});
    Bit::Buffer narrow = record.slice(0, 4, true);
    EXPECT_EQ(narrow.setUint16(0xA, 0, 4, 1, toEnd), 0u);
    EXPECT_EQ(narrow.length(), 4u);
    EXPECT_EQ(bytesOf(record), (Bytes{0x00, 0x00, 0x77}));

    Bit::Buffer unit = record.slice(0, 16, true);
    EXPECT_EQ(unit.setUint16(0xA, 0, 4, 1, toEnd), 4u);
    EXPECT_EQ(unit.length(), 16u);
    EXPECT_EQ(bytesOf(record), (Bytes{0x00, 0xA0, 0x77}));

    // A window starting inside a byte: the unit would begin before it.
    Bit::Buffer inside = record.slice(4, 16, true);
    EXPECT_EQ(inside.setUint16(0xFFFF, 0, 16, 1, toEnd), 0u);
    EXPECT_EQ(bytesOf(record), (Bytes{0x00, 0xA0, 0x77}));

    // Positions beyond any block are refused, not wrapped round to the
    // window's first units.
    for (Bit::Buffer window : {record.slice(3, 16, true), record.slice(3, toEnd, true), record}) {
        for (std::uint32_t position : {0xFFFFFFFDu, 0xFFFFFFF0u, 0x10000000u}) {
            EXPECT_EQ(window.setUint16(0xF, position, 4, 1, toEnd), 0u) << position;
            EXPECT_EQ(window.setUint64(0xF, position, 60, 1, toEnd), 0u) << position;
            EXPECT_EQ(window.setUint32(0xF, position, 32, 2, toEnd), 0u) << position;
        }
    }
    EXPECT_EQ(bytesOf(record), (Bytes{0x00, 0xA0, 0x77}));
}

TEST(BitBufferField, UnitsReachingPastTheBlockAreNeverTouched)
{
    // One byte of outside memory on the heap, so that the sanitizer run sees
    // any access past it.
    auto* outside = new std::uint8_t[1]{0x01};
    Bit::Buffer buffer;
    buffer.attach(outside, 8, 0);
    // Positions 8 and 9 of a 16-bit unit lie in its low byte: inside the block,
    // though the unit is not.
    EXPECT_EQ(buffer.setUint16(0x3, 8, 2, 1, toEnd), 2u);
    EXPECT_EQ(outside[0], 0xC1);
    std::uint16_t value = 0x1234;
    EXPECT_EQ(buffer.getUint16(value, 0, 8, 1), 8u);
    EXPECT_EQ(value, 0);
    std::uint64_t wide = 1;
    EXPECT_EQ(buffer.getUint64(wide, 0, 8, 2), 8u);
    EXPECT_EQ(wide, 0u);
    // Positions 0 to 7 lie in the unit's high byte, past the block.
    EXPECT_EQ(buffer.setUint16(0xFF, 0, 8, 1, toEnd), 0u);
    EXPECT_EQ(outside[0], 0xC1);
    delete[] outside;
}

} // namespace
