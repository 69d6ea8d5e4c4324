#include "Variant/AtomOperatorCases.h"

#include "Lang/Exception.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

namespace {

using namespace AtomOperatorCases;

Atom utf32Units(std::initializer_list<std::int64_t> units)
{
    Lang::StringUtf32 text;
    for (std::int64_t unit : units)
        text.push_back(static_cast<Char32>(static_cast<std::int32_t>(unit)));
    return Atom(text);
}

TEST(AtomAdd, NarrowJoins)
{
    checkCases(AtomOperators::Add, {
        {Atom("ab"), Atom("cd"), Atom("abcd")},
        // String8 with String8 passes a text-mode stream.
        {Atom("a\r\nb"), Atom("c"), Atom("a\r\nbc")},
        {Atom("a\n"), Atom(""), Atom("a\r\n")},
        {Atom("a\rb"), Atom("\nc"), Atom("ab\r\nc")},
        // With a number the String8 text keeps its line ends.
        {Atom("a\n"), Atom(1), Atom("a\n1")},
        {Atom(1), Atom("\r\n"), Atom("1\r\n")},
        {Atom(5), Atom("x"), Atom("5x")},
        {Atom("x"), Atom(5), Atom("x5")},
        {Atom("x"), Atom(std::int64_t{-12}), Atom("x-12")},
        {Atom("x"), Atom(std::uint64_t{UINT64_MAX}), Atom("x18446744073709551615")},
        {boolAtom(true), Atom("!"), Atom("true!")},
        {char8('a'), Atom("b"), Atom("ab")},
        {Atom("b"), char8(0xE9), Atom("b\xE9")},
        {char16(0x100), Atom("x"), Atom("&#x100;x")},
        {nullString8(), Atom("x"), Atom("x")},
        {Atom("x"), nullString8(), Atom("x")},
        {nullString8(), nullString8(), Atom("")},
        {nullString8(), Atom(3), Atom("3")},
    });
    const Atom real(2.5);
    checkCases(AtomOperators::Add, {{Atom("x"), real, Atom(std::string("x").append(real.toString8()))}});
}

TEST(AtomAdd, Utf16Joins)
{
    checkCases(AtomOperators::Add, {
        {Atom("a"), utf16(u"b"), utf16(u"ab")},
        {utf16(u"a"), Atom("b"), utf16(u"ab")},
        {utf16(u"a"), utf16(u"b"), utf16(u"ab")},
        {utf16(u"a\n"), utf16(u"\rb"), utf16(u"a\n\rb")}, // no line-end rule
        {Atom("\xE9"), utf16(u"\u20AC"), utf16(u"\u00E9\u20AC")},
        {Atom(7), utf16(u"x"), utf16(u"7x")},
        {utf16(u"x"), Atom(-7), utf16(u"x-7")},
        {char16(65), utf16(u"x"), utf16(u"65x")}, // a Char16 gives its number in UTF-16
        {utf16(u"x"), char32(0x1F600), utf16(u"x\U0001F600")},
        {nullUtf16(), nullUtf16(), utf16(u"")},
        {nullUtf16(), Atom("b"), utf16(u"b")},
    });
}

TEST(AtomAdd, Utf32Joins)
{
    checkCases(AtomOperators::Add, {
        // With String8 or StringUtf16 the join is UTF-32.
        {Atom("a"), utf32(U"b"), utf32(U"ab")},
        {utf32(U"a"), Atom("b"), utf32(U"ab")},
        {utf16(u"a"), utf32(U"b"), utf32(U"ab")},
        {utf32(U"a"), utf16(u"\U0001F600"), utf32(U"a\U0001F600")},
        {nullUtf32(), Atom("b"), utf32(U"b")},
        // With a number or with StringUtf32 it is UTF-16.
        {utf32(U"a"), utf32(U"b"), utf16(u"ab")},
        {utf32(U"\U0001F600"), utf32(U"x"), utf16(u"\U0001F600x")},
        {Atom(7), utf32(U"x"), utf16(u"7x")},
        {utf32(U"x"), Atom(7), utf16(u"x7")},
        {char32(0x1F600), utf32(U""), utf16(u"\U0001F600")},
        {utf32(U""), char32(0x1F600), utf16(u"\U0001F600")},
        {nullUtf32(), nullUtf32(), utf16(u"")},
    });
}

TEST(AtomAdd, Utf32UnitsIntoUtf16)
{
    const char16_t replacement[] = {0xFFFD, 0};
    const char16_t surrogate[] = {0xD800, 0};
    checkCases(AtomOperators::Add, {
        // A StringUtf32's own text is re-encoded as it stands.
        {utf32Units({0xD800}), utf32(U""), Atom(surrogate)},
        {utf32(U""), utf32Units({0xD800}), Atom(surrogate)},
        // A number's text is written unit by unit, with U+FFFD for what
        // UTF-16 cannot hold.
        {char32(0xD800), utf32(U""), Atom(replacement)},
        {utf32(U""), char32(0x110000), Atom(replacement)},
        {char32(-1), utf32(U""), Atom(replacement)},
    });
    // Texts the encodings refuse are the library's own failures.
    EXPECT_THROW(AtomOperators::Add(utf32Units({0x110000}), utf32(U"")), Lang::Exception);
    EXPECT_THROW(AtomOperators::Add(Atom(1), utf32Units({-1})), Lang::Exception);
}

} // namespace
