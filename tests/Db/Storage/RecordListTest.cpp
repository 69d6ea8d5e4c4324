/*
 * Tests a list of records stored in file blocks as a chain of doubly linked nodes. Appending fills
 * the tail node with entries, each a size word, the record and a trailer, and returns a Location
 * that updates, erasures and iterators take. Erasing only marks an entry, and walks in both
 * directions step over marked ones. Count, head and tail go into a table record; another list can
 * open the same chain once that record is saved and the nodes are flushed. Further tests bend the
 * stored bytes and expect a walk to throw instead of running on.
 */
#include "Db/Storage/RecordList.h"

#include "Lang/Exception.h"
#include "Lang/NullPointerException.h"
#include "Lang/OutOfRangeException.h"
#include "Rc/Heap.h"
#include "System/Io/BlockFile.h"
#include "System/Io/BlockFileCache.h"
#include "System/Io/CacheBlock.h"

#include "Support/ScratchDirectory.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using Db::RecordList;
using Location = RecordList::Location;
using System::Io::BlockFile;
using Testing::thrown;
using Thrown = Testing::Thrown;

// Ends a chain: the head's previous link and the tail's next link hold it, and so do headId and
// tailId of a list without nodes.
constexpr std::uint32_t none = 0xFFFFFFFF;
// Also the key under which a list looks up its rows in the map of built-in records.
constexpr std::int32_t tableId = 100;

// recordBits is a length in bits, while blockSize is in bytes. The count stays 0 from the zeroed
// record, so a list opened from this starts a new chain.
Db::TableRecord tableOf(std::uint32_t blockSize, std::uint32_t recordBits)
{
    Db::TableRecord table{};
    table.id = tableId;
    table.blockSize = blockSize;
    table.recordSize = recordBits;
    table.headId = none;
    table.tailId = none;
    return table;
}

// A record of bytes bytes whose first four hold value.
std::vector<unsigned char> recordOf(std::int32_t value, std::size_t bytes)
{
    // The filler depends on the low four bits of value, so neighbouring records differ in their
    // tails too: value 3 fills with A3, and -1 with AF.
    std::vector<unsigned char> record(bytes, static_cast<unsigned char>(0xA0 + (value & 0x0F)));
    // Needs bytes to be at least 4, or the copy would write past the record.
    std::memcpy(record.data(), &value, sizeof value);
    return record;
}

// Copies instead of casting, because a record may start at an unaligned address: after a short
// entry of 11 bytes the next one begins at an odd offset.
std::int32_t valueAt(const unsigned char* bytes)
{
    std::int32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// The first words of the live records, begin to end.
std::vector<std::int32_t> forwards(RecordList& list)
{
    std::vector<std::int32_t> values;
    // Taken once before the loop, so the list must not grow during this walk. A test that appends
    // while walking has to ask for end() at every step.
    const RecordList::Iterator end = list.end();
    for (RecordList::Iterator it = list.begin(); !it.equals(end); it.advance(1))
        values.push_back(valueAt(it.get()));
    return values;
}

// The same, end to begin.
std::vector<std::int32_t> backwards(RecordList& list)
{
    std::vector<std::int32_t> values;
    const RecordList::Iterator begin = list.begin();
    RecordList::Iterator it = list.end();
    // The test against begin comes first because retreating from the first live record stays put.
    // Without it the loop would push that record for ever.
    while (!it.equals(begin)) {
        // Steps before reading, since the end position holds no record and get() throws there.
        it.retreat(1);
        values.push_back(valueAt(it.get()));
    }
    return values;
}

std::vector<std::int32_t> reversed(std::vector<std::int32_t> values)
{
    return {values.rbegin(), values.rend()};
}

// Gives each test a block file in a scratch directory and helpers to open, fill and save lists
// over it. Several lists may share the file, each with its own cache, so one sees another's
// changes only after a flush.
class RecordListTest : public ::testing::Test {
protected:
    // Uses dir to build the path, so dir has to be declared before file: members are initialized
    // in the order of their declaration, not in the order written here.
    RecordListTest() : file(Rc::Heap<BlockFile>::create(System::Path(dir.file("list.db")), 2, 3, 0)) {}

    // The table is read only: later changes to count, head or tail stay in the list until
    // saveToTableRecord copies them out.
    Rc::Pointer<RecordList> open(const Db::TableRecord& table, const Db::BuiltinRecordMap* builtins = nullptr)
    {
        return Rc::Heap<RecordList>::create(file, table, builtins);
    }

    // Small nodes: 116 payload bytes hold four entries of 16-byte records.
    static Db::TableRecord small() { return tableOf(128, 16 * 8); }

    // A list of count small records numbered from 0, with their locations.
    Rc::Pointer<RecordList> filled(std::int32_t count, std::vector<Location>& locations)
    {
        // An entry takes 4 + 16 + 4 = 24 bytes, so records 0 to 3 share the first node at offsets
        // 4, 28, 52 and 76, and record 4 opens the next node at offset 4.
        Rc::Pointer<RecordList> list = open(small());
        for (std::int32_t i = 0; i < count; ++i)
            locations.push_back(list->append(recordOf(i, 16).data(), 16 * 8));
        return list;
    }

    // Captures the state needed to reopen the list. It does not write the nodes, so a test that
    // opens a second list from the result has to flush the first one.
    static Db::TableRecord saved(RecordList& list)
    {
        Db::TableRecord table = small();
        list.saveToTableRecord(table);
        return table;
    }

    // Being declared first, it is also destroyed last, after file has let go of the block file
    // inside it.
    Testing::ScratchDirectory dir;   // holds the block file
    Rc::Pointer<BlockFile> file;     // under every list of a test
};

} // namespace

