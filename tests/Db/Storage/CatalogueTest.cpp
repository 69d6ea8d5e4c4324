/*
 * Pins the rows of the built-in catalogue against tables written out here, so that a changed name,
 * number or order in the stored data fails a test. Each test stands alone and reads the constant
 * arrays of the catalogue by position, which makes the order of the expected tables matter as much
 * as their content. The tables also lean on each other through ids: an enumeration value names its
 * type row as parent, and a description row carries the id of the type it describes. Table sizes
 * are tied to the catalogue's own counts before rows are indexed.
 */
#include "Db/Storage/Catalogue.h"
#include "Db/Storage/CatalogueRowChecks.h"
#include "Db/Storage/SystemEnumerations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Testing::none;
using Testing::textOf;
using Testing::zeroTail;

// Value with only bit n set, for n from 0 to 63. The shift is done unsigned because the result may
// not fit a signed type until it is cast; bit(62) is the highest used below, and the sign bit is
// written as INT64_MIN instead.
constexpr std::int64_t bit(int n)
{
    return static_cast<std::int64_t>(std::uint64_t{1} << n);
}

} // namespace

// Compares each type row with the case at the same index. Lengths count bits, so Int16 has 16 and
// TableRecord 2336, which is 292 bytes; -1 stands where the length is not fixed, as for the arrays
// and Blob.
TEST(Catalogue, TypeRows)
{
    struct Case {
        const char* name;
        std::int32_t typeClass;
        std::int32_t length;
        bool isSigned;
        // Listed for each type because it does not follow from the length: FormatFlags and
        // TypeFlags are both 64 long but have 32 and 1 here, and IPv6Address is 128 long with 8.
        std::uint16_t packing;
    };
    // Row n is type n.
    const Case cases[] = {
        {"Bool", 0, 8, false, 8},           {"Int8", 1, 8, true, 8},
        {"Int16", 1, 16, true, 16},         {"Int32", 1, 32, true, 32},
        {"Int64", 1, 64, true, 64},         {"Uint8", 1, 8, false, 8},
        {"Uint16", 1, 16, false, 16},       {"Uint32", 1, 32, false, 32},
        {"Uint64", 1, 64, false, 64},       {"Char8", 2, 8, true, 8},
        {"Char16", 2, 16, false, 16},       {"Float32", 3, 32, false, 32},
        {"Float64", 3, 64, false, 64},      {"Char8[]", 8, -1, false, 8},
        {"Char16[]", 8, -1, false, 16},     {"Blob", 6, -1, false, 1},
        {"Time32", 7, 32, false, 32},       {"Time64", 7, 64, false, 64},
        {"TypeClass", 4, 32, true, 32},     {"ComparisonType", 4, 32, true, 32},
        {"FormatFlags", 5, 64, true, 32},   {"FieldFlags", 5, 64, true, 32},
        {"TableRecord", 9, 2336, false, 1}, {"IndexRecord", 9, 480, false, 1},
        {"TypeRecord", 9, 2592, false, 1},  {"EnumValueRecord", 9, 2272, false, 1},
        {"FieldRecord", 9, 3264, false, 1}, {"DescriptionRecord", 9, 576, false, 1},
        {"CategoryRecord", 9, 2144, false, 1}, {"ExpressionRecord", 9, -1, false, 1},
        {"FormatRecord", 9, 192, false, 1}, {"TypeFlags", 5, 64, true, 1},
        {"GlobalRecord", 9, 2208, false, 1}, {"void", 9, 0, false, 1},
        {"UnitRecord", 9, 288, false, 1},   {"TypePrinterRecord", 9, 2080, false, 1},
        {"FieldPrinterRecord", 9, 2080, false, 1}, {"FormulaRecord", 9, 3296, false, 1},
        {"IPv4Address", 12, 32, false, 32}, {"IPv6Address", 12, 128, false, 8},
        {"EnumValueFlags", 5, 64, true, 1}, {"MacAddress", 13, 48, false, 8},
    };
    // Adding a built-in type stops the build until a case is added here, and the loop below can
    // then index both arrays with one id.
    static_assert(std::size(cases) == Db::builtinTypeCount);
    for (std::int32_t id = 0; id < static_cast<std::int32_t>(Db::builtinTypeCount); ++id) {
        const Case& c = cases[id];
        const Db::TypeRecord& row = Db::builtinTypeRecords[id];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(row.id, id);
        EXPECT_EQ(textOf(row.name), c.name);
        // textOf copies only length() characters, so leftover bytes behind the name would pass the
        // comparison above; this check covers them.
        EXPECT_TRUE(zeroTail(row.name));
        EXPECT_EQ(row.typeClass, c.typeClass);
        EXPECT_EQ(row.length, c.length);
        // Compares the whole flag word, so a row with any flag besides TYPE_SIGNED fails too. A
        // signed type holds 2, the value of enumeration row 106, and the others hold 0.
        EXPECT_EQ(std::int64_t{row.flags}, c.isSigned ? std::int64_t{Db::TYPE_SIGNED} : 0);
        EXPECT_EQ(row.packing, c.packing);
        // The two array types refer to their element type by id: Char8[] is 13 and points to
        // Char8, 9; Char16[] is 14 and points to Char16, 10. No other type has an element type.
        EXPECT_EQ(row.listId, id == 13 ? 9 : id == 14 ? 10 : none);
        // The same in every row.
        EXPECT_EQ(row.descId, id);
        // Category 1 is the one named "System" in the CategoryRows test.
        EXPECT_EQ(row.categoryId, 1);
        Testing::expectCommonTypeValues(row);
    }
}

