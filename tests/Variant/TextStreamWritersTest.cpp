/*
 * Decodes ranges of UTF-32 and UTF-8 through the range writers and checks the units that reach the
 * stream, the result returned and where the position is left. CaptureStream puts a Capture buffer
 * under an Xtl stream, so that the output can be compared as plain numbers, surrogates included.
 * Captured units pile up in the buffer, which is why each write gets a CaptureStream of its own.
 */
#include "Variant/TextStreamWriters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// A stream of Unit that keeps every unit written, unchanged.
template <typename Unit>
class Capture : public std::basic_streambuf<Unit> {
public:
    std::vector<std::uint32_t> units;

protected:
    // The buffer never sets a put area, so each unit put singly arrives here.
    typename std::char_traits<Unit>::int_type overflow(typename std::char_traits<Unit>::int_type unit) override
    {
        units.push_back(static_cast<std::uint32_t>(unit));
        return unit;
    }
    // Blocks go to the same list in order of arrival, so the tests do not depend on how a writer
    // groups its output. Returning the full count tells the stream that nothing was left over.
    std::streamsize xsputn(const Unit* text, std::streamsize count) override
    {
        for (std::streamsize i = 0; i < count; ++i)
            units.push_back(static_cast<std::uint32_t>(text[i]));
        return count;
    }
};

// The stream takes the address of the buffer, so buffer has to stay declared first: members are
// built in that order and destroyed in reverse.
template <typename Unit>
struct CaptureStream {
    Capture<Unit> buffer;
    Xtl::BasicOstream<Unit> out{&buffer};
};

// Turns a braced list into a vector, which EXPECT_EQ can compare with the captured units.
std::vector<std::uint32_t> values(std::initializer_list<std::uint32_t> list)
{
    return list;
}

TEST(TextStreamWriters, Utf32RangeWritesPairsAndReplacesWhatIsNoCodePoint)
{
    // 0x1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give 0xD83D and its lower ten,
    // 0x200, give 0xDE00. The two lone surrogates, 0x110000 and -1 each become 0xFFFD, while
    // 0xFFFF is a code point and stays.
    const Char32 text[] = {static_cast<Char32>('A'), static_cast<Char32>(0x1F600), static_cast<Char32>(0xD800),
                           static_cast<Char32>(0xDFFF), static_cast<Char32>(0x110000), static_cast<Char32>(-1),
                           static_cast<Char32>(0xFFFF), static_cast<Char32>(0x10FFFF)};
    CaptureStream<char16_t> s;
    const Char32* position = text;
    EXPECT_EQ(Lang::writeUtf32RangeToWide(position, std::end(text), nullptr, s.out), 0);
    EXPECT_EQ(position, std::end(text));
    EXPECT_EQ(s.buffer.units, values({'A', 0xD83D, 0xDE00, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFF, 0xDBFF, 0xDFFF}));
}

TEST(TextStreamWriters, SeparatorFollowsEveryUnitWritten)
{
    // 0x10000 becomes two 16-bit units, so the separator also stands between the halves of the
    // pair, and once more after the last unit.
    const Char32 text[] = {static_cast<Char32>('a'), static_cast<Char32>(0x10000)};
    CaptureStream<char16_t> s;
    const Char32* position = text;
    Lang::writeUtf32RangeToWide(position, std::end(text), u", ", s.out);
    EXPECT_EQ(s.buffer.units, values({'a', ',', ' ', 0xD800, ',', ' ', 0xDC00, ',', ' '}));

    CaptureStream<char16_t> wide;
    const char utf8[] = "a\xF0\x90\x80\x80";
    const char* p = utf8;
    // The end is given as utf8 + 5 to leave out the literal's closing zero, which would otherwise
    // be decoded as a character.
    EXPECT_EQ(Lang::writeUtf8RangeToWide(p, utf8 + 5, u"|", wide.out), Lang::Utf8Write::Complete);
    EXPECT_EQ(wide.buffer.units, values({'a', '|', 0xD800, '|', 0xDC00, '|'}));

    CaptureStream<Char32> full;
    // The separator is zero-terminated, so the array supplies its own closing zero unit.
    const Char32 bar[] = {static_cast<Char32>('|'), Char32{}};
    p = utf8;
    EXPECT_EQ(Lang::writeUtf8RangeToUtf32(p, utf8 + 5, bar, full.out), Lang::Utf8Write::Complete);
    // In 32-bit units the same character is a single unit and gets one separator, not two.
    EXPECT_EQ(full.buffer.units, values({'a', '|', 0x10000, '|'}));
}

