/*
 * Drives the three formatter tables, for narrow, UTF-16 and UTF-32 output, and compares the text
 * they write. An entry is picked by the atom's tableIndex and called with a spec and the atom; it
 * writes to the stream the spec points to and returns that stream. The helpers set that pointer,
 * make the call and return the output as narrow text, so one expected string can serve all three
 * tables. The last test calls a table directly because it must inspect the stream afterwards.
 */
#include "Variant/AtomFormatTables.h"

#include "Bit/Buffer.h"
#include "Lang/Platform/Utf16.h"
#include "Lang/Platform/Utf32.h"
#include "Lang/Platform/Windows1252.h"
#include "Xtl/BasicOstringStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using Lang::Atom;
using Spec8 = Xtl::FormatSpec<char>;

// The spec is taken by value, so the pointer to the local stream is set in a copy and does not
// outlive the call in the caller's spec. Comparing addresses checks that the formatter returns the
// very stream it was given.
std::string narrow(Spec8 spec, const Atom& atom)
{
    Xtl::BasicOstringStream<Lang::Platform::Windows1252> out;
    spec.m_stream = &out;
    EXPECT_EQ(&Lang::atomFormatters8[atom.tableIndex()](spec, atom), &out);
    return out.str();
}

// The UTF-16 and UTF-32 outputs of ASCII texts, as narrow text.
template <class E, class C>
std::string wide(Xtl::FormatSpec<C> spec, const Atom& atom, const Lang::AtomFormatter<C>* table)
{
    Xtl::BasicOstringStream<E> out;
    spec.m_stream = &out;
    EXPECT_EQ(&table[atom.tableIndex()](spec, atom), &out);
    std::string text;
    // Units outside ASCII become '?', so a wrong unit shows up as a mismatch instead of being cut
    // down to a plausible char. The unsigned cast keeps a negative unit from passing the test.
    for (C unit : out.str())
        text.push_back(static_cast<std::uint32_t>(unit) < 0x80 ? static_cast<char>(unit) : '?');
    return text;
}

std::string utf16(Xtl::FormatSpec<char16_t> spec, const Atom& atom)
{
    // The encoding appears only in the body of wide, so it must be named here, while the unit type
    // is deduced from the arguments.
    return wide<Lang::Platform::Utf16>(spec, atom, Lang::atomFormattersUtf16);
}

std::string utf32(Xtl::FormatSpec<Char32> spec, const Atom& atom)
{
    return wide<Lang::Platform::Utf32>(spec, atom, Lang::atomFormattersUtf32);
}

template <class C>
Xtl::FormatSpec<C> widthAndFill(int width, char fill, std::uint32_t flags = 0)
{
    Xtl::FormatSpec<C> spec;
    spec.m_width = width;
    // Going through unsigned char avoids sign extension: where char is signed, a fill of 0xE9
    // would otherwise become 0xFFE9 in char16_t.
    spec.m_fill = static_cast<unsigned char>(fill);
    spec.m_flags = flags;
    return spec;
}