// Builds the expected list in stored order from three parts, then compares it row by row. Parent
// ids are type ids from TypeRows: 18 TypeClass, 19 ComparisonType, 20 FormatFlags, 21 FieldFlags,
// 31 TypeFlags and 40 EnumValueFlags.
TEST(Catalogue, EnumValueRowsByNameAndValue)
{
    struct Case {
        std::int32_t id;
        std::int32_t parentId;
        const char* name;
        std::int64_t value;
    };
    std::vector<Case> cases;
    const char* typeClasses[] = {"TYPE_CLASS_INVALID", "TYPE_CLASS_BOOL",    "TYPE_CLASS_INT",
                                 "TYPE_CLASS_CHAR",    "TYPE_CLASS_FLOAT",   "TYPE_CLASS_ENUM",
                                 "TYPE_CLASS_BITMASK", "TYPE_CLASS_BLOB",    "TYPE_CLASS_TIME",
                                 "TYPE_CLASS_STRING",  "TYPE_CLASS_STRUCT",  "TYPE_CLASS_TYPEDEF",
                                 "TYPE_CLASS_UNION",   "TYPE_CLASS_IP_ADDRESS"};
    // Values start at -1 for the invalid entry, so each is one less than its id: i = 4 gives
    // TYPE_CLASS_FLOAT the value 3, the typeClass that Float32 and Float64 hold in TypeRows.
    for (std::int32_t i = 0; i < 14; ++i)
        cases.push_back({i, 18, typeClasses[i], i - 1});
    const char* comparisons[] = {"INVALID_COMPARISON_TYPE", "STRING8_COMPARE", "UNSIGNED_COMPARE",
                                 "SIGNED_COMPARE",          "UINT8_COMPARE",   "UINT16_COMPARE",
                                 "UINT32_COMPARE",          "UINT64_COMPARE",  "INT8_COMPARE",
                                 "INT16_COMPARE",           "INT32_COMPARE",   "INT64_COMPARE"};
    // Ids go on from 14 while values start again at -1: i = 0 gives id 14 with -1, and i = 11
    // gives id 25 with 10.
    for (std::int32_t i = 0; i < 12; ++i)
        cases.push_back({14 + i, 19, comparisons[i], i - 1});
    // Keep these in ascending id order, since they are matched by position. Values need not be
    // unique within a parent: three format names share 0, and bits 48 to 51 each appear under two
    // field names. TYPE_CLASS_MAC_ADDRESS comes last, apart from the other type classes, because
    // its id is 121.
    const std::vector<Case> flags = {
        {26, 20, "FORMAT_ALIGN_RIGHT", 0},
        {27, 20, "FORMAT_ALIGN_LEFT", 1},
        {28, 20, "FORMAT_ALIGN_CENTER", 2},
        {29, 20, "FORMAT_SHOW_LEADING_0", bit(2)},
        {30, 20, "FORMAT_SHOW_BASE", bit(3)},
        {31, 20, "FORMAT_SHOW_POS", bit(4)},
        {32, 20, "FORMAT_POINT_DEFAULT", 0},
        {33, 20, "FORMAT_POINT_FIXED", bit(5)},
        {34, 20, "FORMAT_POINT_SCIENTIFIC", bit(6)},
        {35, 20, "FORMAT_BASE_DEC", 0},
        {36, 20, "FORMAT_BASE_BIN", bit(8)},
        {37, 20, "FORMAT_BASE_OCT", bit(9)},
        {38, 20, "FORMAT_BASE_HEX", bit(10)},
        {39, 20, "FORMAT_SHOW_RAW_VALUE", bit(12)},
        {40, 20, "FORMAT_STRICT", bit(13)},
        {41, 20, "FORMAT_HIDE_HEADER", bit(27)},
        {42, 20, "FORMAT_HIDE_BRACKET", bit(28)},
        {43, 20, "FORMAT_INLINE", bit(29)},
        {44, 20, "FORMAT_SHOW_INDEX", bit(30)},
        {45, 20, "FORMAT_TABLE", 2147483648},
        {46, 21, "FIELD_KEY_PRIMARY", bit(0)},
        {47, 21, "FIELD_KEY_SECONDARY", bit(2)},
        {48, 21, "FIELD_KEY_FOREIGN", bit(3)},
        {49, 21, "FIELD_KEY_UNIQUE", bit(1)},
        {50, 21, "FIELD_ALLOW_NULL", bit(4)},
        {51, 21, "FIELD_OFFSET_FIXED", bit(5)},
        {52, 21, "FIELD_OFFSET_FIELD", bit(6)},
        {53, 21, "FIELD_OFFSET_FORMULA", bit(7)},
        {54, 21, "FIELD_OFFSET_REVERSE", bit(8)},
        {55, 21, "FIELD_LENGTH_FIELD", bit(9)},
        {56, 21, "FIELD_LENGTH_FORMULA", bit(10)},
        {57, 21, "FIELD_LENGTH_INFERRED", bit(11)},
        {58, 21, "FIELD_LENGTH_PADDING", bit(12)},
        {59, 21, "FIELD_LENGTH_UNIT_BYTES", bit(13)},
        {60, 21, "FIELD_LENGTH_UNIT_CHARS", bit(14)},
        {61, 21, "FIELD_COUNT_FIELD", bit(15)},
        {62, 21, "FIELD_COUNT_FORMULA", bit(16)},
        {63, 21, "FIELD_COUNT_INFERRED", bit(17)},
        {64, 21, "FIELD_COUNT_UNTIL", bit(18)},
        {65, 21, "FIELD_PACK_HI_LO", bit(19)},
        {66, 21, "FIELD_ENDIAN_BIG", bit(20)},
        {67, 21, "FIELD_INTERNAL", bit(29)},
        {68, 21, "FIELD_HIDDEN", bit(30)},
        {69, 21, "FIELD_SYNTHETIC", bit(31)},
        {70, 21, "FIELD_DESCRIMINATOR_FORMULA", bit(26)},
        {71, 21, "FIELD_DESCRIMINATOR_TABLE", bit(27)},
        {72, 21, "FIELD_ARRAY_OVERLAY_ELEMENTS", bit(21)},
        {76, 21, "FIELD_VALIDATION_FIELD", bit(36)},
        {77, 21, "FIELD_VALIDATION_FORMULA", bit(37)},
        {78, 21, "FIELD_VISIBLE_FIELD", bit(38)},
        {79, 21, "FIELD_VISIBLE_FORMULA", bit(39)},
        {80, 21, "FIELD_MIN_OFFSET_FIXED", bit(40)},
        {81, 21, "FIELD_MIN_OFFSET_FIELD", bit(41)},
        {82, 21, "FIELD_MIN_OFFSET_FORMULA", bit(42)},
        {83, 21, "FIELD_MAX_OFFSET_FIXED", bit(43)},
        {84, 21, "FIELD_MAX_OFFSET_FIELD", bit(44)},
        {85, 21, "FIELD_MAX_OFFSET_FORMULA", bit(45)},
        {86, 21, "FIELD_MIN_LENGTH_FIXED", bit(46)},
        {87, 21, "FIELD_MIN_LENGTH_FIELD", bit(47)},
        {88, 21, "FIELD_MIN_LENGTH_FORMULA", bit(48)},
        {89, 21, "FIELD_MAX_LENGTH_FIXED", bit(49)},
        {90, 21, "FIELD_MAX_LENGTH_FIELD", bit(50)},
        {91, 21, "FIELD_MAX_LENGTH_FORMULA", bit(51)},
        {92, 21, "FIELD_MIN_COUNT_FIXED", bit(48)},
        {93, 21, "FIELD_MIN_COUNT_FIELD", bit(49)},
        {94, 21, "FIELD_MIN_COUNT_FORMULA", bit(50)},
        {95, 21, "FIELD_MAX_COUNT_FIXED", bit(51)},
        {96, 21, "FIELD_MAX_COUNT_FIELD", bit(52)},
        {97, 21, "FIELD_MAX_COUNT_FORMULA", bit(53)},
        {98, 21, "FIELD_TTI_FIXED", bit(59)},
        {99, 21, "FIELD_TTI_FRAME_NUMBER", bit(60)},
        {100, 21, "FIELD_TTI_SUBFRAME_NUMBER", bit(61)},
        {101, 21, "FIELD_TTI_FORMULA", bit(62)},
        {102, 21, "FIELD_TTI_REF_END", INT64_MIN},
        {103, 31, "TYPE_ENDIAN_LITTLE", 0},
        {104, 31, "TYPE_ENDIAN_BIG", 1},
        {105, 31, "TYPE_ENDIAN_MASK", 1},
        {106, 31, "TYPE_SIGNED", bit(1)},
        {107, 31, "TYPE_NOAUTOINC", bit(2)},
        {108, 31, "TYPE_LENGTH_FIXED", bit(3)},
        {109, 31, "TYPE_LENGTH_FIELD", bit(4)},
        {110, 31, "TYPE_LENGTH_FORMULA", bit(5)},
        {111, 31, "TYPE_LENGTH_INFERRED", bit(6)},
        {112, 31, "TYPE_LENGTH_UNIT_BYTES", bit(7)},
        {113, 31, "TYPE_LENGTH_UNIT_CHARS", bit(8)},
        {114, 31, "TYPE_COUNT_FIELD", bit(9)},
        {115, 31, "TYPE_COUNT_FORMULA", bit(10)},
        {116, 31, "TYPE_COUNT_INFERRED", bit(11)},
        {117, 31, "TYPE_INTERNAL", bit(12)},
        {118, 31, "TYPE_C_UNION", bit(13)},
        {119, 40, "ENUM_VALUE_INTERNAL", 1},
        {120, 40, "ENUM_VALUE_INVALID", 2},
        {121, 18, "TYPE_CLASS_MAC_ADDRESS", 13},
    };
    cases.insert(cases.end(), flags.begin(), flags.end());
    // An assertion that ends the test, since the loop below would read past the stored rows if
    // there were fewer of them than cases. The total is 119: ids 0 to 121 without 73 to 75.
    ASSERT_EQ(cases.size(), Db::builtinEnumValueCount);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Position and id agree only up to 72. After the gap the id is three ahead, so index 73
        // holds id 76 and index 118 holds id 121.
        const Db::EnumValueRecord& row = Db::builtinEnumValueRecords[i];
        SCOPED_TRACE(c.name);
        Testing::expectEnumValueRow(row, c.id, c.parentId, c.name, c.value);
    }
}

