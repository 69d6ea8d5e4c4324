/*
 * Tests the two iterators that show a table's records as row objects: one walks the record list in
 * storage order, the other follows an index in key order. The traits specialisation for PairRow
 * supplies the steps that make, refill and hand back a row object, and counts the fills and
 * returns. The fixture writes three pairs out of key order, so the two walks give different
 * sequences. The other tests use the counts and the object addresses to tell when an object is
 * reused.
 */
#include "Db/Storage/StoredTableIterator.h"

#include "Db/Storage/Index.h"
#include "Db/Storage/StoredTable.h"
#include "Rc/Heap.h"

#include "StorageFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace Testing {
namespace {

// A row object: a copy of the record's pair, and how often it was filled.
class PairRow : public Rc::IRefCount {
public:
    Pair pair{};
    int fills = 0;
};

LANG_TYPE_NAME(PairRow, "class Testing::PairRow")

int recycled = 0; // the rows indirect iterators handed back

} // namespace
} // namespace Testing

namespace Db {

// Has to stand before the first use of the iterators with PairRow, since a template may not be
// specialised after it was instantiated for the same type.
template <>
struct TableIteratorTraits<Testing::PairRow> {
    static Rc::Pointer<Testing::PairRow> recreate(const Rc::Pointer<Testing::PairRow>&, const unsigned char* row,
                                                  std::uint32_t rowBytes)
    {
        // The current object is left as it is for whoever holds it; a new one is filled, so its
        // fills starts at 1.
        return attach(Rc::Heap<Testing::PairRow>::create(), row, rowBytes);
    }
    static Rc::Pointer<Testing::PairRow> attach(const Rc::Pointer<Testing::PairRow>& current,
                                                const unsigned char* row, std::uint32_t rowBytes)
    {
        // Comes before the copy, which reads sizeof(Pair) bytes whatever rowBytes says.
        Private::requireRowBytes(sizeof(Testing::Pair), rowBytes, "attach");
        std::memcpy(&current->pair, row, sizeof current->pair);
        ++current->fills;
        return current;
    }
    static void recycle(const Rc::Pointer<StoredTable>& table, Rc::Pointer<Testing::PairRow>&) noexcept
    {
        // An iterator made without a table has nothing to give back and must not count.
        if (table)
            ++Testing::recycled;
    }
};

} // namespace Db

namespace {

using Db::StoredTable;
using Testing::Pair;
using Testing::PairRow;
using Walk = Db::DirectTableIterator<PairRow>;
using ByKey = Db::IndirectTableIterator<PairRow>;

class StoredTableIteratorTest : public ::testing::Test {
protected:
    StoredTableIteratorTest()
    {
        m_table = Rc::Heap<Testing::RawTable>::create(Testing::tableRow(100, 64), m_storage.get());
        // Attached before the writes below, so that the three records get their index entries.
        m_table->attach(Rc::Heap<Db::Index>::create(Testing::keyRow(100, 1, 0, 64), m_storage.get()));
        for (const Pair pair : {Pair{3, 30}, Pair{1, 10}, Pair{2, 20}})
            m_table->writeRecord(&pair, 64);
    }

    Walk walkBegin() { return Walk(Rc::Heap<PairRow>::create(), m_table->getRecordList()->begin()); }
    Walk walkEnd() { return Walk(Rc::Heap<PairRow>::create(), m_table->getRecordList()->end()); }
    ByKey byKey(const Db::BPlusTree::Iterator& position)
    {
        return ByKey(Rc::Heap<PairRow>::create(), Rc::Pointer<StoredTable>(m_table), position);
    }
    Rc::Pointer<Db::Index> primary() { return m_table->getIndex(StoredTable::primaryKey); }

    // Declared before m_table and so released after it, as the table is given the storage as a
    // plain pointer.
    Rc::Pointer<Testing::TemporaryStorage> m_storage = Rc::Heap<Testing::TemporaryStorage>::create();
    Rc::Pointer<Testing::RawTable> m_table;
};

TEST_F(StoredTableIteratorTest, WalksInStorageOrderAndInKeyOrder)
{
    std::vector<std::int32_t> stored;
    for (Walk at = walkBegin(), last = walkEnd(); !(at == last); ++at)
        stored.push_back(at->pair.key);
    EXPECT_EQ(stored, (std::vector<std::int32_t>{3, 1, 2}));

    std::vector<std::int32_t> keys;
    for (ByKey at = byKey(primary()->begin()), last = byKey(primary()->end()); !(at == last); ++at)
        keys.push_back(at->pair.other);
    EXPECT_EQ(keys, (std::vector<std::int32_t>{10, 20, 30}));

    ByKey back = byKey(primary()->end());
    --back;
    EXPECT_EQ(back->pair.key, 3);
}

TEST_F(StoredTableIteratorTest, AnObjectSomebodyHoldsIsNeverRefilled)
{
    Walk at = walkBegin();
    // A plain pointer takes no reference, so the iterator stays the object's sole holder.
    PairRow* own = at.operator->();
    ++at;
    // Only the iterator held it: the same object shows the next record.
    EXPECT_EQ(at.operator->(), own);
    EXPECT_EQ(own->pair.key, 1);
    EXPECT_EQ(own->fills, 2);

    // This counted pointer is a second holder, so the next step must make a new object and taken
    // keeps showing key 1.
    const Rc::Pointer<PairRow> taken = *at;
    ++at;
    EXPECT_NE(at.operator->(), taken.get());
    EXPECT_EQ(taken->pair.key, 1);
    EXPECT_EQ(at->pair.key, 2);
    // A second look at the same record does not fill again.
    EXPECT_EQ(at->fills, 1);
}

TEST_F(StoredTableIteratorTest, IndirectIteratorsHandTheirObjectsBack)
{
    // The counter is shared by the whole program, so the test compares differences, not totals.
    const int before = Testing::recycled;
    {
        const ByKey first = byKey(primary()->begin());
        const ByKey copy = first;
    }
    EXPECT_EQ(Testing::recycled, before + 2);
    {
        const ByKey none;
    }
    EXPECT_EQ(Testing::recycled, before + 2);
}

} // namespace
