/*
 * Checks Lang::Varchar, a fixed field of N bytes that holds UTF-8 text and has a terminator only
 * when the text is shorter than the field. The tests assign narrow text or UTF-8, then compare the
 * length, the converted string and the raw bytes, since bytes behind the terminator are part of
 * the expected result too. Failed assignments are checked to throw and to leave the earlier
 * content in place.
 */
#include "Lang/NullPointerException.h"
#include "Lang/Varchar.h"
#include "Xtl/VarcharCast.h"
#include "Support/ThrowSite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

using Lang::Platform::Utf8;

namespace {

template <std::size_t N>
using Field = Lang::Varchar<N, Utf8>;

template <std::size_t N>
std::string bytesOf(const Field<N>& field)
{
    // Copies all N bytes, including zeros and leftovers behind the terminator, which a C string
    // copy would lose.
    return std::string(field.data(), N);
}

template <std::size_t N>
Field<N> fieldOf(const char* text)
{
    Field<N> field;
    field.assign(text);
    return field;
}

} // namespace

TEST(Varchar, IsExactlyNBytes)
{
    static_assert(sizeof(Field<32>) == 32);
    static_assert(sizeof(Field<64>) == 64);
    static_assert(sizeof(Field<256>) == 256);
    static_assert(sizeof(Field<257>) == 257);
    // Alignment 1 is what lets an odd size such as 257 stand without padding.
    static_assert(alignof(Field<257>) == 1);
    static_assert(std::is_trivially_copyable_v<Field<256>>);
    EXPECT_EQ(bytesOf(Field<32>()), std::string(32, '\0'));
}

TEST(Varchar, TerminatedOnlyWhenShorterThanTheField)
{
    // Longer than each field that takes it below, so the cut comes from the field size or the
    // length passed in.
    const std::string text(300, 'x');

    Field<256> full;
    // All 256 bytes are text and no zero follows, so reading data() as a C string would run past
    // the field.
    full.assign(text.c_str());
    EXPECT_EQ(full.length(), 256u);
    EXPECT_EQ(bytesOf(full), std::string(256, 'x'));
    EXPECT_EQ(Xtl::string_cast<Lang::String>(full), std::string(256, 'x'));

    Field<256> shorter;
    // One byte fewer than the field leaves index 255 for the terminator.
    shorter.assign(text.c_str(), 255);
    EXPECT_EQ(shorter.length(), 255u);
    EXPECT_EQ(shorter.data()[255], '\0');

    Field<257> wider;
    wider.assign(text.c_str(), 256);
    EXPECT_EQ(wider.length(), 256u);
    EXPECT_EQ(wider.data()[256], '\0');

    Field<32> empty = fieldOf<32>("abc");
    // An empty text writes a single zero over the 'a'; the 'b' and 'c' stay.
    empty.assign("");
    EXPECT_EQ(empty.length(), 0u);
    EXPECT_EQ(bytesOf(empty).substr(0, 4), std::string("\0bc\0", 4));
}

TEST(Varchar, StoresUtf8OfTheNarrowText)
{
    // The narrow character E9 is one byte on input but takes the two bytes C3 A9 in the field.
    Field<64> accented = fieldOf<64>("\xE9");
    EXPECT_EQ(accented.length(), 2u);
    EXPECT_EQ(bytesOf(accented).substr(0, 3), std::string("\xC3\xA9\0", 3));
    EXPECT_EQ(Xtl::string_cast<Lang::String>(accented), "\xC3\xA9");

    // The nine-character reference is decoded on assignment to the single code point 263A, three
    // bytes in UTF-8.
    Field<64> smiley = fieldOf<64>("&#x263A;");
    EXPECT_EQ(Xtl::string_cast<Lang::String>(smiley), "\xE2\x98\xBA");

    // Text cut where a code point ends exactly at the last byte.
    Field<32> cut;
    // 30 letters plus the two bytes of E9 fill the 32 bytes exactly, so "tail" is dropped without
    // an error.
    cut.assign((std::string(30, 'a') + "\xE9" + "tail").c_str());
    EXPECT_EQ(cut.length(), 32u);
    EXPECT_EQ(Xtl::string_cast<Lang::String>(cut), std::string(30, 'a') + "\xC3\xA9");
}

TEST(Varchar, ShorterTextLeavesTheOldBytesAfterItsTerminator)
{
    Field<32> field = fieldOf<32>("abcdef");
    field.assign("abc");
    // The terminator lands on the 'd' at index 3, and "ef" remains behind it.
    EXPECT_EQ(bytesOf(field).substr(0, 7), std::string("abc\0ef\0", 7));
    EXPECT_EQ(Xtl::string_cast<Lang::String>(field), "abc");
}

TEST(Varchar, StraddlingCharacterThrowsAndLeavesTheFieldAsItWas)
{
    Field<256> field = fieldOf<256>("before");
    const std::string original = bytesOf(field);
    // 255 letters leave one byte, but E9 needs two. Here assign throws instead of cutting, unlike
    // assignUtf8, which cuts before such a character.
    const std::string text = std::string(255, 'a') + "\xE9";
    try {
        field.assign(text.c_str());
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "insufficient space for UTF-32 to UTF-8 conversion");
    }
    // All 256 bytes are compared, so a partly written field would be noticed even behind the
    // terminator.
    EXPECT_EQ(bytesOf(field), original);
}

