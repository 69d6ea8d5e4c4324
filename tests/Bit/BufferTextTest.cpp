/*
 * Tests building a buffer from text, where space-separated tokens become one byte each, and
 * compares the result with the buffer's own text output. Hexadecimal text survives the round trip,
 * while binary text comes back with the bits of a byte reversed.
 */
#include "Bit/Buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> bytesOf(const Bit::Buffer& buffer)
{
    const std::uint8_t* data = buffer.data();
    // A null data pointer gives an empty vector, and a partly used last byte counts as whole: 12
    // bits give 2 bytes.
    return data ? std::vector<std::uint8_t>(data, data + (buffer.length() + 7) / 8) : std::vector<std::uint8_t>();
}

TEST(BufferText, ReadsOneByteATokenInEachWidth)
{
    const std::vector<std::uint8_t> expected = {0xAB, 0x01, 0xFF};

    Bit::Buffer narrow = Bit::Buffer::fromText("AB 01 ff");
    EXPECT_EQ(narrow.length(), 24u);
    EXPECT_EQ(bytesOf(narrow), expected);

    Bit::Buffer utf16 = Bit::Buffer::fromText(u"AB 01 ff");
    EXPECT_EQ(utf16.length(), 24u);
    EXPECT_EQ(bytesOf(utf16), expected);

    const std::u32string wide = U"AB 01 ff";
    // The literal is converted unit by unit because its type is char32_t and the text wanted here
    // is made of Char32.
    std::basic_string<Char32> utf32;
    for (char32_t c : wide)
        utf32.push_back(static_cast<Char32>(c));
    Bit::Buffer fromUtf32 = Bit::Buffer::fromText(utf32.c_str());
    EXPECT_EQ(fromUtf32.length(), 24u);
    EXPECT_EQ(bytesOf(fromUtf32), expected);
}

TEST(BufferText, BinaryTokensAndTheEmptyText)
{
    Bit::Buffer binary = Bit::Buffer::fromText("10000000 00001111");
    EXPECT_EQ(binary.length(), 16u);
    EXPECT_EQ(bytesOf(binary), (std::vector<std::uint8_t>{0x80, 0x0F}));

    // Binary text out and binary text in number the bits in opposite directions.
    const std::uint8_t one = 0x01;
    // 0x01 prints lowest bit first as 10000000, which is read highest bit first as 0x80.
    Bit::Buffer back = Bit::Buffer::fromText(Bit::Buffer::fromBits(&one, 8, 0).toString8(1).c_str());
    EXPECT_EQ(bytesOf(back), (std::vector<std::uint8_t>{0x80}));

    EXPECT_EQ(Bit::Buffer::fromText("").length(), 0u);
    EXPECT_EQ(Bit::Buffer::fromText(u"").length(), 0u);
}

TEST(BufferText, HexadecimalTextRoundTrips)
{
    // The values include both sides of the sign bit, 0x7F and 0x80, and a zero that must keep its
    // token.
    const std::uint8_t bytes[] = {0x00, 0x7F, 0x80, 0xFE};
    Bit::Buffer original = Bit::Buffer::fromBits(bytes, 32, 0);
    Bit::Buffer back = Bit::Buffer::fromText(original.toString8(0).c_str());
    EXPECT_EQ(bytesOf(back), (std::vector<std::uint8_t>{0x00, 0x7F, 0x80, 0xFE}));
}

} // namespace
