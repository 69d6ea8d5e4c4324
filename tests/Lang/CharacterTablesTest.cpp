/*
 * Checks two lookups by code point: casePartner, which gives the other case of a character, and
 * flags, which gives its properties as a bit set, with has as the test of a single property. The
 * expected values follow Unicode 5.2, so characters assigned later have no flags and later case
 * pairs are absent.
 */
#include "Lang/CharacterTables.h"

#include <gtest/gtest.h>

namespace {

using T = Lang::CharacterTables;

// The relation need not be mutual. 0x39C leads to 0x3BC, but 0x3BC leads to 0xB5, the lowest code
// point that folds to it. A character without a partner, such as '1', is returned unchanged.
TEST(CharacterTables, CasePartners)
{
    struct Case {
        std::uint32_t from, to;
    };
    const Case cases[] = {
        {'A', 'a'},         {'a', 'A'},         {'Z', 'z'},         {'z', 'Z'},
        {0xB5, 0x3BC},      {0x3BC, 0xB5},      {0x39C, 0x3BC},     {0xDF, 0x1E9E},
        {0x1E9E, 0xDF},     {0x3C2, 0x3C3},     {0x3C3, 0x3A3},     {0x3A3, 0x3C3},
        {0x17F, 's'},       {'s', 'S'},         {0x100, 0x101},     {0x101, 0x100},
        {0x12F, 0x12E},     {0x130, 0x130},     {0x178, 0xFF},      {0xFF, 0x178},
        {0x10400, 0x10428}, {0x1044F, 0x10427}, {0x10450, 0x10450}, {'1', '1'},
        {0x13A0, 0x13A0},   // its lower-case partner came after 5.2
        {0x10A0, 0x2D00},   {0x2D00, 0x10A0},   {0xFF21, 0xFF41},   {0x1D400, 0x1D400},
        {0x10FFFF, 0x10FFFF},
        // Several code points fold to one: the lowest of them is its partner.
        {'k', 'K'},         {0x212A, 'k'},      {0x3B9, 0x345},     {0x399, 0x3B9},
        {0x1FBE, 0x3B9},    {0x345, 0x3B9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(T::casePartner(c.from), c.to) << std::hex << c.from;
}

// The comparison is for the whole set, so an extra flag fails as much as a missing one. Unassigned
// and private-use code points give 0, and so does 0xFFFFFFFF, which lies beyond the Unicode range
// and must not be used as a table index.
TEST(CharacterTables, Flags)
{
    struct Case {
        std::uint32_t cp, flags;
    };
    const Case cases[] = {
        {0x00, T::Control},
        {0x09, T::Control | T::WhiteSpace},
        {' ', T::WhiteSpace},
        {'!', T::Punctuation},
        {'+', T::Symbol | T::Math},
        {'7', T::DecimalDigit | T::HexDigit},
        {'A', T::Alphabetic | T::Uppercase | T::HexDigit},
        {'g', T::Alphabetic | T::Lowercase},
        {0xA0, T::WhiteSpace},
        {0xAA, T::Alphabetic | T::Lowercase},
        {0xE9, T::Alphabetic | T::Lowercase},
        {0x3000, T::WhiteSpace},
        {0xFF10, T::DecimalDigit | T::HexDigit},
        {0x4E00, T::Alphabetic},
        {0x1D400, T::Alphabetic | T::Uppercase | T::Math},
        {0x2FA1D, T::Alphabetic},
        {0x2FA1E, 0},
        {0xA7AA, 0}, // assigned after 5.2
        {0x1F600, 0}, // assigned after 5.2
        {0xE000, 0},
        {0x10FFFF, 0},
        {0xFFFFFFFF, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(T::flags(c.cp), c.flags) << std::hex << c.cp;
    EXPECT_TRUE(T::has(0x2028, T::WhiteSpace));
    EXPECT_FALSE(T::has('x', T::Uppercase));
}

} // namespace
