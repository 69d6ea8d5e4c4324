/*
 * Checks a set of format fields and their effect on a stream: applied and undone again, used to
 * write a hexadecimal number, and used to pad a text. Each test is repeated for each unit type,
 * and UnitStream gives back what was written as a narrow text in which special units appear as
 * {hex}. A spec remembers the stream's former settings when it is applied, so restoreStream has to
 * follow applyToStream on the same object.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "Xtl/FormatSpec.h"
#include "Xtl/UnitStream.h"
#include "Xtl/ValuePrinters.h"

namespace {

using UnitText::UnitStream;
using UnitText::widen;

// The fixture has the same name as the class under test, so the tests write Xtl::FormatSpec when
// they mean the latter.
template <class C>
class FormatSpec : public ::testing::Test {};
TYPED_TEST_SUITE(FormatSpec, UnitText::UnitTypes);

TYPED_TEST(FormatSpec, Defaults)
{
    Xtl::FormatSpec<TypeParam> spec;
    EXPECT_FALSE(spec.m_binary);
    EXPECT_FALSE(spec.m_centre);
    EXPECT_FALSE(spec.m_keepLeadingZeros);
    EXPECT_EQ(0, spec.m_width);
    EXPECT_EQ(6, spec.m_precision);
    EXPECT_EQ(0x20, spec.m_fill);
    EXPECT_EQ(0u, spec.m_flags);
    EXPECT_EQ(nullptr, spec.m_stream);
    EXPECT_EQ(widen<TypeParam>("inf"), spec.m_infinity);
    EXPECT_EQ(widen<TypeParam>("NaN"), spec.m_nan);

    // A negative precision holds a number of bits: 16 bits become -16, which writeNumber shows as
    // at least four hexadecimal digits.
    Xtl::FormatSpec<TypeParam> hex = Xtl::FormatSpec<TypeParam>::hex(16, true, false);
    EXPECT_TRUE(hex.m_keepLeadingZeros);
    EXPECT_EQ(-16, hex.m_precision);
    EXPECT_EQ(static_cast<std::uint32_t>(Xtl::Hexadecimal | Xtl::ShowBase), hex.m_flags);
    Xtl::FormatSpec<TypeParam> copy = hex;
    EXPECT_EQ(hex.m_flags, copy.m_flags);
    EXPECT_EQ(hex.m_nan, copy.m_nan);
}

TYPED_TEST(FormatSpec, ApplyAndRestore)
{
    using C = TypeParam;
    UnitStream<C> out;
    // Each setting is given a value other than its default, so that the restore at the end cannot
    // pass by accident.
    out.stream.flags(std::ios_base::hex | std::ios_base::showbase);
    out.stream.width(3);
    out.stream.precision(2);
    out.stream.fill(static_cast<C>('#'));

    Xtl::FormatSpec<C> spec;
    // 0x10000 stands for no stream flag here: after applying, the stream has left and showpos and
    // nothing else. Its earlier hex and showbase are replaced, not added to.
    spec.m_flags = Xtl::AlignLeft | Xtl::ShowPositive | 0x10000u;
    spec.m_width = 9;
    // A negative precision is a bit count and means nothing to the stream, which gets the default
    // of 6 in its place.
    spec.m_precision = -4;
    // The fill is wider than two of the unit types, so the stream receives only its low bits: 0x3A
    // for char and 0x263A for char16_t.
    spec.m_fill = 0x1263A;
    spec.applyToStream(out.stream);
    EXPECT_EQ(std::ios_base::left | std::ios_base::showpos, out.stream.flags());
    EXPECT_EQ(9, out.stream.width());
    EXPECT_EQ(6, out.stream.precision());
    if constexpr (std::is_same_v<C, char>)
        EXPECT_EQ(static_cast<C>(0x3A), out.stream.fill());
    else if constexpr (std::is_same_v<C, char16_t>)
        EXPECT_EQ(static_cast<C>(0x263A), out.stream.fill());
    else
        EXPECT_EQ(static_cast<C>(0x1263A), out.stream.fill());

    spec.restoreStream(out.stream);
    EXPECT_EQ(std::ios_base::hex | std::ios_base::showbase, out.stream.flags());
    EXPECT_EQ(3, out.stream.width());
    EXPECT_EQ(2, out.stream.precision());
    EXPECT_EQ(static_cast<C>('#'), out.stream.fill());
}

TYPED_TEST(FormatSpec, WriteNumberInHexadecimal)
{
    using C = TypeParam;
    struct Case {
        int bits;
        bool showBase;
        bool upper;
        std::uint32_t value;
        const char* text;
    };
    // The bit count is a minimum, so 5 in 16 bits is padded to 0005, while 0x12345 needs more and
    // is shown with six digits, not five. The upper flag changes the digits and leaves the prefix
    // as 0x.
    const Case cases[] = {
        {16, true, false, 4248, "0x1098"},
        {16, true, false, 5, "0x0005"},
        {32, true, false, 4248, "0x00001098"},
        {32, true, true, 255, "0x000000FF"},
        {16, true, true, 4096, "0x1000"},
        {16, true, true, 0x12345, "0x012345"},
        {16, false, false, 0xABCDEF01u, "abcdef01"},
        {8, false, true, 0, "00"},
    };
    for (const Case& c : cases) {
        UnitStream<C> out;
        Xtl::FormatSpec<C> spec = Xtl::FormatSpec<C>::hex(c.bits, c.showBase, c.upper);
        spec.writeNumber(out.stream, c.value);
        EXPECT_EQ(c.text, out.text()) << c.bits << " " << c.value;
    }
}

TYPED_TEST(FormatSpec, BitCounts)
{
    using C = TypeParam;
    Xtl::FormatSpec<C> spec;
    spec.m_flags = Xtl::Hexadecimal;
    // With no bit count set, the precision still being 6, the full width of the type is used.
    EXPECT_EQ(32, Xtl::bitsForDigits(spec, std::uint32_t{1}));
    // Five bits are rounded up to whole hexadecimal digits and raised to what the value needs:
    // 0xFF takes 8 bits, 0x100 needs 9 and gets 12. A request for 40 is held to the 32 of the
    // type.
    spec.m_precision = -5;
    EXPECT_EQ(8, Xtl::bitsForDigits(spec, std::uint32_t{0xFF}));
    EXPECT_EQ(12, Xtl::bitsForDigits(spec, std::uint32_t{0x100}));
    EXPECT_EQ(32, Xtl::bitsForDigits(spec, std::uint32_t{0xFFFFFFFF}));
    EXPECT_EQ(16, Xtl::bitsForDigits(spec, std::int16_t{-1}));
    spec.m_precision = -40;
    EXPECT_EQ(32, Xtl::bitsForDigits(spec, std::uint32_t{1}));
    // An octal digit covers three bits, so 7 becomes 9 and a full 32-bit value gives 33, more than
    // the type has.
    spec.m_flags = Xtl::Octal;
    spec.m_precision = -7;
    EXPECT_EQ(9, Xtl::bitsForDigits(spec, std::uint8_t{5}));
    EXPECT_EQ(9, Xtl::bitsForDigits(spec, std::uint8_t{0xFF}));
    spec.m_precision = -31;
    EXPECT_EQ(33, Xtl::bitsForDigits(spec, std::uint32_t{0xFFFFFFFF}));
    // Without a base flag each digit is one bit: 5 is 101 and needs 3, although only 1 was asked
    // for.
    spec.m_flags = 0;
    spec.m_precision = -1;
    EXPECT_EQ(3, Xtl::bitsForDigits(spec, std::uint8_t{5}));
    EXPECT_EQ(64, Xtl::bitsForDigits(spec, std::numeric_limits<std::uint64_t>::max()));
}

TYPED_TEST(FormatSpec, PaddedWrite)
{
    using C = TypeParam;
    const std::basic_string<C> abc = widen<C>("abc");
    struct Case {
        int width;
        bool centre;
        std::uint32_t flags;
        const char* text;
    };
    // When centring leaves an odd number of fills, the extra one goes to the right: 6 - 3 = 3 is
    // split into 1 and 2. Centring wins over AlignLeft, and a width smaller than the text does not
    // cut it.
    const Case cases[] = {
        {7, true, 0, "**abc**"},
        {6, true, 0, "*abc**"},
        {6, false, Xtl::AlignLeft, "abc***"},
        {6, false, 0, "***abc"},
        {6, true, Xtl::AlignLeft, "*abc**"},
        {3, true, 0, "abc"},
        {2, false, 0, "abc"},
    };
    for (const Case& c : cases) {
        UnitStream<C> out;
        Xtl::FormatSpec<C> spec;
        spec.m_width = c.width;
        spec.m_centre = c.centre;
        spec.m_flags = c.flags;
        spec.m_fill = '*';
        spec.writePadded(out.stream, abc.c_str());
        EXPECT_EQ(c.text, out.text()) << c.width << " " << c.centre;
    }

    UnitStream<C> smiles;
    Xtl::FormatSpec<C> spec;
    spec.m_width = 5;
    // The width counts fill characters, not units. 5 - 3 = 2 fills are written, each as an
    // eight-character reference in the narrow stream.
    spec.m_fill = 0x263A;
    spec.writePadded(smiles.stream, abc.c_str());
    if constexpr (std::is_same_v<C, char>)
        EXPECT_EQ("&#x263A;&#x263A;abc", smiles.text());
    else
        EXPECT_EQ("{263a}{263a}abc", smiles.text());

    UnitStream<C> wide;
    // Beyond 0xFFFF a fill takes two 16-bit units but still counts as one position, so two pairs
    // appear.
    spec.m_fill = 0x1F600;
    spec.writePadded(wide.stream, abc.c_str());
    if constexpr (std::is_same_v<C, char>)
        EXPECT_EQ("&#x1F600;&#x1F600;abc", wide.text());
    else if constexpr (std::is_same_v<C, char16_t>)
        EXPECT_EQ("{d83d}{de00}{d83d}{de00}abc", wide.text());
    else
        EXPECT_EQ("{1f600}{1f600}abc", wide.text());

    UnitStream<C> bad;
    // One past the last code point, 0x10FFFF.
    spec.m_fill = 0x110000;
    EXPECT_THROW(spec.writePadded(bad.stream, abc.c_str()), std::invalid_argument);
}

} // namespace
