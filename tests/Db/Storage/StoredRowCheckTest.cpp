/*
 * Checks which stored table and index rows pass as sound and which are reported as a corrupt
 * database. The tests build small block files and a good row, change one thing in a copy of that
 * row, and compare the message and the throwing function with the expected pair. The unchanged row
 * is checked as well, so a refusal comes from the change. Page ids count 512-byte blocks, and a
 * page here takes 8 of them. A last test compares the fixed record sizes of the system tables with
 * the lengths of their built-in record types.
 */
#include "Db/Storage/StoredRowCheck.h"

#include "Db/Storage/Catalogue.h"
#include "Lang/Exception.h"
#include "Rc/Heap.h"
#include "System/Io/CacheBlock.h"

#include "Support/ScratchDirectory.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using Db::IndexRecord;
using Db::StoredRowCheck;
using Db::TableRecord;
using System::Io::BlockFile;

constexpr std::uint32_t pageSize = 4096; // 8 blocks

class StoredRowCheckTest : public ::testing::Test {
protected:
    // A file of blocks whole 512-byte blocks.
    Rc::Pointer<BlockFile> fileOf(const std::string& name, std::uint32_t blocks)
    {
        auto file = Rc::Heap<BlockFile>::create(System::Path(dir.file(name)), 2, 3, 0);
        if (blocks > 0) {
            file->allocate(blocks);
            // One cache block as long as the whole file is written at block 0, so 18 blocks give
            // 9216 bytes. With 0 blocks nothing is allocated or written.
            System::Io::CacheBlock page(512, blocks);
            page.setId(0);
            file->writeBlock(page);
        }
        return file;
    }

    // The message names the database by its main file.
    std::string corrupt(const std::string& mainFile = "a.db") const
    {
        // Failures name the main file even when the bad page id belongs to the companion, which is
        // why the index test asks for a.bin.
        return "Failed to Open File: \"" + System::Path(dir.file(mainFile)).toString() + "\" is corrupt";
    }

    // A row of an application table with records in the pages at 2 and 10.
    static TableRecord tableRow()
    {
        // An 18-block file fits this row exactly: the head page covers blocks 2 to 9 and the tail
        // page 10 to 17. nRecords must not be 0, because the page ids of a table without records
        // are not checked.
        TableRecord row{};
        row.id = 1000001;
        row.blockSize = pageSize;
        row.recordSize = 64;
        row.nRecords = 3;
        row.headId = 2;
        row.tailId = 10;
        return row;
    }

    // A row of a 32-bit key index with its root at root and its leaves at leaf.
    static IndexRecord indexRow(std::uint32_t root, std::uint32_t leaf)
    {
        // The key fills the second half of the record: offset 32 plus 32 bits is 64, the record's
        // size. A larger offset or key breaks the fit unless the record grows with it.
        IndexRecord row{};
        row.id = 1000001;
        row.keyTypeId = 3;
        row.blockSize = pageSize;
        row.recordSize = 64;
        row.keySize = 32;
        row.keyOffset = 32;
        row.nRecords = 3;
        row.height = 1;
        row.rootId = root;
        row.leftId = leaf;
        row.rightId = leaf;
        return row;
    }

    Testing::ScratchDirectory dir;
};

TEST_F(StoredRowCheckTest, PageSizesOutsideTheirRangeAreCorrupt)
{
    const auto file = fileOf("a.db", 18);
    // 728 bytes and 1 MiB are the accepted ends, so 727 and 1 MiB + 1 lie just outside. 0x80001000
    // has its top bit set: a signed comparison would take it for a negative number and miss the
    // upper limit.
    for (const std::uint32_t size : {0u, 727u, 0x80001000u, (1u << 20) + 1})
        EXPECT_EQ(Testing::thrown<Lang::Exception>(
                      [&] { StoredRowCheck(size, file, file).checkPageSize(); }),
                  Testing::Thrown(corrupt(), "Db::StoredRowCheck::checkPageSize"))
            << size;
    // No expectation is needed: an exception that leaves the test body makes the test fail.
    for (const std::uint32_t size : {728u, 4096u, 1u << 20})
        StoredRowCheck(size, file, file).checkPageSize();
}

