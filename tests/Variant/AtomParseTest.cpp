/*
 * Checks how number texts become values in narrow, UTF-16 and UTF-32 form. Untyped parsers return
 * an Atom whose kind tells what was read, while typed parsers return a plain number and signal
 * unreadable text with a reserved null value. A stop pointer, where one is passed, moves past the
 * characters used and stays put when nothing was read. The later tests cover two neighbouring text
 * conversions: writing UTF-32 to a UTF-16 stream, which can throw, and reading a text as a list of
 * bytes.
 */
#include "Variant/Atom.h"

#include "Bit/Buffer.h"
#include "Lang/Exception.h"
#include "Lang/NumberParser.h"
#include "Lang/Platform/Utf16.h"
#include "Xtl/BasicOstringStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Lang::Atom;

// Char32 is a separate type from char32_t, so a U"" literal has to be converted unit by unit. The
// result owns its units: a c_str() taken from the temporary is good until the end of the full
// expression.
Lang::StringUtf32 utf32Of(const std::u32string& text)
{
    Lang::StringUtf32 units;
    for (char32_t c : text)
        units.push_back(static_cast<Char32>(c));
    return units;
}

TEST(AtomParse, AtomParsersGiveInt64DoubleOrEmptyInEachWidth)
{
    // One double holds both integer and real expectations; for an Empty case the value is not
    // looked at.
    struct Case {
        const char* narrow;
        const char16_t* utf16;
        const char32_t* utf32;
        Atom::Kind kind;
        double value;
    };
    // A final b or B selects binary: 1011b is 8+2+1 = 11. "12ab" ends in b as well, so it is read
    // as binary, stops at the 2 and gives 1, while "12abc" ends in c and gives decimal 12. A
    // leading 0 selects octal, so 017 is 8+7 = 15.
    const Case cases[] = {
        {"42", u"42", U"42", Atom::Int64, 42},
        {"0x1F", u"0x1F", U"0x1F", Atom::Int64, 31},
        {"017", u"017", U"017", Atom::Int64, 15},
        {"1011b", u"1011b", U"1011b", Atom::Int64, 11},
        {"-101B", u"-101B", U"-101B", Atom::Int64, -5},
        {"12ab", u"12ab", U"12ab", Atom::Int64, 1},
        {"12abc", u"12abc", U"12abc", Atom::Int64, 12},
        {"TRUE", u"TRUE", U"TRUE", Atom::Int64, 1},
        {"false", u"false", U"false", Atom::Int64, 0},
        {"2.5", u"2.5", U"2.5", Atom::Double, 2.5},
        {"1e3", u"1e3", U"1e3", Atom::Double, 1000},
        {"abc", u"abc", U"abc", Atom::Empty, 0},
        {"", u"", U"", Atom::Empty, 0},
    };
    for (const Case& c : cases) {
        Atom results[] = {Atom::parseString8(c.narrow), Atom::parseStringUtf16Number(c.utf16),
                          Atom::parseStringUtf32Number(utf32Of(c.utf32).c_str())};
        // The payload is read as the type that matches the expected kind, since the same bytes
        // mean different things as an integer and as a double.
        for (const Atom& a : results) {
            EXPECT_EQ(a.kind(), c.kind) << c.narrow;
            if (c.kind == Atom::Int64) {
                EXPECT_EQ(a.payloadAs<std::int64_t>(), static_cast<std::int64_t>(c.value)) << c.narrow;
            }
            if (c.kind == Atom::Double) {
                EXPECT_EQ(a.payloadAs<double>(), c.value) << c.narrow;
            }
        }
    }
}

TEST(AtomParse, StopPositionIsSetOnlyWhenSomethingWasRead)
{
    const char* text = "3.25xyz";
    const char* end = nullptr;
    Atom a = Atom::parseString8(text, nullptr, &end);
    EXPECT_EQ(a.kind(), Atom::Double);
    EXPECT_EQ(a.payloadAs<double>(), 3.25);
    // Four characters, "3.25", were used, so the stop position is the x.
    EXPECT_EQ(end, text + 4);

    const char* truth = "true";
    Atom::parseString8(truth, nullptr, &end);
    EXPECT_EQ(end, truth + 4);

    // The range ends before the terminating zero: the suffix test looks there.
    const char* ranged = "101b00";
    // The range covers "101b", which is binary 4+1 = 5. The suffix counts as read, so the stop
    // position lies after the b and not after the last digit.
    a = Atom::parseString8(ranged, ranged + 4, &end);
    EXPECT_EQ(a.payloadAs<std::int64_t>(), 5);
    EXPECT_EQ(end, ranged + 4);

    // Presetting end to a known pointer makes an unwanted write visible.
    const char* untouched = "sentinel";
    end = untouched;
    EXPECT_EQ(Atom::parseString8("abc", nullptr, &end).kind(), Atom::Empty);
    EXPECT_EQ(end, untouched);
    // A null text differs from an unreadable one: it gives Int64 0 instead of Empty, yet it also
    // leaves the stop position alone.
    a = Atom::parseString8(nullptr, nullptr, &end);
    EXPECT_EQ(a.kind(), Atom::Int64);
    EXPECT_EQ(a.payloadAs<std::int64_t>(), 0);
    EXPECT_EQ(end, untouched);

    const char16_t* wide = u"0x10 rest";
    const char16_t* wideEnd = nullptr;
    a = Atom::parseStringUtf16Number(wide, &wideEnd);
    EXPECT_EQ(a.payloadAs<std::int64_t>(), 16);
    EXPECT_EQ(wideEnd, wide + 4);
}

