/*
 * Checks the Atom itself: a kind tag beside an eight-byte payload that holds either a small value
 * or an owned text. The tests move from the numeric tags and table indexes through constructors,
 * getters and setters to the copying of texts, and end with the conversion of an Empty atom. Two
 * rules recur: bytes a value does not use are zero, and a text belongs to one atom, so copies get
 * their own storage. Many checks compare the raw payload, since a getter would not show leftover
 * bytes.
 */
#include "Variant/Atom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using Lang::Atom;

// The value a double getter gives when there is no number to read.
const double minusInfinity = -std::numeric_limits<double>::infinity();

// Reads the full eight bytes whatever the kind, so that stale bytes above a small value are seen.
std::uint64_t payloadOf(const Atom& atom)
{
    return atom.payloadAs<std::uint64_t>();
}

// Meant for ASCII: the characters are widened one by one up to the terminating zero. The pointer
// must not be null.
Lang::StringUtf32 u32(const char* ascii)
{
    Lang::StringUtf32 text;
    for (; *ascii; ++ascii)
        text.push_back(static_cast<Char32>(*ascii));
    return text;
}

TEST(AtomLayout, TagsAndTableIndexes)
{
    // Twelve bytes are the eight of the payload plus four for the tag, so there is no padding to
    // align the payload to eight.
    EXPECT_EQ(sizeof(Atom), 12u);
    // The numbers are written out because they are used as data: they index the printer tables and
    // can be passed to convert(). Char32 and StringUtf32 come after Blob, apart from the other
    // characters and texts.
    const std::pair<Atom::Kind, int> tags[] = {
        {Atom::Empty, -1},     {Atom::Bool, 0},     {Atom::Int8, 1},         {Atom::Int16, 2},
        {Atom::Int32, 3},      {Atom::Int64, 4},    {Atom::Uint8, 5},        {Atom::Uint16, 6},
        {Atom::Uint32, 7},     {Atom::Uint64, 8},   {Atom::Char8, 9},        {Atom::Char16, 10},
        {Atom::Float, 11},     {Atom::Double, 12},  {Atom::String8, 13},     {Atom::StringUtf16, 14},
        {Atom::Blob, 15},      {Atom::Char32, 16},  {Atom::StringUtf32, 17},
    };
    for (auto [kind, tag] : tags) {
        EXPECT_EQ(static_cast<int>(kind), tag);
        // The shift by one gives Empty, tag -1, the slot 0 and StringUtf32, tag 17, the slot 18,
        // which is the last of the 19.
        EXPECT_EQ(Atom::tableIndex(kind), static_cast<std::size_t>(tag + 1));
    }
    EXPECT_EQ(Atom::TableSize, 19u);
    // Unknown tags share slot 0 with Empty, which keeps a table lookup in bounds. Plain addition
    // would turn 18 into 19, one past the end, and would overflow on INT32_MAX.
    for (std::int32_t outside : {18, 19, 1000, -2, INT32_MIN, INT32_MAX})
        EXPECT_EQ(Atom::tableIndex(outside), 0u) << outside;
}

