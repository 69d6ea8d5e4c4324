#include "Variant/AtomOperatorCases.h"

#include "Lang/Exception.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace {

using namespace AtomOperatorCases;

const double nan = std::numeric_limits<double>::quiet_NaN();
const Atom yes = boolAtom(true);
const Atom no = boolAtom(false);

TEST(AtomEqual, NumbersInTheirCommonKind)
{
    checkCases(AtomOperators::Equal, {
        {Atom(-1), Atom(std::uint32_t{4294967295u}), yes},              // both Uint32
        {Atom(std::int8_t{-1}), Atom(std::uint8_t{255}), no},           // -1 against 255 in Int32
        {char8(0xFF), Atom(-1), yes},                                   // Char8 is signed
        {char16(0xFFFF), Atom(std::int16_t{-1}), no},                   // Char16 is unsigned
        {char32(-1), Atom(std::uint32_t{0xFFFFFFFFu}), yes},
        {yes, Atom(1), yes},
        {Atom(std::int64_t{-1}), Atom(std::uint64_t{UINT64_MAX}), yes},
        {Atom(std::uint32_t{4294967295u}), Atom(std::int64_t{-1}), no}, // both Int64
        {Atom(0.1f), Atom(0.1), no},                                    // the Float widened exactly
        {Atom(0.5f), Atom(0.5), yes},
        {Atom(-0.0), Atom(0), yes},
        {Atom(-0.0f), Atom(0.0f), yes},
        {Atom(nan), Atom(nan), no},
        {Atom(std::numeric_limits<float>::quiet_NaN()), Atom(1), no},
        {Atom(std::uint64_t{UINT64_MAX}), Atom(18446744073709551616.0), yes},
        {Atom(16777217), Atom(16777216.0f), yes}, // the integer is rounded to Float first
    });
}

TEST(AtomLess, NumbersInTheirCommonKind)
{
    checkCases(AtomOperators::Less, {
        {Atom(-1), Atom(std::uint32_t{0}), no},            // -1 is the largest Uint32
        {Atom(-1), Atom(std::int64_t{0}), yes},            // both Int64
        {Atom(std::int64_t{-1}), Atom(std::uint64_t{0}), no},
        {no, Atom(std::int8_t{-1}), no},
        {Atom(std::int8_t{-1}), no, yes},
        {char8(0x80), char8(0x7F), yes},
        {char16(0x8000), char16(0x7FFF), no},
        {Atom(std::uint16_t{65535}), Atom(std::int16_t{-1}), no},
        {Atom(2), Atom(2), no},
        {Atom(-0.0), Atom(0.0), no},
        {Atom(nan), Atom(1.0), no},
        {Atom(1.0), Atom(nan), no},
        {Atom(1), Atom(1.5f), yes},
        {Atom(0.1), Atom(0.1f), yes}, // the Float nearest 0.1 is above it
        {Atom(-std::numeric_limits<double>::infinity()), Atom(INT64_MIN), yes},
    });
}

TEST(AtomComparisons, NarrowTexts)
{
    checkCases(AtomOperators::Less, {
        {Atom("10"), Atom(9), yes}, // a number meets a text as text
        {Atom(9), Atom("10"), no},
        {Atom("ab"), Atom("abc"), yes},
        {Atom("abc"), Atom("ab"), no},
        {Atom("\x80"), Atom("z"), no}, // 0x80 orders after every ASCII byte
        {Atom("z"), Atom("\x80"), yes},
        {Atom(""), Atom("a"), yes},
        {nullString8(), Atom("a"), yes},
        {Atom("a"), nullString8(), no},
        {Atom("true"), yes, no},
        {Atom("1.5"), Atom(1.5), no},
    });
    checkCases(AtomOperators::Equal, {
        {Atom("abc"), Atom("abc"), yes},
        {Atom("abc"), Atom("abd"), no},
        {Atom("9"), Atom(9), yes},
        {Atom("09"), Atom(9), no}, // never parsed
        {Atom("1.5"), Atom(1.5), yes},
        {Atom("true"), yes, yes},
        {Atom("a"), char8('a'), yes},
        {nullString8(), Atom(""), yes},
        {nullString8(), nullString8(), yes},
    });
}

TEST(AtomComparisons, WideTexts)
{
    checkCases(AtomOperators::Less, {
        // Two UTF-16 texts compare in their narrow forms: U+0100 becomes
        // "&#x100;", which begins with 0x26 and so orders before 'A'.
        {utf16(u"\u0100"), utf16(u"A"), yes},
        // Against another kind the UTF-16 units are compared.
        {utf16(u"\u0100"), Atom("A"), no},
        {Atom("A"), utf16(u"\u0100"), yes},
        {utf16(u"\u20AC"), utf16(u"\u00FF"), yes}, // the euro sign is byte 0x80
        {utf16(u"\u20AC"), Atom("\xFF"), no},
        {utf16(u"10"), Atom(9), yes},
        {utf16(u"ab"), utf16(u"abc"), yes},
        {nullUtf16(), utf16(u"a"), yes},
        // UTF-32 against another kind: signed 32-bit units.
        {utf32(U"\u0100"), utf16(u"A"), no},
        {utf32(U"\U0001F600"), utf16(u"\uFFFF"), no},
        {utf32(U"10"), Atom(9), yes},
        {utf32(U"a"), Atom("b"), yes},
        // Two UTF-32 texts compare in their narrow forms.
        {utf32(U"\u0100"), utf32(U"A"), yes},
        {utf32(U"\u20AC"), utf32(U"\u00FF"), yes},
        {nullUtf32(), utf32(U"a"), yes},
        {utf32(U"a"), nullUtf32(), no},
    });
    checkCases(AtomOperators::Equal, {
        {utf16(u"ab"), utf16(u"ab"), yes},
        {utf16(u"ab"), Atom("ab"), yes},
        {utf16(u"\u00E9"), Atom("\xE9"), yes},
        {utf16(u"&#x100;"), utf16(u"\u0100"), yes}, // equal narrow forms
        {utf16(u"65"), char16(65), yes}, // a Char16 becomes its number in UTF-16
        {utf32(U"ab"), utf16(u"ab"), yes},
        {utf32(U"\U0001F600"), utf32(U"\U0001F600"), yes},
        {utf32(U"&#x1F600;"), utf32(U"\U0001F600"), yes},
        {utf32(U"x"), char32('x'), yes},
        {nullUtf16(), utf16(u""), yes},
        {nullUtf32(), nullUtf32(), yes},
    });
}

TEST(AtomComparisons, NegativeUtf32UnitsOrderFirst)
{
    Lang::StringUtf32 negative(1, static_cast<Char32>(-5));
    checkCases(AtomOperators::Less, {
        {Atom(negative), utf16(u"a"), yes},
        {utf16(u"a"), Atom(negative), no},
    });
}

// Texts the encodings refuse are the library's own failures.
TEST(AtomComparisons, EncodingFailuresAreTheLibrarysOwn)
{
    const char16_t unpaired[] = {0xD800, 0};
    EXPECT_THROW(AtomOperators::Equal(Atom(unpaired), utf16(u"a")), Lang::Exception);
    EXPECT_THROW(AtomOperators::Less(utf16(u"a"), Atom(unpaired)), Lang::Exception);
    const Lang::StringUtf32 beyond(1, static_cast<Char32>(0x110000));
    EXPECT_THROW(AtomOperators::Equal(Atom(beyond), utf32(U"a")), Lang::Exception);
}

} // namespace
