#include "Bit/Buffer.h"

#include "Bit/BufferBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using BufferBytes::Bytes;
constexpr std::uint32_t toEnd = Bit::Buffer::toEnd;
constexpr std::uint32_t atEnd = Bit::Buffer::atEnd;

using BufferBytes::bufferOf;
using BufferBytes::bytesOf;

TEST(BitBufferText, WidthsCutAndPad)
{
    struct Case {
        std::uint32_t width;
        Bytes expected;
    };
    const Case cases[] = {
        {atEnd, {0x41, 0x42, 0x00}},
        {40, {0x41, 0x42, 0x00, 0x00, 0x00}},
        {8, {0x41}},
        {12, {0x41, 0x02}},
    };
    for (const Case& c : cases) {
        Bit::Buffer buffer;
        const std::uint32_t expectedWidth = c.width == atEnd ? 24 : c.width;
        EXPECT_EQ(buffer.setString8("AB", 0, c.width, 0, toEnd), expectedWidth);
        EXPECT_EQ(buffer.length(), expectedWidth);
        EXPECT_EQ(bytesOf(buffer), c.expected) << "width " << c.width;
    }
    Bit::Buffer padded = bufferOf({0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(padded.setString8("AB", 0, 40, 0, toEnd), 40u);
    EXPECT_EQ(bytesOf(padded), (Bytes{0x41, 0x42, 0x00, 0x00, 0x00}));
    EXPECT_EQ(padded.setString8(nullptr, 0, atEnd, 0, toEnd), 0u);
}

TEST(BitBufferText, WideTexts)
{
    Bit::Buffer buffer;
    EXPECT_EQ(buffer.setStringUtf16(u"AB", 0, atEnd, 0, toEnd), 48u);
    EXPECT_EQ(bytesOf(buffer), (Bytes{0x41, 0x00, 0x42, 0x00, 0x00, 0x00}));
    const Char32 text[] = {Char32{0x10FFFF}, Char32{0}};
    EXPECT_EQ(buffer.setStringUtf32(text, atEnd, atEnd, 0, toEnd), 64u);
    EXPECT_EQ(buffer.length(), 112u);

    EXPECT_EQ(buffer.getStringUtf16(nullptr, 0, 0, toEnd, 0), 48u);
    char16_t wide[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(buffer.getStringUtf16(wide, 4, 0, 48, 0), 48u);
    EXPECT_EQ(std::u16string(wide), u"AB");
    EXPECT_EQ(buffer.getStringUtf32(nullptr, 0, 48, toEnd, 0), 64u);
    Char32 wider[2] = {};
    EXPECT_EQ(buffer.getStringUtf32(wider, 2, 48, 64, 0), 64u);
    EXPECT_EQ(wider[0], Char32{0x10FFFF});
    EXPECT_EQ(wider[1], Char32{0});
}

TEST(BitBufferText, SizeQueries)
{
    EXPECT_EQ(bufferOf({0x41, 0x42, 0x00, 0x43}).getString8(nullptr, 0, 0, toEnd, 0), 24u);
    EXPECT_EQ(bufferOf({0x41, 0x42}).getString8(nullptr, 0, 0, toEnd, 0), 16u);
    EXPECT_EQ(bufferOf({0x41, 0x42}).slice(0, 12, true).getString8(nullptr, 0, 0, toEnd, 0), 12u);
    EXPECT_EQ(bufferOf({0x00}).getString8(nullptr, 0, 0, toEnd, 0), 8u);
    EXPECT_EQ(bufferOf({0x41}).getString8(nullptr, 0, 8, toEnd, 0), 0u);
}

TEST(BitBufferText, ReadsNeverPassTheDestinationsCapacity)
{
    const Bit::Buffer buffer = bufferOf({0x41, 0x42, 0x43, 0x00});
    char destination[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(buffer.getString8(destination, 2, 0, 32, 0), 16u);
    EXPECT_EQ(destination[0], 'A');
    EXPECT_EQ(destination[1], 'B');
    EXPECT_EQ(destination[2], 'x');

    // At the window's end only the first unit is cleared.
    char empty[2] = {'x', 'x'};
    EXPECT_EQ(buffer.getString8(empty, 2, 32, 8, 0), 0u);
    EXPECT_EQ(empty[0], '\0');
    EXPECT_EQ(empty[1], 'x');
    EXPECT_EQ(buffer.getString8(empty, 0, 32, 8, 0), 0u);
}

TEST(BitBufferText, RoundTripsAtAnyPositionInEitherOrder)
{
    for (unsigned flags : {0u, 1u, 2u, 3u}) {
        for (std::uint32_t position = 0; position < 16; ++position) {
            Bit::Buffer buffer = bufferOf(Bytes(6, 0xA5));
            const Bytes before = bytesOf(buffer);
            ASSERT_EQ(buffer.setString8("Hi", position, atEnd, flags, 24), 24u);
            ASSERT_EQ(buffer.length(), 48u);
            char text[4] = {'x', 'x', 'x', 'x'};
            ASSERT_EQ(buffer.getString8(text, 4, position, 24, flags), 24u);
            EXPECT_STREQ(text, "Hi") << "flags " << flags << " position " << position;
            EXPECT_EQ(buffer.getString8(nullptr, 0, position, toEnd, flags), 24u);
            if ((flags & 1) == 0 || position % 8 == 0) {
                // The low-to-high order, and byte-aligned texts in either
                // order, leave every other bit of the window alone.
                const Bytes after = bytesOf(buffer);
                for (std::uint32_t bit = 0; bit < 48; ++bit) {
                    if (bit >= position && bit < position + 24)
                        continue;
                    ASSERT_EQ((after[bit / 8] >> (bit % 8)) & 1, (before[bit / 8] >> (bit % 8)) & 1)
                        << "flags " << flags << " position " << position << " bit " << bit;
                }
            }
        }
    }
}

} // namespace