TEST_F(StoredRowCheckTest, TableRowsMustFitThePagesAndTheFile)
{
    const auto file = fileOf("a.db", 18); // the header page and two pages
    const StoredRowCheck check(pageSize, file, file);
    check.checkTableRow(tableRow());

    struct Case {
        const char* what;
        std::function<void(TableRecord&)> bend;
        bool corrupt;
    };
    // The record limit is 4096 - 12 - 8 = 4076 bytes, or 32608 bits; one bit more needs another
    // byte. Adding 7 to 0xFFFFFFFF to round up to bytes would wrap to 6 in 32 bits and look tiny.
    // Ids 1, 2 and 14 are system tables, whose record size has to match exactly. A tail at 11
    // would need blocks 11 to 18, but the last block is 17.
    const Case cases[] = {
        {"another page size", [](TableRecord& r) { r.blockSize = 8192; }, true},
        {"a record that just fits", [](TableRecord& r) { r.recordSize = (4096 - 12 - 8) * 8; }, false},
        {"a record one byte too long", [](TableRecord& r) { r.recordSize = (4096 - 12 - 8) * 8 + 1; }, true},
        {"the largest bit count", [](TableRecord& r) { r.recordSize = 0xFFFFFFFF; }, true},
        {"__tblTables with its layout", [](TableRecord& r) { r.id = 1; r.recordSize = 2336; }, false},
        {"__tblTables with another size", [](TableRecord& r) { r.id = 1; r.recordSize = 2337; }, true},
        {"__tblIndices with another size", [](TableRecord& r) { r.id = 2; r.recordSize = 2336; }, true},
        {"__tblFormulas with its layout", [](TableRecord& r) { r.id = 14; r.recordSize = 3296; }, false},
        {"a head in the header page", [](TableRecord& r) { r.headId = 0; }, true},
        {"a head in the header page's second block", [](TableRecord& r) { r.headId = 1; }, true},
        {"a tail whose page passes the end", [](TableRecord& r) { r.tailId = 11; }, true},
        {"no tail", [](TableRecord& r) { r.tailId = 0xFFFFFFFF; }, true},
        {"no head", [](TableRecord& r) { r.headId = 0xFFFFFFFF; }, true},
        {"bad ids without records", [](TableRecord& r) { r.nRecords = 0; r.headId = 0; r.tailId = 0xFFFFFFF0; }, false},
    };
    for (const Case& c : cases) {
        TableRecord row = tableRow();
        c.bend(row);
        // The result pairs the message with the function that threw; if nothing was thrown, its
        // first part is the marker compared below.
        const Testing::Thrown result = Testing::thrown<Lang::Exception>([&] { check.checkTableRow(row); });
        if (c.corrupt)
            EXPECT_EQ(result, Testing::Thrown(corrupt(), "Db::StoredRowCheck::checkTableRow")) << c.what;
        else
            EXPECT_EQ(result.first, "<nothing thrown>") << c.what;
    }
}

