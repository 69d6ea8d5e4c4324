/*
 * Tests the character facet that Xtl::unitLocale supplies for char16_t and Char32. Tables of plain
 * integer code points are turned into units by the fixture, so both types run the same rows
 * through classification, case change, widening and narrowing. Classification and case change stop
 * at ASCII, while widening and narrowing go through Windows-1252.
 */
#include "Xtl/UnitCtype.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <locale>

namespace {

template <class C>
class UnitCtypeTest : public ::testing::Test {
protected:
    static const std::ctype<C>& facet() { return std::use_facet<std::ctype<C>>(Xtl::unitLocale<C>()); }
    static C unit(std::int32_t value) { return static_cast<C>(value); }
};

using WideUnits = ::testing::Types<char16_t, Char32>;
// char is left out because the standard library already has its own std::ctype<char>.
TYPED_TEST_SUITE(UnitCtypeTest, WideUnits);

// Only ASCII is classified: no unit beyond 0x7F is a blank, letter or digit.
TYPED_TEST(UnitCtypeTest, ClassifiesAsciiOnly)
{
    using std::ctype_base;
    const auto& f = TestFixture::facet();
    const struct {
        std::int32_t value;
        ctype_base::mask mask;
        bool expected;
    } cases[] = {
        {' ', ctype_base::space, true},  {'\t', ctype_base::space, true},  {'a', ctype_base::alpha, true},
        {'7', ctype_base::digit, true},  {'F', ctype_base::xdigit, true},  {'a', ctype_base::digit, false},
        {0xA0, ctype_base::space, false}, {0x3000, ctype_base::space, false}, {0xE9, ctype_base::alpha, false},
        {0x0660, ctype_base::digit, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.is(c.mask, TestFixture::unit(c.value)), c.expected) << c.value;

    const TypeParam text[] = {TestFixture::unit(' '), TestFixture::unit(0xA0), TestFixture::unit('x')};
    // 0xA0 does not count as a blank, so scan_not stops at index 1; scan_is passes over it as
    // well, since it is no letter either, and finds the x at index 2.
    EXPECT_EQ(f.scan_not(ctype_base::space, text, text + 3), text + 1);
    EXPECT_EQ(f.scan_is(ctype_base::alpha, text, text + 3), text + 2);
}

TYPED_TEST(UnitCtypeTest, ChangesTheCaseOfAsciiLettersOnly)
{
    const auto& f = TestFixture::facet();
    // 0xE9 and 0xC9 are the small and capital form of one accented letter, and both must come back
    // unchanged.
    const struct {
        std::int32_t value;
        std::int32_t upper;
        std::int32_t lower;
    } cases[] = {
        {'a', 'A', 'a'}, {'Z', 'Z', 'z'}, {'1', '1', '1'}, {0xE9, 0xE9, 0xE9}, {0xC9, 0xC9, 0xC9},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(f.toupper(TestFixture::unit(c.value)), TestFixture::unit(c.upper)) << c.value;
        EXPECT_EQ(f.tolower(TestFixture::unit(c.value)), TestFixture::unit(c.lower)) << c.value;
    }
}

// Widening reads a byte as Windows-1252; narrowing gives the byte back, or
// the default for a code point the code page lacks.
TYPED_TEST(UnitCtypeTest, WidensAndNarrowsThroughWindows1252)
{
    const auto& f = TestFixture::facet();
    // Each pair must hold in both directions. 0x81 has no character in Windows-1252 and maps to
    // the code point of the same value.
    const struct {
        unsigned char byte;
        std::int32_t value;
    } cases[] = {{'a', 'a'}, {0x80, 0x20AC}, {0x81, 0x81}, {0x9F, 0x178}, {0xE9, 0xE9}, {'&', '&'}};
    for (const auto& c : cases) {
        EXPECT_EQ(f.widen(static_cast<char>(c.byte)), TestFixture::unit(c.value)) << int(c.byte);
        EXPECT_EQ(f.narrow(TestFixture::unit(c.value), '?'), static_cast<char>(c.byte)) << c.value;
    }
    // Code point 0x80 cannot be narrowed although byte 0x80 exists, because that byte stands for
    // 0x20AC.
    for (std::int32_t lacking : {0x80, 0x263A, 0xFFFF})
        EXPECT_EQ(f.narrow(TestFixture::unit(lacking), '?'), '?') << lacking;
}

TEST(UnitCtype, NarrowsValuesOutsideUnicodeToTheDefault)
{
    // Only Char32 can hold these values: a char16_t would cut 0x110000 down to 0, which is a
    // different test.
    const auto& f = std::use_facet<std::ctype<Char32>>(Xtl::unitLocale<Char32>());
    EXPECT_EQ(f.narrow(static_cast<Char32>(-1), '?'), '?');
    EXPECT_EQ(f.narrow(static_cast<Char32>(0x110000), '?'), '?');
}

} // namespace