// Works out the layout with round numbers: an entry takes 4 + 292 + 4 = 300 bytes, and the payload
// is 4096 - 12 = 4084. Thirteen entries use 3900; a fourteenth would need 4200, so it starts a
// second node.
TEST_F(RecordListTest, NodesOf4096BytesHoldThirteen292ByteRecords)
{
    Rc::Pointer<RecordList> list = open(tableOf(4096, 292 * 8));
    std::vector<Location> locations;
    for (std::int32_t i = 0; i < 14; ++i)
        locations.push_back(list->append(recordOf(i, 292).data(), 292 * 8));

    const std::uint32_t first = locations[0].nodeId;
    // A location's offset points at the record itself, past the 4-byte size word, and counts from
    // the start of the payload and not of the block.
    EXPECT_EQ(locations[0], (Location{0, first, 4}));
    EXPECT_EQ(locations[1], (Location{0, first, 304}));
    EXPECT_EQ(locations[12], (Location{0, first, 12 * 300 + 4}));
    const std::uint32_t second = locations[13].nodeId;
    EXPECT_NE(second, first);
    EXPECT_EQ(locations[13], (Location{0, second, 4}));

    // The stored bytes of the first node: links, used, an entry's size word,
    // record and trailer.
    const RecordList::Node::ConstView node = list->getNode(first).constPtr();
    // Checks both directions of the link, since a walk refuses a node whose neighbour does not
    // point back to it.
    EXPECT_EQ(node.previous(), none);
    EXPECT_EQ(node.next(), second);
    EXPECT_EQ(node.used(), 3900u);
    // The size word counts the whole entry, including itself and the trailer, so adding it to an
    // entry's start gives the start of the next.
    EXPECT_EQ(node.payloadWord(300), 300u);
    EXPECT_EQ(valueAt(node.payload(304)), 1);
    // The trailer, at 300 + 4 + 292 = 596, repeats the size. A step backwards reads it just before
    // the current entry to find where the previous one starts.
    EXPECT_EQ(node.payloadWord(300 + 4 + 292), 300u);
    EXPECT_EQ(list->getNode(second).constPtr().previous(), first);
    EXPECT_EQ(list->getNode(second).constPtr().next(), none);

    // Starts with zero sizes, so the values checked below must come from the list: 292 bytes come
    // back as 2336 bits.
    Db::TableRecord table = tableOf(0, 0);
    list->saveToTableRecord(table);
    EXPECT_EQ(table.blockSize, 4096u);
    EXPECT_EQ(table.recordSize, 2336u);
    EXPECT_EQ(table.nRecords, 14u);
    EXPECT_EQ(table.headId, first);
    EXPECT_EQ(table.tailId, second);
    EXPECT_EQ(table.id, tableId);
}

