/*
 * Tests the Windows-1252 codec, which stores a code point as one byte where the code page has it
 * and as a reference such as "&#x263A;" where it does not. Decoding accepts decimal and
 * hexadecimal references, and anything that is not a complete, valid one reads as a plain "&". The
 * helpers encode and decode wrap the pointer interface in strings, and the round trip over all 256
 * bytes ties both directions together. Range errors and searching are covered after that.
 */
#include "Lang/Platform/Windows1252.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using Lang::Platform::CodePoint;
using Lang::Platform::Windows1252;

// The buffer has ample room, since the longest reference written, "&#x10FFFF;", takes 10 bytes. A
// rejected value throws through to the caller.
std::string encode(CodePoint codePoint)
{
    char buffer[32];
    char* end = Windows1252::toStorage(codePoint, buffer, buffer + sizeof buffer);
    return std::string(buffer, end);
}

struct Decoded {
    CodePoint codePoint;
    std::size_t consumed;
};

Decoded decode(const std::string& text)
{
    const char* p = text.data();
    const CodePoint codePoint = Windows1252::toChar(p, text.data() + text.size());
    return {codePoint, static_cast<std::size_t>(p - text.data())};
}

TEST(Windows1252, EveryByteDecodesAndEncodesBackToItself)
{
    // The counter is an int because an unsigned char could never reach 256 and the loop would not
    // end.
    for (int byte = 0; byte < 256; ++byte) {
        const std::string text(1, static_cast<char>(byte));
        const Decoded d = decode(text);
        EXPECT_EQ(d.consumed, 1u) << byte;
        EXPECT_EQ(encode(d.codePoint), text) << byte;
    }
}

TEST(Windows1252, TableOfTheUpperControlBytes)
{
    // Lists every byte from 0x80 to 0x9F. Five of them (81, 8D, 8F, 90, 9D) decode to their own
    // value; the last three entries show that bytes outside this block do so as well.
    const struct {
        unsigned char byte;
        CodePoint codePoint;
    } cases[] = {{0x80, 0x20AC}, {0x81, 0x0081}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026},
                 {0x86, 0x2020}, {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160}, {0x8B, 0x2039},
                 {0x8C, 0x0152}, {0x8D, 0x008D}, {0x8E, 0x017D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x91, 0x2018},
                 {0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022}, {0x96, 0x2013}, {0x97, 0x2014},
                 {0x98, 0x02DC}, {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A}, {0x9C, 0x0153}, {0x9D, 0x009D},
                 {0x9E, 0x017E}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xFF, 0x00FF}, {0x7F, 0x007F}};
    for (const auto& c : cases)
        EXPECT_EQ(decode(std::string(1, static_cast<char>(c.byte))).codePoint, c.codePoint) << int(c.byte);
}