TEST(AtomFormatTables, NumbersGoToTheirTypesPrinters)
{
    // FormatSpec depends on the unit type, so a row carries the same request three times, with one
    // text expected from all.
    struct Case {
        Atom atom;
        Spec8 narrowSpec;
        Xtl::FormatSpec<char16_t> utf16Spec;
        Xtl::FormatSpec<Char32> utf32Spec;
        std::string text;
    };
    Atom truth;
    truth.setBool(true);
    // The first hex argument sets the digits: 32 bits give eight, 16 bits give four. A width is a
    // minimum: 1.500000 has eight characters and is neither padded nor cut at width 6, while 42 at
    // width 5 gets three fills.
    const Case cases[] = {
        {Atom(-5), Spec8(), {}, {}, "-5"},
        {Atom(255), Spec8::hex(32, true, true), Xtl::FormatSpec<char16_t>::hex(32, true, true),
         Xtl::FormatSpec<Char32>::hex(32, true, true), "0x000000FF"},
        {Atom(4096u), Spec8::hex(16, true, true), Xtl::FormatSpec<char16_t>::hex(16, true, true),
         Xtl::FormatSpec<Char32>::hex(16, true, true), "0x1000"},
        {Atom(std::int8_t(-5)), Spec8(), {}, {}, "-5"},
        {Atom(std::int16_t(-300)), Spec8(), {}, {}, "-300"},
        {Atom(std::int64_t(INT64_MIN)), Spec8(), {}, {}, "-9223372036854775808"},
        {Atom(std::uint8_t(200)), Spec8(), {}, {}, "200"},
        {Atom(std::uint16_t(65535)), Spec8(), {}, {}, "65535"},
        {Atom(std::uint64_t(UINT64_MAX)), Spec8(), {}, {}, "18446744073709551615"},
        {truth, Spec8(), {}, {}, "1"},
        {truth, widthAndFill<char>(0, ' ', Xtl::BoolAsWords), widthAndFill<char16_t>(0, ' ', Xtl::BoolAsWords),
         widthAndFill<Char32>(0, ' ', Xtl::BoolAsWords), "true"},
        {Atom(u'\x263A'), Spec8(), {}, {}, "9786"}, // a UTF-16 unit is written as a number
        {Atom(1.5f), Spec8(), {}, {}, "1.5"},
        {Atom(1.5), widthAndFill<char>(6, '*', Xtl::Fixed), widthAndFill<char16_t>(6, '*', Xtl::Fixed),
         widthAndFill<Char32>(6, '*', Xtl::Fixed), "1.500000"},
        {Atom(42), widthAndFill<char>(5, '*'), widthAndFill<char16_t>(5, '*'), widthAndFill<Char32>(5, '*'),
         "***42"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(narrow(c.narrowSpec, c.atom), c.text) << c.text;
        EXPECT_EQ(utf16(c.utf16Spec, c.atom), c.text) << c.text;
        EXPECT_EQ(utf32(c.utf32Spec, c.atom), c.text) << c.text;
    }
}

TEST(AtomFormatTables, EmptyAndTextsArePaddedToTheWidth)
{
    // "(empty)" has seven characters, so width 9 leaves two fills, placed in front unless
    // AlignLeft is set. Width 0 adds none.
    EXPECT_EQ(narrow(widthAndFill<char>(9, '*'), Atom()), "**(empty)");
    EXPECT_EQ(utf16(widthAndFill<char16_t>(9, '*', Xtl::AlignLeft), Atom()), "(empty)**");
    EXPECT_EQ(utf32(widthAndFill<Char32>(0, '*'), Atom()), "(empty)");

    EXPECT_EQ(narrow(widthAndFill<char>(4, '.'), Atom("ab")), "..ab");
    EXPECT_EQ(utf16(widthAndFill<char16_t>(4, '.', Xtl::AlignLeft), Atom(u"ab")), "ab..");
    Lang::StringUtf32 ab = {static_cast<Char32>('a'), static_cast<Char32>('b')};
    // Width 5 leaves three fills around two letters; the odd one goes to the right.
    Xtl::FormatSpec<Char32> centred = widthAndFill<Char32>(5, '.');
    centred.m_centre = true;
    EXPECT_EQ(utf32(centred, Atom(ab)), ".ab..");
}

TEST(AtomFormatTables, CharactersAndTextsOfOtherKinds)
{
    // A text held in another encoding is still padded by its characters: two letters at width 4
    // get two dots.
    EXPECT_EQ(narrow(Spec8(), Atom(u'\x263A')), "9786");
    EXPECT_EQ(utf16(widthAndFill<char16_t>(4, '.'), Atom("ab")), "..ab");
    EXPECT_EQ(narrow(widthAndFill<char>(4, '.'), Atom(u"ab")), "..ab");
    EXPECT_EQ(utf32({}, Atom(u"ab")), "ab");
}

TEST(AtomFormatTables, CharactersOfTheirOwnKind)
{
    // A narrow character prints as itself in narrow and UTF-32 output but as its number in UTF-16,
    // so the tables cannot be assumed to agree on characters.
    EXPECT_EQ(narrow(Spec8(), Atom('A')), "A");
    EXPECT_EQ(utf16({}, Atom('A')), "65");
    EXPECT_EQ(utf32({}, Atom('A')), "A");
    EXPECT_EQ(narrow(Spec8(), Atom(static_cast<Char32>('Z'))), "Z");
    EXPECT_EQ(utf32({}, Atom(static_cast<Char32>('Z'))), "Z");
}

TEST(AtomFormatTables, BlobsPrintUnderTheContextAndRestoreTheStream)
{
    const std::uint8_t bytes[] = {0x01, 0x0F};
    Atom blob;
    // Twelve bits are one full byte and four bits of the next. Binary output writes the lowest bit
    // of a byte first, so 0x01 reads 10000000 and the rest 1111; hexadecimal output writes whole
    // bytes.
    blob.setBlob(Bit::Buffer::fromBits(bytes, 12, 0));

    EXPECT_EQ(narrow(Spec8(), blob), "10000000 1111");
    EXPECT_EQ(narrow(widthAndFill<char>(0, ' ', Xtl::Hexadecimal), blob), "01 0F");
    EXPECT_EQ(utf16(widthAndFill<char16_t>(0, ' ', Xtl::Hexadecimal), blob), "01 0F");
    EXPECT_EQ(utf32({}, blob), "10000000 1111");

    // The stream starts with settings that differ from the spec's, so any that leak through or are
    // left changed will show.
    Xtl::BasicOstringStream<Lang::Platform::Windows1252> out;
    out.width(3);
    out.fill('#');
    out.precision(9);
    out.setf(std::ios_base::left, std::ios_base::adjustfield);
    // Taken after setf, so the later comparison covers the left adjustment as well as any
    // hexadecimal flag left behind.
    const std::ios_base::fmtflags before = out.flags();
    Spec8 spec = widthAndFill<char>(0, '*', Xtl::Hexadecimal);
    spec.m_stream = &out;
    Lang::atomFormatters8[blob.tableIndex()](spec, blob);
    EXPECT_EQ(out.str(), "01 0F");
    // Standard stream insertions reset the width to 0, so a remaining 3 means it was put back
    // after writing.
    EXPECT_EQ(out.width(), 3);
    EXPECT_EQ(out.fill(), '#');
    EXPECT_EQ(out.precision(), 9);
    EXPECT_EQ(out.flags(), before);
}

} // namespace
