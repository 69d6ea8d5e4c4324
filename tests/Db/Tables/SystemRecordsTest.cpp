/*
 * Pins the in-memory form of the thirteen record structs to the bytes they are stored as. A
 * compile-time check demands plain types, one test fixes their printed names, and two more place
 * bytes by hand at known offsets, load them through Lang::buffer_load and read the members back.
 * Moving or resizing a member therefore fails here before it can misread a stored row.
 */
#include "Db/Storage/CategoryRecord.h"
#include "Db/Storage/DescriptionRecord.h"
#include "Db/Storage/EnumValueRecord.h"
#include "Db/Storage/FieldPrinterRecord.h"
#include "Db/Storage/FieldRecord.h"
#include "Db/Storage/FormatRecord.h"
#include "Db/Storage/GlobalRecord.h"
#include "Db/Storage/IndexRecord.h"
#include "Db/Storage/TableRecord.h"
#include "Db/Storage/TypePrinterRecord.h"
#include "Db/Storage/TypeRecord.h"
#include "Db/Storage/UnitRecord.h"
#include "Db/Tables/FormulaRecord.h"
#include "Lang/BufferCast.h"
#include "Lang/TypeName.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <type_traits>

namespace {

template <class... Records>
constexpr bool plainRecords()
{
    // The fold joins the three tests of each type with &&, so one unfit record makes the whole
    // result false. Trivially copyable types may be filled and written as raw bytes, and standard
    // layout gives their members defined offsets.
    return ((std::is_aggregate_v<Records> && std::is_trivially_copyable_v<Records> &&
             std::is_standard_layout_v<Records>) && ...);
}

static_assert(plainRecords<Db::TableRecord, Db::IndexRecord, Db::TypeRecord, Db::EnumValueRecord,
                           Db::FieldRecord, Db::DescriptionRecord, Db::CategoryRecord, Db::FormatRecord,
                           Db::GlobalRecord, Db::UnitRecord, Db::TypePrinterRecord, Db::FieldPrinterRecord,
                           Db::FormulaRecord>());

} // namespace

TEST(SystemRecords, TypeNames)
{
    // Names are matched with the expected texts by position, so both arrays need the same order
    // and the same length.
    const std::string names[] = {
        Lang::typeName<Db::TableRecord>(),        Lang::typeName<Db::IndexRecord>(),
        Lang::typeName<Db::TypeRecord>(),         Lang::typeName<Db::EnumValueRecord>(),
        Lang::typeName<Db::FieldRecord>(),        Lang::typeName<Db::DescriptionRecord>(),
        Lang::typeName<Db::CategoryRecord>(),     Lang::typeName<Db::FormatRecord>(),
        Lang::typeName<Db::GlobalRecord>(),       Lang::typeName<Db::UnitRecord>(),
        Lang::typeName<Db::TypePrinterRecord>(),  Lang::typeName<Db::FieldPrinterRecord>(),
        Lang::typeName<Db::FormulaRecord>(),
    };
    const char* expected[] = {
        "struct Db::TableRecord",       "struct Db::IndexRecord",       "struct Db::TypeRecord",
        "struct Db::EnumValueRecord",   "struct Db::FieldRecord",       "struct Db::DescriptionRecord",
        "struct Db::CategoryRecord",    "struct Db::FormatRecord",      "struct Db::GlobalRecord",
        "struct Db::UnitRecord",        "struct Db::TypePrinterRecord", "struct Db::FieldPrinterRecord",
        "struct Db::FormulaRecord",
    };
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(names[i], expected[i]);
}

TEST(SystemRecords, UnalignedWideMembersReadFromLittleEndianBytes)
{
    // The 64-bit flags of a type row sit at byte 284, a 4-byte offset.
    std::array<unsigned char, sizeof(Db::TypeRecord)> bytes{};
    const unsigned char flags[8] = {0x02, 0, 0, 0, 0, 0, 0, 0x80};
    std::copy(std::begin(flags), std::end(flags), bytes.begin() + 284);
    bytes[306] = 0x20;  // packing 32
    // An array of unsigned char has no alignment beyond one byte, so the record is loaded through
    // a helper instead of through a cast pointer.
    const auto type = Lang::buffer_load<Db::TypeRecord>(bytes.data(), bytes.size());
    // The lowest address holds the lowest byte: 0x02 comes first and 0x80 last, which gives
    // 0x8000000000000002.
    EXPECT_EQ(static_cast<std::uint64_t>(type.flags), 0x8000000000000002u);
    EXPECT_EQ(type.packing, 32u);

    // And back, byte for byte.
    std::array<unsigned char, sizeof(Db::TypeRecord)> out{};
    Lang::buffer_store(out.data(), out.size(), type);
    EXPECT_EQ(out, bytes);
}

TEST(SystemRecords, FormulaChunkHoldsWordsFromByte12)
{
    std::array<unsigned char, sizeof(Db::FormulaRecord)> bytes{};
    bytes[8] = 2;  // nInstructions
    // Word 0: opcode 17, operand type 1, form bits 4 and 5 set, 16-bit 0x1234, 32-bit 0xCAFEBABE.
    const unsigned char first[8] = {17, 0x31, 0x34, 0x12, 0xBE, 0xBA, 0xFE, 0xCA};
    std::copy(std::begin(first), std::end(first), bytes.begin() + 12);
    // Byte 12 + 49 * 8 = 404 starts word 49, and the record ends at byte 412, which is 3296 bits.
    bytes[12 + 49 * 8] = 24;  // the last word's opcode sits in the record's last 8 bytes
    const auto chunk = Lang::buffer_load<Db::FormulaRecord>(bytes.data(), bytes.size());

    EXPECT_EQ(chunk.nInstructions, 2u);
    const Db::Vm::Word word = chunk.instructions[0];
    EXPECT_EQ(word.opcode(), 17);
    EXPECT_EQ(word.operandType(), 1);
    // The second byte 0x31 splits into operand type 1 in its low four bits and form 3 from bits 4
    // and 5.
    EXPECT_EQ(word.form(), 3);
    EXPECT_EQ(word.operand16(), 0x1234);
    EXPECT_EQ(word.operand32(), 0xCAFEBABEu);
    // The word is readable although nInstructions is 2: the count does not bound the array.
    const Db::Vm::Word last = chunk.instructions[Db::FormulaRecord::capacity - 1];
    EXPECT_EQ(last.opcode(), 24);
}
