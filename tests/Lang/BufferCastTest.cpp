/*
 * Checks the two ways of reading typed data from raw bytes: buffer_cast, which views the bytes in
 * place, and buffer_load and buffer_store, which copy them. Both ways compare the given length
 * with the size of the type and throw InsufficientBufferException when it is too short. The view
 * also refuses an address that does not fit the type's alignment, while the copies work at odd
 * addresses. The record types here carry only a size and a registered name, which is what the
 * messages are made of.
 */
#include "Lang/BufferCast.h"
#include "Lang/InsufficientBufferException.h"
#include "Support/ThrowSite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Stand-ins of the storage engine's records, of their stored sizes.
#pragma pack(push, 1)
template <std::size_t Size>
struct StandIn {
    // A plain byte array has alignment 1 and no padding, so sizeof gives exactly Size and a view
    // of a record may start at an odd address.
    unsigned char bytes[Size];
};
#pragma pack(pop)

// Each size appears again in the expected messages below, so the two have to be changed together.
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
    // One byte longer than the record, so that the length sizeof(T) + 1 used below is true as
    // well.
    std::vector<unsigned char> buffer(sizeof(T) + 1);
    // The view has to be the buffer's own address and not a copy. A longer buffer is accepted,
    // since the length is only a lower limit.
    EXPECT_EQ(Lang::buffer_cast<T>(buffer.data(), sizeof(T)), reinterpret_cast<T*>(buffer.data()));
    EXPECT_EQ(Lang::buffer_cast<T>(buffer.data(), sizeof(T) + 1), reinterpret_cast<T*>(buffer.data()));
    try {
        Lang::buffer_cast<T>(buffer.data(), sizeof(T) - 1);
        // Reached only when nothing was thrown. ADD_FAILURE records this and goes on, and the
        // message tells which record type it was.
        ADD_FAILURE() << message;
    } catch (const Lang::InsufficientBufferException& e) {
        EXPECT_STREQ(e.what(), message);
        EXPECT_EQ(Testing::functionOf(e), "Lang::buffer_cast");
        EXPECT_EQ(Testing::fileOf(e), "src/Lang/BufferCast.h");
    }
}

} // namespace

TEST(BufferCast, RecordSizesAreChecked)
{
    // The first number is the length passed, one less than the size in the second: 292 - 1 = 291.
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
    // A length far below the size shows that the message reports the length given and not simply
    // the size minus one. The exception is caught here as its base class.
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
    // The cast to const void* picks the form that returns a pointer to const. In both forms the
    // result is the address of word.
    const std::uint32_t* viewed = Lang::buffer_cast<std::uint32_t>(static_cast<const void*>(&constant), 4);
    EXPECT_EQ(viewed, &word);
    try {
        Lang::buffer_cast<std::uint32_t>(static_cast<const void*>(&constant), 3);
        FAIL();
    } catch (const Lang::InsufficientBufferException& e) {
        EXPECT_STREQ(e.what(), "Insufficient bytes (3) for cast to unsigned int (4)");
    }
    // A length of zero is refused even though the pointer is valid.
    EXPECT_THROW(Lang::buffer_cast<std::uint32_t>(&word, 0), Lang::InsufficientBufferException);
}

// A word at an odd address, as inside a page of packed records.
struct OddWord {
    // The alignment of 4 makes the array start on a word boundary, so bytes + 1 is sure to be
    // misaligned. Without it the odd start could happen to fall on a boundary. The four bytes from
    // there are 0x12345678 in little-endian order.
    alignas(4) unsigned char bytes[8] = {0, 0x78, 0x56, 0x34, 0x12, 0, 0, 0};
    unsigned char* at() { return bytes + 1; }
};

TEST(BufferCast, MisalignedViewIsRefused)
{
    OddWord page;
    const void* constant = page.at();
    // Runs the mutable and the const form, because each has to make the alignment check. The
    // length of 4 is sufficient, so only the address can be the reason for the refusal.
    for (bool mutableForm : {true, false}) {
        try {
            if (mutableForm)
                Lang::buffer_cast<std::uint32_t>(page.at(), 4);
            else
                Lang::buffer_cast<std::uint32_t>(constant, 4);
            ADD_FAILURE() << mutableForm;
        } catch (const Lang::Exception& e) {
            EXPECT_STREQ(e.what(), "Misaligned buffer for cast to unsigned int (alignment 4)");
            EXPECT_EQ(Testing::functionOf(e), "Lang::buffer_cast");
        }
    }
    // Packed records may lie at any address.
    std::vector<unsigned char> entries(sizeof(IndexEntry) + 1);
    // The same odd start passes here because the record's alignment is 1.
    EXPECT_EQ(Lang::buffer_cast<IndexEntry>(entries.data() + 1, sizeof(IndexEntry)),
              reinterpret_cast<IndexEntry*>(entries.data() + 1));
}

TEST(BufferCast, CopiesInAndOutAtAnyAddress)
{
    OddWord page;
    EXPECT_EQ(Lang::buffer_load<std::uint32_t>(page.at(), 4), 0x12345678u);

    // The length 7 is what remains of the eight bytes after the first. Only four are written, so
    // the first byte and the last three have to stay zero.
    Lang::buffer_store<std::uint32_t>(page.at(), 7, 0xA1B2C3D4u);
    // Compares by count, since the expected bytes begin with a zero and a string comparison would
    // stop there.
    EXPECT_EQ(std::memcmp(page.bytes, "\0\xD4\xC3\xB2\xA1\0\0\0", 8), 0);

    DescriptionRecord record;
    std::memset(record.bytes, 'r', sizeof record.bytes);
    std::vector<unsigned char> chunk(sizeof(DescriptionRecord) + 1, 0);
    // The type is deduced from the record here, while buffer_load below has to be given it, having
    // no argument that carries it.
    Lang::buffer_store(chunk.data() + 1, chunk.size() - 1, record);
    const DescriptionRecord loaded = Lang::buffer_load<DescriptionRecord>(chunk.data() + 1, chunk.size() - 1);
    EXPECT_EQ(std::memcmp(loaded.bytes, record.bytes, sizeof record.bytes), 0);
    // The byte in front of the odd start must not be touched by the store.
    EXPECT_EQ(chunk[0], 0);
}

TEST(BufferCast, CopiesCheckTheSizeAndLeaveTheBuffer)
{
    struct Case {
        // The name the exception has to report. Each copy function names itself, although both
        // share the wording of the message with buffer_cast.
        const char* function;
        bool store;
    };
    for (const Case& c : {Case{"Lang::buffer_load", false}, Case{"Lang::buffer_store", true}}) {
        // The bytes behind the given length are there, so only the length can refuse.
        std::vector<unsigned char> buffer(sizeof(TableRecord), 0x5A);
        try {
            if (c.store)
                Lang::buffer_store(buffer.data(), 291, TableRecord{});
            else
                Lang::buffer_load<TableRecord>(buffer.data(), 291);
            ADD_FAILURE() << c.function;
        } catch (const Lang::InsufficientBufferException& e) {
            EXPECT_STREQ(e.what(), "Insufficient bytes (291) for cast to struct Db::TableRecord (292)");
            EXPECT_EQ(Testing::functionOf(e), c.function);
        }
        // The record to be stored is all zeros and the buffer is all 0x5A, so even a partial store
        // before the check would show up here.
        EXPECT_EQ(buffer, std::vector<unsigned char>(sizeof(TableRecord), 0x5A)) << c.function;
    }
}