TEST(AtomValue, DefaultIsEmptyAndGettersGiveNullValues)
{
    Atom atom;
    EXPECT_EQ(atom.kind(), Atom::Empty);
    EXPECT_EQ(payloadOf(atom), 0u);
    EXPECT_EQ(atom.tableIndex(), 0u);
    EXPECT_FALSE(atom.getBool());
    // Reading an Empty atom is not an error. Signed getters give their minimum, unsigned ones
    // their maximum, floating ones minus infinity, characters zero and texts an empty string, so a
    // caller that must tell these from real values has to look at kind().
    EXPECT_EQ(atom.getInt8(), -128);
    EXPECT_EQ(atom.getInt16(), -32768);
    EXPECT_EQ(atom.getInt32(), INT32_MIN);
    EXPECT_EQ(atom.getInt64(), INT64_MIN);
    EXPECT_EQ(atom.getUint8(), 255u);
    EXPECT_EQ(atom.getUint16(), 65535u);
    EXPECT_EQ(atom.getUint32(), 4294967295u);
    EXPECT_EQ(atom.getUint64(), 18446744073709551615u);
    EXPECT_EQ(atom.getChar8(), 0);
    EXPECT_EQ(atom.getChar16(), 0);
    EXPECT_EQ(atom.getChar32(), Char32{});
    EXPECT_EQ(atom.getFloat(), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(atom.getDouble(), minusInfinity);
    EXPECT_EQ(atom.toString8(), "");
    EXPECT_EQ(atom.toStringUtf16(), u"");
    EXPECT_EQ(atom.toStringUtf32(), Lang::StringUtf32());
}

// Each constructor picks its kind by the argument's type, and the value sits
// in the low bytes of an otherwise zero payload.
TEST(AtomValue, ConstructorsChooseKindAndZeroUnusedPayload)
{
    struct Case {
        Atom atom;
        Atom::Kind kind;
        std::uint64_t payload;
    };
    // Negative values are not sign-extended into the payload: Int8 -1 is 0xFF with seven zero
    // bytes above it. The entries with the L and ul suffixes show that long arguments take the
    // 64-bit kinds. The floating entries are IEEE bit patterns, such as 0x3FC00000 for 1.5f.
    const Case cases[] = {
        {Atom(std::int8_t(-1)), Atom::Int8, 0xFF},
        {Atom(std::int16_t(-2)), Atom::Int16, 0xFFFE},
        {Atom(-3), Atom::Int32, 0xFFFFFFFD},
        {Atom(std::int64_t(-4)), Atom::Int64, 0xFFFFFFFFFFFFFFFC},
        {Atom(-5L), Atom::Int64, 0xFFFFFFFFFFFFFFFB},
        {Atom(std::uint8_t(0xFE)), Atom::Uint8, 0xFE},
        {Atom(std::uint16_t(0xFEDC)), Atom::Uint16, 0xFEDC},
        {Atom(0xFEDCBA98u), Atom::Uint32, 0xFEDCBA98},
        {Atom(0x0123456789ABCDEFul), Atom::Uint64, 0x0123456789ABCDEF},
        {Atom('\xE9'), Atom::Char8, 0xE9},
        {Atom(u'\x263A'), Atom::Char16, 0x263A},
        {Atom(static_cast<Char32>(-1)), Atom::Char32, 0xFFFFFFFF},
        {Atom(1.5f), Atom::Float, 0x3FC00000},
        {Atom(-2.0), Atom::Double, 0xC000000000000000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.atom.kind(), c.kind);
        EXPECT_EQ(payloadOf(c.atom), c.payload) << "kind " << c.kind;
    }
}

TEST(AtomValue, GettersReadTheirOwnKind)
{
    // Many values do not fit the next smaller or the signed type, so a getter of the wrong width
    // would show: -300 is beyond Int8, -70000 beyond Int16 and 60000 beyond a signed 16-bit value.
    // UINT64_MAX - 1 stays clear of the null value UINT64_MAX.
    EXPECT_EQ(Atom(std::int8_t(-7)).getInt8(), -7);
    EXPECT_EQ(Atom(std::int16_t(-300)).getInt16(), -300);
    EXPECT_EQ(Atom(-70000).getInt32(), -70000);
    EXPECT_EQ(Atom(std::int64_t(-5000000000)).getInt64(), -5000000000);
    EXPECT_EQ(Atom(std::uint8_t(200)).getUint8(), 200u);
    EXPECT_EQ(Atom(std::uint16_t(60000)).getUint16(), 60000u);
    EXPECT_EQ(Atom(4000000000u).getUint32(), 4000000000u);
    EXPECT_EQ(Atom(std::uint64_t(UINT64_MAX - 1)).getUint64(), UINT64_MAX - 1);
    EXPECT_EQ(Atom('x').getChar8(), 'x');
    EXPECT_EQ(Atom(u'\xFFFF').getChar16(), u'\xFFFF');
    EXPECT_EQ(Atom(static_cast<Char32>(0x1F600)).getChar32(), static_cast<Char32>(0x1F600));
    EXPECT_EQ(Atom(0.25f).getFloat(), 0.25f);
    EXPECT_EQ(Atom(-1e300).getDouble(), -1e300);

    Atom truth;
    truth.setBool(true);
    EXPECT_EQ(truth.kind(), Atom::Bool);
    EXPECT_EQ(payloadOf(truth), 1u);
    EXPECT_TRUE(truth.getBool());
    truth.setBool(false);
    EXPECT_EQ(payloadOf(truth), 0u);
    EXPECT_FALSE(truth.getBool());
}

TEST(AtomValue, SettersReplaceAnyPreviousValue)
{
    // Starting from an owned text makes the first setter replace a pointer. A payload of exactly
    // 0xFF shows that none of the pointer's bytes are left.
    Atom atom("a text long enough to matter");
    atom.setInt8(-1);
    EXPECT_EQ(atom.kind(), Atom::Int8);
    EXPECT_EQ(payloadOf(atom), 0xFFu);

    // Sets all 64 bits, so that the 16-bit value written next must clear the six bytes it does not
    // use.
    atom.setUint64(UINT64_MAX);
    atom.setUint16(7);
    EXPECT_EQ(atom.kind(), Atom::Uint16);
    EXPECT_EQ(payloadOf(atom), 7u);

    // Negative zero compares equal to 0 but has its top bit set, which makes it a useful leftover
    // for the Char16 to clear.
    atom.setDouble(-0.0);
    atom.setChar16(u'A');
    EXPECT_EQ(payloadOf(atom), 0x41u);

    // Runs the remaining setters over one another; the state after the last one is what gets
    // checked.
    atom.setInt16(-1);
    atom.setUint32(2);
    atom.setInt32(3);
    atom.setInt64(4);
    atom.setUint8(5);
    atom.setChar8('6');
    atom.setChar32(static_cast<Char32>(7));
    atom.setFloat(8.0f);
    EXPECT_EQ(atom.kind(), Atom::Float);
    EXPECT_EQ(atom.getFloat(), 8.0f);
}

TEST(AtomValue, ClearReleasesAndEmpties)
{
    // The loop variable is a copy, because the elements of an initializer list are const and
    // clear() changes the atom.
    for (Atom atom : {Atom(7), Atom("text"), Atom(u"text"), Atom(u32("text")), Atom(1.0)}) {
        atom.clear();
        EXPECT_EQ(atom.kind(), Atom::Empty);
        EXPECT_EQ(payloadOf(atom), 0u);
        EXPECT_EQ(atom.string8(), nullptr);
    }
}

TEST(AtomText, NarrowTextIsCopiedOnSetAndCopy)
{
    char source[] = "abc";
    Atom atom(source);
    // Changing the source after construction shows whether the atom holds its own characters or
    // just points at the array.
    source[0] = 'X';
    EXPECT_EQ(atom.kind(), Atom::String8);
    EXPECT_STREQ(atom.string8(), "abc");
    EXPECT_NE(atom.string8(), source);
    EXPECT_EQ(atom.toString8(), "abc");

    Atom copy(atom);
    EXPECT_EQ(copy.kind(), Atom::String8);
    EXPECT_STREQ(copy.string8(), "abc");
    // Two atoms sharing one buffer would both release it, so the copy must have another address
    // with the same content.
    EXPECT_NE(copy.string8(), atom.string8());

    Lang::String object = "from object";
    EXPECT_STREQ(Atom(object).string8(), "from object");
}

TEST(AtomText, WideTextsAreCopiedWithTheirTerminator)
{
    char16_t source16[] = u"\x263A!";
    Atom wide(source16);
    source16[0] = u'X';
    EXPECT_EQ(wide.kind(), Atom::StringUtf16);
    EXPECT_EQ(wide.toStringUtf16(), u"\x263A!");
    EXPECT_EQ(Atom(Lang::StringUtf16(u"obj")).toStringUtf16(), u"obj");

    Lang::StringUtf32 source32 = u32("hi");
    // A unit beyond 16 bits shows that the text is stored at full width.
    source32.push_back(static_cast<Char32>(0x1F600));
    Atom wider(source32.c_str());
    source32[0] = static_cast<Char32>('X');
    EXPECT_EQ(wider.kind(), Atom::StringUtf32);
    Lang::StringUtf32 expected = u32("hi");
    expected.push_back(static_cast<Char32>(0x1F600));
    EXPECT_EQ(wider.toStringUtf32(), expected);
    EXPECT_EQ(Atom(expected).toStringUtf32(), expected);

    Atom copy16 = wide;
    Atom copy32 = wider;
    // The wide kinds follow the same ownership rule as the narrow one: equal text, separate
    // storage.
    EXPECT_NE(copy16.stringUtf16(), wide.stringUtf16());
    EXPECT_EQ(copy16.toStringUtf16(), wide.toStringUtf16());
    EXPECT_NE(copy32.stringUtf32(), wider.stringUtf32());
    EXPECT_EQ(copy32.toStringUtf32(), expected);
}

TEST(AtomText, NullTextKeepsItsKindAndReadsEmpty)
{
    // The casts choose the constructor, since a bare nullptr would fit several pointer types. The
    // chosen type still sets the kind, although there is no text.
    Atom narrow(static_cast<const char*>(nullptr));
    Atom wide(static_cast<const char16_t*>(nullptr));
    Atom wider(static_cast<const Char32*>(nullptr));
    EXPECT_EQ(narrow.kind(), Atom::String8);
    EXPECT_EQ(wide.kind(), Atom::StringUtf16);
    EXPECT_EQ(wider.kind(), Atom::StringUtf32);
    EXPECT_EQ(payloadOf(narrow), 0u);
    EXPECT_EQ(narrow.toString8(), "");
    EXPECT_EQ(wide.toStringUtf16(), u"");
    EXPECT_EQ(wider.toStringUtf32(), Lang::StringUtf32());

    // Copying keeps the null pointer as it is and does not allocate an empty text in its place.
    Atom copy = narrow;
    EXPECT_EQ(copy.kind(), Atom::String8);
    EXPECT_EQ(copy.string8(), nullptr);
    Atom copy16 = wide;
    EXPECT_EQ(copy16.kind(), Atom::StringUtf16);
    EXPECT_EQ(copy16.stringUtf16(), nullptr);
    Atom copy32 = wider;
    EXPECT_EQ(copy32.kind(), Atom::StringUtf32);
    EXPECT_EQ(copy32.stringUtf32(), nullptr);

    Atom set("x");
    // Setting null drops the old text but does not make the atom Empty; clear() does that.
    set.setString8(nullptr);
    EXPECT_EQ(set.kind(), Atom::String8);
    EXPECT_EQ(set.string8(), nullptr);
}

TEST(AtomText, TextAccessorsAnswerOnlyForTheirKind)
{
    Atom narrow("a");
    // Null from a text accessor can mean another kind or a null text, so kind() is needed to tell
    // them apart.
    EXPECT_EQ(narrow.stringUtf16(), nullptr);
    EXPECT_EQ(narrow.stringUtf32(), nullptr);
    EXPECT_EQ(narrow.blob(), nullptr);
    EXPECT_EQ(Atom(5).string8(), nullptr);
}

// Setting an atom from its own text must copy before it releases.
TEST(AtomText, SettingFromOwnTextIsSafe)
{
    Atom narrow("hello");
    // The argument points into the atom's own buffer, one character in, so releasing first would
    // leave nothing to copy; the expected result is "ello".
    narrow.setString8(narrow.string8() + 1);
    EXPECT_STREQ(narrow.string8(), "ello");

    Atom wide(u"hello");
    wide.setStringUtf16(wide.stringUtf16() + 2);
    EXPECT_EQ(wide.toStringUtf16(), u"llo");

    Atom wider(u32("hello"));
    // Here the argument is the start of the atom's own buffer, so the whole text has to survive.
    wider.setStringUtf32(wider.stringUtf32());
    EXPECT_EQ(wider.toStringUtf32(), u32("hello"));
}

TEST(AtomCopy, AssignmentCopiesEveryKindAndSurvivesSelfAssignment)
{
    Atom narrow("keep");
    Atom& alias = narrow;
    // Both sides are the same object. An assignment that released its text before copying would
    // lose "keep".
    narrow = alias;
    EXPECT_EQ(narrow.kind(), Atom::String8);
    EXPECT_STREQ(narrow.string8(), "keep");

    Atom target(u"old text");
    // Assigning a number over a text changes the kind and replaces the pointer in the payload.
    target = Atom(std::int64_t(-9));
    EXPECT_EQ(target.kind(), Atom::Int64);
    EXPECT_EQ(target.getInt64(), -9);

    target = narrow;
    EXPECT_STREQ(target.string8(), "keep");
    // Assigning an Empty atom must reset the payload as well as the kind, or the old pointer would
    // remain in it.
    target = Atom();
    EXPECT_EQ(target.kind(), Atom::Empty);
    EXPECT_EQ(payloadOf(target), 0u);

    Atom truth;
    truth.setBool(true);
    Atom copy(truth);
    EXPECT_EQ(copy.kind(), Atom::Bool);
    EXPECT_TRUE(copy.getBool());
}

TEST(AtomConvert, TargetBeyondTheKindsIsEmpty)
{
    for (const Atom& source : {Atom(), Atom(5), Atom("5")})
        for (std::uint32_t target : {18u, 19u, 0xFFFFFFFFu, 0x80000000u}) {
            Atom result = source.convert(target);
            EXPECT_EQ(result.kind(), Atom::Empty) << target;
            EXPECT_EQ(payloadOf(result), 0u);
        }
}

// An Empty source becomes the target's null value.
TEST(AtomConvert, EmptyBecomesTheNullValueOfTheTarget)
{
    const Atom empty;
    struct Case {
        Atom::Kind target;
        std::uint64_t payload;
    };
    // The null values as raw payload bits, zero above the type's own width. Int8 -128 is 0x80.
    // 0xFF800000 is minus infinity as a float: sign bit set, exponent bits all ones, fraction
    // zero.
    const Case scalars[] = {
        {Atom::Int8, 0x80},
        {Atom::Int16, 0x8000},
        {Atom::Int32, 0x80000000},
        {Atom::Int64, 0x8000000000000000},
        {Atom::Uint8, 0xFF},
        {Atom::Uint16, 0xFFFF},
        {Atom::Uint32, 0xFFFFFFFF},
        {Atom::Uint64, 0xFFFFFFFFFFFFFFFF},
        {Atom::Char8, 0},
        {Atom::Char16, 0},
        {Atom::Char32, 0},
        {Atom::Float, 0xFF800000},
        {Atom::Double, 0xFFF0000000000000},
    };
    for (const Case& c : scalars) {
        Atom result = empty.convert(c.target);
        EXPECT_EQ(result.kind(), c.target);
        EXPECT_EQ(payloadOf(result), c.payload) << "kind " << c.target;
    }
    EXPECT_EQ(empty.convert(Atom::Int32).getInt32(), INT32_MIN);

    // Bool and Blob have no null value of their own, so the result stays Empty instead of taking
    // the target's kind.
    EXPECT_EQ(empty.convert(Atom::Bool).kind(), Atom::Empty);
    EXPECT_EQ(empty.convert(Atom::Blob).kind(), Atom::Empty);

    // The null text is an allocated empty text, not a null pointer.
    Atom narrow = empty.convert(Atom::String8);
    EXPECT_EQ(narrow.kind(), Atom::String8);
    // ASSERT ends the test on a null pointer, since the next line reads through it. This text
    // differs from that of an atom built from a null pointer, whose string8() is null.
    ASSERT_NE(narrow.string8(), nullptr);
    EXPECT_STREQ(narrow.string8(), "");
    Atom wide = empty.convert(Atom::StringUtf16);
    EXPECT_EQ(wide.kind(), Atom::StringUtf16);
    ASSERT_NE(wide.stringUtf16(), nullptr);
    // An empty text still has its terminator, so reading the first unit is valid.
    EXPECT_EQ(wide.stringUtf16()[0], u'\0');
    Atom wider = empty.convert(Atom::StringUtf32);
    EXPECT_EQ(wider.kind(), Atom::StringUtf32);
    ASSERT_NE(wider.stringUtf32(), nullptr);
    EXPECT_EQ(wider.stringUtf32()[0], Char32{});
}

} // namespace
