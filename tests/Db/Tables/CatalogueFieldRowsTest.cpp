/*
 * Compares the built-in field rows of the catalogue with the C++ structures they describe, so that
 * a changed member, a moved row or a wrong key mark fails a test. The expected offsets, widths and
 * counts come from the structures through the compiler, while key marks and table references are
 * written by hand. The first test walks layouts and rows in step with one running row id, so the
 * layouts must stay in ascending id order. The other two check types and text widths, and the
 * values the rows have in common.
 */
#include "Db/Storage/Catalogue.h"
#include "Db/Storage/CatalogueRowChecks.h"
#include "Db/Storage/CategoryRecord.h"
#include "Db/Storage/DescriptionRecord.h"
#include "Db/Storage/EnumValueRecord.h"
#include "Db/Storage/FieldPrinterRecord.h"
#include "Db/Storage/FieldRecord.h"
#include "Db/Storage/FormatRecord.h"
#include "Db/Storage/GlobalRecord.h"
#include "Db/Storage/IndexRecord.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Storage/TableRecord.h"
#include "Db/Storage/TypePrinterRecord.h"
#include "Db/Storage/TypeRecord.h"
#include "Db/Storage/UnitRecord.h"
#include "Db/Tables/FormulaRecord.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

// The field rows of the catalogue against the structures they describe.