TEST_F(RecordListTest, WalksPassOverDeletedRecordsBothWays)
{
    // Ten records in nodes of four, four and two.
    struct Case {
        const char* what;
        std::set<std::int32_t> erased;
    };
    // With records 0 to 3, 4 to 7 and 8 to 9 in the three nodes, the cases put deleted entries at
    // either end of a node and of the list. Erasing 4 to 7 makes a step cross a node without live
    // records.
    const Case cases[] = {
        {"none", {}},
        {"the first entry", {0}},
        {"the last entry of a node", {3}},
        {"a whole node", {4, 5, 6, 7}},
        {"the last record", {9}},
        {"first and last of each node", {0, 3, 4, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a directory and file of its own, so that no blocks of the case before are
        // left in the way.
        Testing::ScratchDirectory own;
        file = Rc::Heap<BlockFile>::create(System::Path(own.file("list.db")), 2, 3, 0);
        std::vector<Location> locations;
        Rc::Pointer<RecordList> list = filled(10, locations);
        std::vector<std::int32_t> live;
        for (std::int32_t i = 0; i < 10; ++i) {
            if (c.erased.count(i) != 0)
                list->erase(locations[i]);
            else
                live.push_back(i);
        }
        EXPECT_EQ(forwards(*list), live);
        EXPECT_EQ(backwards(*list), reversed(live));
        // The saved count covers live records only, although the erased entries still occupy their
        // nodes.
        EXPECT_EQ(saved(*list).nRecords, live.size());
        // The fixture's file outlives own, which goes at the end of this pass. The references are
        // dropped first so that the block file is let go before its directory is.
        file = nullptr;
        list = nullptr;
    }
}

// begin() has to pass over every deleted entry and stop at the end position, also where the chain
// still has nodes but no live record, or has no node at all.
TEST_F(RecordListTest, AllDeletedGivesBeginEqualToEnd)
{
    std::vector<Location> locations;
    Rc::Pointer<RecordList> list = filled(6, locations);
    for (const Location& location : locations)
        list->erase(location);
    EXPECT_TRUE(list->begin().equals(list->end()));
    EXPECT_EQ(saved(*list).nRecords, 0u);

    // A list without nodes too.
    Rc::Pointer<RecordList> empty = open(small());
    EXPECT_TRUE(empty->begin().equals(empty->end()));
    // Without a node there is no id to give, but the offset is still 4, the place a first record
    // would take.
    EXPECT_EQ(empty->end().getLocation(), (Location{0, none, 4}));
}

// Six records lie in two nodes, 0 to 3 and 4 to 5. Erasing 0 and 5 leaves 1 to 4 live, so both
// ends of the list have a deleted entry that steps must not stop on.
TEST_F(RecordListTest, StepRules)
{
    std::vector<Location> locations;
    Rc::Pointer<RecordList> list = filled(6, locations);
    list->erase(locations[0]);
    list->erase(locations[5]);

    // Retreating from the first live record stays put, even past deleted ones.
    RecordList::Iterator first = list->begin();
    EXPECT_EQ(first.getLocation(), locations[1]);
    // Record 0 lies before this one but is deleted. An iterator that moved onto it and then found
    // nothing live must come back to record 1.
    first.retreat(3);
    EXPECT_EQ(first.getLocation(), locations[1]);

    // Retreating from the end reaches the last live record.
    RecordList::Iterator last = list->end();
    last.retreat(1);
    EXPECT_EQ(last.getLocation(), locations[4]);
    // From record 4 this crosses into the first node: one step to 3, the second to 2.
    last.retreat(2);
    EXPECT_EQ(last.getLocation(), locations[2]);

    // Advancing stays at the end; no steps change nothing.
    RecordList::Iterator it = list->begin();
    it.advance(0);
    EXPECT_EQ(it.getLocation(), locations[1]);
    // Far more steps than there are records: the surplus is dropped at the end and not refused.
    it.advance(100);
    EXPECT_TRUE(it.equals(list->end()));

    // A location of a deleted record gives the next live one; one at or past
    // the used bytes steps on as well.
    EXPECT_EQ(list->makeIterator(locations[0]).getLocation(), locations[1]);
    // makeIterator does not refuse a first member of 7, and the iterator's own location gives 0
    // there. update and erase, by contrast, refuse a location that names no file record.
    EXPECT_EQ(list->makeIterator(Location{7, locations[4].nodeId, 4}).getLocation(), locations[4]);
    EXPECT_TRUE(list->makeIterator(Location{0, locations[4].nodeId, 2000}).equals(list->end()));

    // The offset of the entry before, within a node.
    RecordList::Iterator second = list->makeIterator(locations[2]);
    // Deleted entries count here: from record 1 the answer is 4, the offset of the erased record
    // 0.
    EXPECT_EQ(second.getPreviousOffset(), locations[1].offset);
    EXPECT_EQ(list->makeIterator(locations[1]).getPreviousOffset(), 4u);
}

// Covers conversion both ways between the constant and the writable iterator, and equality, which
// takes in the cache as well as the node and offset.
TEST_F(RecordListTest, IteratorsCopyCompareAndConvert)
{
    std::vector<Location> locations;
    Rc::Pointer<RecordList> list = filled(3, locations);
    const RecordList::const_Iterator constant = list->makeIterator(locations[1]);
    RecordList::Iterator writable(constant);
    EXPECT_TRUE(writable.equals(constant));
    RecordList::Iterator copy = list->begin();
    EXPECT_FALSE(copy.equals(writable));
    copy = writable;
    EXPECT_TRUE(copy.equals(writable));

    // The same place over another list's cache is another position.
    ASSERT_TRUE(list->flush());
    Rc::Pointer<RecordList> other = open(saved(*list));
    EXPECT_FALSE(other->makeIterator(locations[1]).equals(writable));

    // Both iterators refer to the same cached node, so a byte written through one is read through
    // the other. Byte 4 lies behind the value in the record's first four bytes.
    writable.get()[4] = 0x5A;
    EXPECT_EQ(constant.get()[4], 0x5A);
    EXPECT_EQ(writable.getEntryLength(), 16u);
}

// The list's record length is only an upper limit: an entry may be shorter, and steps must then
// follow its stored size, not a fixed stride.
TEST_F(RecordListTest, ShortEntriesKeepTheirOwnLength)
{
    Rc::Pointer<RecordList> list = open(small());
    const Location longer = list->append(recordOf(1, 16).data(), 16 * 8);
    // 17 bits round up to 3 bytes, giving an entry of 4 + 3 + 4 = 11 bytes. The records start at
    // offsets 4, 28 and 39.
    const Location shorter = list->append(recordOf(2, 16).data(), 17);  // 3 bytes
    const Location after = list->append(recordOf(3, 16).data(), 16 * 8);
    EXPECT_EQ(shorter.offset, longer.offset + 24);
    EXPECT_EQ(after.offset, shorter.offset + 11);

    // update writes the entry's 3 bytes only: the next entry stays whole.
    list->update(recordOf(-1, 16).data(), shorter);
    RecordList::Iterator it = list->makeIterator(shorter);
    EXPECT_EQ(it.getEntryLength(), 3u);
    EXPECT_EQ(std::vector<unsigned char>(it.get(), it.get() + 3), (std::vector<unsigned char>{0xFF, 0xFF, 0xFF}));
    it.advance(1);
    EXPECT_EQ(it.getLocation(), after);
    EXPECT_EQ(valueAt(it.get()), 3);

    // A longer record is cut to the list's length.
    const Location cut = list->append(recordOf(4, 40).data(), 40 * 8);
    EXPECT_EQ(list->makeIterator(cut).getEntryLength(), 16u);
}

// 17 bits take 3 bytes, so the list reports and saves 24 bits. No node is made on opening, which
// is why head and tail remain unset.
TEST_F(RecordListTest, RecordSizeIsKeptInWholeBytes)
{
    Rc::Pointer<RecordList> list = open(tableOf(128, 17));
    EXPECT_EQ(list->getRecordSizeInBits(), 24u);
    Db::TableRecord table = tableOf(0, 0);
    list->saveToTableRecord(table);
    EXPECT_EQ(table.recordSize, 24u);
    EXPECT_EQ(table.headId, none);
    EXPECT_EQ(table.tailId, none);
}

TEST_F(RecordListTest, Refusals)
{
    std::vector<Location> locations;
    Rc::Pointer<RecordList> list = filled(3, locations);
    // Leaves one deleted entry for the cases below, and a live count of 2 that refused calls must
    // not alter.
    list->erase(locations[2]);
    const std::uint32_t node = locations[0].nodeId;
    const auto record = recordOf(9, 16);

    struct Case {
        const char* what;
        std::function<void()> call;
        Thrown expected;
    };
    // Each case names the text and the place of the exception. A node costs 12 bytes for its
    // header and 8 for the frame of an entry, so 4096-byte nodes hold records of at most 4076
    // bytes, and a 16-byte block cannot hold even an empty entry.
    const Case exceptions[] = {
        {"update in memory", [&] { list->update(record.data(), Location{1, node, 4}); },
         {"Attempted to update a non-file record!", "Db::RecordList::update"}},
        {"update deleted", [&] { list->update(record.data(), locations[2]); },
         {"Attempted to update a deleted record!", "Db::RecordList::update"}},
        {"erase in memory", [&] { list->erase(Location{1, node, 4}); },
         {"Attempted to erase a non-file record!", "Db::RecordList::erase"}},
        {"no node", [&] { list->getNode(none); },
         {"Attempted to get node with invalid block id", "Db::RecordList::getNode"}},
        {"update without node", [&] { list->update(record.data(), Location{0, none, 4}); },
         {"Attempted to get node with invalid block id", "Db::RecordList::getNode"}},
        {"node past the file", [&] { list->getNode(5000); },
         {"Page 5000 lies past the end of the block file", "System::Io::BlockFileCache::getBlock"}},
        {"record too long", [&] { open(tableOf(4096, (4096 - 20 + 1) * 8)); },
         {"Records of 4077 bytes do not fit record list nodes of 4096 bytes", "Db::RecordList::RecordList"}},
        {"block too small", [&] { open(tableOf(16, 0)); },
         {"Records of 0 bytes do not fit record list nodes of 16 bytes", "Db::RecordList::RecordList"}},
    };
    for (const Case& c : exceptions)
        EXPECT_EQ(thrown<Lang::Exception>(c.call), c.expected) << c.what;

    // An offset that names no entry.
    const std::uint32_t used = 3 * 24;
    // Erasing keeps an entry's bytes, so used stays 72 with one record deleted. The offsets that
    // name an entry are 4, 28 and 52; 8 and 30 fall inside the first and second entries, and 72 is
    // the first offset past the used bytes.
    const Case ranges[] = {
        {"update at used", [&] { list->update(record.data(), Location{0, node, used}); },
         {"location.offset (72) out of range", "Db::RecordList::update"}},
        {"erase past used", [&] { list->erase(Location{0, node, used + 100}); },
         {"location.offset (172) out of range", "Db::RecordList::erase"}},
        {"update inside an entry", [&] { list->update(record.data(), Location{0, node, 8}); },
         {"location.offset (8) out of range", "Db::RecordList::update"}},
        {"erase below 4", [&] { list->erase(Location{0, node, 0}); },
         {"location.offset (0) out of range", "Db::RecordList::erase"}},
        {"iterator inside an entry", [&] { list->makeIterator(Location{0, node, 30}); },
         {"location.offset (30) out of range", "Db::RecordList::makeIterator"}},
    };
    for (const Case& c : ranges)
        EXPECT_EQ(thrown<Lang::OutOfRangeException>(c.call), c.expected) << c.what;

    // Nothing changed; a record erased twice is counted once.
    EXPECT_EQ(forwards(*list), (std::vector<std::int32_t>{0, 1}));
    list->erase(locations[1]);
    list->erase(locations[1]);
    EXPECT_EQ(saved(*list).nRecords, 1u);
    // A null record is answered with a location that names nothing, not with an exception, and the
    // count stays as it was.
    EXPECT_EQ(list->append(nullptr, 128), (Location{0, none, none}));
    EXPECT_EQ(saved(*list).nRecords, 1u);
}

TEST_F(RecordListTest, IteratorAccessRefusals)
{
    std::vector<Location> locations;
    Rc::Pointer<RecordList> list = filled(2, locations);
    // Appending leaves the node dirty. Without this flush the check below that reading does not
    // mark it would fail.
    ASSERT_TRUE(list->flush());
    RecordList::Iterator end = list->end();
    // The constant and the writable iterator each have their own get(). Going through a reference
    // to the base selects the one that does not mark the node.
    const RecordList::const_Iterator& constEnd = end;
    RecordList::Iterator first = list->begin();
    Rc::Pointer<RecordList> empty = open(small());
    // Over a list without nodes the iterator has no node pointer, so access is refused with a
    // different exception from the one for an end position.
    RecordList::Iterator nowhere = empty->begin();

    // Two entries use 48 bytes, and the end position lies 4 further on, where the next record
    // would begin: 52.
    EXPECT_EQ(thrown<Lang::OutOfRangeException>([&] { constEnd.get(); }),
              (Thrown{"m_offset (52) out of range", "Db::RecordList::const_Iterator::get"}));
    EXPECT_EQ(thrown<Lang::OutOfRangeException>([&] { end.get(); }),
              (Thrown{"m_offset (52) out of range", "Db::RecordList::Iterator::get"}));
    EXPECT_EQ(thrown<Lang::OutOfRangeException>([&] { first.getPreviousOffset(); }),
              (Thrown{"m_offset (4) out of range", "Db::RecordList::const_Iterator::getPreviousOffset"}));
    EXPECT_EQ(thrown<Lang::NullPointerException>([&] { nowhere.get(); }),
              (Thrown{"Cache Node pointer is NULL", "Db::RecordList::Iterator::get"}));
    EXPECT_EQ(thrown<Lang::NullPointerException>([&] { nowhere.getPreviousOffset(); }),
              (Thrown{"Cache Node pointer is NULL", "Db::RecordList::const_Iterator::getPreviousOffset"}));
    EXPECT_EQ(nowhere.getLocation(), (Location{0, none, 4}));

    // Reading and refused writes leave the node clean; writing marks it.
    const System::Io::CacheBlock* page = list->getNode(locations[0].nodeId).get();
    static_cast<const RecordList::const_Iterator&>(first).get();
    EXPECT_FALSE(page->isDirty());
    // The caller may write through the returned pointer unseen, so handing it out already counts
    // as a change.
    first.get();
    EXPECT_TRUE(page->isDirty());
}

TEST_F(RecordListTest, RefusedNodeLeavesTheListAsItWas)
{
    std::vector<Location> locations;
    Rc::Pointer<RecordList> list = filled(4, locations);  // the tail is full
    // Kept to compare against after the refused append.
    const Db::TableRecord before = saved(*list);
    // Leave the block file no room for another page.
    file->allocate(BlockFile::maxBlockCount - file->getNextBlockId());

    EXPECT_EQ(thrown<Lang::NullPointerException>([&] { list->append(recordOf(4, 16).data(), 16 * 8); }),
              (Thrown{"NULL class System::Io::CacheBlock * pointer",
                      "System::Io::CacheBlockPtr<class Db::RecordList::Node>::ptr"}));
    const Db::TableRecord after = saved(*list);
    EXPECT_EQ(after.nRecords, before.nRecords);
    EXPECT_EQ(after.tailId, before.tailId);
    // The old tail must not point to a node that was never made, or later walks would follow the
    // link out of the chain.
    EXPECT_EQ(list->getNode(before.tailId).constPtr().next(), none);
    EXPECT_EQ(forwards(*list), (std::vector<std::int32_t>{0, 1, 2, 3}));
}

// Erasures and updates must survive in the file, and the saved table record must be enough to find
// the chain again.
TEST_F(RecordListTest, ReopensFromItsTableRecord)
{
    std::vector<Location> locations;
    Db::TableRecord table;
    {
        // Nine records fill two nodes and put record 8 alone in a third, which leaves room there
        // for the append at the end.
        Rc::Pointer<RecordList> list = filled(9, locations);
        list->erase(locations[4]);
        list->update(recordOf(70, 16).data(), locations[7]);
        ASSERT_TRUE(list->flush());
        table = saved(*list);
    }
    // A new block file object over the same file: the nodes come from disk.
    file = nullptr;
    file = Rc::Heap<BlockFile>::create(System::Path(dir.file("list.db")), 3, 3, 0);
    Rc::Pointer<RecordList> list = open(table);
    EXPECT_EQ(forwards(*list), (std::vector<std::int32_t>{0, 1, 2, 3, 5, 6, 70, 8}));
    EXPECT_EQ(backwards(*list), (std::vector<std::int32_t>{8, 70, 6, 5, 3, 2, 1, 0}));

    // Appends continue the old chain.
    const Location next = list->append(recordOf(9, 16).data(), 16 * 8);
    EXPECT_EQ(next.nodeId, table.tailId);
    // Eight records were live after the erasure, and the append makes nine.
    EXPECT_EQ(saved(*list).nRecords, 9u);
}

// Opening a table whose count is 0 ignores any head and tail it names and appends the built-in
// rows of that table's id to a new chain.
TEST_F(RecordListTest, NoRecordsStartsANewChainWithTheBuiltins)
{
    // Built-in rows of the table in two groups, and a group of another table.
    std::vector<unsigned char> firstGroup, secondGroup;
    for (std::int32_t i : {10, 11})
        for (unsigned char byte : recordOf(i, 16))
            firstGroup.push_back(byte);
    for (unsigned char byte : recordOf(12, 16))
        secondGroup.push_back(byte);
    // 21 bytes make one whole record of 16 and a rest of 5. Appending the rest as a record would
    // read past the end of the group.
    secondGroup.resize(secondGroup.size() + 5);  // a partial record is not appended
    const auto other = recordOf(99, 16);
    // The map holds pointers into the vectors above, so they must not be resized or destroyed
    // while a list is being opened with it.
    const Db::BuiltinRecordMap builtins = {
        {tableId, {{firstGroup.data(), firstGroup.size()}, {secondGroup.data(), secondGroup.size()}}},
        {tableId + 1, {{other.data(), other.size()}}},
    };

    Db::TableRecord table;
    std::uint32_t oldHead;
    {
        Rc::Pointer<RecordList> list = open(small(), &builtins);
        EXPECT_EQ(forwards(*list), (std::vector<std::int32_t>{10, 11, 12}));
        list->append(recordOf(13, 16).data(), 16 * 8);
        table = saved(*list);
        oldHead = table.headId;
        ASSERT_TRUE(list->flush());
    }
    // Records present: the built-ins are not appended again.
    EXPECT_EQ(forwards(*open(table, &builtins)), (std::vector<std::int32_t>{10, 11, 12, 13}));

    // A count of 0 with head and tail set: the old chain is abandoned.
    table.nRecords = 0;
    Rc::Pointer<RecordList> list = open(table, &builtins);
    EXPECT_EQ(forwards(*list), (std::vector<std::int32_t>{10, 11, 12}));
    Db::TableRecord fresh = saved(*list);
    // The old nodes are still in the file, so the new chain must start at another block and leave
    // record 13 behind.
    EXPECT_NE(fresh.headId, oldHead);
    EXPECT_EQ(fresh.nRecords, 3u);

    // Without built-ins the new chain waits for the first append.
    Rc::Pointer<RecordList> bare = open(table);
    EXPECT_TRUE(bare->begin().equals(bare->end()));
    EXPECT_EQ(saved(*bare).headId, none);
}

// An iterator shares ownership of its cache and node, so it can go on stepping and writing after
// the pointer to its list is gone.
TEST_F(RecordListTest, IteratorsOutliveTheList)
{
    std::vector<Location> locations;
    // The list is held only by the temporary that filled returns, and that is destroyed at the end
    // of this statement.
    RecordList::Iterator it = filled(3, locations)->makeIterator(locations[1]);
    // The list is gone; the iterator keeps its node and the cache.
    EXPECT_EQ(valueAt(it.get()), 1);
    // Byte 8 is filler, so the values read by the steps below are not affected.
    it.get()[8] = 0x77;
    it.advance(1);
    EXPECT_EQ(valueAt(it.get()), 2);
    it.retreat(2);
    EXPECT_EQ(valueAt(it.get()), 0);

    // The write reaches the file when the last iterator goes.
    it = RecordList::Iterator(RecordList::CachePtr(), RecordList::NodePtr(), 4, 16);
    Db::TableRecord table = small();
    // The table record is built by hand, as there is no list left to save one. Three small records
    // fit in one node, so head and tail are the same.
    table.nRecords = 3;
    table.headId = table.tailId = locations[0].nodeId;
    Rc::Pointer<RecordList> reopened = open(table);
    EXPECT_EQ(reopened->makeIterator(locations[1]).get()[8], 0x77);
}

namespace {

// One stored value bent per case, in a list of fourteen small records over
// four nodes (n0: 0-3, n1: 4-7, n2: 8-11, n3: 12-13).
struct Corruption {
    const char* what;
    // Receives writable pointers to the four whole nodes, header included, and their block ids,
    // both in chain order.
    std::function<void(const std::vector<unsigned char*>& nodes, const std::vector<std::uint32_t>& ids)> bend;
    std::string message;       // what the walk throws
    // Needed where the chain from the head is broken before the fault of interest is reached.
    bool throughMakeIterator;  // entered at the second node's first record
};

// at counts from the start of the node. The header words are previous at 0, next at 4 and used at
// 8.
void setWord(unsigned char* node, std::uint32_t at, std::uint32_t value)
{
    std::memcpy(node + at, &value, sizeof value);
}

std::string corrupt(std::uint32_t node)
{
    return "Corrupt record list node " + std::to_string(node);
}

} // namespace

TEST_F(RecordListTest, BentNodesThrowCleanly)
{
    // Size of the node header. Within an entry of 24 bytes the size word lies at 0 and the trailer
    // at 20.
    constexpr std::uint32_t payload = 12;
    // The nodes are the file's blocks 0 to 3.
    const Corruption cases[] = {
        {"used beyond the payload", [](auto& n, auto&) { setWord(n[1], 8, 117); }, corrupt(1), false},
        {"size word 0", [](auto& n, auto&) { setWord(n[0], payload + 24, 0); }, corrupt(0), false},
        {"size word above the record length + 8", [](auto& n, auto&) { setWord(n[1], payload + 0, 25); },
         corrupt(1), false},
        {"used bytes cutting an entry", [](auto& n, auto&) { setWord(n[3], 8, 40); }, corrupt(3), false},
        {"broken trailer", [](auto& n, auto&) { setWord(n[1], payload + 24 + 20, 5); }, corrupt(1), false},
        {"next node does not link back", [](auto& n, auto& id) { setWord(n[0], 4, id[2]); }, corrupt(2), false},
        {"previous node does not link forward", [](auto& n, auto& id) { setWord(n[2], 0, id[0]); }, corrupt(2),
         false},
        {"link past the end of the file", [](auto& n, auto&) { setWord(n[1], 4, 100000); },
         "Page 100000 lies past the end of the block file", false},
        {"head has a previous node", [](auto& n, auto& id) { setWord(n[0], 0, id[2]); }, corrupt(0), false},
        {"tail has a next node", [](auto& n, auto& id) { setWord(n[3], 4, id[0]); }, corrupt(3), false},
        {"two deleted nodes linking to each other",
         [](auto& n, auto& id) {
             // Marks all four entries of both nodes as deleted by setting the top bit of each size
             // word, in its last byte as words are little-endian. used is 96 here, so its lowest
             // byte alone, node[8], is the full value.
             for (unsigned char* node : {n[1], n[2]})
                 for (std::uint32_t s = 0; s < node[8]; s += 24)
                     node[payload + s + 3] |= 0x80;
             // n1 already leads to n2, so these two links close a ring that agrees in both
             // directions, and no comparison of neighbours can find it. The walk goes 1, 2, 1, 2,
             // 1 and is refused on entering 2 again.
             setWord(n[1], 0, id[2]);
             setWord(n[2], 4, id[1]);
         },
         corrupt(2), true},  // the step that would enter a sixth node
        {"a middle node ends the chain", [](auto& n, auto&) { setWord(n[1], 4, none); }, corrupt(1), false},
        {"a middle node starts the chain", [](auto& n, auto&) { setWord(n[2], 0, none); }, corrupt(2), false},
        {"two live nodes linking to each other",
         [](auto& n, auto& id) {
             // The same ring with live records. From the head, the step from n0 to n1 would
             // already fail, because n1 no longer links back to n0; so the walk is entered at n1.
             setWord(n[1], 0, id[2]);
             setWord(n[2], 4, id[1]);
         },
         corrupt(2), true},  // the walk that would enter a sixth node
    };

    for (const Corruption& c : cases) {
        SCOPED_TRACE(c.what);
        Testing::ScratchDirectory own;
        file = Rc::Heap<BlockFile>::create(System::Path(own.file("list.db")), 2, 3, 0);
        std::vector<Location> locations;
        Db::TableRecord table;
        {
            // The list is flushed and dropped before its nodes are bent, so that no cached copy of
            // its own stands between the changed bytes and the walk.
            Rc::Pointer<RecordList> list = filled(14, locations);
            ASSERT_TRUE(list->flush());
            table = saved(*list);
        }
        const std::vector<std::uint32_t> ids = {locations[0].nodeId, locations[4].nodeId, locations[8].nodeId,
                                                locations[12].nodeId};
        // The expected messages contain fixed node numbers, which hold only if the nodes received
        // these ids.
        ASSERT_EQ(ids, (std::vector<std::uint32_t>{0, 1, 2, 3}));
        {
            // Changes the nodes through a cache apart from any list, as a list would refuse or
            // repair nothing for us here. It must be flushed before the walk opens its own cache.
            System::Io::BlockFileCache cache(128, 8, file);
            std::vector<unsigned char*> nodes;
            for (std::uint32_t id : ids)
                nodes.push_back(cache.getBlock(id)->ptr());
            c.bend(nodes, ids);
            ASSERT_TRUE(cache.flush());
        }
        // Runs every way of reaching the nodes until one throws. Only the message is compared
        // afterwards, since the method that notices the fault differs between the cases.
        const Thrown walked = thrown<Lang::Exception>([&] {
            Rc::Pointer<RecordList> list = open(table);
            if (c.throughMakeIterator) {
                RecordList::Iterator it = list->makeIterator(Location{0, ids[1], 4});
                const RecordList::Iterator end = list->end();
                // Bounded here too, so that a walk that never ends fails.
                for (int steps = 0; !it.equals(end) && steps < 1000; ++steps)
                    it.advance(1);
            } else {
                forwards(*list);
                backwards(*list);
                for (const Location& location : locations)
                    list->makeIterator(location).getEntryLength();
            }
        });
        EXPECT_EQ(walked.first, c.message);
        // Releases the file before own, its directory, is destroyed at the end of the pass.
        file = nullptr;
    }
}

// Both chains keep consistent links after the swap, since each is a single node with no
// neighbours. Only the count in the table record can show that the records are not the list's own.
TEST_F(RecordListTest, AWalkFromTheFirstRecordMeetsExactlyItsCount)
{
    // Two one-node lists in one file, of four and of two records; then each
    // node copied over the other, so that each list's chain holds the
    // other's records and agrees with its own table record.
    std::vector<Location> four, two;
    Db::TableRecord fourTable, twoTable;
    {
        Rc::Pointer<RecordList> first = filled(4, four);
        Rc::Pointer<RecordList> second = open(small());
        for (std::int32_t i = 0; i < 2; ++i)
            two.push_back(second->append(recordOf(10 + i, 16).data(), 16 * 8));
        ASSERT_TRUE(first->flush());
        ASSERT_TRUE(second->flush());
        fourTable = saved(*first);
        twoTable = saved(*second);
    }
    const std::uint32_t fourNode = four[0].nodeId, twoNode = two[0].nodeId;
    // Makes sure that each list has one node; with more, swapping a single block would break links
    // as well.
    ASSERT_EQ(fourTable.headId, fourTable.tailId);
    ASSERT_EQ(twoTable.headId, twoTable.tailId);
    {
        System::Io::BlockFileCache cache(128, 8, file);
        unsigned char* a = cache.getBlock(fourNode)->ptr();
        unsigned char* b = cache.getBlock(twoNode)->ptr();
        // This vector hides the helper of the same name within the block, so both table records
        // are saved before it.
        std::vector<unsigned char> saved(a, a + 128);
        std::memcpy(a, b, 128);
        std::memcpy(b, saved.data(), 128);
        ASSERT_TRUE(cache.flush());
    }

    // Too many: refused at the record past the count, none of it read.
    {
        // twoNode now holds records 0 to 3 while its table counts 2. The step from record 1 finds
        // a third live record and throws before the loop can read it.
        Rc::Pointer<RecordList> list = open(twoTable);
        std::vector<std::int32_t> met;
        EXPECT_EQ(thrown<Lang::Exception>([&] {
                      const RecordList::Iterator end = list->end();
                      for (RecordList::Iterator it = list->begin(); !it.equals(end); it.advance(1))
                          met.push_back(valueAt(it.get()));
                  }),
                  (Thrown{corrupt(twoNode), "Db::RecordList::const_Iterator::advance"}));
        EXPECT_EQ(met, (std::vector<std::int32_t>{0, 1}));
    }
    // Too few: refused at the end.
    {
        // fourNode now holds only 10 and 11 while its table counts 4, so the second step reaches
        // the end two records short.
        Rc::Pointer<RecordList> list = open(fourTable);
        EXPECT_EQ(thrown<Lang::Exception>([&] { forwards(*list); }),
                  (Thrown{corrupt(fourNode), "Db::RecordList::const_Iterator::advance"}));
    }
    // A count of 2 agrees with the node again; once both are erased, the
    // stale count meets a chain without live records at its first position.
    fourTable.nRecords = 2;
    {
        Rc::Pointer<RecordList> list = open(fourTable);
        EXPECT_EQ(forwards(*list), (std::vector<std::int32_t>{10, 11}));
        // Offsets 4 and 28 are the two entries of the node. The list lowers its own count with
        // each erasure, so its begin() accepts the empty chain.
        list->erase(Location{0, fourNode, 4});
        list->erase(Location{0, fourNode, 28});
        EXPECT_TRUE(list->begin().equals(list->end()));
        // Writes the deletion marks but not the count: fourTable is deliberately not saved again
        // and still says 2.
        ASSERT_TRUE(list->flush());
    }
    // begin() finds no live record where the table promises two, and so throws while the iterator
    // is being constructed, before any step.
    Rc::Pointer<RecordList> list = open(fourTable);
    EXPECT_EQ(thrown<Lang::Exception>([&] { list->begin(); }),
              (Thrown{corrupt(fourNode), "Db::RecordList::const_Iterator::const_Iterator"}));
}

// A walk checks its count on the way, so appending or erasing under it must adjust what it
// expects, or a correct list would be taken for a corrupt one.
TEST_F(RecordListTest, WalksThatChangeTheListAreNotHeldToTheCountAtTheStart)
{
    // Each walk changes the list at every record it meets, and must still
    // meet what the list holds without a refusal.
    struct Change {
        const char* what;
        std::function<void(RecordList&, const RecordList::Iterator&)> apply;
        std::vector<std::int32_t> met;
    };
    // Six records, 0 to 5, are there at the start. In the first case each of them appends its
    // value plus 10, and the appended ones append nothing, so the walk ends after twelve. In the
    // last case 0 erases 1, 2 erases 3 and 4 erases 5.
    const Change changes[] = {
        {"append at every record",
         [](RecordList& list, const RecordList::Iterator& at) {
             const std::int32_t value = valueAt(at.get());
             if (value < 6)
                 list.append(recordOf(value + 10, 16).data(), 16 * 8);
         },
         {0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15}},
        {"erase every record met",
         [](RecordList& list, const RecordList::Iterator& at) { list.erase(at.getLocation()); },
         {0, 1, 2, 3, 4, 5}},
        {"erase the record after the one met",
         [](RecordList& list, const RecordList::Iterator& at) {
             // Looks ahead with a copy, so that the iterator of the walk itself stays on its
             // record.
             RecordList::Iterator next = at;
             next.advance(1);
             if (next.atRecord())
                 list.erase(next.getLocation());
         },
         {0, 2, 4}},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        Testing::ScratchDirectory own;
        file = Rc::Heap<BlockFile>::create(System::Path(own.file("list.db")), 2, 3, 0);
        std::vector<Location> locations;
        Rc::Pointer<RecordList> list = filled(6, locations);
        std::vector<std::int32_t> met;
        // end() is asked for at every step because an append moves it; a position taken before the
        // loop would soon lie in the middle of the list.
        for (RecordList::Iterator it = list->begin(); !it.equals(list->end()); it.advance(1)) {
            met.push_back(valueAt(it.get()));
            change.apply(*list, it);
        }
        EXPECT_EQ(met, change.met);
        file = nullptr;
    }
}

// The names carry the class or struct keyword, inside template arguments as well. Exception texts
// contain names in this form, such as the place expected for the refused node above.
TEST(RecordListTypes, Names)
{
    EXPECT_EQ(Lang::typeName<RecordList>(), "class Db::RecordList");
    EXPECT_EQ(Lang::typeName<Location>(), "struct Db::RecordList::Location");
    EXPECT_EQ(Lang::typeName<RecordList::NodePtr>(), "class System::Io::CacheBlockPtr<class Db::RecordList::Node>");
}
