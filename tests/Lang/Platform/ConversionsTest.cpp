/*
 * Covers conversion between the narrow String, UTF-16 and UTF-32. Narrow text is Windows-1252 in
 * which code points without a byte are written as references such as "&#x4E2D;". Whole-string
 * conversions go through Xtl::string_cast and toWide, while the append functions add to a target
 * that already holds text and keep what they wrote before a failure. A small check of Lang::quote
 * closes the set.
 */
#include "Lang/Platform/Recode.h"
#include "Lang/Platform/ToWide.h"
#include "Lang/Platform/Utf16.h"
#include "Lang/Platform/Utf32.h"
#include "Lang/Platform/Windows1252.h"
#include "Lang/Quote.h"
#include "Xtl/StringCast.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Lang::String;
using Lang::StringUtf16;
using Lang::StringUtf32;
using namespace Lang::Platform;

// Takes plain integers because Char32 needs an explicit cast, and so that values beyond Unicode
// can be put into a string too.
StringUtf32 utf32(std::initializer_list<std::int32_t> units)
{
    StringUtf32 s;
    for (auto u : units)
        s.push_back(static_cast<Char32>(u));
    return s;
}

TEST(Conversions, StringCastAndToWideRoundTrip)
{
    const StringUtf16 wide{'A', 0x4E2D, 0x20AC, 0x80, 0xD83D, 0xDE00, '&'};
    const String narrow = Xtl::string_cast<String>(wide);
    // U+20AC has the byte 0x80 in the code page, so the code point 0x80 itself has to become
    // "&#x80;". The pair D83D DE00 is joined first: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
    // final "&" stays bare, since no reference follows it.
    EXPECT_EQ(narrow, "A&#x4E2D;\x80&#x80;&#x1F600;&");
    EXPECT_EQ(toWide(narrow), wide);
    EXPECT_EQ(Xtl::string_cast<String>(StringUtf16{0x4E2D}), "&#x4E2D;");
    EXPECT_EQ(toWide("&#x4E2D;"), StringUtf16{0x4E2D});
    EXPECT_EQ(toWide("&#65;&#x41;"), u"AA");
    EXPECT_EQ(Xtl::string_cast<String>(StringUtf16()), "");
    EXPECT_EQ(toWide(""), u"");
}

TEST(Conversions, StringCastRejectsUnpairedSurrogates)
{
    EXPECT_THROW(Xtl::string_cast<String>(StringUtf16{'a', 0xD800}), std::invalid_argument);
}

TEST(Conversions, AppendersAppendToWhatTheTargetHolds)
{
    const StringUtf32 points = utf32({'x', 0x20AC, 0x1F600});
    String narrow = "n:";
    // The appender returns the target itself, not a copy, hence the comparison of addresses.
    EXPECT_EQ(&Windows1252::appendUtf32(points.data(), points.data() + points.size(), narrow), &narrow);
    EXPECT_EQ(narrow, "n:x\x80&#x1F600;");

    StringUtf16 wide = u"w:";
    Utf16::appendUtf32(points.data(), points.data() + points.size(), wide);
    EXPECT_EQ(wide, (StringUtf16{'w', ':', 'x', 0x20AC, 0xD83D, 0xDE00}));

    StringUtf32 fromWide = utf32({'u'});
    // Skips the two units of the "w:" prefix, so only the converted part is turned back.
    Utf32::appendUtf16(wide.data() + 2, wide.data() + wide.size(), fromWide);
    EXPECT_EQ(fromWide, utf32({'u', 'x', 0x20AC, 0x1F600}));

    StringUtf32 fromNarrow;
    Utf32::appendWindows1252(narrow.data() + 2, narrow.data() + narrow.size(), fromNarrow);
    EXPECT_EQ(fromNarrow, points);

    String fromUtf16 = "";
    Windows1252::appendUtf16(wide.data(), wide.data() + wide.size(), fromUtf16);
    EXPECT_EQ(fromUtf16, "w:x\x80&#x1F600;");
}

TEST(Conversions, NarrowTextToUtf16TakesPlainRunsAsTheGeneralLoopDecodesThem)
{
    const String texts[] = {
        "", "plain\\path/name.txt", "a&b", "&", "tail&", "&#65;", "x&#x4E2D;y", "&#", "&#x;", "&#x41",
        "&#1114111;z", "&#1114112;", "\x80\x9F\xA0\xFF", "ab\x80&#x80;cd", String("a\0b", 3), "&&#66;&",
    };
    for (const String& text : texts) {
        StringUtf16 general = u"w:";
        // The general recoding loop supplies the expected value, so appendWindows1252 may take
        // shortcuts only where the result stays the same. Both targets start with "w:" to show
        // that neither overwrites it.
        appendRecoded<Utf16, Windows1252>(text.data(), text.data() + text.size(), general);
        StringUtf16 appended = u"w:";
        EXPECT_EQ(&Utf16::appendWindows1252(text.data(), text.data() + text.size(), appended), &appended);
        EXPECT_EQ(appended, general) << text;
    }
}

TEST(Conversions, FailingAppenderKeepsWhatCameBefore)
{
    const StringUtf16 wide{'a', 'b', 0xDC00, 'c'};
    String narrow = ">";
    EXPECT_THROW(Windows1252::appendUtf16(wide.data(), wide.data() + wide.size(), narrow), std::invalid_argument);
    // The lone low surrogate stops the conversion after "ab"; the "c" behind it is not reached.
    EXPECT_EQ(narrow, ">ab");

    const StringUtf32 points = utf32({'a', 0x110000});
    StringUtf16 target;
    EXPECT_THROW(Utf16::appendUtf32(points.data(), points.data() + points.size(), target), std::invalid_argument);
    EXPECT_EQ(target, u"a");
}

TEST(Conversions, Utf32PassesUnitsAndChecksEncodedValues)
{
    const Char32 unit = static_cast<Char32>(-5);
    const Char32* p = &unit;
    // Decoding UTF-32 hands on the unit unchecked, even a negative one. The range check sits in
    // toStorage, which refuses the same -5 below.
    EXPECT_EQ(Utf32::toChar(p, &unit + 1), -5);
    EXPECT_EQ(p, &unit + 1);
    Char32 out[1];
    EXPECT_EQ(Utf32::toStorage(0x10FFFF, out, out + 1), out + 1);
    EXPECT_EQ(out[0], static_cast<Char32>(0x10FFFF));
    EXPECT_THROW(Utf32::toStorage(-5, out, out + 1), std::invalid_argument);
    try {
        Utf32::toStorage('a', out, out);
        ADD_FAILURE();
    } catch (const std::range_error& e) {
        EXPECT_STREQ(e.what(), "Invalid pointer range passed to Lang::Platform::Utf32::toStorage: type=enum Char32, "
                               "required=1, available=0");
    }
}

TEST(Conversions, Quote)
{
    // The backslash is copied as it stands; quote does not double it here.
    EXPECT_EQ(Lang::quote("C:\\a b", '"'), "\"C:\\a b\"");
    EXPECT_EQ(Lang::quote("", '\''), "''");
}

} // namespace
