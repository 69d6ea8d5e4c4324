/*
 * Tests that a table keeps its records and indexes in step through writes, updates and erases, and
 * that a commit passes the changed rows on to the storage. The table has 64-bit records with two
 * unique keys, so one index can refuse a change that the other would accept. After a refusal the
 * tests search the indexes and the record count for traces of it. To read a record back, they take
 * its location from an index entry and let the table make an iterator from that.
 */
#include "Db/Storage/StoredTable.h"

#include "Db/Storage/Ids.h"
#include "Db/Storage/Index.h"
#include "Db/Storage/IndexRecord.h"
#include "Db/Storage/TableRecord.h"
#include "Rc/Heap.h"

#include "StorageFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

using Db::Index;
using Db::IndexRecord;
using Db::StoredTable;
using Db::TableRecord;
using Testing::keyRow;
using Testing::Pair;
using Testing::RawTable;
using Testing::tableRow;

class StoredTableTest : public ::testing::Test {
protected:
    StoredTableTest()
    {
        m_table = Rc::Heap<RawTable>::create(tableRow(100, 64), m_storage.get());
        // The first index attached becomes the primary one: key, at bit 0. The next line adds
        // other, at bit 32, as the secondary. Both are attached while the table is empty, so no
        // record lacks an entry.
        m_table->attach(Rc::Heap<Index>::create(keyRow(100, 1, 0, 64), m_storage.get()));
        m_table->attach(Rc::Heap<Index>::create(keyRow(100, 2, 32, 64), m_storage.get()));
    }

    bool write(Pair pair) { return m_table->writeRecord(&pair, 64).second; }
    bool update(Pair pair) { return m_table->updateRecord(&pair, 64); }
    // Whether the index of fieldId holds key.
    bool holds(std::int32_t fieldId, std::int32_t key)
    {
        // A missing key shows as the end position, so that is what the result of find is compared
        // with.
        const Rc::Pointer<Index> index = m_table->getIndex(fieldId);
        return index->find(reinterpret_cast<const unsigned char*>(&key)) != index->end();
    }
    std::uint32_t stored() { return m_table->getTableRecord().nRecords; }

    // Declared before m_table and so released after it; the table and its indexes are given the
    // storage as a plain pointer.
    Rc::Pointer<Testing::TemporaryStorage> m_storage = Rc::Heap<Testing::TemporaryStorage>::create();
    Rc::Pointer<RawTable> m_table;
};

TEST_F(StoredTableTest, AWriteAnyIndexRefusesChangesNothing)
{
    ASSERT_TRUE(write({1, 10}));
    ASSERT_TRUE(write({2, 20}));
    EXPECT_FALSE(write({3, 10})); // the secondary key is taken
    EXPECT_FALSE(write({2, 30})); // the primary key is taken
    // 32 bits is not the table's record size of 64, so the write is refused whatever bytes it
    // points to.
    EXPECT_FALSE(m_table->writeRecord(&m_table, 32).second);
    EXPECT_EQ(stored(), 2u);
    EXPECT_FALSE(holds(StoredTable::primaryKey, 3));
    EXPECT_FALSE(holds(2, 30));
    // The counts would also show an entry left behind under a key that the lookups above do not
    // try.
    EXPECT_EQ(m_table->getIndex(1)->getTree()->getRecordCount(), 2u);
    EXPECT_EQ(m_table->getIndex(2)->getTree()->getRecordCount(), 2u);
}

TEST_F(StoredTableTest, AnUpdateMovesTheKeysItChangesOrNothing)
{
    ASSERT_TRUE(write({1, 10}));
    ASSERT_TRUE(write({2, 20}));
    // The primary key 1 selects the record; its secondary entry moves from 10 to 30.
    EXPECT_TRUE(update({1, 30}));
    EXPECT_TRUE(holds(2, 30));
    EXPECT_FALSE(holds(2, 10));
    // Another record holds 20: the record keeps 30.
    EXPECT_FALSE(update({1, 20}));
    EXPECT_TRUE(holds(2, 30));
    EXPECT_FALSE(update({5, 50})); // no such record
    EXPECT_EQ(stored(), 2u);

    const Rc::Pointer<Index> primary = m_table->getIndex(StoredTable::primaryKey);
    const std::int32_t one = 1;
    Index::Location location;
    // An index entry carries the record's location as raw bytes. They are copied out with memcpy,
    // which needs no alignment of the source.
    std::memcpy(&location, primary->find(reinterpret_cast<const unsigned char*>(&one)).record(), sizeof location);
    Pair read;
    const Db::RecordList::Iterator at = m_table->makeIterator(location);
    std::memcpy(&read, static_cast<const Db::RecordList::const_Iterator&>(at).get(), sizeof read);
    EXPECT_EQ(read.other, 30);
}