namespace {

using Testing::none;

// Key marks as the layout tables write them.
constexpr std::int64_t P = 0x1, U = 0x2, S = 0x4, F = 0x8, N = 0x10;

// What one field row must say of a member.
struct Member {
    std::string name;           // the member's name, which the row carries
    std::int32_t byte;          // the member's byte offset
    std::int32_t elementBits;   // width of one element
    std::uint32_t count;        // elements the row declares
    std::int64_t keys;          // key marks
    std::int32_t tableRef;      // table the member refers to, or none
};

// Divides an array member into its elements, since a row keeps width and count apart: an
// std::int32_t[2] gives 32 here and 2 from elementCount(). A class type that wraps its own storage
// is not an array to std::is_array_v, so its whole size counts as one element.
template <class M>
constexpr std::int32_t elementBits()
{
    if constexpr (std::is_array_v<M>)
        return static_cast<std::int32_t>(sizeof(std::remove_extent_t<M>) * 8);
    else
        return static_cast<std::int32_t>(sizeof(M) * 8);
}

template <class M>
constexpr std::uint32_t elementCount()
{
    if constexpr (std::is_array_v<M>)
        return static_cast<std::uint32_t>(std::extent_v<M>);
    else
        return 1;
}

// Turns the member into text for the row name, so a member renamed without its row fails the name
// comparison. Offset and width follow the declaration by themselves; keys and ref need editing by
// hand.
#define MEMBER(Record, member, keys, ref)                                                      \
    Member{#member, static_cast<std::int32_t>(offsetof(Record, member)),                       \
           elementBits<decltype(Record::member)>(), elementCount<decltype(Record::member)>(),  \
           (keys), (ref)}

struct Layout {
    const char* record;             // its type name, for messages
    std::int32_t typeId;            // record type id
    // Equals the sum of the member counts of the layouts before it: 10 for IndexRecord after the
    // ten of TableRecord, then 10 + 15 = 25 for TypeRecord.
    std::int32_t firstFieldId;      // id of its first row
    std::int32_t bytes;             // structure size, 0 for ExpressionRecord
    // The index in this list is the position the row must state, and firstFieldId plus that index
    // is the row's id.
    std::vector<Member> members;    // in row order
};

// Adding or removing a member shifts the ids of every later row, so each following firstFieldId
// has to move with it, as do the field ids written out in the enumeration and text test.
std::vector<Layout> layouts()
{
    using namespace Db;
    // The last argument of a member is a table id, not a record type id: CategoryRecord is type
    // 28, but a member that refers to a category names table 7.
    return {
        {"TableRecord", 22, 0, sizeof(TableRecord),
         {MEMBER(TableRecord, id, P | U, none), MEMBER(TableRecord, typeId, F, 3),
          MEMBER(TableRecord, name, 0, none), MEMBER(TableRecord, blockSize, 0, none),
          MEMBER(TableRecord, recordSize, 0, none), MEMBER(TableRecord, nRecords, 0, none),
          MEMBER(TableRecord, headId, N, none), MEMBER(TableRecord, tailId, N, none),
          MEMBER(TableRecord, primaryIndex, 0, none), MEMBER(TableRecord, descId, F | N, 6)}},
        {"IndexRecord", 23, 10, sizeof(IndexRecord),
         {MEMBER(IndexRecord, id, P | U, none), MEMBER(IndexRecord, keyFieldId, F, 4),
          MEMBER(IndexRecord, keyTypeId, F, 3), MEMBER(IndexRecord, tableId, S | F, 1),
          MEMBER(IndexRecord, blockSize, 0, none), MEMBER(IndexRecord, recordSize, 0, none),
          MEMBER(IndexRecord, keySize, 0, none), MEMBER(IndexRecord, keyOffset, 0, none),
          MEMBER(IndexRecord, nRecords, 0, none), MEMBER(IndexRecord, height, 0, none),
          MEMBER(IndexRecord, rootId, N, none), MEMBER(IndexRecord, leftId, N, none),
          MEMBER(IndexRecord, rightId, N, none), MEMBER(IndexRecord, bMulti, 0, none),
          MEMBER(IndexRecord, comparison, 0, none)}},
        {"TypeRecord", 24, 25, sizeof(TypeRecord),
         {MEMBER(TypeRecord, id, P | U, none), MEMBER(TypeRecord, parentTypeId, F | N, 3),
          MEMBER(TypeRecord, typeClass, 0, none), MEMBER(TypeRecord, name, 0, none),
          MEMBER(TypeRecord, length, 0, none), MEMBER(TypeRecord, listId, N, none),
          MEMBER(TypeRecord, descId, F | N, 6), MEMBER(TypeRecord, categoryId, F, 7),
          MEMBER(TypeRecord, flags, 0, none), MEMBER(TypeRecord, count, 0, none),
          MEMBER(TypeRecord, minCount, 0, none), MEMBER(TypeRecord, maxCount, 0, none),
          MEMBER(TypeRecord, ptr, 0, none), MEMBER(TypeRecord, packing, 0, none),
          MEMBER(TypeRecord, formatId, F | N, 9), MEMBER(TypeRecord, extractorId, N, none),
          MEMBER(TypeRecord, printFormatId, 0, 6), MEMBER(TypeRecord, printArgId, N, 6)}},
        {"EnumValueRecord", 25, 43, sizeof(EnumValueRecord),
         {MEMBER(EnumValueRecord, id, P | U, none), MEMBER(EnumValueRecord, parentId, S | F, 3),
          MEMBER(EnumValueRecord, name, 0, none), MEMBER(EnumValueRecord, value, 0, none),
          MEMBER(EnumValueRecord, descId, F | N, 6), MEMBER(EnumValueRecord, flags, 0, none)}},
        {"FieldRecord", 26, 49, sizeof(FieldRecord),
         {MEMBER(FieldRecord, id, P | U, none), MEMBER(FieldRecord, parentId, S | F, 3),
          MEMBER(FieldRecord, name, 0, none), MEMBER(FieldRecord, typeId, F, 3),
          MEMBER(FieldRecord, position, 0, none), MEMBER(FieldRecord, offset, 0, none),
          MEMBER(FieldRecord, length, 0, none), MEMBER(FieldRecord, count, 0, none),
          MEMBER(FieldRecord, validCount, F | N, 8), MEMBER(FieldRecord, validValue, F | N, 8),
          MEMBER(FieldRecord, descId, F | N, 6), MEMBER(FieldRecord, flags, 0, none),
          MEMBER(FieldRecord, ptr, 0, none), MEMBER(FieldRecord, tableRef, F | N, 1),
          MEMBER(FieldRecord, fieldRef, F | N, 4), MEMBER(FieldRecord, unitId, F | N, 11),
          MEMBER(FieldRecord, formatId, F | N, 9), MEMBER(FieldRecord, descriminator, 0, none),
          MEMBER(FieldRecord, condition, 0, none), MEMBER(FieldRecord, extractorId, N, none),
          MEMBER(FieldRecord, printerId, N, none),
          // The row declares three words over the structure's two.
          [] { Member m = MEMBER(FieldRecord, reserved, 0, none); m.count = 3; return m; }(),
          MEMBER(FieldRecord, validation, 0, none), MEMBER(FieldRecord, invalidValueTag, F | N, 6),
          MEMBER(FieldRecord, visibility, 0, none), MEMBER(FieldRecord, minOffset, 0, none),
          MEMBER(FieldRecord, maxOffset, 0, none), MEMBER(FieldRecord, minLength, 0, none),
          MEMBER(FieldRecord, maxLength, 0, none), MEMBER(FieldRecord, minCount, 0, none),
          MEMBER(FieldRecord, maxCount, 0, none), MEMBER(FieldRecord, tti, 0, none),
          MEMBER(FieldRecord, ttiFrame, 0, none), MEMBER(FieldRecord, ttiSubframe, 0, none),
          MEMBER(FieldRecord, maxTtiFrame, 0, none), MEMBER(FieldRecord, maxTtiSubframe, 0, none)}},
        {"DescriptionRecord", 27, 85, sizeof(DescriptionRecord),
         {MEMBER(DescriptionRecord, blockId, P | U, none), MEMBER(DescriptionRecord, id, S, none),
          MEMBER(DescriptionRecord, text, 0, none)}},
        {"CategoryRecord", 28, 88, sizeof(CategoryRecord),
         {MEMBER(CategoryRecord, id, P | U, none), MEMBER(CategoryRecord, parent, S | F | N, 7),
          MEMBER(CategoryRecord, name, 0, none), MEMBER(CategoryRecord, descId, F | N, 6)}},
        // No structure and no table: every row at offset 0.
        {"ExpressionRecord", 29, 92, 0,
         {{"id", 0, 32, 1, P | U, none},
          {"opCode", 0, 16, 1, 0, none},
          {"flags", 0, 16, 1, 0, none},
          {"typeId", 0, 32, 1, 0, none},
          {"operand", 0, 64, 1, 0, none},
          {"conditionId", 0, 32, 1, 0, none}}},
        {"FormatRecord", 30, 98, sizeof(FormatRecord),
         {MEMBER(FormatRecord, id, P | U, none), MEMBER(FormatRecord, width, 0, none),
          MEMBER(FormatRecord, labelWidth, 0, none), MEMBER(FormatRecord, precision, 0, none),
          MEMBER(FormatRecord, elementsPerLine, 0, none), MEMBER(FormatRecord, fill, 0, none),
          MEMBER(FormatRecord, separator, 0, none), MEMBER(FormatRecord, flags, 0, none)}},
        {"GlobalRecord", 32, 106, sizeof(GlobalRecord),
         {MEMBER(GlobalRecord, id, P | U, none), MEMBER(GlobalRecord, name, U, none),
          MEMBER(GlobalRecord, typeId, F, 3), MEMBER(GlobalRecord, blockId, 0, none),
          MEMBER(GlobalRecord, length, 0, none), MEMBER(GlobalRecord, descId, F | N, 6)}},
        {"UnitRecord", 34, 112, sizeof(UnitRecord),
         {MEMBER(UnitRecord, id, P | U, none), MEMBER(UnitRecord, name, 0, none)}},
        {"TypePrinterRecord", 35, 114, sizeof(TypePrinterRecord),
         {MEMBER(TypePrinterRecord, id, P | U, none), MEMBER(TypePrinterRecord, name, 0, none)}},
        {"FieldPrinterRecord", 36, 116, sizeof(FieldPrinterRecord),
         {MEMBER(FieldPrinterRecord, id, P | U, none), MEMBER(FieldPrinterRecord, name, 0, none)}},
        {"FormulaRecord", 37, 118, sizeof(FormulaRecord),
         {MEMBER(FormulaRecord, id, P | U, none), MEMBER(FormulaRecord, formulaId, S | F, 14),
          MEMBER(FormulaRecord, nInstructions, 0, none), MEMBER(FormulaRecord, instructions, 0, none)}},
    };
}

// The width of one element as a catalogue reader works it out: the row's
// length, or the length of the row's type where that is 0.
std::int32_t rowWidth(const Db::FieldRecord& row)
{
    // The typeId is used directly as an index, so builtinTypeRecords must stand in id order.
    // TableRecord.name has its own 2048 and gives that; IndexRecord.comparison has 0 and gives the
    // length of type 19.
    return row.length != 0 ? row.length : Db::builtinTypeRecords[row.typeId].length;
}

std::string nameOf(const Db::FieldRecord& row)
{
    return std::string(row.name.data(), row.name.length());
}

} // namespace

