/*
 * Tests the index as an ordered tree of entries, each a 12-byte location followed by the key
 * bytes. Records go in through insert, or through insertRecord, which finds the place, and
 * updateRecord, which stores there; lookups return iterators into the tree's leaves. saveTreeState
 * brings the index's row up to date with the tree, and commit also stores that row in the
 * database, from which an index can be reopened. An index without entries has no tree and answers
 * with empty positions until the first insert.
 */
#include "Db/Storage/Index.h"

#include "Db/Storage/Ids.h"
#include "Lang/Exception.h"
#include "Lang/InsufficientBufferException.h"
#include "Rc/Heap.h"

#include "StorageFixture.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace {

using Db::Index;
using Db::IndexRecord;
using Location = Index::Location;
using Testing::thrown;

// Records of 8 bytes: a signed 32-bit key, then 4 bytes the index ignores.
struct Record {
    // Zeroed beyond the key by recordOf, and 64 bits long to match recordSize in rowOf.
    unsigned char bytes[8];
};

Record recordOf(std::int32_t key)
{
    Record record{};
    std::memcpy(record.bytes, &key, 4);
    return record;
}

// The pointer leads to the caller's variable, not to a copy, so the key must outlive its use by
// the index.
const unsigned char* keyOf(const std::int32_t& key)
{
    return reinterpret_cast<const unsigned char*>(&key);
}

// Gives each n a location of its own, so an entry can be traced to its insert: n = 1 gives {0, 1,
// 16}.
Location locationOf(std::uint32_t n)
{
    return {0, n, 4 + 12 * n};
}

// The location is at the very start of an entry. It is copied out because entries are packed and
// may not be aligned for a cast.
Location locationAt(const Index::Iterator& position)
{
    Location location;
    std::memcpy(&location, position.record(), sizeof location);
    return location;
}

std::int32_t keyAt(const Index::Iterator& position)
{
    std::int32_t key;
    std::memcpy(&key, position.record() + Index::keyPosition, 4);
    return key;
}

// Sizes and offsets are in bits: a record of 64 is 8 bytes and a key of 32 is 4 bytes. The
// value-initialized nRecords and height stay 0, so the row describes an index that has no tree
// yet.
IndexRecord rowOf(std::uint32_t blockSize, bool multi)
{
    IndexRecord row{};
    row.id = 7;
    row.keyFieldId = 7;
    row.keyTypeId = 9; // Int32
    row.tableId = 100;
    row.blockSize = blockSize;
    row.recordSize = 64;
    row.keySize = 32;
    row.keyOffset = 0;
    row.rootId = row.leftId = row.rightId = Db::noUnsignedId;
    row.bMulti = multi ? 1 : 0;
    row.comparison = 9; // INT32_COMPARE
    return row;
}

// The form of a position that belongs to no tree, as a default-constructed iterator also has it.
bool isEmptyPosition(const Index::Iterator& position)
{
    return position.tree() == nullptr && position.getLeafId() == -1 && position.getPosition() == 0;
}

class IndexTest : public ::testing::Test {
protected:
    // The index gets a plain pointer to the storage, which the fixture keeps alive until after the
    // test body.
    Rc::Pointer<Index> makeIndex(const IndexRecord& row) { return Rc::Heap<Index>::create(row, m_database.get()); }

    Rc::Pointer<Testing::TemporaryStorage> m_database = Rc::Heap<Testing::TemporaryStorage>::create();
};

TEST_F(IndexTest, RefusesRowsWhoseKeyIsNoStorageTypeOrLiesOutsideTheRecord)
{
    // Type 16 is the first one past the range, as 15 is accepted below. The other two are negative
    // once cast to the signed field, so the check must have a lower bound as well.
    for (const std::uint32_t typeId : {16u, 0xFFFFFFFFu, 0x80000000u}) {
        IndexRecord row = rowOf(512, false);
        row.keyTypeId = static_cast<std::int32_t>(typeId);
        EXPECT_EQ(thrown<Lang::Exception>([&] { makeIndex(row); }),
                  (Testing::Thrown{"Key Field must be of a valid storage type", "Db::Index::Index"}))
            << typeId;
    }
    struct Bounds {
        std::uint32_t keySize, keyOffset, recordSize;
    };
    // An empty key, a key that ends at bit 72 of 64, and one whose end wraps: 0xFFFFFFF0 + 0x20 is
    // 0x10 in 32 bits, which would pass a plain sum check.
    for (const Bounds bounds : {Bounds{0, 0, 64}, Bounds{64, 8, 64}, Bounds{0x20, 0xFFFFFFF0u, 64}}) {
        IndexRecord row = rowOf(512, false);
        row.keySize = bounds.keySize;
        row.keyOffset = bounds.keyOffset;
        row.recordSize = bounds.recordSize;
        EXPECT_EQ(thrown<Lang::Exception>([&] { makeIndex(row); }),
                  (Testing::Thrown{"Key Field must lie inside the record", "Db::Index::Index"}));
    }
    IndexRecord row = rowOf(512, false);
    // The tightest key that fits: one bit at offset 63 ends exactly at 64.
    row.keyTypeId = 15;
    row.keySize = 1;
    row.keyOffset = 63;
    EXPECT_NO_THROW(makeIndex(row));
}

