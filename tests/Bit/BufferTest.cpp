/*
 * Tests a buffer that reads, writes, fills, replaces and prints runs of bits, with positions and
 * widths given in bits. A buffer is a window on a block of memory that copies and shared slices
 * have in common, so several tests write through one handle and look through another. Number
 * getters and setters return the count of bits handled, and 0 when they refuse, while fillBits and
 * a null block raise exceptions. In the flags of the number calls, 2 selects big-endian units, 3
 * the high-to-low bit stream, and adding 4 asks for sign extension.
 */
#include "Bit/Buffer.h"

#include "Bit/BufferBytes.h"

#include "Lang/Exception.h"
#include "Lang/NullPointerException.h"
#include "Lang/OutOfRangeException.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using BufferBytes::Bytes;
// As a slice length this takes whatever is left of the window: from offset 10 of 16 bits it yields
// 6.
constexpr std::uint32_t toEnd = Bit::Buffer::toEnd;
// As a position this stands for the current length, so a write there lands directly behind the
// existing bits.
constexpr std::uint32_t atEnd = Bit::Buffer::atEnd;

using BufferBytes::bufferOf;
using BufferBytes::bytesOf;

TEST(BitBuffer, AppendsByteByByte)
{
    Bit::Buffer buffer;
    EXPECT_EQ(buffer.length(), 0u);
    // The result is 8 bits, not 1 byte, and the length grows by the same amount.
    EXPECT_EQ(buffer.setUint8(0xAB, atEnd, 8, 0, toEnd), 8u);
    EXPECT_EQ(buffer.length(), 8u);
    EXPECT_EQ(bytesOf(buffer), (Bytes{0xAB}));
    EXPECT_EQ(buffer.setUint8(0xCD, atEnd, 8, 0, toEnd), 8u);
    EXPECT_EQ(bytesOf(buffer), (Bytes{0xAB, 0xCD}));
}

TEST(BitBuffer, WholeUnitsInEitherByteOrder)
{
    Bit::Buffer little;
    EXPECT_EQ(little.setUint16(0x1234, 0, 16, 0, toEnd), 16u);
    EXPECT_EQ(bytesOf(little), (Bytes{0x34, 0x12}));
    Bit::Buffer big;
    EXPECT_EQ(big.setUint16(0x1234, 0, 16, 2, toEnd), 16u);
    EXPECT_EQ(bytesOf(big), (Bytes{0x12, 0x34}));
    std::uint16_t value = 0;
    // The read has to use the flags of the write; with flags 0 the same two bytes would read as
    // 0x3412.
    EXPECT_EQ(big.getUint16(value, 0, 16, 2), 16u);
    EXPECT_EQ(value, 0x1234);
}

TEST(BitBuffer, SubByteFieldsAndSignExtension)
{
    Bit::Buffer buffer = bufferOf({0x00});
    // The value 5 is binary 101, and its lowest bit goes to position 3, so bits 3 and 5 are set:
    // 0x28.
    EXPECT_EQ(buffer.setUint8(0x05, 3, 3, 0, toEnd), 3u);
    EXPECT_EQ(bytesOf(buffer), (Bytes{0x28}));
    std::uint8_t value = 0;
    EXPECT_EQ(buffer.getUint8(value, 3, 3, 0), 3u);
    EXPECT_EQ(value, 5);
    // The top bit of the 3-bit field 101 is set, so bits 3 to 7 of the result are filled with
    // ones: 11111101 is 0xFD.
    EXPECT_EQ(buffer.getUint8(value, 3, 3, 4), 3u);
    EXPECT_EQ(value, 0xFD);

    Bit::Buffer wide;
    // The field is 4 bits wider than the value. Bit 7 of 0x80 is its sign, so those 4 extra
    // positions are written as ones.
    EXPECT_EQ(wide.setUint8(0x80, 0, 12, 4, toEnd), 12u);
    EXPECT_EQ(wide.length(), 12u);
    EXPECT_EQ(bytesOf(wide)[0], 0x80);
    // Only the low 4 bits of the second byte belong to the 12-bit window, hence the mask.
    EXPECT_EQ(bytesOf(wide)[1] & 0x0F, 0x0F);

    // Without the flag the bits beyond the unit are 0.
    Bit::Buffer plain = bufferOf({0xFF, 0xFF});
    // Positions 8 to 11 are cleared and positions 12 to 15 keep their old ones, which makes the
    // second byte 0xF0.
    EXPECT_EQ(plain.setUint8(0x80, 0, 12, 0, toEnd), 12u);
    EXPECT_EQ(bytesOf(plain), (Bytes{0x80, 0xF0}));

    // Under the high-to-low stream the value fills the first 8 positions and
    // the sign the 4 after them.
    Bit::Buffer highToLow;
    // Flags 7 are 3 plus sign extension. Positions 8 to 11 are now the high bits of the second
    // byte, so the sign gives 0xF0 where the low-to-high case above gives 0x0F.
    EXPECT_EQ(highToLow.setUint8(0x80, 0, 12, 7, toEnd), 12u);
    EXPECT_EQ(bytesOf(highToLow), (Bytes{0x80, 0xF0}));
    EXPECT_EQ(highToLow.getUint8(value, 0, 12, 3), 12u);
    EXPECT_EQ(value, 0x80);
}