TEST_F(StoredRowCheckTest, IndexRowsMustNameKeysTheTreeTakesAndPagesOfTheCompanion)
{
    // The main file is just two blocks long, so an index page at 8 can pass only when it is
    // measured against the companion.
    const auto main = fileOf("a.bin", 2);
    const auto companion = fileOf("a.db", 16); // pages at 0 and 8: no header page here
    const StoredRowCheck check(pageSize, main, companion);
    check.checkIndexRow(indexRow(0, 8));

    struct Case {
        const char* what;
        std::function<void(IndexRecord&)> bend;
        bool corrupt;
    };
    // Offset 33 ends the key at bit 65 of 64, and 0xFFFFFFF0 + 32 wraps to 16, which would seem to
    // fit. The long keys grow their records too (32 + 8000 = 8032, 32 + 8800 = 8832), so the key
    // length alone decides. A page at 8 ends with the companion's 16 blocks; one at 9 would need a
    // 17th.
    const Case cases[] = {
        {"pages past 1 MiB", [](IndexRecord& r) { r.blockSize = (1u << 20) + 1; }, true},
        {"pages too small for the tree", [](IndexRecord& r) { r.blockSize = 32; }, true},
        {"key type 15", [](IndexRecord& r) { r.keyTypeId = 15; }, false},
        {"key type 16", [](IndexRecord& r) { r.keyTypeId = 16; }, true},
        {"a negative key type", [](IndexRecord& r) { r.keyTypeId = -1; }, true},
        {"an empty key", [](IndexRecord& r) { r.keySize = 0; }, true},
        {"a key past the record", [](IndexRecord& r) { r.keyOffset = 33; }, true},
        {"a key offset that wraps", [](IndexRecord& r) { r.keyOffset = 0xFFFFFFF0; }, true},
        {"a 1000-byte key", [](IndexRecord& r) { r.keySize = 8000; r.recordSize = 8032; }, false},
        {"a key too long for the tree", [](IndexRecord& r) { r.keySize = 8800; r.recordSize = 8832; }, true},
        {"a root at block 0 of the companion", [](IndexRecord& r) { r.rootId = 0; }, false},
        {"a root whose page passes the end", [](IndexRecord& r) { r.rootId = 9; }, true},
        {"no left leaf", [](IndexRecord& r) { r.leftId = 0xFFFFFFFF; }, true},
        {"a right leaf past the end", [](IndexRecord& r) { r.rightId = 16; }, true},
        {"bad ids without entries", [](IndexRecord& r) { r.nRecords = 0; r.rootId = 0xFFFFFFFF; }, false},
    };
    for (const Case& c : cases) {
        // Root and leaves share the page at 8, so a case that moves one id leaves the others
        // valid.
        IndexRecord row = indexRow(8, 8);
        c.bend(row);
        const Testing::Thrown result = Testing::thrown<Lang::Exception>([&] { check.checkIndexRow(row); });
        if (c.corrupt)
            EXPECT_EQ(result, Testing::Thrown(corrupt("a.bin"), "Db::StoredRowCheck::checkIndexRow")) << c.what;
        else
            EXPECT_EQ(result.first, "<nothing thrown>") << c.what;
    }
}

// When one file is both main and companion, its first blocks hold the header page, so an index
// page at block 0, which a separate companion allows, is corrupt.
TEST_F(StoredRowCheckTest, IndexPagesInADatabaseOfOneFileAvoidTheHeader)
{
    const auto file = fileOf("a.db", 18);
    const StoredRowCheck check(pageSize, file, file);
    check.checkIndexRow(indexRow(2, 10));
    IndexRecord row = indexRow(2, 10);
    row.leftId = 0;
    EXPECT_EQ(Testing::thrown<Lang::Exception>([&] { check.checkIndexRow(row); }),
              Testing::Thrown(corrupt(), "Db::StoredRowCheck::checkIndexRow"));
}

TEST(StoredRowCheckLayouts, SystemTablesHaveTheLengthsOfTheirBuiltInRecordTypes)
{
    // Table id and its record type id.
    const std::pair<std::int32_t, std::int32_t> tables[] = {
        {1, 22}, {2, 23}, {3, 24}, {4, 26}, {5, 25}, {6, 27}, {7, 28},
        {9, 30}, {10, 32}, {11, 34}, {12, 36}, {13, 35}, {14, 37},
    };
    // The type ids do not follow the table ids by a fixed step (4 goes with 26, 5 with 25), so the
    // pairs are spelled out. A type id is also the position in builtinTypeRecords.
    for (const auto& [tableId, typeId] : tables)
        EXPECT_EQ(StoredRowCheck::systemRecordBits(tableId),
                  static_cast<std::uint32_t>(Db::builtinTypeRecords[typeId].length))
            << tableId;
    // A result of 0 means that the id has no fixed layout. That holds for 8, although it lies
    // between system table ids, and for application tables such as 1000001.
    for (const std::int32_t other : {0, 8, 15, 1000001})
        EXPECT_EQ(StoredRowCheck::systemRecordBits(other), 0u) << other;
}

} // namespace
