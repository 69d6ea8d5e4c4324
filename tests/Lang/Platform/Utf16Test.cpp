/*
 * Exercises the UTF-16 codec from single code points up to searches over whole strings. Decoding
 * joins surrogate pairs and throws on unpaired ones, and encoding writes one or two units after
 * checking value and room. The helpers built around code points differ in how they treat bad text:
 * storageUsed reports 0, getIndex stops, advance steps over the unit and findFirstNot throws.
 * Results are unit indexes or pointers, so a pair counts as two in them.
 */
#include "Lang/Platform/Utf16.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using Lang::StringUtf16;
using Lang::Platform::CodePoint;
using Lang::Platform::Utf16;

// Decodes the first code point of text; `consumed` tells how far it moved,
// also when it throws.
CodePoint decode(const StringUtf16& text, std::size_t& consumed, std::string& error)
{
    const char16_t* p = text.data();
    // Stays -1 when toChar throws, which lets the case table state failures as -1. Only
    // std::invalid_argument is caught, so an empty text would let the std::range_error through.
    CodePoint codePoint = -1;
    try {
        codePoint = Utf16::toChar(p, text.data() + text.size());
    } catch (const std::invalid_argument& e) {
        error = e.what();
    }
    consumed = static_cast<std::size_t>(p - text.data());
    return codePoint;
}

