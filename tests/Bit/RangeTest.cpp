/*
 * Tests the functions that fill, sign-extend, copy and move runs of bits at arbitrary bit
 * positions. Small worked examples fix the bit numbering, and exhaustive loops then compare the
 * results with a slow reference that works on separate copies of the same random bytes. Whole
 * arrays are compared, so a changed bit outside the run fails a test just as a wrong bit inside it
 * does.
 */
#include "Bit/Range.h"

#include "Bit/BitOracle.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using BitOracle::Bytes;

TEST(BitRange, FillExamples)
{
    Bytes bytes(4, 0);
    // Bits 5 to 24 are set: the top 3 bits of byte 0, two full bytes and the lowest bit of byte 3.
    Bit::fillRange(bytes.data(), 5, 20, 1);
    EXPECT_EQ(bytes, (Bytes{0xE0, 0xFF, 0xFF, 0x01}));

    Bytes small(1, 0);
    // Any nonzero value fills with ones; the 7 is not a pattern, so just bits 3 and 4 are set.
    Bit::fillRange(small.data(), 3, 2, 7);
    EXPECT_EQ(small[0], 0x18);

    Bytes untouched{0x5A};
    Bit::fillRange(untouched.data(), 3, 0, 0);
    EXPECT_EQ(untouched[0], 0x5A);
}

TEST(BitRange, FillMatchesBitByBitReference)
{
    // The fixed seed makes a failure repeatable.
    std::mt19937_64 random(8);
    for (std::uint32_t p = 0; p < 16; ++p) {
        for (std::uint32_t c = 0; c <= 80; ++c) {
            // 0x80 has its lowest bit clear, which catches a fill that looks at that bit alone.
            for (std::uint8_t v : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{0x80}}) {
                // The longest run ends before bit 95, so 14 bytes leave room behind it to reveal a
                // write that goes too far.
                const Bytes before = BitOracle::randomBytes(random, 14);
                Bytes expected = before;
                for (std::uint32_t j = p; j < p + c; ++j)
                    BitOracle::setBit(expected, j / 8, j % 8, v != 0);
                Bytes filled = before;
                Bit::fillRange(filled.data(), p, c, v);
                ASSERT_EQ(filled, expected) << "position " << p << " count " << c << " value " << int(v);
            }
        }
    }
}

TEST(BitRange, SignExtend)
{
    struct Case {
        std::uint8_t byte;
        std::uint32_t total;
        std::uint32_t field;
        std::uint8_t expected;
    };
    // The field 101 has its top bit set and is extended to 0xFD, while 011 stays as it is. A field
    // of width 0, or one at least as wide as the total, leaves the byte alone.
    const Case cases[] = {
        {0x05, 8, 3, 0xFD}, {0x03, 8, 3, 0x03}, {0x05, 8, 0, 0x05}, {0x05, 2, 3, 0x05}, {0x85, 8, 8, 0x85},
    };
    for (const Case& c : cases) {
        std::uint8_t byte = c.byte;
        Bit::signExtend(&byte, 0, c.total, c.field);
        EXPECT_EQ(byte, c.expected) << "total " << c.total << " field " << c.field;
    }
    Bytes wide{0x00, 0x08, 0x00, 0x00};
    // The 4-bit field at bit 8 holds 1000, so bits 12 to 31 become ones; byte 0 lies before the
    // field and stays 0.
    Bit::signExtend(wide.data(), 8, 24, 4);
    EXPECT_EQ(wide, (Bytes{0x00, 0xF8, 0xFF, 0xFF}));
}

