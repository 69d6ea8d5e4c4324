/*
 * Checks the character traits and string operations that std::basic_string needs for Char32. The
 * u32 helper turns plain integers into strings, so code points outside ASCII can be written as
 * numbers.
 */
#include "Lang/Strings.h"

#include <gtest/gtest.h>

namespace {

Lang::StringUtf32 u32(std::initializer_list<std::int32_t> units)
{
    Lang::StringUtf32 s;
    for (auto u : units)
        s.push_back(static_cast<Char32>(u));
    return s;
}

TEST(Char32Traits, EofIsNeverACharacter)
{
    using T = std::char_traits<Char32>;
    // The value -1 matters most: an eof of -1 in a 32-bit int_type would equal this character.
    for (std::int32_t v : {0, 1, 0x10FFFF, -1, INT32_MIN, INT32_MAX}) {
        auto c = static_cast<Char32>(v);
        EXPECT_FALSE(T::eq_int_type(T::to_int_type(c), T::eof())) << v;
        EXPECT_EQ(T::to_char_type(T::to_int_type(c)), c) << v;
    }
    EXPECT_FALSE(T::eq_int_type(T::not_eof(T::eof()), T::eof()));
}

TEST(Char32Traits, StringOperations)
{
    Lang::StringUtf32 s = u32({'a', 'b', 0x1F600, 'c'});
    EXPECT_EQ(s.size(), 4u);
    EXPECT_EQ(s.find(static_cast<Char32>(0x1F600)), 2u);
    EXPECT_LT(u32({'a', 'b'}), u32({'a', 'c'}));
    EXPECT_LT(u32({'a'}), u32({'a', 'a'}));
    // Inserting "ab?c" into itself after its first character gives "a" + "ab?c" + "b?c", eight
    // units, so the source must survive being moved.
    s.insert(1, s); // overlapping move
    EXPECT_EQ(s, u32({'a', 'a', 'b', 0x1F600, 'c', 'b', 0x1F600, 'c'}));
    const Char32 zeroTerminated[] = {Char32{'x'}, Char32{'y'}, Char32{}};
    EXPECT_EQ(std::char_traits<Char32>::length(zeroTerminated), 2u);
}

} // namespace