// Checks the C++ constants at compile time against the numbers that the stored rows hold,
// including names that deliberately compare equal here. Changing one of these constants breaks the
// build, not just a test run.
TEST(Catalogue, EnumerationsShareTheirStoredValues)
{
    static_assert(Db::TYPE_ENDIAN_BIG == 1 && Db::TYPE_ENDIAN_MASK == 1);
    static_assert(Db::TYPE_ENDIAN_LITTLE == 0 && Db::FORMAT_ALIGN_RIGHT == 0 && Db::FORMAT_POINT_DEFAULT == 0 &&
                  Db::FORMAT_BASE_DEC == 0);
    // Bits 48 to 51 each carry a count name and a length name, as in the rows: bit 48 is both
    // FIELD_MIN_COUNT_FIXED and FIELD_MIN_LENGTH_FORMULA. The bit alone therefore does not tell
    // which name was meant.
    static_assert(Db::FIELD_MIN_COUNT_FIXED == Db::FIELD_MIN_LENGTH_FORMULA);
    static_assert(Db::FIELD_MIN_COUNT_FIELD == Db::FIELD_MAX_LENGTH_FIXED);
    static_assert(Db::FIELD_MIN_COUNT_FORMULA == Db::FIELD_MAX_LENGTH_FIELD);
    static_assert(Db::FIELD_MAX_COUNT_FIXED == Db::FIELD_MAX_LENGTH_FORMULA);
    static_assert(Db::TYPE_CLASS_INVALID == -1 && Db::TYPE_CLASS_MAC_ADDRESS == 13);
    static_assert(Db::INVALID_COMPARISON_TYPE == -1 && Db::INT64_COMPARE == 10);
    // These sizes agree with the type rows: 8 bytes for the flag types of length 64, and 4 bytes
    // for the two enumerations of length 32.
    static_assert(sizeof(Db::FieldFlags) == 8 && sizeof(Db::TypeFlags) == 8 && sizeof(Db::FormatFlags) == 8 &&
                  sizeof(Db::EnumValueFlags) == 8);
    static_assert(sizeof(Db::TypeClass) == 4 && sizeof(Db::ComparisonType) == 4);

    // No enum value row has the ids 73 to 75; 121 comes last.
    for (const Db::EnumValueRecord& row : Db::builtinEnumValueRecords)
        EXPECT_TRUE(row.id < 73 || row.id > 75) << row.id;
    EXPECT_EQ(Db::builtinEnumValueRecords[Db::builtinEnumValueCount - 1].id, 121);
}