TEST(BitBuffer, ReadsClipToTheWindow)
{
    Bit::Buffer buffer = bufferOf({0xFF, 0xFF, 0xFF}).slice(0, 20, true);
    std::uint16_t value = 0;
    // Only 10 of the 20 bits remain from position 10, so the read is shortened and the missing
    // high bits of the value are 0.
    EXPECT_EQ(buffer.getUint16(value, 10, 16, 0), 10u);
    EXPECT_EQ(value, 0x03FF);
    // A nonzero start value shows that a read at the very end clears its destination as well as
    // returning 0.
    value = 0x1234;
    EXPECT_EQ(buffer.getUint16(value, 20, 16, 0), 0u);
    EXPECT_EQ(value, 0);

    double number = 1.0;
    Bit::Buffer eight = Bit::Buffer::fromBits(Bytes(8, 0).data(), 64, 0);
    // The requested width must be that of the unit, but the window may still shorten it: 64 bits
    // asked from position 8 give 56. Asking for 32 bits of a double is refused outright.
    EXPECT_EQ(eight.getDouble(number, 8, 64, 0), 56u);
    EXPECT_EQ(eight.getDouble(number, 0, 32, 0), 0u);
    float single = 0;
    EXPECT_EQ(eight.getFloat(single, 0, 16, 0), 0u);
}

