#include "Lang/BufferCast.h"
#include "Lang/InsufficientBufferException.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Stand-ins of the storage engine's records, of their stored sizes.
#pragma pack(push, 1)
template <std::size_t Size>
struct StandIn {
    unsigned char bytes[Size];
};
#pragma pack(pop)

struct TableRecord : StandIn<292> {};
struct IndexRecord : StandIn<60> {};
struct DatabaseHeader : StandIn<728> {};
struct FormulaRecord : StandIn<412> {};
struct DescriptionRecord : StandIn<72> {};
struct IndexEntry : StandIn<16> {};
LANG_TYPE_NAME(TableRecord, "struct Db::TableRecord")
LANG_TYPE_NAME(IndexRecord, "struct Db::IndexRecord")
LANG_TYPE_NAME(DatabaseHeader, "struct Db::DatabaseHeader")
LANG_TYPE_NAME(FormulaRecord, "struct Db::FormulaRecord")
LANG_TYPE_NAME(DescriptionRecord, "struct Db::DescriptionRecord")
LANG_TYPE_NAME(IndexEntry, "struct Db::Index::Entry")

template <class T>
void expectCastChecksTheSize(const char* message)
{
    std::vector<unsigned char> buffer(sizeof(T) + 1);
    EXPECT_EQ(Lang::buffer_cast<T>(buffer.data(), sizeof(T)), reinterpret_cast<T*>(buffer.data()));
    EXPECT_EQ(Lang::buffer_cast<T>(buffer.data(), sizeof(T) + 1), reinterpret_cast<T*>(buffer.data()));
    try {
        Lang::buffer_cast<T>(buffer.data(), sizeof(T) - 1);
        ADD_FAILURE() << message;
    } catch (const Lang::InsufficientBufferException& e) {
        EXPECT_STREQ(e.what(), message);
        EXPECT_EQ(e.location().substr(e.location().find(") : ")), ") : Lang::buffer_cast");
    }
}

} // namespace

TEST(BufferCast, RecordSizesAreChecked)
{
    expectCastChecksTheSize<TableRecord>("Insufficient bytes (291) for cast to struct Db::TableRecord (292)");
    expectCastChecksTheSize<IndexRecord>("Insufficient bytes (59) for cast to struct Db::IndexRecord (60)");
    expectCastChecksTheSize<DatabaseHeader>("Insufficient bytes (727) for cast to struct Db::DatabaseHeader (728)");
    expectCastChecksTheSize<FormulaRecord>("Insufficient bytes (411) for cast to struct Db::FormulaRecord (412)");
    expectCastChecksTheSize<DescriptionRecord>(
        "Insufficient bytes (71) for cast to struct Db::DescriptionRecord (72)");
    expectCastChecksTheSize<IndexEntry>("Insufficient bytes (15) for cast to struct Db::Index::Entry (16)");
}

TEST(BufferCast, ShortHeaderPageNamesItsLength)
{
    std::vector<unsigned char> page(100);
    try {
        Lang::buffer_cast<DatabaseHeader>(page.data(), page.size());
        FAIL();
    } catch (const Lang::Exception& e) {
        EXPECT_STREQ(e.what(), "Insufficient bytes (100) for cast to struct Db::DatabaseHeader (728)");
    }
}

TEST(BufferCast, UnsignedIntInBothForms)
{
    std::uint32_t word = 7;
    const std::uint32_t& constant = word;
    EXPECT_EQ(Lang::buffer_cast<std::uint32_t>(&word, 4), &word);
    const std::uint32_t* viewed = Lang::buffer_cast<std::uint32_t>(static_cast<const void*>(&constant), 4);
    EXPECT_EQ(viewed, &word);
    try {
        Lang::buffer_cast<std::uint32_t>(static_cast<const void*>(&constant), 3);
        FAIL();
    } catch (const Lang::InsufficientBufferException& e) {
        EXPECT_STREQ(e.what(), "Insufficient bytes (3) for cast to unsigned int (4)");
    }
    EXPECT_THROW(Lang::buffer_cast<std::uint32_t>(&word, 0), Lang::InsufficientBufferException);
}