TEST(Catalogue, UnitRows)
{
    const char* names[] = {"s", "ms", "Hz", "MHz", "dB", "dBm", "bytes", "bits"};
    // Also keeps the literal 8 in the loop honest: with another unit this fails first, and both
    // the names and the loop bound need the change.
    static_assert(std::size(names) == Db::builtinUnitCount);
    for (std::int32_t id = 0; id < 8; ++id) {
        EXPECT_EQ(Db::builtinUnitRecords[id].id, id);
        EXPECT_EQ(textOf(Db::builtinUnitRecords[id].name), names[id]);
        EXPECT_TRUE(zeroTail(Db::builtinUnitRecords[id].name));
    }
}

// Walks the types in id order and takes one description row for each type that has a text. The
// rows are stored without gaps, so a row's position falls behind the type id after each type left
// out.
TEST(Catalogue, DescriptionRowsOfEveryTypeButTwo)
{
    // Indexed by type id; a null entry means that no description row exists for that type, though
    // its type row still holds its own id as descId.
    const char* texts[] = {
        "8-bit boolean value type",
        "Signed 8-bit integer type",
        "Signed 16-bit integer type",
        "Signed 32-bit integer type",
        "Signed 64-bit integer type",
        "Unsigned 8-bit integer type",
        "Unsigned 16-bit integer type",
        "Unsigned 32-bit integer type",
        "Unsigned 64-bit integer type",
        "8-bit character type",
        "16-bit character type",
        "32-bit floating point type",
        "64-bit floating point type",
        "8-bit character array",
        "16-bit character array",
        "Array of untyped bits",
        "Integer number of seconds since midnight 1/1/1970 UTC",
        "Integer number of 100ns intervals since midnight 1/1/1601 UTC",
        "Database Basic data types enumeration",
        "Database comparison type enumeration",
        "Database formatting flags",
        "Database field flags",
        "Database Table Record",
        nullptr,  // IndexRecord has none
        "Database Type Record",
        "Database Enumeration value Record",
        "Database Field Record",
        "Database Description Record",
        "Database Category Record",
        "Database Expression Record",
        "Database Format Record",
        "Database type flags",
        "Database Global Record",
        "Database void type",
        "Database Unit Record",
        "Database Type Printer Record",
        "Database Field Printer Record",
        "Database Formula Record",
        "IPv4 Address",
        "IPv6 Address",
        nullptr,  // EnumValueFlags has none
        "48 bit MAC Address",
    };
    static_assert(std::size(texts) == Db::builtinTypeCount);
    // Position in the description rows, advanced only when a text is expected. Type 24 is found in
    // row 23 and type 41 in row 39, because types 23 and 40 are skipped.
    std::size_t row = 0;
    for (std::int32_t typeId = 0; typeId < static_cast<std::int32_t>(Db::builtinTypeCount); ++typeId) {
        if (texts[typeId] == nullptr)
            continue;
        // Stops the test before a read past the end when there are fewer rows than texts; the
        // comparison after the loop catches surplus rows.
        ASSERT_LT(row, Db::builtinDescriptionCount);
        const Db::DescriptionRecord& record = Db::builtinDescriptionRecords[row++];
        EXPECT_EQ(record.blockId, typeId);
        EXPECT_EQ(record.id, typeId);
        EXPECT_EQ(textOf(record.text), texts[typeId]);
        EXPECT_TRUE(zeroTail(record.text));
    }
    EXPECT_EQ(row, Db::builtinDescriptionCount);
}