TEST_F(IndexTest, RowObjectStartsWithoutTree)
{
    const Rc::Pointer<Index> index = Rc::Heap<Index>::create(m_database.get());
    // With no tree to take values from, the call returns the row as the constructor set it.
    const IndexRecord& row = index->saveTreeState();
    EXPECT_EQ(row.id, Db::noId);
    EXPECT_EQ(row.keyFieldId, Db::noId);
    EXPECT_EQ(row.keyTypeId, Db::noId);
    EXPECT_EQ(row.tableId, Db::noId);
    EXPECT_EQ(row.blockSize, 0u);
    EXPECT_EQ(row.keySize, 0u);
    EXPECT_EQ(row.bMulti, 0);
    EXPECT_EQ(row.comparison, 1);
    EXPECT_EQ(index->getKeyComparator(), Db::keyComparison(1));
    EXPECT_TRUE(index->isEmpty());
    EXPECT_TRUE(isEmptyPosition(index->begin()));
}

TEST_F(IndexTest, EntryBuffersHoldSixteenBytesAtLeast)
{
    unsigned char buffer[20] = {};
    const unsigned char key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // A one-byte key needs only 12 + 1 = 13 bytes, but the entry is stored as a struct of 16, so
    // 13 is refused.
    EXPECT_EQ(thrown<Lang::InsufficientBufferException>(
                  [&] { Index::assembleEntry(buffer, 13, locationOf(1), key, 1); }),
              (Testing::Thrown{"Insufficient bytes (13) for cast to struct Db::Index::Entry (16)",
                               "Lang::buffer_store"}));
    // Here the minimum of 16 is met, and the key decides: 12 + 8 = 20, one more than the 19 given.
    EXPECT_EQ(thrown<Lang::InsufficientBufferException>(
                  [&] { Index::assembleEntry(buffer, 19, locationOf(1), key, 8); }),
              (Testing::Thrown{"Insufficient bytes (19) for cast to struct Db::Index::Entry (20)",
                               "Db::Index::assembleEntry"}));
    Index::assembleEntry(buffer, 20, locationOf(1), key, 8);
    // The location {0, 1, 16} as three words with the lowest byte first, then the key unchanged.
    const unsigned char expected[20] = {0, 0, 0, 0, 1, 0, 0, 0, 16, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(std::memcmp(buffer, expected, 20), 0);
}

TEST_F(IndexTest, OneByteKeysInThirteenByteSlots)
{
    IndexRecord row = rowOf(512, true);
    row.keyTypeId = 3; // UInt8
    row.keySize = 8;
    // The key is the second byte of the record; the 0xAA before it must play no part in the order.
    row.keyOffset = 8;
    row.comparison = 3;
    const Rc::Pointer<Index> index = makeIndex(row);
    for (std::uint32_t n = 0; n < 100; ++n) {
        // 101 is prime, so n * 37 % 101 gives 100 different keys in a scattered order, and key 37
        // belongs to n = 1 alone.
        const unsigned char record[8] = {0xAA, static_cast<unsigned char>(n * 37 % 101)};
        ASSERT_TRUE(index->insert(record, locationOf(n)).second);
    }
    const unsigned char record[8] = {0, 37};
    // find takes a pointer to the key, not to the record; getKeyOffset steps over the first byte.
    const Index::Iterator found = index->find(index->getKeyOffset(record));
    ASSERT_NE(found, index->end());
    EXPECT_EQ(locationAt(found), locationOf(1));
    std::uint32_t visited = 0;
    unsigned char previous = 0;
    for (Index::Iterator it = index->begin(); it != index->end(); ++it, ++visited) {
        EXPECT_LE(previous, it.record()[Index::keyPosition]);
        previous = it.record()[Index::keyPosition];
    }
    EXPECT_EQ(visited, 100u);
}

TEST_F(IndexTest, MissingKeyIsNotFoundAndHasAnEmptyRangeAtItsPlace)
{
    const Rc::Pointer<Index> index = makeIndex(rowOf(512, false));
    // Adding 5 keeps the location number from going negative: key -5 is stored with location 0,
    // key 10 with 15.
    for (const std::int32_t key : {10, 30, -5})
        index->insert(recordOf(key).bytes, locationOf(static_cast<std::uint32_t>(key + 5)));
    const std::int32_t missing = 20;
    EXPECT_EQ(index->find(keyOf(missing)), index->end());
    // Both ends of the range for 20 stand at 30, the first greater key, whereas find reports a
    // miss with end().
    const auto [first, last] = index->equalRange(keyOf(missing));
    EXPECT_EQ(first, last);
    ASSERT_NE(first, index->end());
    EXPECT_EQ(keyAt(first), 30);
    EXPECT_EQ(index->upperBound(keyOf(missing)), first);
    const std::int32_t beyond = 31;
    EXPECT_EQ(index->upperBound(keyOf(beyond)), index->end());
    const std::int32_t present = -5;
    EXPECT_EQ(locationAt(index->find(keyOf(present))), locationOf(0));
}

TEST_F(IndexTest, EqualKeysComeOutInInsertionOrder)
{
    const Rc::Pointer<Index> index = makeIndex(rowOf(512, true));
    index->insert(recordOf(1).bytes, locationOf(90));
    // Locations 3, 1, 2 are out of order on purpose: a tree that sorted equal keys by location
    // would return 1, 2, 3.
    for (const std::uint32_t n : {3u, 1u, 2u})
        EXPECT_TRUE(index->insert(recordOf(5).bytes, locationOf(n)).second);
    index->insert(recordOf(9).bytes, locationOf(91));
    const std::int32_t five = 5;
    auto [it, last] = index->equalRange(keyOf(five));
    std::vector<Location> seen;
    for (; it != last; ++it)
        seen.push_back(locationAt(it));
    EXPECT_EQ(seen, (std::vector<Location>{locationOf(3), locationOf(1), locationOf(2)}));

    Index::Place where;
    EXPECT_TRUE(index->contains(recordOf(5).bytes, locationOf(1), &where));
    EXPECT_TRUE(where.second);
    EXPECT_EQ(locationAt(where.first), locationOf(1));
    // On a miss the place still tells where the run of equal keys ends, which is the spot that
    // keeps insertion order.
    EXPECT_FALSE(index->contains(recordOf(5).bytes, locationOf(4), &where));
    EXPECT_FALSE(where.second);
    EXPECT_EQ(where.first, last);

    // Erasing needs both key and location to match, so one of several equal entries can be removed
    // without touching the others.
    EXPECT_FALSE(index->erase(recordOf(5).bytes, locationOf(4)));
    EXPECT_TRUE(index->erase(recordOf(5).bytes, locationOf(1)));
    EXPECT_FALSE(index->contains(recordOf(5).bytes, locationOf(1)));
    // Five entries went in and one came out; the failed erase must not have lowered the count.
    EXPECT_EQ(index->saveTreeState().nRecords, 4u);
}

TEST_F(IndexTest, UniqueIndexRefusesInTheFirstHalf)
{
    const Rc::Pointer<Index> index = makeIndex(rowOf(512, false));
    Index::Place place;
    // The first half only looks for the place and checks uniqueness. The count stays 0 until
    // updateRecord stores the entry.
    ASSERT_TRUE(index->insertRecord(recordOf(4).bytes, place));
    EXPECT_EQ(index->saveTreeState().nRecords, 0u);
    EXPECT_TRUE(index->updateRecord(place, recordOf(4).bytes, locationOf(1)).second);
    EXPECT_EQ(index->saveTreeState().nRecords, 1u);

    EXPECT_FALSE(index->insertRecord(recordOf(4).bytes, place));
    EXPECT_FALSE(place.second);
    EXPECT_EQ(index->saveTreeState().nRecords, 1u);
    // The refusal travels in the place: its second member is false, and the second half then
    // stores nothing.
    EXPECT_FALSE(index->updateRecord(place, recordOf(4).bytes, locationOf(2)).second);
    EXPECT_EQ(index->saveTreeState().nRecords, 1u);
    EXPECT_FALSE(index->insert(recordOf(4).bytes, locationOf(3)).second);
    const std::int32_t four = 4;
    EXPECT_EQ(locationAt(index->find(keyOf(four))), locationOf(1));

    // A place of another tree stores nothing.
    const Rc::Pointer<Index> other = makeIndex(rowOf(512, false));
    // This place is valid, but for the tree of the other index. Storing through it would change
    // the wrong tree, so updateRecord must refuse it.
    Index::Place foreign;
    ASSERT_TRUE(other->insertRecord(recordOf(8).bytes, foreign));
    EXPECT_FALSE(index->updateRecord(foreign, recordOf(8).bytes, locationOf(4)).second);
    EXPECT_EQ(index->saveTreeState().nRecords, 1u);
}

TEST_F(IndexTest, RowWithoutEntriesGivesEmptyPositionsUntilTheFirstInsert)
{
    IndexRecord row = rowOf(512, true);
    row.rootId = 12345; // never read: there are no entries
    const Rc::Pointer<Index> index = makeIndex(row);
    const std::int32_t key = 3;
    EXPECT_TRUE(isEmptyPosition(index->begin()));
    EXPECT_TRUE(isEmptyPosition(index->end()));
    EXPECT_TRUE(isEmptyPosition(index->find(keyOf(key))));
    EXPECT_TRUE(isEmptyPosition(index->equalRange(keyOf(key)).first));
    EXPECT_FALSE(index->contains(recordOf(3).bytes, locationOf(1)));
    EXPECT_FALSE(index->erase(recordOf(3).bytes, locationOf(1)));
    // The flag claims a usable place, but the iterator has no tree, and that alone is enough for a
    // refusal.
    EXPECT_FALSE(index->updateRecord({Index::Iterator(), true}, recordOf(3).bytes, locationOf(1)).second);

    const IndexRecord& saved = index->saveTreeState();
    EXPECT_EQ(saved.nRecords, 0u);
    EXPECT_EQ(saved.height, 0u);
    // The unused root 12345 is not carried on: an index without entries saves all three block ids
    // as none.
    EXPECT_EQ(saved.rootId, 0xFFFFFFFFu);
    EXPECT_EQ(saved.leftId, 0xFFFFFFFFu);
    EXPECT_EQ(saved.rightId, 0xFFFFFFFFu);
    EXPECT_EQ(saved.bMulti, 1);

    // The first insert makes the tree, so the same lookup that gave an empty position now finds
    // its entry.
    EXPECT_TRUE(index->insert(recordOf(3).bytes, locationOf(1)).second);
    EXPECT_FALSE(index->isEmpty());
    EXPECT_EQ(locationAt(index->find(keyOf(key))), locationOf(1));
}

// A leaf above its minimum that loses its last key keeps no rebalancing:
// the separator above it names a key that is gone, and a bound of a key
// between the two lies at the leaf's end. Every bound must still land on the
// right entry.
TEST_F(IndexTest, FindsKeysAfterErasuresLeaveStaleSeparators)
{
    const Rc::Pointer<Index> index = makeIndex(rowOf(512, false));
    std::map<std::int32_t, std::uint32_t> expected;
    // A failed ASSERT leaves only this lambda, not the test; the key is then missing from the map,
    // which holds just what the index accepted.
    const auto add = [&](std::int32_t key) {
        ASSERT_TRUE(index->insert(recordOf(key).bytes, locationOf(static_cast<std::uint32_t>(key))).second);
        expected[key] = static_cast<std::uint32_t>(key);
    };
    // Ascending keys leave every leaf at its minimum; the odd keys fill them.
    for (std::int32_t key = 0; key < 1200; key += 4)
        add(key);
    // Keys 2, 6, 10 and so on fall between those already stored, so these 300 inserts are spread
    // over the existing leaves.
    for (std::int32_t key = 2; key < 1200; key += 4)
        add(key);
    // The last key of every leaf but the rightmost, found by leaf ids.
    std::vector<std::int32_t> lastKeys;
    // next runs one entry ahead. When its leaf id differs, the current entry is the last of its
    // leaf. Keys are gathered first and erased afterwards, so the walk sees an unchanged tree.
    for (Index::Iterator it = index->begin(), next = it; it != index->end(); it = next) {
        ++next;
        if (next != index->end() && next.getLeafId() != it.getLeafId())
            lastKeys.push_back(keyAt(it));
    }
    // Guards the test itself: with too few leaves there would be hardly any separators to go
    // stale.
    ASSERT_GT(lastKeys.size(), 4u);
    for (const std::int32_t key : lastKeys) {
        ASSERT_TRUE(index->erase(recordOf(key).bytes, locationOf(static_cast<std::uint32_t>(key))));
        expected.erase(key);
    }
    EXPECT_EQ(index->saveTreeState().nRecords, expected.size());
    // The probes cover stored keys, erased ones, odd ones that were never stored, and values
    // beyond both ends.
    for (std::int32_t probe = -1; probe <= 1200; ++probe) {
        SCOPED_TRACE(probe);
        const auto stored = expected.find(probe);
        const Index::Iterator found = index->find(keyOf(probe));
        if (stored == expected.end()) {
            EXPECT_EQ(found, index->end());
        } else {
            ASSERT_NE(found, index->end());
            EXPECT_EQ(locationAt(found), locationOf(stored->second));
        }
        // The map serves as the model: its upper_bound names the entry the index must land on,
        // even where that entry is in the next leaf.
        const auto after = expected.upper_bound(probe);
        const Index::Iterator upper = index->upperBound(keyOf(probe));
        if (after == expected.end()) {
            EXPECT_EQ(upper, index->end());
        } else {
            ASSERT_NE(upper, index->end());
            EXPECT_EQ(keyAt(upper), after->first);
        }
        // In a unique index the range of a stored key starts at that entry; for a missing key both
        // ends meet at the upper bound.
        const auto [lower, last] = index->equalRange(keyOf(probe));
        EXPECT_EQ(last, upper);
        if (stored != expected.end())
            EXPECT_EQ(lower, found);
        else
            EXPECT_EQ(lower, upper);
    }
}

TEST_F(IndexTest, ReopensFromItsCommittedRow)
{
    IndexRecord row;
    {
        const Rc::Pointer<Index> index = makeIndex(rowOf(512, true));
        // Each key is stored twice, for n and n + 150, so after reopening, contains must tell the
        // two apart by location.
        for (std::uint32_t n = 0; n < 300; ++n)
            index->insert(recordOf(static_cast<std::int32_t>(n % 150)).bytes, locationOf(n));
        ASSERT_TRUE(index->commit());
        // saveTreeState returns a reference into the index, so the row is copied before the index
        // goes at the end of this block.
        row = index->saveTreeState();
    }
    EXPECT_EQ(row.nRecords, 300u);
    // A height above 0 and different outer leaves show that the tree has split, so reopening has
    // to descend through inner blocks.
    EXPECT_GT(row.height, 0u);
    EXPECT_NE(row.rootId, 0xFFFFFFFFu);
    EXPECT_NE(row.leftId, row.rightId);
    EXPECT_EQ(row.bMulti, 1);
    // The commit stored the row it leaves.
    ASSERT_EQ(m_database->indexRows().count(row.id), 1u);
    EXPECT_EQ(std::memcmp(&m_database->indexRows().at(row.id), &row, sizeof row), 0);

    const Rc::Pointer<Index> reopened = makeIndex(row);
    for (std::uint32_t n = 0; n < 300; ++n)
        EXPECT_TRUE(reopened->contains(recordOf(static_cast<std::int32_t>(n % 150)).bytes, locationOf(n))) << n;
    const IndexRecord& again = reopened->saveTreeState();
    // Lookups alone must leave the row as it was, byte for byte.
    EXPECT_EQ(std::memcmp(&again, &row, sizeof row), 0);
}

// A closed storage has no companion file to keep the tree in. An empty index can still be made on
// it, but inserts fail by their result instead of throwing.
TEST(Index, MakesNoTreeWithoutACompanionFile)
{
    const Rc::Pointer<Testing::TemporaryStorage> closed = Rc::Heap<Testing::TemporaryStorage>::create(4096u, false);
    const Rc::Pointer<Index> index = Rc::Heap<Index>::create(rowOf(512, false), closed.get());
    // Starts as true, so the false seen below must have been written by insertRecord.
    Index::Place place{Index::Iterator(), true};
    EXPECT_FALSE(index->insertRecord(recordOf(1).bytes, place));
    EXPECT_FALSE(place.second);
    EXPECT_TRUE(isEmptyPosition(place.first));
    EXPECT_FALSE(index->insert(recordOf(1).bytes, locationOf(1)).second);
    EXPECT_TRUE(index->isEmpty());

    IndexRecord stored = rowOf(512, false);
    // A row that claims an entry needs its tree at once, so here the constructor throws instead of
    // waiting for the first insert.
    stored.nRecords = 1;
    stored.rootId = stored.leftId = stored.rightId = 0;
    EXPECT_EQ(thrown<Lang::Exception>([&] { Rc::Heap<Index>::create(stored, closed.get()); }),
              (Testing::Thrown{"Index tree needs the database's companion block file", "Db::Index::Index"}));
}

} // namespace