TEST(Utf16, DecodesSingleUnitsAndPairs)
{
    // A failing decode leaves the position in one of two places. A lone low surrogate is not
    // consumed (0), while a high surrogate without its partner has already been stepped over (1).
    // At the upper end, DBFF DFFF gives 0x10000 + (0x3FF << 10) + 0x3FF = 0x10FFFF.
    const struct {
        StringUtf16 text;
        CodePoint codePoint;
        std::size_t consumed;
        std::string error;
    } cases[] = {
        {u"A", 0x41, 1, ""},
        {u"\xFFFF", 0xFFFF, 1, ""},
        {StringUtf16{0xD800, 0xDC00}, 0x10000, 2, ""},
        {StringUtf16{0xDBFF, 0xDFFF, 'x'}, 0x10FFFF, 2, ""},
        {StringUtf16{0xD83D, 0xDE00}, 0x1F600, 2, ""},
        {StringUtf16{0xDC00}, -1, 0, "Unpaired UTF-16 low-surrogate"},
        {StringUtf16{0xDFFF, 'a'}, -1, 0, "Unpaired UTF-16 low-surrogate"},
        {StringUtf16{0xD800}, -1, 1, "Incomplete UTF-16 surrogate pair"},
        {StringUtf16{0xD800, 0x0041}, -1, 1, "Unpaired UTF-16 high-surrogate"},
        {StringUtf16{0xDBFF, 0xDBFF}, -1, 1, "Unpaired UTF-16 high-surrogate"},
    };
    for (const auto& c : cases) {
        // Starts at a value no case expects, so a count that was never set would show.
        std::size_t consumed = 99;
        std::string error;
        EXPECT_EQ(decode(c.text, consumed, error), c.codePoint) << c.error;
        EXPECT_EQ(consumed, c.consumed) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST(Utf16, DecodingAnEmptyRangeThrowsTheRangeError)
{
    const char16_t unit = u'a';
    const char16_t* p = &unit;
    try {
        Utf16::toChar(p, p);
        ADD_FAILURE();
    } catch (const std::range_error& e) {
        EXPECT_STREQ(e.what(), "Invalid pointer range passed to Lang::Platform::Utf16::toChar: type=wchar_t, "
                               "required=1, available=0");
    }
}

TEST(Utf16, EncodesOneOrTwoUnits)
{
    const struct {
        CodePoint codePoint;
        StringUtf16 units;
    } cases[] = {
        {0x41, u"A"},
        {0xFFFF, StringUtf16{0xFFFF}},
        {0xD800, StringUtf16{0xD800}}, // surrogate code points pass as single units
        {0x10000, StringUtf16{0xD800, 0xDC00}},
        {0x10FFFF, StringUtf16{0xDBFF, 0xDFFF}},
    };
    for (const auto& c : cases) {
        char16_t buffer[2];
        // The returned end tells whether one or two units were written. For 0x10FFFF, subtracting
        // 0x10000 leaves 0xFFFFF, whose two ten-bit halves give DBFF and DFFF.
        char16_t* end = Utf16::toStorage(c.codePoint, buffer, buffer + 2);
        EXPECT_EQ(StringUtf16(buffer, end), c.units) << c.codePoint;
    }
}

TEST(Utf16, EncoderRejectsValuesOutsideUnicodeAndShortRoom)
{
    char16_t buffer[2];
    for (CodePoint bad : {-1, 0x110000, INT32_MIN}) {
        try {
            Utf16::toStorage(bad, buffer, buffer + 2);
            ADD_FAILURE() << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "code point exceeds valid UTF-32 range");
        }
    }
    try {
        // The value is valid but needs a pair, so one free unit raises the range error instead of
        // invalid_argument.
        Utf16::toStorage(0x10000, buffer, buffer + 1);
        ADD_FAILURE();
    } catch (const std::range_error& e) {
        EXPECT_STREQ(e.what(), "Invalid pointer range passed to Lang::Platform::Utf16::toStorage: type=wchar_t, "
                               "required=2, available=1");
    }
    EXPECT_THROW(Utf16::toStorage('a', buffer, buffer), std::range_error);
}

TEST(Utf16, StorageUsedAndGetIndex)
{
    // Holds a character, a pair at 1 and 2, a lone low surrogate at 4 and an unfinished high
    // surrogate at 6, so each kind can be reached by an offset.
    const StringUtf16 text{'a', 0xD800, 0xDC00, 'b', 0xDC00, 'c', 0xD800};
    const char16_t* first = text.data();
    const char16_t* last = first + text.size();
    EXPECT_EQ(Utf16::storageUsed(first, last), 1u);
    EXPECT_EQ(Utf16::storageUsed(first + 1, last), 2u);
    EXPECT_EQ(Utf16::storageUsed(first + 1, first + 2), 0u); // pair cut by last
    EXPECT_EQ(Utf16::storageUsed(first + 4, last), 0u);      // low surrogate
    EXPECT_EQ(Utf16::storageUsed(first + 6, last), 0u);      // final high surrogate
    EXPECT_THROW(Utf16::storageUsed(first, first), std::range_error);

    EXPECT_EQ(Utf16::getIndex(first, last, 0), 0u);
    // Skipping two code points passes "a" and the pair, which is 1 + 2 = 3 units.
    EXPECT_EQ(Utf16::getIndex(first, last, 2), 3u);
    EXPECT_EQ(Utf16::getIndex(first, last, 3), 4u);
    EXPECT_EQ(Utf16::getIndex(first, last, 10), 4u); // stuck on the lone low surrogate
    // Without a bad unit in the way, a count larger than the text ends at the end of the range.
    EXPECT_EQ(Utf16::getIndex(first, first + 3, 10), 3u);
    try {
        // An empty range is refused even though the index asked for is 0.
        Utf16::getIndex(first, first, 0);
        ADD_FAILURE();
    } catch (const std::range_error& e) {
        EXPECT_STREQ(e.what(), "Invalid pointer range passed to Lang::Platform::Utf16::getIndex: type=wchar_t, "
                               "required=1, available=0");
    }
}

TEST(Utf16, Find)
{
    const StringUtf16 text{'a', 0xD83D, 0xDE00, 'b', 0x20AC};
    const char16_t* first = text.data();
    EXPECT_EQ(Utf16::find(first, text.size(), 'b'), first + 3);
    EXPECT_EQ(Utf16::find(first, text.size(), 0x1F600), first + 1);
    EXPECT_EQ(Utf16::find(first, text.size(), 0x20AC), first + 4);
    // The length of 2 cuts the pair in half, so the code point is not found and the end of the
    // searched part comes back, as for any miss.
    EXPECT_EQ(Utf16::find(first, 2, 0x1F600), first + 2);
    EXPECT_EQ(Utf16::find(first, text.size(), 'z'), first + text.size());
    EXPECT_EQ(Utf16::find(first, 0, 'a'), first);
}

TEST(Utf16, AppendRepeated)
{
    StringUtf16 text = u"x";
    EXPECT_EQ(&Utf16::appendRepeated(3, 'a', text), &text);
    EXPECT_EQ(text, u"xaaa");
    // The count is in code points: two repeats of a pair add four units.
    Utf16::appendRepeated(2, 0x10000, text);
    EXPECT_EQ(text, (StringUtf16{'x', 'a', 'a', 'a', 0xD800, 0xDC00, 0xD800, 0xDC00}));
    Utf16::appendRepeated(0, 0x10000, text);
    EXPECT_EQ(text.size(), 8u);
}

bool isBlank(CodePoint c)
{
    return c == ' ';
}

TEST(Utf16, WalkingHelpersStepByCodePoints)
{
    const StringUtf16 text{' ', 0xD83D, 0xDE00, ' ', 'a', ' '};
    Utf16::Position position{&text, 0};
    Utf16::advance(position, 2);
    EXPECT_EQ(position.index, 3u);
    // Advancing too far stops at the end of the string.
    Utf16::advance(position, 100);
    EXPECT_EQ(position.index, text.size());

    const Utf16::Position begin{&text, 0};
    const Utf16::Position end{&text, text.size()};
    EXPECT_EQ(Utf16::findIf(begin, end, [](CodePoint c) { return c == 'a'; }).index, 4u);
    EXPECT_EQ(Utf16::findIf(begin, end, [](CodePoint c) { return c == 0x1F600; }).index, 1u);
    // The end position is exclusive, so the "a" at 4 is not seen and the end itself is returned.
    EXPECT_EQ(Utf16::findIf(begin, Utf16::Position{&text, 3}, [](CodePoint c) { return c == 'a'; }).index, 3u);

    // The result is the index of the high surrogate, where the code point starts. A miss gives -1,
    // also when the start lies beyond the text.
    EXPECT_EQ(Utf16::findFirstNot(text, isBlank, 0), 1);
    EXPECT_EQ(Utf16::findFirstNot(text, isBlank, 3), 4);
    EXPECT_EQ(Utf16::findFirstNot(text, isBlank, 5), -1);
    EXPECT_EQ(Utf16::findFirstNot(text, isBlank, 99), -1);
    EXPECT_EQ(Utf16::findLastNot(text, isBlank), 4);
    // The third argument is an exclusive end: the "a" at 4 is left out, the blank at 3 is skipped,
    // and the pair is reported by its first unit, 1.
    EXPECT_EQ(Utf16::findLastNot(text, isBlank, 4), 1);
    EXPECT_EQ(Utf16::findLastNot(text, isBlank, 1), -1);
    EXPECT_EQ(Utf16::findLastNot(StringUtf16(u"   "), isBlank), -1);
}

TEST(Utf16, AdvanceCountsAnInvalidUnitAsOneStep)
{
    const StringUtf16 text{0xDC00, 0xD800, 'a'};
    Utf16::Position position{&text, 0};
    // Each unpaired surrogate counts as one step, so advance always gets past bad text here, where
    // getIndex would stay put.
    Utf16::advance(position, 2);
    EXPECT_EQ(position.index, 2u);
}

TEST(Utf16, SearchHelpersRejectInvalidText)
{
    const StringUtf16 text{'a', 0xDC00};
    // The "a" satisfies the predicate, so the search moves on to the lone surrogate and the
    // decoder's exception comes through.
    EXPECT_THROW(Utf16::findFirstNot(text, [](CodePoint c) { return c == 'a'; }, 0), std::invalid_argument);
}

} // namespace