// The categories form a tree of two levels: the root has no parent, and the other three are its
// children through parent id 0.
TEST(Catalogue, CategoryRows)
{
    struct Case {
        std::int32_t id;
        std::int32_t parent;
        const char* name;
    };
    const Case cases[] = {{0, none, "<Root>"}, {1, 0, "System"}, {2, 0, "Application"}, {3, 0, "User"}};
    static_assert(std::size(cases) == Db::builtinCategoryCount);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Db::CategoryRecord& row = Db::builtinCategoryRecords[i];
        EXPECT_EQ(row.id, cases[i].id);
        EXPECT_EQ(row.parent, cases[i].parent);
        EXPECT_EQ(textOf(row.name), cases[i].name);
        EXPECT_TRUE(zeroTail(row.name));
        EXPECT_EQ(row.descId, none);
    }
}

// Looks only at the bytes behind each field name; the names themselves and the other members are
// not compared here.
TEST(Catalogue, FieldNamesEndInZeros)
{
    for (const Db::FieldRecord& row : Db::builtinFieldRecords)
        EXPECT_TRUE(zeroTail(row.name)) << row.id;
}

TEST(Catalogue, DefaultExtension)
{
    EXPECT_EQ(std::u16string(Db::defaultExtension), u"db");
    // The extension is two characters long without a dot, and index 2 must hold the terminating
    // zero.
    EXPECT_EQ(Db::defaultExtension[2], u'\0');
}
