/*
 * Tests UTF-8 decoding, encoding, filling of fixed fields and conversion from Windows-1252 text.
 * Decoding does not throw on malformed bytes: it returns -1 and moves one byte on, so a caller can
 * resume. Encoding throws std::invalid_argument both for a bad value and for too little room. The
 * two block operations work within a given size: fill pads with zeros, and fromWindows1252 returns
 * the number of bytes written.
 */
#include "Lang/Platform/Utf8.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using Lang::Platform::CodePoint;
using Lang::Platform::Utf8;

// Returns the error text, or an empty string on success. The buffer is larger than any room passed
// with a valid code point, so the check for untouched "#" bytes also covers those beyond the room.
std::string errorOf(CodePoint codePoint, std::size_t room)
{
    char buffer[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
    try {
        Utf8::toStorage(codePoint, buffer, buffer + room);
    } catch (const std::invalid_argument& e) {
        for (char c : buffer)
            EXPECT_EQ(c, '#'); // nothing written
        return e.what();
    }
    return "";
}

TEST(Utf8, DecodesWholeSequencesAndStepsOverOneByteOfAnyOther)
{
    const struct {
        std::string bytes;
        CodePoint codePoint;
        std::size_t used;
    } cases[] = {
        {"A", 0x41, 1},
        {"\xC3\xA9x", 0xE9, 2},
        {"\xEF\xBB\xBF", 0xFEFF, 3},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        {"\x80", -1, 1},             // a continuation byte first
        {"\xC3", -1, 1},             // cut short by the end
        {"\xE2\x82x", -1, 1},       // cut short by another byte
        {"\xC0\xAF", -1, 1},        // overlong
        {"\xED\xA0\x80", -1, 1},    // a surrogate
        {"\xF4\x90\x80\x80", -1, 1}, // beyond U+10FFFF
        {"\xF8\x88\x80\x80\x80", -1, 1},
    };
    for (const auto& c : cases) {
        const char* at = c.bytes.data();
        // For C3 A9 the result is (3 << 6) + 0x29 = 0xE9. For a bad sequence only its first byte
        // is used up, however many bytes seemed to belong to it.
        EXPECT_EQ(Utf8::toChar(at, c.bytes.data() + c.bytes.size()), c.codePoint) << c.bytes;
        EXPECT_EQ(static_cast<std::size_t>(at - c.bytes.data()), c.used) << c.bytes;
    }
}

TEST(Utf8, EncodesOneToFourBytes)
{
    // The values sit on both sides of each change in length: 7F/80, 7FF/800 and FFFF/10000. The
    // surrogate 0xD800 is encoded as three bytes although the decoder refuses those same bytes.
    const struct {
        CodePoint codePoint;
        std::string bytes;
    } cases[] = {
        {0x00, std::string(1, '\0')}, {0x41, "A"},
        {0x7F, "\x7F"},               {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},           {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},      {0xD800, "\xED\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},     {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        char buffer[4];
        char* end = Utf8::toStorage(c.codePoint, buffer, buffer + 4);
        EXPECT_EQ(std::string(buffer, end), c.bytes) << c.codePoint;
    }
}

TEST(Utf8, Failures)
{
    EXPECT_EQ(errorOf(0x110000, 8), "code point exceeds valid UTF-32 range");
    EXPECT_EQ(errorOf(-1, 8), "code point exceeds valid UTF-32 range");
    EXPECT_EQ(errorOf(0xE9, 1), "insufficient space for UTF-32 to UTF-8 conversion");
    EXPECT_EQ(errorOf(0x10000, 3), "insufficient space for UTF-32 to UTF-8 conversion");
    EXPECT_EQ(errorOf('a', 0), "insufficient space for UTF-32 to UTF-8 conversion");
    // Four bytes are exactly enough for 0x10000, while three failed above.
    EXPECT_EQ(errorOf(0x10000, 4), "");
}

TEST(Utf8, FillRepeatsWholeEncodingsThenZeros)
{
    // No encoding is ever split: in 5 bytes the two-byte 0xE9 fits twice and leaves one zero, and
    // in 3 bytes the four-byte 0x10000 does not fit at all, leaving only zeros.
    const struct {
        CodePoint codePoint;
        std::size_t count;
        std::string bytes;
    } cases[] = {
        {0xE9, 5, std::string("\xC3\xA9\xC3\xA9\0", 5)},
        {0x20AC, 7, std::string("\xE2\x82\xAC\xE2\x82\xAC\0", 7)},
        {'x', 3, "xxx"},
        {0, 4, std::string(4, '\0')},
        {0x10000, 3, std::string(3, '\0')},
    };
    for (const auto& c : cases) {
        // One byte more than fill is told about; it must still be "#" afterwards, which proves
        // that fill stays within count.
        std::string field(c.count + 1, '#');
        Utf8::fill(field.data(), c.count, c.codePoint);
        EXPECT_EQ(field, c.bytes + "#") << c.codePoint;
    }
}

TEST(Utf8, FromWindows1252)
{
    const std::string text = "a\x80&#x263A;b";
    char buffer[16] = {};
    std::size_t written = Utf8::fromWindows1252(text.data(), text.data() + text.size(), buffer, buffer + 16);
    // The literal is split because a "b" directly after \xBA would be read as another hexadecimal
    // digit.
    EXPECT_EQ(std::string(buffer, written), "a\xE2\x82\xAC\xE2\x98\xBA"
                                            "b");

    // Exactly full: the rest of the text is dropped.
    char four[4];
    // "a" takes one byte and U+20AC three, so the room is used up exactly and the call ends
    // without an error.
    written = Utf8::fromWindows1252(text.data(), text.data() + text.size(), four, four + 4);
    EXPECT_EQ(std::string(four, written), "a\xE2\x82\xAC");

    // Not enough room for the next code point.
    char two[2];
    // After "a" one byte is left, too little for the three of U+20AC. Room that is partly free but
    // too small throws, whereas full room just ends the conversion.
    EXPECT_THROW(Utf8::fromWindows1252(text.data(), text.data() + text.size(), two, two + 2), std::invalid_argument);

    EXPECT_EQ(Utf8::fromWindows1252(text.data(), text.data(), buffer, buffer + 16), 0u);

    // Plain bytes fill the room exactly; a reference after them is read whole.
    const std::string plain = "abc&#233;";
    char three[3];
    written = Utf8::fromWindows1252(plain.data(), plain.data() + plain.size(), three, three + 3);
    EXPECT_EQ(std::string(three, written), "abc");
    written = Utf8::fromWindows1252(plain.data(), plain.data() + plain.size(), buffer, buffer + 16);
    EXPECT_EQ(std::string(buffer, written), "abc\xC3\xA9");
}

} // namespace
