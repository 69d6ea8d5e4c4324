/*
 * Exercises the string streams over Windows-1252, UTF-16 and UTF-32 text, from insertion through
 * the stored string to extraction. Outside binary mode a line feed is stored as a carriage return
 * and line feed, and reading hands back both units, so the expected texts and positions count the
 * pair. Other tests cover formatting state, widening of narrow characters, putback and seeking,
 * and what happens when a number is sent to a wide stream.
 */
#include "Xtl/BasicOstringStream.h"
#include "Xtl/BasicStringStream.h"

#include "Lang/Platform/Utf16.h"
#include "Lang/Platform/Utf32.h"
#include "Lang/Platform/Windows1252.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <string>

namespace {

using Lang::StringUtf16;
using Lang::StringUtf32;
using Lang::Platform::Utf16;
using Lang::Platform::Utf32;
using Lang::Platform::Windows1252;

// Copies one code point at a time because the elements of StringUtf32 are Char32, not char32_t;
// this lets the tests write U"" literals.
StringUtf32 utf32(const std::u32string& text)
{
    StringUtf32 s;
    for (char32_t c : text)
        s.push_back(static_cast<Char32>(c));
    return s;
}

TEST(StringStreams, NarrowOutputTranslatesLineEnds)
{
    Xtl::BasicOstringStream<Windows1252> stream;
    // The lone line feed gains a carriage return, the existing pair stays as it is, and the line
    // feed from std::endl is translated too.
    stream << "one\ntwo\r\n" << 'x' << std::endl;
    EXPECT_EQ(stream.str(), "one\r\ntwo\r\nx\r\n");
    EXPECT_TRUE(stream.good());
}

TEST(StringStreams, NarrowOutputAlwaysWrites)
{
    // Asking for input mode alone must not stop an output stream from writing.
    Xtl::BasicOstringStream<Windows1252> stream(std::ios_base::in);
    stream << "a";
    EXPECT_EQ(stream.str(), "a");
}

TEST(StringStreams, BinaryNarrowOutputKeepsLineEnds)
{
    Xtl::BasicOstringStream<Windows1252> stream(std::ios_base::out | std::ios_base::binary);
    stream << "a\r\nb\n";
    EXPECT_EQ(stream.str(), "a\r\nb\n");
}

TEST(StringStreams, WideOutputTranslatesLineEnds)
{
    Xtl::BasicOstringStream<Utf16> wide;
    // The carriage return ends one insertion and std::endl starts the next with a line feed. They
    // must join into one pair, so the translation has to look back past the start of the current
    // insertion.
    wide << u"a\nb" << StringUtf16(u"\r") << std::endl;
    EXPECT_EQ(wide.str(), u"a\r\nb\r\n");

    Xtl::BasicOstringStream<Utf32> points;
    points << utf32(U"a\nb\U0001F600") << std::endl;
    EXPECT_EQ(points.str(), utf32(U"a\r\nb\U0001F600\r\n"));
}

// Width, fill, precision and flags are set on the wide streams without the
// runtime's missing facets getting in the way.
TEST(StringStreams, WideStreamsTakeFormatting)
{
    Xtl::BasicOstringStream<Utf16> wide;
    EXPECT_NO_THROW(wide.fill(u'*'));
    wide.width(5);
    wide << u"ab";
    // The earlier width of 5 was used up by "ab". Here setw(4) pads only the "c", on the right
    // because of std::left, and the bar follows unpadded.
    wide << std::setw(4) << std::setfill(u'.') << std::left << StringUtf16(u"c") << u'|';
    EXPECT_EQ(wide.str(), u"***abc...|");
    wide.precision(3);
    wide.setf(std::ios_base::hex, std::ios_base::basefield);
    EXPECT_EQ(wide.precision(), 3);
    EXPECT_EQ(wide.fill(), u'.');
    EXPECT_TRUE(wide.good());

    Xtl::BasicOstringStream<Utf32> points;
    EXPECT_EQ(points.fill(), static_cast<Char32>(' '));
    points << std::setw(3) << std::setfill(static_cast<Char32>('0')) << utf32(U"7");
    EXPECT_EQ(points.str(), utf32(U"007"));
}

TEST(StringStreams, NarrowCharactersWidenThroughWindows1252)
{
    Xtl::BasicOstringStream<Utf16> wide;
    // Byte 0x80 is the euro sign in Windows-1252, hence 0x20AC in the wide text and 0x80 again
    // when narrowed.
    wide << "A\x80" << 'b' << '\n';
    EXPECT_EQ(wide.str(), (StringUtf16{'A', 0x20AC, 'b', '\r', '\n'}));
    EXPECT_EQ(wide.narrow(static_cast<char16_t>(0x20AC), '?'), '\x80');
    EXPECT_EQ(wide.narrow(static_cast<char16_t>(0x263A), '?'), '?');

    Xtl::BasicOstringStream<Utf32> points;
    points << "\x99";
    EXPECT_EQ(points.str(), utf32(U"\u2122"));
}

TEST(StringStreams, StringStreamReadsWhatWasWritten)
{
    Xtl::BasicStringStream<Windows1252> stream;
    stream << "12 words\nnext";
    int number = 0;
    std::string word, line;
    stream >> number >> word;
    EXPECT_EQ(number, 12);
    EXPECT_EQ(word, "words");
    // Extracting the word stops at the blank, which is the stored carriage return. The getline
    // after it finds the line feed at once and yields an empty line.
    EXPECT_EQ(stream.get(), '\r');
    std::getline(stream, line);
    EXPECT_EQ(line, "");
    std::getline(stream, line);
    EXPECT_EQ(line, "next");
    // The last line has no line feed, so getline ran into the end of the text and set eof.
    EXPECT_TRUE(stream.eof());
}

TEST(StringStreams, StringStreamPutBackReplacesTheUnit)
{
    Xtl::BasicStringStream<Utf16> stream;
    stream << u"ab";
    EXPECT_EQ(stream.get(), u'a');
    // Putting back a unit other than the one read overwrites it in the buffer, so str() changes
    // from "ab" to "xb".
    stream.putback(u'x');
    EXPECT_EQ(stream.str(), u"xb");
    EXPECT_EQ(stream.get(), u'x');
    EXPECT_EQ(stream.get(), u'b');
    EXPECT_EQ(stream.get(), std::char_traits<char16_t>::eof());
}

TEST(StringStreams, WideStringStreamSkipsBlanks)
{
    Xtl::BasicStringStream<Utf32> stream;
    stream << utf32(U"  ab cd");
    StringUtf32 word;
    stream >> word;
    EXPECT_EQ(word, utf32(U"ab"));
    stream >> word;
    EXPECT_EQ(word, utf32(U"cd"));
}

TEST(StringStreams, SeekAndTellThroughTheStream)
{
    Xtl::BasicStringStream<Windows1252> stream;
    stream << "abcd";
    EXPECT_EQ(stream.tellp(), 4);
    stream.seekp(1);
    // Writing after seekp(1) replaces the b in place and keeps the rest of the text.
    stream << "X";
    EXPECT_EQ(stream.str(), "aXcd");
    stream.seekg(2);
    EXPECT_EQ(stream.get(), 'c');
    EXPECT_EQ(stream.tellg(), 3);
}

TEST(StringStreams, NumbersOnWideStreamsFailWithoutThrowing)
{
    Xtl::BasicOstringStream<Utf16> wide;
    // The standard library has no number facet for char16_t. The inserter catches the resulting
    // exception and sets badbit, and with the default exception mask nothing reaches the caller.
    EXPECT_NO_THROW(wide << 42);
    EXPECT_TRUE(wide.bad());
    EXPECT_TRUE(wide.str().empty());
}

} // namespace