TEST(CatalogueFieldRows, DescribeEachRecordStructure)
{
    std::int32_t nextId = 0;
    for (const Layout& layout : layouts()) {
        SCOPED_TRACE(layout.record);
        // Fatal, unlike the checks on single rows below: with a wrong first id, this layout's
        // members would be compared with the rows of other members.
        ASSERT_EQ(layout.firstFieldId, nextId) << "the rows of the record types follow each other";
        const Db::TypeRecord& type = Db::builtinTypeRecords[layout.typeId];
        if (layout.bytes != 0) {
            // Structure sizes are in bytes and catalogue lengths in bits, so a 60-byte structure
            // must have a type length of 480.
            EXPECT_EQ(type.length, layout.bytes * 8);
        }

        std::int32_t end = 0;   // where the previous row ended, in bits
        // Kept beside end because the final end depends on the last row alone, while a wrong width
        // or count in the middle changes this sum.
        std::int64_t bits = 0;  // widths times counts
        for (std::size_t position = 0; position < layout.members.size(); ++position) {
            const Member& member = layout.members[position];
            const Db::FieldRecord& row = Db::builtinFieldRecords[nextId];
            SCOPED_TRACE(member.name);
            EXPECT_EQ(row.id, nextId);
            EXPECT_EQ(row.parentId, layout.typeId);
            EXPECT_EQ(row.position, position);
            EXPECT_EQ(nameOf(row), member.name);
            EXPECT_EQ(row.offset, member.byte * 8);
            EXPECT_EQ(rowWidth(row), member.elementBits);
            EXPECT_EQ(row.count, member.count);
            // Compares the whole value, so a surplus mark fails just as a missing one does: P | U
            // must read 0x3 and F | N 0x18.
            EXPECT_EQ(std::int64_t{row.flags}, member.keys);
            EXPECT_EQ(row.tableRef, member.tableRef);

            // In order, without gap or overlap, but for the two quirks of
            // FieldRecord that every stored catalogue carries.
            if (layout.bytes != 0) {
                std::int32_t expectedStart = end;
                // The row before reserved ends at byte 340, so end is 2720 and the expected start
                // 2752, which is byte 344.
                if (layout.typeId == 26 && member.name == "reserved")
                    expectedStart += 32;  // bytes 340-343 have no row
                // Three 32-bit words from 2752 put end at 2848; taking one word back gives 2816,
                // or byte 352, right behind the two words the structure has.
                if (layout.typeId == 26 && member.name == "validation")
                    expectedStart -= 32;  // reserved's third word is validation's
                EXPECT_EQ(row.offset, expectedStart);
            }
            // Built from the row's actual offset rather than expectedStart, so one misplaced row
            // does not shift the expectation for every row after it.
            end = row.offset + rowWidth(row) * static_cast<std::int32_t>(row.count);
            bits += std::int64_t{rowWidth(row)} * row.count;
            ++nextId;
        }
        if (layout.bytes != 0) {
            EXPECT_EQ(end, layout.bytes * 8);
            // For FieldRecord the two quirks cancel out: 32 bits without a row are missing from
            // the sum, and the word shared by reserved and validation is counted twice.
            EXPECT_EQ(bits, layout.bytes * 8);
        }
        // After the last layout nextId equals the row count, 122, and the remainder leads back to
        // row 0 instead of past the array. That row belongs to type 22, so it differs from 37 as
        // wanted.
        EXPECT_NE(Db::builtinFieldRecords[nextId % Db::builtinFieldCount].parentId, layout.typeId)
            << "a further row claims the record type";
    }
    EXPECT_EQ(nextId, static_cast<std::int32_t>(Db::builtinFieldCount));
}