TEST(Windows1252, EncodesOutsideTheCodePageAsHexadecimalReference)
{
    // Code point 0x81 keeps its byte, but 0x80 and 0x9F need references because those bytes stand
    // for U+20AC and U+0178. References are written with upper-case digits and no leading zeros.
    const struct {
        CodePoint codePoint;
        std::string text;
    } cases[] = {
        {0x20AC, "\x80"},     {0x0081, "\x81"},       {0x0009, "\x09"},       {0x0000, std::string(1, '\0')},
        {0x0080, "&#x80;"},   {0x009F, "&#x9F;"},     {0x0100, "&#x100;"},    {0x263A, "&#x263A;"},
        {0xD800, "&#xD800;"}, {0x1F600, "&#x1F600;"}, {0x10FFFF, "&#x10FFFF;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encode(c.codePoint), c.text) << c.codePoint;
}

TEST(Windows1252, EncoderRejectsValuesOutsideUnicode)
{
    for (CodePoint bad : {-1, 0x110000, 0x10000000, INT32_MIN, INT32_MAX}) {
        char buffer[32];
        try {
            Windows1252::toStorage(bad, buffer, buffer + sizeof buffer);
            ADD_FAILURE() << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "code point exceeds valid UTF-32 range");
        }
    }
}

TEST(Windows1252, EncoderChecksRoomForTheWholeReference)
{
    char buffer[10];
    // Three bytes for "&#x", six digits and the ";" make 10, so this fits exactly and one byte
    // less fails.
    EXPECT_EQ(Windows1252::toStorage(0x10FFFF, buffer, buffer + 10), buffer + 10);
    try {
        Windows1252::toStorage(0x10FFFF, buffer, buffer + 9);
        ADD_FAILURE();
    } catch (const std::range_error& e) {
        EXPECT_STREQ(e.what(), "Invalid pointer range passed to Lang::Platform::Windows1252::toStorage: type=char, "
                               "required=10, available=9");
    }
    EXPECT_THROW(Windows1252::toStorage('A', buffer, buffer), std::range_error);
}

TEST(Windows1252, DecodesReferences)
{
    // Digits may be in either case and may have leading zeros, but the "x" must be lower case.
    // Values above 0x10FFFF make the text no reference instead of raising an error, and the
    // twenty-digit number must not wrap round into the valid range. Consuming only the "&" leaves
    // the rest to be read as ordinary characters.
    const struct {
        const char* text;
        CodePoint codePoint;
        std::size_t consumed;
    } cases[] = {
        {"&#65;", 0x41, 5},
        {"&#x41;", 0x41, 6},
        {"&#x41;rest", 0x41, 6},
        {"&#0;", 0, 4},
        {"&#x10FFFF;", 0x10FFFF, 10},
        {"&#1114111;", 0x10FFFF, 10},
        {"&#x00000041;", 0x41, 12},
        {"&#xabc;", 0xABC, 7},
        {"&#x263a;", 0x263A, 8},
        // Not references: each reads as the "&" byte alone.
        {"&#;x", '&', 1},
        {"&#x;", '&', 1},
        {"&#65", '&', 1},
        {"&#65 ;", '&', 1},
        {"&#x110000;", '&', 1},
        {"&#1114112;", '&', 1},
        {"&#99999999999999999999;", '&', 1},
        {"&#X41;", '&', 1},
        {"&#1", '&', 1},
        {"&x41;", '&', 1},
        {"&# 65;", '&', 1},
        {"&#+65;", '&', 1},
        {"&#-0;", '&', 1},
        {"&#x0x41;", '&', 1},
        {"&#A;", '&', 1},
    };
    for (const auto& c : cases) {
        const Decoded d = decode(c.text);
        EXPECT_EQ(d.codePoint, c.codePoint) << c.text;
        EXPECT_EQ(d.consumed, c.consumed) << c.text;
    }
}

TEST(Windows1252, ReferenceDigitsAreNotReadPastTheRangeEnd)
{
    const std::string text = "&#65;";
    const char* p = text.data();
    // The ";" lies beyond last: no reference.
    EXPECT_EQ(Windows1252::toChar(p, text.data() + 4), '&');
    EXPECT_EQ(p, text.data() + 1);
    const std::string digits = "&#6555";
    p = digits.data();
    // Here digits continue beyond the range, which ends after "&#65"; they must not be taken into
    // account.
    EXPECT_EQ(Windows1252::toChar(p, digits.data() + 4), '&');
}

TEST(Windows1252, DecodingAnEmptyRangeThrows)
{
    const char text[] = "a";
    const char* p = text;
    EXPECT_THROW(Windows1252::toChar(p, text), std::range_error);
    // The position is untouched after the failure.
    EXPECT_EQ(p, text);
}

TEST(Windows1252, FindsTheEncodingOfACodePoint)
{
    // The reference fills offsets 4 to 11, which puts "d" at 12. The literal is split so that the
    // "c" is not read as part of \x80.
    const std::string text = "ab\x80"
                             "c&#x263A;d";
    const char* first = text.data();
    EXPECT_EQ(Windows1252::find(first, text.size(), 0x20AC), first + 2);
    EXPECT_EQ(Windows1252::find(first, text.size(), 0x263A), first + 4);
    EXPECT_EQ(Windows1252::find(first, text.size(), 'd'), first + 12);
    EXPECT_EQ(Windows1252::find(first, text.size(), 'z'), first + text.size());
    // Eleven bytes leave out the ";" at offset 11, so the reference is incomplete and the search
    // returns the end.
    EXPECT_EQ(Windows1252::find(first, 11, 0x263A), first + 11); // reference cut short
    EXPECT_EQ(Windows1252::find(first, 0, 'a'), first);
}

} // namespace
