/*
 * Checks the printers that write one value to a stream according to a FormatSpec record. Table
 * rows pass through print(), which fills the record, cuts the integer to the type under test,
 * calls the matching printer and verifies that the stream's own settings are unchanged. Characters
 * have their own helpers because their expected text depends on the stream's unit type. The last
 * tests cover UTF-32 strings and the single function type that the printers share.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "Xtl/FormatSpec.h"
#include "Xtl/UnitStream.h"
#include "Xtl/ValuePrinters.h"

namespace {

using UnitText::UnitStream;

// Names the printer that print() calls and so the type the value is cut to.
enum class Kind { Bool, Int8, Int16, Int32, Int64, Uint8, Uint16, Uint32, Uint64, Double };

// One printer call: the value (integer kinds take it from integer, cut to
// their width), the record's settings, and the text every stream kind shows.
struct PrinterCase {
    Kind kind;
    // Wide enough for the signed kinds; the largest 64-bit unsigned value is written as -1 and
    // gets its pattern back from the cast in print().
    long long integer = 0;
    double real = 0.0;
    std::uint32_t flags = 0;
    int width = 0;
    // Also used by integer rows, where a negative number gives a digit size instead of a count of
    // decimals. For a double a negative precision means six, as the row with -1 and 1.500000
    // shows.
    int precision = 6;
    // Held as a number so that one row can serve streams of all three unit types.
    std::int32_t fill = ' ';
    // Takes precedence over AlignLeft. An odd place goes to the right: 42 in seven places leaves
    // five fill units, two before and three after.
    bool centre = false;
    bool binary = false;
    // Pads with zeros to the digits the type's width needs: 8 for a 32-bit value in hexadecimal, 8
    // for an 8-bit one in binary.
    bool keepLeadingZeros = false;
    const char* text = "";
};

const double nan = std::numeric_limits<double>::quiet_NaN();
// Infinity prints as inf whatever its sign, and width and centring apply to it as to any number.
const double infinity = std::numeric_limits<double>::infinity();

// Decimal honours the sign flag for signed kinds only, and a truth value counts as signed, hence
// +0. Other bases show the stored bits, so Int8 -2 is fe and not a 64-bit pattern. Octal rounds
// the digit count up: 8 bits need three digits, 16 need six and 32 need eleven, and ShowBase adds
// one more zero in front, so a Uint8 of 5 gives 0005. In binary the base is a trailing b, or B
// with UpperCase. ShowPoint keeps the point but adds no zeros: 2.0 gives "2." even at precision 3.
const PrinterCase printerCases[] = {
    // Decimal through the stream's own insertion.
    {.kind = Kind::Int32, .integer = -42, .text = "-42"},
    {.kind = Kind::Int32, .integer = 42, .flags = Xtl::ShowPositive, .text = "+42"},
    {.kind = Kind::Uint32, .integer = 42, .flags = Xtl::ShowPositive, .text = "42"},
    {.kind = Kind::Int8, .integer = 5, .flags = Xtl::ShowPositive, .text = "+5"},
    {.kind = Kind::Uint8, .integer = 5, .flags = Xtl::ShowPositive, .text = "5"},
    {.kind = Kind::Int8, .integer = -128, .text = "-128"},
    {.kind = Kind::Uint8, .integer = 255, .text = "255"},
    {.kind = Kind::Int16, .integer = -32768, .text = "-32768"},
    {.kind = Kind::Uint16, .integer = 65535, .text = "65535"},
    {.kind = Kind::Int64, .integer = std::numeric_limits<long long>::min(), .text = "-9223372036854775808"},
    {.kind = Kind::Uint64, .integer = -1, .text = "18446744073709551615"},
    {.kind = Kind::Int32, .integer = 42, .width = 6, .text = "    42"},
    {.kind = Kind::Int32, .integer = 42, .flags = Xtl::AlignLeft, .width = 6, .fill = '.', .text = "42...."},
    {.kind = Kind::Int32, .integer = -42, .flags = Xtl::AlignInternal, .width = 6, .fill = '0', .text = "-00042"},
    {.kind = Kind::Int32, .integer = 42, .width = 7, .fill = '*', .centre = true, .text = "**42***"},
    {.kind = Kind::Int32, .integer = -5, .flags = Xtl::AlignLeft, .width = 4, .fill = '*', .centre = true,
     .text = "*-5*"},
    // Hexadecimal: the stored pattern at the type's full width for negative values.
    {.kind = Kind::Uint32, .integer = 255, .flags = Xtl::Hexadecimal, .text = "ff"},
    {.kind = Kind::Uint32, .integer = 0, .flags = Xtl::Hexadecimal, .text = "0"},
    {.kind = Kind::Uint32, .integer = 255, .flags = Xtl::Hexadecimal | Xtl::ShowBase, .text = "0xff"},
    {.kind = Kind::Uint32, .integer = 255, .flags = Xtl::Hexadecimal | Xtl::ShowBase | Xtl::UpperCase,
     .precision = -32, .keepLeadingZeros = true, .text = "0x000000FF"},
    {.kind = Kind::Int16, .integer = -1, .flags = Xtl::Hexadecimal, .precision = -4, .text = "ffff"},
    {.kind = Kind::Int8, .integer = -2, .flags = Xtl::Hexadecimal, .text = "fe"},
    {.kind = Kind::Int64, .integer = -1, .flags = Xtl::Hexadecimal, .text = "ffffffffffffffff"},
    {.kind = Kind::Uint64, .integer = 0x123456789A, .flags = Xtl::Hexadecimal, .keepLeadingZeros = true,
     .text = "000000123456789a"},
    {.kind = Kind::Uint16, .integer = 0xAB, .flags = Xtl::Hexadecimal, .width = 6, .fill = '*', .centre = true,
     .text = "**ab**"},
    // Binary.
    {.kind = Kind::Uint32, .integer = 5, .flags = Xtl::ShowBase, .binary = true, .text = "101b"},
    {.kind = Kind::Uint32, .integer = 5, .flags = Xtl::ShowBase | Xtl::UpperCase, .binary = true, .text = "101B"},
    {.kind = Kind::Uint8, .integer = 5, .flags = Xtl::ShowBase, .binary = true, .keepLeadingZeros = true,
     .text = "00000101b"},
    {.kind = Kind::Uint32, .integer = 0, .binary = true, .text = "0"},
    {.kind = Kind::Int8, .integer = -1, .binary = true, .text = "11111111"},
    // The octal digit size may take the bit count past the type's width;
    // the bits shown stop at the width.
    {.kind = Kind::Int8, .integer = 5, .flags = Xtl::Octal, .precision = -7, .binary = true,
     .keepLeadingZeros = true, .text = "00000101"},
    // Octal.
    {.kind = Kind::Uint8, .integer = 5, .flags = Xtl::Octal | Xtl::ShowBase, .keepLeadingZeros = true,
     .text = "0005"},
    {.kind = Kind::Uint32, .integer = 8, .flags = Xtl::Octal | Xtl::ShowBase, .keepLeadingZeros = true,
     .text = "000000000010"},
    {.kind = Kind::Uint32, .integer = 8, .flags = Xtl::Octal, .text = "10"},
    {.kind = Kind::Int8, .integer = -1, .flags = Xtl::Octal, .text = "377"},
    {.kind = Kind::Int16, .integer = -1, .flags = Xtl::Octal, .keepLeadingZeros = true, .text = "177777"},
    {.kind = Kind::Uint32, .integer = 8, .flags = Xtl::Octal, .width = 5, .fill = '_', .text = "___10"},
    // Truth values.
    {.kind = Kind::Bool, .integer = 1, .text = "1"},
    {.kind = Kind::Bool, .integer = 0, .flags = Xtl::ShowPositive, .text = "+0"},
    {.kind = Kind::Bool, .integer = 1, .flags = Xtl::BoolAsWords, .width = 6, .text = "  true"},
    {.kind = Kind::Bool, .integer = 0, .flags = Xtl::BoolAsWords | Xtl::AlignLeft, .width = 6, .text = "false "},
    {.kind = Kind::Bool, .integer = 1, .flags = Xtl::Hexadecimal | Xtl::ShowBase, .text = "0x1"},
    {.kind = Kind::Bool, .integer = 1, .flags = Xtl::Octal | Xtl::ShowBase, .text = "01"},
    // Floating point through the printf-style forms.
    {.kind = Kind::Double, .real = 1.5, .text = "1.5"},
    {.kind = Kind::Double, .real = 1.5, .flags = Xtl::Fixed, .precision = 2, .text = "1.50"},
    {.kind = Kind::Double, .real = 1.5, .flags = Xtl::Fixed | Xtl::ShowPositive, .text = "+1.500000"},
    {.kind = Kind::Double, .real = 1.5, .flags = Xtl::Fixed | Xtl::UpperCase, .precision = -1, .text = "1.500000"},
    {.kind = Kind::Double, .real = 12345.678, .flags = Xtl::Scientific | Xtl::UpperCase, .precision = 2,
     .text = "1.23E+004"},
    {.kind = Kind::Double, .real = 2.0, .flags = Xtl::ShowPoint, .precision = 3, .text = "2."},
    {.kind = Kind::Double, .real = 1e-7, .flags = Xtl::UpperCase, .text = "1E-007"},
    {.kind = Kind::Double, .real = nan, .text = "NaN"},
    {.kind = Kind::Double, .real = -infinity, .text = "inf"},
    {.kind = Kind::Double, .real = infinity, .width = 5, .fill = '*', .centre = true, .text = "*inf*"},
    {.kind = Kind::Double, .real = -0.25, .width = 7, .text = "  -0.25"},
    {.kind = Kind::Double, .real = -10.0, .precision = 0, .text = "-10"},
};

// Runs one row on a new stream and returns the text shown. The checks on the stream's state sit
// here, so they hold for every row and every unit type.
template <class C>
std::string print(const PrinterCase& c)
{
    UnitStream<C> out;
    Xtl::FormatSpec<C> spec;
    spec.m_flags = c.flags;
    spec.m_width = c.width;
    spec.m_precision = c.precision;
    spec.m_fill = c.fill;
    spec.m_centre = c.centre;
    spec.m_binary = c.binary;
    spec.m_keepLeadingZeros = c.keepLeadingZeros;
    // The record only points at the stream, which is declared first and so outlives it.
    spec.m_stream = &out.stream;

    const bool truth = c.integer != 0;
    // The printers get the address of the value, so each needs a variable of exactly its own
    // width. The cast keeps the low bits: -1 becomes 65535 as u16 and 18446744073709551615 as u64.
    const auto i8 = static_cast<std::int8_t>(c.integer);
    const auto i16 = static_cast<std::int16_t>(c.integer);
    const auto i32 = static_cast<std::int32_t>(c.integer);
    const auto i64 = static_cast<std::int64_t>(c.integer);
    const auto u8 = static_cast<std::uint8_t>(c.integer);
    const auto u16 = static_cast<std::uint16_t>(c.integer);
    const auto u32 = static_cast<std::uint32_t>(c.integer);
    const auto u64 = static_cast<std::uint64_t>(c.integer);
    // All printers take the value through the same pointer type, so the compiler cannot notice a
    // kind paired with the wrong variable. A new kind needs a variable of its type above and a
    // case here.
    switch (c.kind) {
    case Kind::Bool: Xtl::formatBool(spec, out.stream, &truth); break;
    case Kind::Int8: Xtl::formatInt8(spec, out.stream, &i8); break;
    case Kind::Int16: Xtl::formatInt16(spec, out.stream, &i16); break;
    case Kind::Int32: Xtl::formatInt32(spec, out.stream, &i32); break;
    case Kind::Int64: Xtl::formatInt64(spec, out.stream, &i64); break;
    case Kind::Uint8: Xtl::formatUint8(spec, out.stream, &u8); break;
    case Kind::Uint16: Xtl::formatUint16(spec, out.stream, &u16); break;
    case Kind::Uint32: Xtl::formatUint32(spec, out.stream, &u32); break;
    case Kind::Uint64: Xtl::formatUint64(spec, out.stream, &u64); break;
    case Kind::Double: Xtl::formatDouble(spec, out.stream, &c.real); break;
    }
    // Every printer leaves the stream as it found it.
    EXPECT_EQ(0, out.stream.width());
    // These are the flags a new standard stream starts with. Whatever a printer sets from the
    // record, such as hex or left, must be undone before it returns.
    EXPECT_EQ(std::ios_base::skipws | std::ios_base::dec, out.stream.flags());
    EXPECT_EQ(static_cast<C>(' '), out.stream.fill());
    return out.text();
}

template <class C>
class ValuePrinters : public ::testing::Test {};
TYPED_TEST_SUITE(ValuePrinters, UnitText::UnitTypes);

TYPED_TEST(ValuePrinters, NumbersAndTruthValues)
{
    // Counts from zero through printerCases and appears in the failure message; inserting a row
    // shifts the numbers of those after it.
    int row = 0;
    for (const PrinterCase& c : printerCases) {
        EXPECT_EQ(c.text, print<TypeParam>(c)) << "row " << row;
        ++row;
    }
}

// Prints one byte with the record's width and centring. The fill is a star, so padding stands out
// from blanks, and with width 0 it does not show.
template <class C>
std::string printChar8(char byte, int width = 0, bool centre = false)
{
    UnitStream<C> out;
    Xtl::FormatSpec<C> spec;
    spec.m_width = width;
    spec.m_centre = centre;
    spec.m_fill = '*';
    Xtl::formatChar8(spec, out.stream, &byte);
    return out.text();
}

// Takes the code point as a plain integer so that values past the Unicode range can be passed too.
// An exception from the printer passes straight through to the caller, which the EXPECT_THROW
// checks rely on.
template <class C>
std::string printChar32(std::int32_t code, int width = 0, bool centre = false)
{
    UnitStream<C> out;
    Xtl::FormatSpec<C> spec;
    spec.m_width = width;
    spec.m_centre = centre;
    spec.m_fill = '*';
    const Char32 character = static_cast<Char32>(code);
    Xtl::formatChar32(spec, out.stream, &character);
    return out.text();
}

TYPED_TEST(ValuePrinters, EightBitCharacters)
{
    using C = TypeParam;
    // Negative where char is signed, which makes it the value that reveals sign extension.
    const char high = static_cast<char>(0xFF);
    if constexpr (std::is_same_v<C, char>) {
        EXPECT_EQ("A", printChar8<C>('A'));
        EXPECT_EQ("{ff}", printChar8<C>(high));
        EXPECT_EQ("**A", printChar8<C>('A', 3));
        // One unit in four places leaves three stars, one before and two after.
        EXPECT_EQ("*A**", printChar8<C>('A', 4, true));
    } else if constexpr (std::is_same_v<C, char16_t>) {
        // On a UTF-16 stream the byte comes out as a decimal number, not as a character: A is 65.
        EXPECT_EQ("65", printChar8<C>('A'));
        // The byte is sign-extended to 16 bits before it is printed, so 0xFF becomes 0xFFFF, or
        // 65535, and not 255.
        EXPECT_EQ("65535", printChar8<C>(high));
        EXPECT_EQ("**65", printChar8<C>('A', 4));
        EXPECT_EQ("*65**", printChar8<C>('A', 5, true));
    } else {
        EXPECT_EQ("A", printChar8<C>('A'));
        // Here the byte stays a character, but sign extension fills all 32 bits of the unit.
        EXPECT_EQ("{ffffffff}", printChar8<C>(high));
        EXPECT_EQ("**A", printChar8<C>('A', 3));
        EXPECT_EQ("*A**", printChar8<C>('A', 4, true));
    }
}

TYPED_TEST(ValuePrinters, CodePoints)
{
    using C = TypeParam;
    EXPECT_EQ("z", printChar32<C>('z'));
    if constexpr (std::is_same_v<C, char>) {
        // The narrow stream looks the code point up in Windows-1252, where the euro sign is byte
        // 0x80.
        EXPECT_EQ("{80}", printChar32<C>(0x20AC));
        // A code point without a byte in the code page is written as a hexadecimal character
        // reference.
        EXPECT_EQ("&#x263A;", printChar32<C>(0x263A));
        // The stream pads the reference as one text.
        EXPECT_EQ("**&#x263A;", printChar32<C>(0x263A, 10));
        // 0x10FFFF is the last code point, so this is the first value that must be refused.
        EXPECT_THROW(printChar32<C>(0x110000), std::invalid_argument);
    } else if constexpr (std::is_same_v<C, char16_t>) {
        EXPECT_EQ("{263a}", printChar32<C>(0x263A));
        // A code point above 0xFFFF becomes a surrogate pair. 0x1F600 less 0x10000 is 0xF600; its
        // upper bits, 0x3D, give 0xD83D and its lower ten bits, 0x200, give 0xDE00.
        EXPECT_EQ("{d83d}{de00}", printChar32<C>(0x1F600));
        // The pair counts as two units of the width, so four places leave one star on each side.
        EXPECT_EQ("*{d83d}{de00}*", printChar32<C>(0x1F600, 4, true));
        EXPECT_THROW(printChar32<C>(0x110000), std::invalid_argument);
    } else {
        EXPECT_EQ("{1f600}", printChar32<C>(0x1F600));
        // The same code point is a single unit here, and three places leave two stars.
        EXPECT_EQ("**{1f600}", printChar32<C>(0x1F600, 3));
    }
}

TEST(ValuePrinters, Utf32StringsGoOneCharacterAtATime)
{
    UnitStream<Char32> out;
    // Only the first character uses up the width and gets two stars; the second follows unpadded.
    // Padding the string as a whole would give one star.
    out.stream.width(3);
    out.stream.fill(static_cast<Char32>('*'));
    // The empty Char32 at the end is the terminator; writeUtf32String is given no length.
    const Char32 text[] = {static_cast<Char32>('a'), static_cast<Char32>(0x1F600), Char32{}};
    Xtl::writeUtf32String(out.stream, text);
    EXPECT_EQ("**a{1f600}", out.text());
}

TEST(ValuePrinters, PrintersFitOneTableType)
{
    // Filling these arrays is itself a check: they compile only if printers for different value
    // types share one signature for a given stream unit.
    const Xtl::ValuePrinter<char> narrow[] = {Xtl::formatBool<char>, Xtl::formatInt8<char>, Xtl::formatDouble<char>};
    const Xtl::ValuePrinter<Char32> wide[] = {Xtl::formatChar8<Char32>, Xtl::formatChar32<Char32>};
    UnitStream<char> out;
    Xtl::FormatSpec<char> spec;
    const double half = 0.5;
    // Index 2 is formatDouble, so the argument must point at a double. m_stream is not set here,
    // and the text still arrives in the stream passed as an argument.
    narrow[2](spec, out.stream, &half);
    EXPECT_EQ("0.5", out.text());
    EXPECT_NE(nullptr, wide[1]);
}

} // namespace