TEST_F(StoredTableTest, AnEraseTakesTheRecordOutOfEveryIndex)
{
    ASSERT_TRUE(write({1, 10}));
    ASSERT_TRUE(write({2, 20}));
    const Rc::Pointer<Index> primary = m_table->getIndex(StoredTable::primaryKey);
    const std::int32_t two = 2;
    Index::Location location;
    std::memcpy(&location, primary->find(reinterpret_cast<const unsigned char*>(&two)).record(), sizeof location);
    const Pair other{2, 99};
    // Bits that are not the record's find no secondary entry.
    const auto bitsOf = [](const Pair& pair) {
        return Bit::Buffer::fromBits(reinterpret_cast<const unsigned char*>(&pair), 64, 0);
    };
    // Secondary key 99 has no entry, so the erase is refused. It must leave the primary entry in
    // place, or the erase with the right bits below could not succeed.
    EXPECT_FALSE(m_table->eraseRecord(location, bitsOf(other)));
    const Pair record{2, 20};
    EXPECT_TRUE(m_table->eraseRecord(location, bitsOf(record)));
    EXPECT_FALSE(holds(StoredTable::primaryKey, 2));
    EXPECT_FALSE(holds(2, 20));
    EXPECT_TRUE(holds(2, 10));
    // The erase has freed secondary key 20, so a new record may take it.
    EXPECT_TRUE(write({3, 20}));
}

TEST_F(StoredTableTest, ACommitStoresTheIndexRowsAndThenTheTableRow)
{
    ASSERT_TRUE(write({1, 10}));
    // Without __tblTables the row has nowhere to go: the table stays dirty.
    EXPECT_FALSE(m_table->commit());
    EXPECT_TRUE(m_table->isDirty());

    constexpr std::uint32_t tableBits = sizeof(TableRecord) * 8;
    const Rc::Pointer<RawTable> tables = Rc::Heap<RawTable>::create(tableRow(1, tableBits), m_storage.get());
    // Keys these rows by the table id, the 32 bits at the start of a TableRecord.
    tables->attach(Rc::Heap<Index>::create(keyRow(1, 0, 0, tableBits), m_storage.get()));
    m_storage->setTableRows(tables);
    const TableRecord before = m_table->getTableRecord();
    // Gives the commit a row with id 100 to bring up to date; it is found again under that id
    // below.
    ASSERT_TRUE(tables->writeRecord(&before, tableBits).second);

    EXPECT_TRUE(m_table->commit());
    EXPECT_FALSE(m_table->isDirty());
    EXPECT_TRUE(m_table->commit()); // clean: nothing to write
    const IndexRecord primary = m_table->getPrimaryIndexRecord();
    ASSERT_NE(primary.id, Db::noId);
    ASSERT_EQ(m_storage->indexRows().count(primary.id), 1u);
    EXPECT_EQ(m_storage->indexRows().at(primary.id).nRecords, 1u);
    // One row for each of the two indexes, though commit has run three times. An index that lost
    // its id between commits would be stored again under a new one and raise this number.
    EXPECT_EQ(m_storage->indexRows().size(), 2u);

    const std::int32_t id = 100;
    const Rc::Pointer<Index> byId = tables->getIndex(StoredTable::primaryKey);
    Index::Location location;
    std::memcpy(&location, byId->find(reinterpret_cast<const unsigned char*>(&id)).record(), sizeof location);
    const Db::RecordList::Iterator at = tables->makeIterator(location);
    TableRecord row;
    std::memcpy(&row, static_cast<const Db::RecordList::const_Iterator&>(at).get(), sizeof row);
    EXPECT_EQ(row.nRecords, 1u);
    // An index gets its id when its row is stored, so the table row can name it only if it is
    // written after the index rows.
    EXPECT_EQ(row.primaryIndex, primary.id);
    EXPECT_NE(row.headId, Db::noUnsignedId);
}

} // namespace