TEST(TextStreamWriters, Utf8DecodesEveryLength)
{
    // One sequence of each length from one to four bytes: U+0041, U+00E9, U+263A and U+10FFFF.
    const std::string text = "A\xC3\xA9\xE2\x98\xBA\xF4\x8F\xBF\xBF";
    CaptureStream<char16_t> wide;
    const char* p = text.data();
    EXPECT_EQ(Lang::writeUtf8RangeToWide(p, text.data() + text.size(), nullptr, wide.out),
              Lang::Utf8Write::Complete);
    EXPECT_EQ(p, text.data() + text.size());
    EXPECT_EQ(wide.buffer.units, values({'A', 0xE9, 0x263A, 0xDBFF, 0xDFFF}));

    CaptureStream<Char32> full;
    p = text.data();
    EXPECT_EQ(Lang::writeUtf8RangeToUtf32(p, text.data() + text.size(), nullptr, full.out),
              Lang::Utf8Write::Complete);
    EXPECT_EQ(full.buffer.units, values({'A', 0xE9, 0x263A, 0x10FFFF}));
}

TEST(TextStreamWriters, Utf8StopsAtTruncatedAndIllegalSequences)
{
    struct Case {
        std::string text;
        Lang::Utf8Write result;
        std::size_t written; // code points written before the stop
    };
    // The three- and four-byte rows sit on both sides of the limits for the second byte: after E0
    // it starts at A0, after ED it ends at 9F, after F0 it starts at 90 and after F4 it ends at
    // 8F. A range that ends inside a sequence is Truncated, and this holds for the F8 lead too.
    const Case cases[] = {
        {"ab\xE2\x98", Lang::Utf8Write::Truncated, 2},
        {"a\xF8", Lang::Utf8Write::Truncated, 1}, // a five-byte lead cut short
        {"a\x80z", Lang::Utf8Write::Illegal, 1},  // continuation byte as lead
        {"a\xC0\x80", Lang::Utf8Write::Illegal, 1},
        {"a\xC1\xBF", Lang::Utf8Write::Illegal, 1},
        {"a\xF5\x80\x80\x80", Lang::Utf8Write::Illegal, 1},
        {"a\xC3z", Lang::Utf8Write::Illegal, 1},
        {"a\xE0\x9F\xBF", Lang::Utf8Write::Illegal, 1}, // overlong
        {"a\xE0\xA0\x80", Lang::Utf8Write::Complete, 2},
        {"a\xED\xA0\x80", Lang::Utf8Write::Illegal, 1}, // surrogate
        {"a\xED\x9F\xBF", Lang::Utf8Write::Complete, 2},
        {"a\xF0\x8F\xBF\xBF", Lang::Utf8Write::Illegal, 1},
        {"a\xF0\x90\x80\x80", Lang::Utf8Write::Complete, 2},
        {"a\xF4\x90\x80\x80", Lang::Utf8Write::Illegal, 1}, // beyond U+10FFFF
        {"", Lang::Utf8Write::Complete, 0},
    };
    for (const Case& c : cases) {
        CaptureStream<Char32> full;
        const char* p = c.text.data();
        EXPECT_EQ(Lang::writeUtf8RangeToUtf32(p, c.text.data() + c.text.size(), nullptr, full.out), c.result)
            << c.text;
        EXPECT_EQ(full.buffer.units.size(), c.written) << c.text;
        if (c.result != Lang::Utf8Write::Complete) {
            // written counts code points but serves here as a byte offset. That works because the
            // text before each stop is ASCII, one byte per code point.
            EXPECT_EQ(p, c.text.data() + c.written) << c.text; // at the sequence not written
        }
    }
}

} // namespace