TEST(BitBuffer, FloatsAndDoublesRoundTrip)
{
    Bit::Buffer buffer;
    // A float is written whole or not at all, and the refused write must not lengthen the buffer.
    EXPECT_EQ(buffer.setFloat(1.5f, 0, 16, 0, toEnd), 0u);
    EXPECT_EQ(buffer.length(), 0u);
    EXPECT_EQ(buffer.setFloat(1.5f, 0, 32, 0, toEnd), 32u);
    // 1.5f is 0x3FC00000, stored here with its lowest byte first.
    EXPECT_EQ(bytesOf(buffer), (Bytes{0x00, 0x00, 0xC0, 0x3F}));
    EXPECT_EQ(buffer.setDouble(-2.25, atEnd, 64, 2, toEnd), 0u); // big-endian units: position 0 only
    // With flags 3 the same append at position 32 is accepted.
    EXPECT_EQ(buffer.setDouble(-2.25, atEnd, 64, 3, toEnd), 64u);
    float single = 0;
    double number = 0;
    EXPECT_EQ(buffer.getFloat(single, 0, 32, 0), 32u);
    EXPECT_EQ(single, 1.5f);
    EXPECT_EQ(buffer.getDouble(number, 32, 64, 3), 64u);
    EXPECT_EQ(number, -2.25);
    Bit::Buffer big;
    EXPECT_EQ(big.setDouble(1.0, 0, 64, 2, toEnd), 64u);
    EXPECT_EQ(bytesOf(big), (Bytes{0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));

    // Appending to an empty buffer is a write at position 0, under every layout.
    for (unsigned flags : {1u, 2u}) {
        Bit::Buffer appended;
        EXPECT_EQ(appended.setFloat(1.5f, atEnd, 32, flags, toEnd), 32u) << "flags " << flags;
        // The float has made the buffer 32 bits long, so this append would land at position 32,
        // which neither flags 1 nor flags 2 accept for a double.
        EXPECT_EQ(appended.setDouble(1.0, atEnd, 64, flags, toEnd), 0u) << "flags " << flags;
        EXPECT_EQ(appended.length(), 32u);
        Bit::Buffer wide;
        EXPECT_EQ(wide.setDouble(1.0, atEnd, 64, flags, toEnd), 64u) << "flags " << flags;
    }
}

TEST(BitBuffer, FailedFloatReadsClearTheDestination)
{
    // With all bits set, a read that leaked any memory into the double would give a NaN instead of
    // 0.
    const Bit::Buffer buffer = bufferOf(Bytes(8, 0xFF));
    struct Case {
        std::uint32_t position;
        std::uint32_t width;
    };
    // At or past the window's end, and widths other than the unit's.
    for (const Case c : {Case{64, 64}, Case{80, 64}, Case{0, 32}, Case{0, 16}}) {
        double number = 1.0;
        EXPECT_EQ(buffer.getDouble(number, c.position, c.width, 0), 0u) << c.position << " width " << c.width;
        EXPECT_EQ(number, 0.0) << c.position << " width " << c.width;
    }
    // The float cases mirror the double ones: a width of 64 is refused although 64 bits are there
    // to read.
    for (const Case c : {Case{64, 32}, Case{70, 32}, Case{0, 64}, Case{0, 16}}) {
        float single = 1.0f;
        EXPECT_EQ(buffer.getFloat(single, c.position, c.width, 0), 0u) << c.position << " width " << c.width;
        EXPECT_EQ(single, 0.0f) << c.position << " width " << c.width;
    }
}

TEST(BitBuffer, SharedAndDetachedSlices)
{
    Bit::Buffer whole = bufferOf({0x00, 0x00});
    Bit::Buffer view = whole.slice(4, 8, true);
    EXPECT_EQ(view.length(), 8u);
    // Positions 0 to 7 of the view are bits 4 to 11 of the block: the high half of byte 0 and the
    // low half of byte 1.
    EXPECT_TRUE(view.fillBits(0, 8, 1));
    EXPECT_EQ(bytesOf(whole), (Bytes{0xF0, 0x0F}));

    // With false the slice gets bits of its own, so clearing the copy below leaves the block as it
    // was.
    Bit::Buffer copy = whole.slice(4, 8, false);
    EXPECT_EQ(copy.length(), 8u);
    std::uint8_t value = 0;
    EXPECT_EQ(copy.getUint8(value, 0, 8, 0), 8u);
    EXPECT_EQ(value, 0xFF);
    copy.fillBits(0, 8, 0);
    EXPECT_EQ(bytesOf(whole), (Bytes{0xF0, 0x0F}));

    // An offset beyond the 16 bits gives an empty buffer, shared or not, and raises nothing.
    EXPECT_EQ(whole.slice(17, 4, true).length(), 0u);
    EXPECT_EQ(whole.slice(17, 4, false).length(), 0u);
    EXPECT_EQ(whole.slice(10, toEnd, true).length(), 6u);

    // Writes through one view are read through another.
    Bit::Buffer other = whole.slice(8, 8, true);
    // Position 4 of the view is bit 8 of the block, so the 5 replaces the low half of byte 1,
    // which the other view reads as 0x05.
    EXPECT_EQ(view.setUint8(0x5, 4, 4, 0, toEnd), 4u);
    EXPECT_EQ(other.getUint8(value, 0, 8, 0), 8u);
    EXPECT_EQ(value, 0x05);
}

TEST(BitBuffer, CopiesShareAndSwapExchanges)
{
    Bit::Buffer first = bufferOf({0x11});
    Bit::Buffer second = first;
    second.setUint8(0x22, 0, 8, 0, toEnd);
    EXPECT_EQ(bytesOf(first), (Bytes{0x22}));

    // The two buffers differ in size, so the length has to change hands together with the
    // contents.
    Bit::Buffer third = bufferOf({0x33, 0x44});
    first.swap(third);
    EXPECT_EQ(bytesOf(first), (Bytes{0x33, 0x44}));
    EXPECT_EQ(bytesOf(third), (Bytes{0x22}));
}

TEST(BitBuffer, FillBits)
{
    Bit::Buffer buffer = bufferOf({0x00, 0x00, 0x00}).slice(0, 20, true);
    // The count is cut to the 20 bits of the window, so the last byte gets only its low 4 bits.
    EXPECT_TRUE(buffer.fillBits(0, 100, 1));
    EXPECT_EQ(bytesOf(buffer), (Bytes{0xFF, 0xFF, 0x0F}));
    try {
        // An offset equal to the length already raises, even for a single bit, whereas a count
        // that is too long is merely cut.
        buffer.fillBits(20, 1, 1);
        FAIL() << "no exception";
    } catch (const Lang::OutOfRangeException& e) {
        EXPECT_STREQ(e.what(), "offset (20) out of range");
        // Only parts of the location are searched for, so the test does not depend on the rest of
        // its text.
        EXPECT_NE(e.location().find(" : Bit::Buffer::fillBits"), std::string::npos) << e.location();
        EXPECT_NE(e.location().find("Bit/Buffer"), std::string::npos) << e.location();
    }
}

TEST(BitBuffer, AttachedMemoryDoesNotGrow)
{
    std::uint8_t outside[4] = {};
    Bit::Buffer buffer;
    buffer.attach(outside, 32, 0);
    EXPECT_EQ(buffer.length(), 32u);
    EXPECT_EQ(buffer.setUint32(0x11223344, 0, 32, 0, toEnd), 32u);
    EXPECT_EQ(outside[0], 0x44);
    EXPECT_EQ(buffer.setUint8(0xAA, atEnd, 8, 0, toEnd), 0u);
    // This run would end at bit 40 of 32. Unlike a read it is not shortened: nothing is written,
    // and the last byte keeps its 0x11.
    EXPECT_EQ(buffer.setUint16(0xAAAA, 24, 16, 0, toEnd), 0u);
    EXPECT_EQ(buffer.length(), 32u);
    EXPECT_EQ(outside[3], 0x11);

    // An attachment at a bit offset.
    std::uint8_t shifted[2] = {0x0F, 0x00};
    // Position 0 is now bit 4 of the first byte. The 0x0F below it lies outside the window, so the
    // read gives 0 and the write must leave those 4 bits alone.
    buffer.attach(shifted, 8, 4);
    std::uint8_t value = 0;
    EXPECT_EQ(buffer.getUint8(value, 0, 8, 0), 8u);
    EXPECT_EQ(value, 0x00);
    EXPECT_EQ(buffer.setUint8(0xFF, 0, 8, 0, toEnd), 8u);
    EXPECT_EQ(shifted[0], 0xFF);
    EXPECT_EQ(shifted[1], 0x0F);
}

TEST(BitBuffer, ReadOnlyBlocksRefuseWrites)
{
    std::uint8_t outside[2] = {0x12, 0x34};
    // The block wraps the local array without owning it, starting at bit 0 and 16 bits long, so
    // any stray write would show in the array.
    auto block = Bit::SharedBuffer::create(outside, 0, 16, false);
    block->setReadOnly(true);
    Bit::Buffer buffer(block);
    EXPECT_EQ(buffer.length(), 16u);
    EXPECT_EQ(buffer.setUint8(0xFF, 0, 8, 0, toEnd), 0u);
    EXPECT_EQ(buffer.setUint64(0xFF, 0, 8, 0, toEnd), 0u);
    EXPECT_EQ(buffer.setFloat(1.0f, 0, 32, 0, toEnd), 0u);
    EXPECT_EQ(buffer.setDouble(1.0, 0, 64, 0, toEnd), 0u);
    EXPECT_EQ(buffer.setString8("A", 0, atEnd, 0, toEnd), 0u);
    EXPECT_EQ(buffer.setStringUtf16(u"A", 0, atEnd, 0, toEnd), 0u);
    EXPECT_FALSE(buffer.replaceBits(0, 8, 16));
    // A refused fill raises where the setters return 0 and replaceBits returns false, so callers
    // have to handle both forms.
    try {
        buffer.fillBits(0, 1, 1);
        FAIL() << "no exception";
    } catch (const Lang::Exception& e) {
        EXPECT_STREQ(e.what(), "Attempted fill on read-only buffer");
        EXPECT_NE(e.location().find(" : Bit::Buffer::fillBits"), std::string::npos) << e.location();
    }
    EXPECT_EQ(outside[0], 0x12);
    EXPECT_EQ(outside[1], 0x34);
    std::uint16_t value = 0;
    EXPECT_EQ(buffer.getUint16(value, 0, 16, 0), 16u);
    EXPECT_EQ(value, 0x3412);
}

TEST(BitBuffer, NullBlockRaisesOnUse)
{
    // Constructing from a null pointer succeeds; the exception comes only when the length is asked
    // for.
    Bit::Buffer buffer{Rc::Pointer<Bit::SharedBuffer>()};
    try {
        (void)buffer.length();
        FAIL() << "no exception";
    } catch (const Lang::NullPointerException& e) {
        EXPECT_STREQ(e.what(), "NULL class Bit::SharedBuffer pointer");
    }
}

TEST(BitBuffer, ReplacingARunMovesTheBitsBehindIt)
{
    Bit::Buffer buffer = bufferOf({0x11, 0x22, 0x33});
    // The last argument is the width being replaced: 8 bits give way to 16, so 0x33 moves from bit
    // 16 to bit 24.
    EXPECT_EQ(buffer.setUint16(0xBBAA, 8, 16, 0, 8), 16u);
    EXPECT_EQ(buffer.length(), 32u);
    EXPECT_EQ(bytesOf(buffer), (Bytes{0x11, 0xAA, 0xBB, 0x33}));

    // And shrinking back.
    EXPECT_EQ(buffer.setUint8(0x22, 8, 8, 0, 16), 8u);
    EXPECT_EQ(bytesOf(buffer), (Bytes{0x11, 0x22, 0x33}));

    // A fixed-length window follows its own writes; the block moves behind it.
    Bit::Buffer view = buffer.slice(8, 8, true);
    EXPECT_EQ(view.setUint16(0x4455, 0, 16, 0, 8), 16u);
    EXPECT_EQ(view.length(), 16u);
    EXPECT_EQ(bytesOf(buffer), (Bytes{0x11, 0x55, 0x44, 0x33}));
    // A new width of 0 removes the run: the view becomes empty and 0x33 moves back down next to
    // 0x11.
    EXPECT_TRUE(view.replaceBits(0, 16, 0));
    EXPECT_EQ(view.length(), 0u);
    EXPECT_EQ(bytesOf(buffer), (Bytes{0x11, 0x33}));
}

TEST(BitBuffer, RunsBeyondTheLargestBlockAreRefused)
{
    struct Case {
        std::uint32_t viewOffset;
        std::uint32_t position;
        std::uint32_t replacedWidth;
        std::uint32_t newWidth;
    };
    // The rows sit close to the limits. In the third, 8 + (toEnd - 7) is toEnd + 1; in the fourth,
    // a window of 24 bits less 8 plus toEnd - 16 is exactly toEnd.
    const Case cases[] = {
        {0, toEnd + 1, 0, 0},          // the position lies beyond the largest window
        {8, toEnd - 7, 0, 0},          // the same, less the view offset
        {0, 8, 0, toEnd - 7},          // the run would end beyond it
        {0, 8, 8, toEnd - 16},         // the window would reach the largest block
        {0, 24, 0, toEnd - 48},        // appended behind the window, the same
        {0, 24, toEnd, toEnd - 48},
    };
    for (const Case& c : cases) {
        // A new block for each row keeps one case from affecting the next.
        Bit::Buffer block = bufferOf({0x11, 0x22, 0x33});
        Bit::Buffer window = block.slice(c.viewOffset, toEnd, true);
        const std::uint32_t length = window.length();
        EXPECT_FALSE(window.replaceBits(c.position, c.replacedWidth, c.newWidth))
            << c.viewOffset << " " << c.position << " " << c.replacedWidth << " " << c.newWidth;
        // A refusal must leave the length of the window unchanged as well as the bytes of the
        // block.
        EXPECT_EQ(window.length(), length);
        EXPECT_EQ(bytesOf(block), (Bytes{0x11, 0x22, 0x33}));
    }
    // The setters refuse the same runs and change nothing.
    Bit::Buffer buffer = bufferOf({0x11, 0x22, 0x33});
    EXPECT_EQ(buffer.setUint8(0xFF, toEnd + 1, 8, 0, toEnd), 0u);
    EXPECT_EQ(buffer.setUint64(0xFF, 8, toEnd, 0, 8), 0u);
    EXPECT_EQ(buffer.setString8("A", 8, toEnd - 16, 0, 8), 0u);
    EXPECT_EQ(bytesOf(buffer), (Bytes{0x11, 0x22, 0x33}));
}

TEST(BitBuffer, ViewBeyondAShrunkBlockIsEmpty)
{
    Bit::Buffer buffer = bufferOf({0x11, 0x22, 0x33});
    // The view starts at bit 16. Once the block is down to 8 bits, that start lies behind its end,
    // and the view has to notice this by itself.
    Bit::Buffer tail = buffer.slice(16, 8, true);
    EXPECT_TRUE(buffer.replaceBits(0, 24, 8));
    EXPECT_EQ(buffer.length(), 8u);
    EXPECT_EQ(tail.length(), 0u);
    std::uint8_t value = 7;
    EXPECT_EQ(tail.getUint8(value, 0, 8, 0), 0u);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(tail.setUint8(0xFF, 0, 8, 0, toEnd), 0u);
    // Appending is refused too, because the start of the view is itself beyond the block.
    EXPECT_EQ(tail.setUint8(0xFF, atEnd, 8, 0, toEnd), 0u);
    EXPECT_EQ(tail.setString8("A", 0, atEnd, 0, toEnd), 0u);
    EXPECT_EQ(tail.toString8(0), "");
    // The pointer stops at the end of the block, 1 byte in, and does not go to the 2 bytes that
    // the offset of 16 bits would give.
    EXPECT_EQ(tail.data(), buffer.data() + 1);
    EXPECT_EQ(buffer.length(), 8u);

    Bit::Buffer far = buffer.slice(0xFFFFFFF0u, 8, true);
    EXPECT_EQ(far.length(), 0u);
    EXPECT_EQ(far.setUint8(0xFF, 0, 8, 0, toEnd), 0u);
    // The two offsets together no longer fit in 32 bits, and the result must still be empty and
    // not wrap to a position inside the block.
    EXPECT_EQ(far.slice(0xFFFFFFF0u, 8, true).length(), 0u);
    // The 24-bit run became 8 bits by closing its first 16.
    EXPECT_EQ(bytesOf(buffer), (Bytes{0x33}));
}

TEST(BitBuffer, ToString8)
{
    const Bit::Buffer buffer = bufferOf({0xAB, 0x01});
    EXPECT_EQ(buffer.toString8(0), "AB 01");
    EXPECT_EQ(buffer.toString8(2), "AB 01");
    // Flag 1 prints binary digits with the lowest bit first, so 0xAB, which is 10101011, appears
    // reversed.
    EXPECT_EQ(buffer.toString8(1), "11010101 10000000");
    const Bit::Buffer twelve = buffer.slice(0, 12, true);
    EXPECT_EQ(twelve.toString8(0), "AB 01");
    // Binary text stops at the exact length, so the second group has 4 digits, while hexadecimal
    // above prints two digits for it.
    EXPECT_EQ(twelve.toString8(1), "11010101 1000");
    EXPECT_EQ(Bit::Buffer().toString8(0), "");
    // A window inside a byte shows its own bits.
    EXPECT_EQ(buffer.slice(4, 8, true).toString8(0), "1A");
    EXPECT_EQ(buffer.slice(4, 8, true).toString8(1), "01011000");
    EXPECT_EQ(buffer.slice(4, 6, true).toString8(0), "1A");

    // A byte-aligned window shows the whole of its last byte in hexadecimal.
    const Bit::Buffer full = bufferOf({0xAB, 0xFF, 0x12});
    EXPECT_EQ(full.slice(0, 12, true).toString8(0), "AB FF");
    EXPECT_EQ(full.slice(0, 12, true).toString8(1), "11010101 1111");
    EXPECT_EQ(full.slice(8, 4, true).toString8(0), "FF");
    // This window starts inside a byte, so its digits are put together from the high half of 0xFF
    // and the low half of 0x12.
    EXPECT_EQ(full.slice(12, 8, true).toString8(0), "2F");
}

} // namespace
