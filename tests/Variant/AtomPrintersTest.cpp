/*
 * Checks the text that Atoms print through three function tables, one per stream encoding, indexed
 * by the atom's tableIndex(). The helpers print one atom to a fresh stream and bring the output
 * back to narrow text, so that one expected string can serve the three tables. A label flag puts
 * the kind's name before the value, and the stream's own base, width, fill and boolalpha settings
 * shape the value. Tests that need other stream settings or non-ASCII output call the table
 * directly.
 */
#include "Variant/AtomPrinters.h"

#include "Bit/Buffer.h"
#include "Lang/Platform/Utf16.h"
#include "Lang/Platform/Utf32.h"
#include "Lang/Platform/Windows1252.h"
#include "Xtl/BasicOstringStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iomanip>
#include <limits>
#include <string>

namespace {

using Lang::Atom;

// Twelve bits take one full byte and the low half of the second. Bits print lowest first, so 0x01
// shows as 10000000 and the four used bits of 0x0F as 1111.
Atom blobOf12Bits()
{
    const std::uint8_t bytes[] = {0x01, 0x0F};
    Atom blob;
    blob.setBlob(Bit::Buffer::fromBits(bytes, 12, 0));
    return blob;
}

std::string narrow(const Atom& atom, int label, std::ios_base::fmtflags flags = std::ios_base::dec)
{
    Xtl::BasicOstringStream<Lang::Platform::Windows1252> out;
    // The basefield mask clears the old base before setting the new one; without it dec and hex
    // could both be set.
    out.setf(flags, std::ios_base::basefield);
    Lang::atomPrinters8[atom.tableIndex()](out, atom, label);
    return out.str();
}

// The UTF-16 and UTF-32 outputs of the ASCII texts these tests print, as narrow text.
std::string utf16(const Atom& atom, int label, std::ios_base::fmtflags flags = std::ios_base::dec)
{
    Xtl::BasicOstringStream<Lang::Platform::Utf16> out;
    out.setf(flags, std::ios_base::basefield);
    Lang::atomPrintersUtf16[atom.tableIndex()](out, atom, label);
    std::string text;
    // Units outside ASCII become '?', one per unit, so a surrogate pair would show as two.
    for (char16_t unit : out.str())
        text.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    return text;
}

std::string utf32(const Atom& atom, int label, std::ios_base::fmtflags flags = std::ios_base::dec)
{
    Xtl::BasicOstringStream<Lang::Platform::Utf32> out;
    out.setf(flags, std::ios_base::basefield);
    Lang::atomPrintersUtf32[atom.tableIndex()](out, atom, label);
    std::string text;
    // The lower bound is tested too, since a negative unit would otherwise pass the test against
    // 0x80.
    for (Char32 unit : out.str())
        text.push_back(unit >= 0 && unit < 0x80 ? static_cast<char>(unit) : '?');
    return text;
}

TEST(AtomPrinters, LabelsAndValuesOfEveryKind)
{
    struct Case {
        Atom atom;
        std::string narrow; // labelled narrow output; the unlabelled one is the part after ": "
        std::string wide;   // the same in the UTF-16 and UTF-32 tables, where it differs
    };
    // The doubles sit around the switch to exponent form: 0.0001 is still written out, while 1e7
    // has more than the default six significant digits before the point and takes an exponent,
    // padded to three digits.
    const Case cases[] = {
        {Atom(), "Empty: (empty)", ""},
        {Atom(std::int8_t(-5)), "Int8: -5", ""},
        {Atom(std::int16_t(-300)), "short: -300", ""},
        {Atom(-5), "int: -5", ""},
        {Atom(std::int64_t(INT64_MIN)), "__int64: -9223372036854775808", ""},
        {Atom(std::uint8_t(200)), "Uint8: 200", ""},
        {Atom(std::uint16_t(65535)), "unsigned short: 65535", ""},
        {Atom(4000000000u), "unsigned int: 4000000000", ""},
        {Atom(std::uint64_t(UINT64_MAX)), "unsigned __int64: 18446744073709551615", ""},
        {Atom(1.5f), "float: 1.5", ""},
        {Atom(0.0001), "double: 0.0001", ""},
        {Atom(1e7), "double: 1e+007", ""},
        {blobOf12Bits(), "blob<12>: 10000000 1111", ""},
    };
    for (const Case& c : cases) {
        const std::string& wide = c.wide.empty() ? c.narrow : c.wide;
        // Skipping the colon and the space leaves the value, so "int: -5" gives "-5" for the
        // unlabelled check.
        std::string value = c.narrow.substr(c.narrow.find(": ") + 2);
        EXPECT_EQ(narrow(c.atom, 1), c.narrow);
        EXPECT_EQ(utf16(c.atom, 1), wide);
        EXPECT_EQ(utf32(c.atom, 1), wide);
        if (c.atom.kind() != Atom::Empty) {
            EXPECT_EQ(narrow(c.atom, 0), value);
            EXPECT_EQ(utf16(c.atom, 0), wide.substr(wide.find(": ") + 2));
        }
    }
}

TEST(AtomPrinters, EmptyPrintsItsTextWithoutLabelToo)
{
    EXPECT_EQ(narrow(Atom(), 0), "(empty)");
    EXPECT_EQ(utf16(Atom(), 0), "(empty)");
    EXPECT_EQ(utf32(Atom(), 0), "(empty)");

    Xtl::BasicOstringStream<Lang::Platform::Windows1252> out;
    // print() writes the unlabelled form and returns the stream it was given, so calls can be
    // chained.
    EXPECT_EQ(&Atom().print(out), &out);
    EXPECT_EQ(out.str(), "(empty)");
}

TEST(AtomPrinters, OnlyTheLowByteOfTheFlagAsksForTheLabel)
{
    // 0x100 is nonzero as an int but its low byte is 0, so no label appears; 0x1FF has the low
    // byte 0xFF and gets one.
    EXPECT_EQ(narrow(Atom(7), 0x100), "7");
    EXPECT_EQ(narrow(Atom(7), 0x1FF), "int: 7");
}

TEST(AtomPrinters, TruthValuesFollowBoolAlpha)
{
    Atom truth;
    truth.setBool(true);
    EXPECT_EQ(narrow(truth, 1), "bool: 1");
    EXPECT_EQ(utf32(truth, 1), "bool: 1");

    Xtl::BasicOstringStream<Lang::Platform::Utf16> out;
    // Set on a stream of its own because the helpers change just the number base, under which a
    // truth value prints as 1.
    out << std::boolalpha;
    Lang::atomPrintersUtf16[truth.tableIndex()](out, truth, 0);
    EXPECT_EQ(out.str(), u"true");
}

TEST(AtomPrinters, IntegersFollowTheStreamsBaseWidthAndFill)
{
    // The base comes from the stream and not from the atom: 255 is ff in hexadecimal, and 8 is 10
    // in octal.
    EXPECT_EQ(narrow(Atom(255), 0, std::ios_base::hex), "ff");
    EXPECT_EQ(utf16(Atom(255), 0, std::ios_base::hex), "ff");
    EXPECT_EQ(utf32(Atom(std::uint8_t(8)), 0, std::ios_base::oct), "10");
    // Int8 and Uint8 print as numbers, never as characters.
    EXPECT_EQ(narrow(Atom(std::int8_t(65)), 0), "65");
    EXPECT_EQ(narrow(Atom(std::uint8_t(65)), 0), "65");

    Xtl::BasicOstringStream<Lang::Platform::Windows1252> out;
    // With no label the number is the first thing written and takes the width: two digits and
    // three fill characters make 5.
    out << std::setw(5) << std::setfill('*');
    Lang::atomPrinters8[Atom(42).tableIndex()](out, Atom(42), 0);
    EXPECT_EQ(out.str(), "***42");
}

TEST(AtomPrinters, CharactersOfTheirOwnKind)
{
    EXPECT_EQ(narrow(Atom('a'), 1), "Char8: a");
    // The UTF-16 table writes a Char16 as its number, 0x263A = 9786, and not as a character.
    EXPECT_EQ(utf16(Atom(u'\x263A'), 1), "Char16: 9786");
    // The question mark comes from the helper, which cannot show U+1F600 as ASCII. The direct call
    // below checks the real unit.
    EXPECT_EQ(utf32(Atom(static_cast<Char32>(0x1F600)), 1), "Char32: ?");

    Xtl::BasicOstringStream<Lang::Platform::Utf32> out;
    Atom smile(static_cast<Char32>(0x1F600));
    Lang::atomPrintersUtf32[smile.tableIndex()](out, smile, 0);
    EXPECT_EQ(out.str(), Lang::StringUtf32(1, static_cast<Char32>(0x1F600)));
}

// What a character prints as depends on the stream's table as well as on its kind. The narrow
// table cuts 0x263A to 0x3A, which is a colon; the UTF-16 table gives numbers, so 'A' becomes 65;
// the UTF-32 table gives characters.
TEST(AtomPrinters, CharactersAndTextsOfTheOtherWidthsAreConverted)
{
    // A Char16 in a narrow stream is its low byte.
    EXPECT_EQ(narrow(Atom(u'\x263A'), 1), "Char16: :");
    EXPECT_EQ(narrow(Atom(static_cast<Char32>('q')), 1), "Char32: q");
    EXPECT_EQ(utf16(Atom('A'), 1), "Char8: 65");
    EXPECT_EQ(utf16(Atom(static_cast<Char32>('A')), 1), "Char32: 65");
    EXPECT_EQ(utf32(Atom('A'), 1), "Char8: A");
    EXPECT_EQ(utf32(Atom(u'B'), 1), "Char16: B");

    EXPECT_EQ(utf16(Atom("ab"), 1), "String8: ab");
    EXPECT_EQ(utf32(Atom("ab"), 1), "String8: ab");
    // The labels of the two wide text kinds carry the namespace, while the narrow one is plain
    // String8. Expected strings must keep that difference.
    EXPECT_EQ(narrow(Atom(u"ab"), 1), "Lang::StringUtf16: ab");
    Lang::StringUtf32 ab = {static_cast<Char32>('a'), static_cast<Char32>('b')};
    EXPECT_EQ(narrow(Atom(ab), 1), "Lang::StringUtf32: ab");
    EXPECT_EQ(utf16(Atom(ab), 0), "ab");
}

TEST(AtomPrinters, TextsInTheirOwnWidth)
{
    EXPECT_EQ(narrow(Atom("ab"), 1), "String8: ab");
    EXPECT_EQ(narrow(Atom("ab"), 0), "ab");

    Atom wide(u"x\u263Ay");
    // Read from the stream itself, since the helper would turn U+263A into a question mark.
    Xtl::BasicOstringStream<Lang::Platform::Utf16> out16;
    Lang::atomPrintersUtf16[wide.tableIndex()](out16, wide, 1);
    EXPECT_EQ(out16.str(), u"Lang::StringUtf16: x\u263Ay");

    // UTF-32 texts are written one unit at a time: the width pads nothing.
    Lang::StringUtf32 units = {static_cast<Char32>('a'), static_cast<Char32>(0x1F600)};
    Atom full(units);
    Xtl::BasicOstringStream<Lang::Platform::Utf32> out32;
    // Two units against a width of 10 would show eight fill characters if the width were applied.
    out32.width(10);
    Lang::atomPrintersUtf32[full.tableIndex()](out32, full, 0);
    EXPECT_EQ(out32.str(), units);
    EXPECT_EQ(utf32(full, 1), "Lang::StringUtf32: a?");
}

TEST(AtomPrinters, BlobsInBinaryOrUnderTheHexadecimalFlag)
{
    Atom blob = blobOf12Bits();
    // The hexadecimal form writes two uppercase digits per byte, also for the last byte, of which
    // four bits are used. The label still counts bits.
    EXPECT_EQ(narrow(blob, 1, std::ios_base::hex), "blob<12>: 01 0F");
    EXPECT_EQ(utf16(blob, 1, std::ios_base::hex), "blob<12>: 01 0F");
    EXPECT_EQ(utf32(blob, 1, std::ios_base::hex), "blob<12>: 01 0F");
    EXPECT_EQ(narrow(blob, 0), "10000000 1111");

    // A window that runs to the end of its storage counts up to the end.
    const std::uint8_t bytes[] = {0xAB, 0x01};
    Bit::Buffer whole = Bit::Buffer::fromBits(bytes, 16, 0);
    Atom view;
    // Starting at bit 4 of 16 and running to the end leaves 12 bits, which is the count the label
    // must show.
    view.setBlob(whole.slice(4, Bit::Buffer::toEnd, true));
    // Ten characters are exactly the label with its colon and space, so the bytes after it are
    // left unchecked.
    EXPECT_EQ(narrow(view, 1, std::ios_base::hex).substr(0, 10), "blob<12>: ");

    Atom none;
    // A blob without bits is still a Blob and not Empty: it prints its label with length 0 and
    // nothing after it.
    none.setBlob(Bit::Buffer());
    EXPECT_EQ(narrow(none, 1), "blob<0>: ");
}

} // namespace