TEST(CatalogueFieldRows, MembersOfEnumerationAndTextTypes)
{
    // The flag and enumeration members name their types; texts carry their
    // width in the row, every other row the type's width (0).
    struct Case {
        // Worked out as the layout's firstFieldId plus the member's position: comparison is the
        // fifteenth member of IndexRecord, so 10 + 14 = 24.
        std::int32_t fieldId;
        std::int32_t typeId;
        // In bits, as the row stores it: 2048 is a text of 256 bytes, 256 one of 32.
        std::int32_t length;
    };
    const Case cases[] = {
        {24, 19, 0},   // IndexRecord.comparison: ComparisonType
        {27, 18, 0},   // TypeRecord.typeClass: TypeClass
        {33, 31, 0},   // TypeRecord.flags: TypeFlags
        {48, 40, 0},   // EnumValueRecord.flags: EnumValueFlags
        {60, 21, 0},   // FieldRecord.flags: FieldFlags
        {105, 20, 0},  // FormatRecord.flags: FormatFlags
        {121, 8, 0},   // FormulaRecord.instructions: Uint64
        {2, 13, 2048},    {28, 13, 2048}, {45, 13, 2048}, {51, 13, 2048}, {87, 13, 512},
        {90, 13, 2048},   {107, 13, 2048}, {113, 13, 256}, {115, 13, 2048}, {117, 13, 2048},
    };
    for (const Case& c : cases) {
        // The id can serve as an index because the layout test holds each row's id to its place in
        // the array.
        const Db::FieldRecord& row = Db::builtinFieldRecords[c.fieldId];
        EXPECT_EQ(row.typeId, c.typeId) << c.fieldId;
        EXPECT_EQ(row.length, c.length) << c.fieldId;
    }
    // Ten of the cases above have a length. Finding ten in the whole array therefore shows that no
    // unlisted row has one.
    std::size_t texts = 0;
    for (const Db::FieldRecord& row : Db::builtinFieldRecords) {
        if (row.length != 0)
            ++texts;
    }
    EXPECT_EQ(texts, 10u) << "only text rows carry a length";
}

TEST(CatalogueFieldRows, EveryRowHoldsTheCommonValues)
{
    for (const Db::FieldRecord& row : Db::builtinFieldRecords) {
        // The helper makes the same checks for each of the 122 rows, so the row id in the trace is
        // what tells which one failed.
        SCOPED_TRACE(row.id);
        Testing::expectCommonFieldValues(row);
    }
}