TEST(Varchar, NullTextThrowsInBothForms)
{
    Field<256> field = fieldOf<256>("kept");
    // Form 0 is the terminated text, form 1 the text with a length. Null is refused even with
    // length 0.
    for (int form = 0; form < 2; ++form) {
        try {
            if (form == 0)
                field.assign(nullptr);
            else
                field.assign(nullptr, 0);
            FAIL();
        } catch (const Lang::NullPointerException& e) {
            EXPECT_STREQ(e.what(), "NULL string parameter");
            EXPECT_EQ(Testing::functionOf(e), "Lang::Varchar<256,class Lang::Platform::Utf8>::assign");
        }
    }
    EXPECT_EQ(Xtl::string_cast<Lang::String>(field), "kept");
    EXPECT_EQ(Lang::typeName<Field<32>>(), "class Lang::Varchar<32,class Lang::Platform::Utf8>");
}

TEST(Varchar, AssignFromItsOwnBytes)
{
    Field<32> field = fieldOf<32>("abcdef");
    // Source and target overlap: bytes 2 to 4, "cde", move to the front of the same field.
    field.assign(field.data() + 2, 3);
    EXPECT_EQ(Xtl::string_cast<Lang::String>(field), "cde");
}

TEST(Varchar, CompareByUnsignedBytesThenLength)
{
    struct Case {
        const char* left;
        const char* right;
        int expected;
    };
    // A differing byte gives -1 or 1, while a common prefix gives the difference in length: "a"
    // against "abcd" is 1 - 4 = -3. E9 is stored as C3 A9, and C3 is above 'z' (7A) only when
    // bytes are compared as unsigned.
    const Case cases[] = {
        {"ab", "abc", -1}, {"abd", "abc", 1}, {"", "", 0}, {"abc", "abc", 0},
        {"a", "abcd", -3}, {"\xE9", "z", 1},  {"b", "a", 1}, {"abcd", "", 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fieldOf<64>(c.left).compare(fieldOf<64>(c.right)), c.expected) << c.left << " / " << c.right;

    Field<256> full;
    full.assign(std::string(300, 'x').c_str());
    // The first byte matches and the shorter text ends there, so the result is 256 - 1 = 255.
    EXPECT_EQ(full.compare(fieldOf<256>("x")), 255);
}

TEST(Varchar, ConstantTextIsTheLiteralWithAZeroTail)
{
    constexpr Field<8> empty;
    constexpr Field<8> text("abc");
    // The four letters fill the field, and the literal's own terminating zero is left out.
    constexpr Field<4> exact("abcd");
    EXPECT_EQ(bytesOf(empty), std::string(8, '\0'));
    EXPECT_EQ(bytesOf(text), std::string("abc\0\0\0\0\0", 8));
    EXPECT_EQ(bytesOf(exact), "abcd");
    EXPECT_EQ(exact.length(), 4u);

    // A literal that does not fit is refused at compile time.
    static_assert(std::is_constructible_v<Field<4>, const char(&)[5]>);
    // The array size counts the terminating zero, so [5] holds four characters and fits, while [6]
    // holds five.
    static_assert(!std::is_constructible_v<Field<4>, const char(&)[6]>);
}

TEST(Varchar, Utf8AssignKeepsBytesAndCutsOnlyBetweenCodePoints)
{
    struct Case {
        const char* name;
        std::string text;
        std::string bytes; // the first bytes of the field
        std::size_t length;
    };
    const std::string euro = "\xE2\x82\xAC"; // one code point of three bytes
    // In the third case 6 + 3 = 9 bytes would exceed the field of 8, so the text ends after six
    // letters and a terminator follows at index 6. In the second case 5 + 3 = 8 fits exactly and
    // has no terminator.
    const Case cases[] = {
        {"short text kept as it is", "a" + euro, "a" + euro + std::string(1, '\0'), 4},
        {"exactly the field", std::string(5, 'x') + euro, std::string(5, 'x') + euro, 8},
        {"cut before a code point that would cross the end", std::string(6, 'x') + euro + "y",
         std::string(6, 'x') + std::string(1, '\0'), 6},
        {"ASCII cut at the end", std::string(10, 'z'), std::string(8, 'z'), 8},
    };
    for (const Case& c : cases) {
        Field<8> field;
        // Eight characters fill the field beforehand, so a zero found later was written by
        // assignUtf8.
        field.assign("old text");
        field.assignUtf8(c.text.data(), c.text.size());
        EXPECT_EQ(field.length(), c.length) << c.name;
        EXPECT_EQ(bytesOf(field).substr(0, c.bytes.size()), c.bytes) << c.name;
    }
    Field<8> field;
    try {
        field.assignUtf8(nullptr, 1);
        FAIL();
    } catch (const Lang::NullPointerException& e) {
        EXPECT_STREQ(e.what(), "NULL string parameter");
        EXPECT_EQ(Testing::functionOf(e), "Lang::Varchar<8,class Lang::Platform::Utf8>::assignUtf8");
    }
}
