#include "Bit/SharedBuffer.h"

#include "Bit/Buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<std::uint8_t> bytesOf(const Bit::SharedBuffer& block, std::size_t count)
{
    return {block.storage(), block.storage() + count};
}

TEST(BitSharedBuffer, StartsEmptyAndOwned)
{
    auto block = Bit::SharedBuffer::create();
    EXPECT_EQ(block->storage(), nullptr);
    EXPECT_EQ(block->count(), 0u);
    EXPECT_EQ(block->start(), 0u);
    EXPECT_TRUE(block->owned());
    EXPECT_EQ(block->capacity(), 0u);
    EXPECT_FALSE(block->readOnly());
    EXPECT_EQ(block->refCount(), 1);
}

TEST(BitSharedBuffer, GrowsToExactlyTheBytesNeeded)
{
    auto block = Bit::SharedBuffer::create();
    ASSERT_TRUE(block->resize(9));
    EXPECT_EQ(block->count(), 9u);
    EXPECT_EQ(block->capacity(), 16u);
    EXPECT_EQ(bytesOf(*block, 2), (std::vector<std::uint8_t>{0, 0}));
    ASSERT_TRUE(block->resize(3));
    EXPECT_EQ(block->count(), 3u);
    EXPECT_EQ(block->capacity(), 16u);
    ASSERT_TRUE(block->resize(Bit::SharedBuffer::maxBits));
    EXPECT_EQ(block->count(), Bit::SharedBuffer::maxBits);
    EXPECT_FALSE(block->resize(Bit::SharedBuffer::maxBits + 1));
    EXPECT_EQ(block->count(), Bit::SharedBuffer::maxBits);
}

TEST(BitSharedBuffer, AttachedAndReadOnlyBlocksRefuseGrowth)
{
    std::uint8_t outside[2] = {0x12, 0x34};
    auto attached = Bit::SharedBuffer::create(outside, 3, 12, false);
    EXPECT_EQ(attached->start(), 3u);
    EXPECT_EQ(attached->count(), 12u);
    EXPECT_EQ(attached->capacity(), 12u);
    EXPECT_FALSE(attached->owned());
    EXPECT_FALSE(attached->resize(13));
    EXPECT_TRUE(attached->resize(5));
    EXPECT_EQ(attached->count(), 5u);

    // A count the length word cannot hold is cut, never wrapped.
    auto huge = Bit::SharedBuffer::create(outside, 0, 0x10000001u, false);
    EXPECT_EQ(huge->count(), Bit::SharedBuffer::maxBits);
    EXPECT_EQ(huge->capacity(), Bit::SharedBuffer::maxBits);

    auto block = Bit::SharedBuffer::create();
    ASSERT_TRUE(block->resize(8));
    block->storage()[0] = 0x0F;
    block->setReadOnly(true);
    EXPECT_TRUE(block->readOnly());
    EXPECT_FALSE(block->resize(9));
    EXPECT_FALSE(block->insertBits(0, 4));
    EXPECT_FALSE(block->insertBits(0, -4));
    EXPECT_EQ(block->count(), 8u);
    EXPECT_EQ(block->storage()[0], 0x0F);
    block->setReadOnly(false);
    EXPECT_TRUE(block->resize(9));
}

TEST(BitSharedBuffer, InsertBitsOpensAndCloses)
{
    auto block = Bit::SharedBuffer::create();
    ASSERT_TRUE(block->resize(16));
    block->storage()[0] = 0xAB;
    block->storage()[1] = 0xCD;

    // At the end: new bits are 0.
    ASSERT_TRUE(block->insertBits(16, 8));
    EXPECT_EQ(bytesOf(*block, 3), (std::vector<std::uint8_t>{0xAB, 0xCD, 0x00}));

    // Inside: the bits behind move up, the opened bits keep what lay there.
    ASSERT_TRUE(block->insertBits(4, 4));
    EXPECT_EQ(block->count(), 28u);
    EXPECT_EQ(bytesOf(*block, 4), (std::vector<std::uint8_t>{0xAB, 0xDA, 0x0C, 0x00}));

    // Closing moves them back down.
    ASSERT_TRUE(block->insertBits(4, -4));
    EXPECT_EQ(block->count(), 24u);
    EXPECT_EQ(bytesOf(*block, 3), (std::vector<std::uint8_t>{0xAB, 0xCD, 0x00}));

    EXPECT_FALSE(block->insertBits(25, 1));
    EXPECT_FALSE(block->insertBits(20, -5));
    EXPECT_TRUE(block->insertBits(20, -4));
    EXPECT_EQ(block->count(), 20u);

    // Bits reopened at the end are 0, though the closed ones still lie there
    // and no reallocation happens.
    ASSERT_TRUE(block->insertBits(12, -8));
    EXPECT_EQ(bytesOf(*block, 2), (std::vector<std::uint8_t>{0xAB, 0xCD}));
    ASSERT_TRUE(block->insertBits(12, 4));
    EXPECT_EQ(block->count(), 16u);
    EXPECT_EQ(bytesOf(*block, 2), (std::vector<std::uint8_t>{0xAB, 0x0D}));
}

TEST(BitSharedBuffer, StartBitOffsetsEveryOperation)
{
    std::uint8_t outside[3] = {0x07, 0xFF, 0x00};
    auto block = Bit::SharedBuffer::create(outside, 3, 16, false);
    ASSERT_TRUE(block->insertBits(0, -8));
    EXPECT_EQ(block->count(), 8u);
    // Bits 3..7 of byte 0 and 0..2 of byte 1 now hold what lay 8 bits higher;
    // bits 0..2 of byte 0 lie before the block and keep their values.
    EXPECT_EQ(outside[0], 0xFF);
    EXPECT_EQ(outside[1] & 0x07, 0x00);
}

// Release counts as a block's monitor hears them.
struct Heard {
    std::vector<std::int32_t> counts;
    void heard(const void*, std::int32_t count) { counts.push_back(count); }
};

// The block counts its own references: every view shares one, the monitor
// hears each release with the count it leaves, and the last one destroys the
// block while views that outlived the first holder still read it.
TEST(BitSharedBuffer, CountsTheReferencesOfItsViews)
{
    Heard heard;
    Rc::Pointer<Bit::SharedBuffer> block = Bit::SharedBuffer::create();
    ASSERT_TRUE(block->resize(16));
    block->storage()[1] = 0x5A;
    Bit::Buffer kept;
    {
        Bit::Buffer view(block);
        EXPECT_EQ(block->refCount(), 2);
        kept = view.slice(8, 8, true);
        EXPECT_EQ(block->refCount(), 3);
        block->setReleaseMonitor(Rc::ReleaseMonitor::of<&Heard::heard>(heard));
    }
    EXPECT_EQ(heard.counts, (std::vector<std::int32_t>{2}));
    // Without a monitor nothing is heard; with one again, everything.
    block->setReleaseMonitor({});
    { const Bit::Buffer unheard(block); }
    EXPECT_EQ(heard.counts, (std::vector<std::int32_t>{2}));
    block->setReleaseMonitor(Rc::ReleaseMonitor::of<&Heard::heard>(heard));
    EXPECT_EQ(block.reset(), 1);
    std::uint8_t value = 0;
    EXPECT_EQ(kept.getUint8(value, 0, 8, 0), 8u);
    EXPECT_EQ(value, 0x5A);
    kept = Bit::Buffer();
    EXPECT_EQ(heard.counts, (std::vector<std::int32_t>{2, 1, 0}));
}

} // namespace