TEST(BitRange, CopyExamples)
{
    const Bytes source{0xAB, 0xCD};
    Bytes destination(2, 0);
    // From bit 4 upward the source holds the digits A, D and C, which land lowest first as 0xDA
    // and 0x0C.
    Bit::copyRange(source.data(), 4, destination.data(), 0, 12, false, false);
    EXPECT_EQ(destination, (Bytes{0xDA, 0x0C}));

    Bytes shifted{0x3F, 0x00, 0x00};
    // The same 12 bits, 0xCDA, moved up by 6 are 0x33680; with the 0x3F kept below them the bytes
    // are BF 36 03.
    Bit::copyRange(source.data(), 4, shifted.data(), 6, 12, false, false);
    EXPECT_EQ(shifted[0] & 0x3F, 0x3F);
    EXPECT_EQ(shifted, (Bytes{0xBF, 0x36, 0x03}));

    // Whole bytes between the two orders are copied unchanged.
    Bytes mixed(2, 0);
    Bit::copyRange(source.data(), 0, mixed.data(), 0, 16, false, true);
    EXPECT_EQ(mixed, source);

    Bytes nothing{0x11};
    Bit::copyRange(source.data(), 0, nothing.data(), 0, 0, false, false);
    // A null source or destination makes the copy do nothing, even with a nonzero count.
    Bit::copyRange(nullptr, 0, nothing.data(), 0, 8, false, false);
    Bit::copyRange(source.data(), 0, nullptr, 0, 8, false, false);
    EXPECT_EQ(nothing[0], 0x11);
}

TEST(BitRange, CopyMatchesBitByBitReferenceInEveryOrder)
{
    std::mt19937_64 random(115);
    for (int orders = 0; orders < 4; ++orders) {
        const bool sourceHighToLow = (orders & 1) != 0;
        const bool destinationHighToLow = (orders & 2) != 0;
        for (std::uint32_t s = 0; s < 16; ++s) {
            for (std::uint32_t d = 0; d < 16; ++d) {
                // Counts up to 20 are all tried, then steps of 7 reach 69, which keeps the four
                // nested loops affordable while still covering runs of several bytes.
                for (std::uint32_t count = 1; count <= 70; count += (count < 20 ? 1 : 7)) {
                    const Bytes source = BitOracle::randomBytes(random, 12);
                    const Bytes before = BitOracle::randomBytes(random, 12);
                    Bytes expected = before;
                    BitOracle::copyRange(source, s, expected, d, count, sourceHighToLow, destinationHighToLow);
                    Bytes copied = before;
                    Bit::copyRange(source.data(), s, copied.data(), d, count, sourceHighToLow, destinationHighToLow);
                    ASSERT_EQ(copied, expected) << "from " << s << " to " << d << " count " << count << " orders "
                                                << orders;
                }
            }
        }
    }
}

TEST(BitRange, MoveIsCorrectForEveryOverlap)
{
    std::mt19937_64 random(116);
    for (std::uint32_t s = 0; s < 40; ++s) {
        for (std::uint32_t d = 0; d < 40; ++d) {
            for (std::uint32_t count : {1u, 5u, 8u, 13u, 16u, 31u, 64u, 80u}) {
                const Bytes before = BitOracle::randomBytes(random, 16);
                Bytes expected = before;
                // The reference reads from the untouched copy, so an overlap cannot spoil it,
                // whereas the call under test moves the bits within one array.
                BitOracle::copyRange(before, s, expected, d, count, false, false);
                Bytes moved = before;
                Bit::moveRange(moved.data(), s, moved.data(), d, count);
                ASSERT_EQ(moved, expected) << "from " << s << " to " << d << " count " << count;
            }
        }
    }
    // The same move given through different bases of one block.
    Bytes block = BitOracle::randomBytes(random, 16);
    Bytes expected = block;
    BitOracle::copyRange(block, 19, expected, 3, 60, false, false);
    // Position 3 from a base 2 bytes further on is bit 19 of the block. Both positions are 3, so
    // the overlap can only be judged with the base addresses taken into account.
    Bit::moveRange(block.data() + 2, 3, block.data(), 3, 60);
    EXPECT_EQ(block, expected);
}

} // namespace