TEST(AtomParse, TypedParsersGiveTheirNullValues)
{
    // Held in a named variable because several statements below use its c_str().
    const Lang::StringUtf32 abc = utf32Of(U"abc");
    // Without a kind to report failure, the result type's null value does it: the minimum for
    // signed, the maximum for unsigned and minus infinity for double.
    EXPECT_EQ(Atom::parseString8Int64("abc"), INT64_MIN);
    EXPECT_EQ(Atom::parseUtf16Int64(u"abc"), INT64_MIN);
    EXPECT_EQ(Atom::parseUtf32Int64(abc.c_str()), INT64_MIN);
    EXPECT_EQ(Lang::parseNumber("abc"), UINT64_MAX);
    EXPECT_EQ(Atom::parseUtf16Uint64(u"abc"), UINT64_MAX);
    EXPECT_EQ(Atom::parseUtf32Uint64(abc.c_str()), UINT64_MAX);
    const double negativeInfinity = -std::numeric_limits<double>::infinity();
    EXPECT_EQ(Atom::parseString8Double("abc"), negativeInfinity);
    EXPECT_EQ(Atom::parseUtf16Double(u""), negativeInfinity);
    EXPECT_EQ(Atom::parseUtf32Double(abc.c_str()), negativeInfinity);

    // A null text reads as 0.
    EXPECT_EQ(Atom::parseString8Int64(nullptr), 0);
    EXPECT_EQ(Atom::parseUtf16Uint64(nullptr), 0u);
    EXPECT_EQ(Atom::parseUtf32Double(nullptr), 0.0);
}

TEST(AtomParse, TypedParsersConvertTheReading)
{
    // The text is read as the real number -7.9 and then cut toward zero. The unsigned parser does
    // the same and wraps the result modulo 2^64.
    EXPECT_EQ(Atom::parseString8Int64("-7.9"), -7);
    EXPECT_EQ(Atom::parseUtf16Uint64(u"-7.9"), static_cast<std::uint64_t>(-7));
    // The largest unsigned value is a valid reading here and also the null value, so a caller
    // cannot tell the two apart by the result.
    EXPECT_EQ(Atom::parseUtf32Uint64(utf32Of(U"0xFFFFFFFFFFFFFFFF").c_str()), UINT64_MAX);
    EXPECT_EQ(Atom::parseString8Double("0x10"), 16.0);
    EXPECT_EQ(Atom::parseUtf16Double(u"1011b"), 11.0);
    EXPECT_EQ(Lang::parseNumber("4000000000"), 4000000000u);
}

TEST(AtomParse, Utf32TextWithoutAUtf16FormStillParses)
{
    // A unit beyond U+10FFFF has no UTF-16 form; parsing never fails.
    Lang::StringUtf32 text = utf32Of(U"42");
    // 0x110000 is the first value past the Unicode range. The digits before it must still count.
    text.push_back(static_cast<Char32>(0x110000));
    EXPECT_EQ(Atom::parseUtf32Int64(text.c_str()), 42);
    Atom a = Atom::parseStringUtf32Number(text.c_str());
    EXPECT_EQ(a.kind(), Atom::Int64);
    EXPECT_EQ(a.payloadAs<std::int64_t>(), 42);
}

TEST(AtomWriteUtf32ToWide, WritesTheUtf16FormWithTextInsertion)
{
    Xtl::BasicOstringStream<Lang::Platform::Utf16> out;
    Lang::StringUtf32 text = utf32Of(U"a\U0001F600");
    // The width counts UTF-16 units: the letter takes one and the emoji a surrogate pair, so 5 - 3
    // = 2 fill characters come first.
    out.width(5);
    out.fill(u'*');
    EXPECT_EQ(&Atom::writeUtf32ToWide(out, text.c_str()), &out);
    EXPECT_EQ(out.str(), u"**a\U0001F600");

    // Unlike parsing, writing has to encode the whole text, so a unit with no UTF-16 form is an
    // error here.
    Lang::StringUtf32 bad = {static_cast<Char32>(0x110000)};
    EXPECT_THROW(Atom::writeUtf32ToWide(out, bad.c_str()), Lang::Exception);
}

TEST(AtomKeyBits, TextsGiveTheBytesTheyList)
{
    // The buffer length is in bits, so it is rounded up to whole bytes. An empty buffer may have
    // no data pointer, which must not be used for a range.
    auto bytesOf = [](const Bit::Buffer& buffer) {
        const std::uint8_t* data = buffer.data();
        return data ? std::vector<std::uint8_t>(data, data + (buffer.length() + 7) / 8) : std::vector<std::uint8_t>();
    };
    const std::vector<std::uint8_t> expected = {0xAB, 0x01, 0xFF};
    // Hexadecimal pairs in either letter case, separated by spaces, give one byte per pair.
    EXPECT_EQ(bytesOf(Atom("AB 01 ff").toBuffer()), expected);
    EXPECT_EQ(bytesOf(Atom(u"AB 01 ff").toBuffer()), expected);
    EXPECT_EQ(bytesOf(Atom(utf32Of(U"AB 01 ff")).toBuffer()), expected);
    // Eight binary digits are taken as the bits of one byte, first digit highest, and not as four
    // hexadecimal pairs.
    EXPECT_EQ(bytesOf(Lang::toBuffer(Atom("10000000"))), std::vector<std::uint8_t>{0x80});

    EXPECT_EQ(Atom(static_cast<const char*>(nullptr)).toBuffer().length(), 0u);
    EXPECT_EQ(Atom(static_cast<const char16_t*>(nullptr)).toBuffer().length(), 0u);
    EXPECT_EQ(Atom(static_cast<const Char32*>(nullptr)).toBuffer().length(), 0u);
    EXPECT_EQ(Atom("").toBuffer().length(), 0u);
}

} // namespace
