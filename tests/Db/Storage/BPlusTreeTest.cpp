/*
 * Builds B+ trees over a block file and holds them to their limits, page layout, iterator rules
 * and refusals. The fixture owns the block file and a serial counter; an insert through it gets a
 * record with a fresh serial, which tells equal keys apart when walk() reads the records back
 * along the leaf chain. TreeChecker descends from the root and then compares the chain and the key
 * order with what it met. The larger tests make the same changes in a sorted model and compare the
 * two. The reopening tests drop a tree first and build another from its ids, count and height over
 * the same file, some after overwriting single words of a page.
 */
#include "Db/Storage/BPlusTree.h"

#include "Lang/Exception.h"
#include "Rc/Heap.h"
#include "System/Io/BlockFile.h"
#include "System/Io/CacheBlock.h"

#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Db::BPlusTree;
using System::Io::BlockFile;
using Testing::thrown;
using ConstNode = BPlusTree::ConstNode;

// Records: a 12-byte payload (a serial number) and then the key, whose first
// 4 bytes hold a number in big-endian order and the rest zeros, so that byte
// order is number order.
bool bytesBefore(const unsigned char* a, const unsigned char* b, std::uint32_t size)
{
    // memcmp compares bytes as unsigned, which the big-endian keys need: 255 (00 00 00 FF) sorts
    // before 256 (00 00 01 00).
    return std::memcmp(a, b, size) < 0;
}

struct Sizes {
    std::uint32_t blockSize;
    std::uint32_t recordSize;
    std::uint32_t keySize;
};
// Limits are twice the minimum: up to 10 keys and 8 records a node. Few enough that a handful of
// inserts splits a leaf.
constexpr Sizes small{512, 52, 40};  // M = 5, R = 4
// A leaf takes up to 254 records: 20 + 254 × 16 = 4084 bytes of the 4096.
constexpr Sizes large{4096, 16, 4}; // M = 254, R = 127

// The serial fills bytes 0 to 7, bytes 8 to 11 stay zero and the key starts at byte 12. Key 301 is
// stored as 00 00 01 2D; with the small sizes 36 zero bytes follow it.
std::vector<unsigned char> makeRecord(const Sizes& sizes, std::uint32_t key, std::uint64_t serial)
{
    std::vector<unsigned char> record(sizes.recordSize, 0);
    std::memcpy(record.data(), &serial, 8);
    for (int i = 0; i < 4; ++i)
        record[12 + i] = static_cast<unsigned char>(key >> (24 - 8 * i));
    return record;
}

// Reads the first 4 bytes back, the highest first, and ignores the rest of a longer key. Each step
// shifts the earlier bytes up: 00 00 01 2D gives 1, then 256 + 45 = 301.
std::uint32_t numberOfKey(const unsigned char* key)
{
    std::uint32_t number = 0;
    for (int i = 0; i < 4; ++i)
        number = (number << 8) | key[i];
    return number;
}

std::uint32_t keyOf(const unsigned char* record)
{
    return numberOfKey(record + 12);
}

// Copied in the machine's own byte order, as makeRecord wrote it; memcpy spares the record from
// having to be aligned for 8 bytes.
std::uint64_t serialOf(const unsigned char* record)
{
    std::uint64_t serial;
    std::memcpy(&serial, record, 8);
    return serial;
}

// Unsigned, so a stored link of -1 reads as 0xFFFFFFFF; callers that compare it with a node id
// cast it back to a signed value.
std::uint32_t wordAt(const unsigned char* bytes, std::uint32_t offset)
{
    std::uint32_t value;
    std::memcpy(&value, bytes + offset, 4);
    return value;
}

using Entry = std::pair<std::uint32_t, std::uint64_t>; // key, serial

// googletest builds a new fixture for each test, so the block file and the serials start afresh
// there. Trees made within one test share the file unless the test replaces it.
class BPlusTreeTest : public ::testing::Test {
protected:
    // The key offset is 12 for both size sets, which is what makeRecord and keyOf assume. The tree
    // goes into the file that the fixture holds at the time of the call.
    std::unique_ptr<BPlusTree> newTree(const Sizes& sizes, bool multi)
    {
        return std::make_unique<BPlusTree>(sizes.blockSize, sizes.recordSize, sizes.keySize, 12, file,
                                           &bytesBefore, multi);
    }

    // The serial goes up before the call, even for a probe or a key that is then refused. After an
    // insert that succeeds, the member serial is therefore the one of the record just stored, and
    // the tests copy it into their models.
    std::pair<BPlusTree::Iterator, bool> insert(BPlusTree& tree, std::uint32_t key, bool probe = false)
    {
        const Sizes sizes{tree.getBlockSize(), tree.getRecordSize(), tree.getKeySize()};
        const auto record = makeRecord(sizes, key, ++serial);
        return tree.insert(record.data(), probe);
    }

    // The records in leaf-chain order.
    static std::vector<Entry> walk(const BPlusTree& tree)
    {
        // Pairs of key and serial show lost, doubled and swapped records, also among equal keys,
        // where the key alone would show no swap.
        std::vector<Entry> entries;
        for (auto it = tree.begin(); !(it == tree.end()); ++it)
            entries.emplace_back(keyOf(it.record()), serialOf(it.record()));
        return entries;
    }

    // Rewrites one 32-bit word of a page in the file.
    void patch(std::uint32_t pageId, std::uint32_t offset, std::uint32_t value, std::uint32_t pageBytes)
    {
        // The page is loaded whole, changed in one word and written back, so its other words keep
        // their values. The id is set before the load, since the block carries the id of the page
        // to fetch. Callers let the tree that wrote the page go first and open a new one
        // afterwards.
        System::Io::CacheBlock page(512, pageBytes / 512);
        page.setId(static_cast<std::int32_t>(pageId));
        file->loadBlock(page);
        std::memcpy(page.ptr() + offset, &value, 4);
        ASSERT_TRUE(file->writeBlock(page));
    }

    // Replaced by a new file in ARefusedSplitLeavesTheTreeAsItWas, which uses up the ids of the
    // file for each of its cases.
    Rc::Pointer<BlockFile> file = Rc::Heap<BlockFile>::create();
    // The number of inserts tried so far; the first record of a test has serial 1.
    std::uint64_t serial = 0;
};

// Every structural rule of the tree, checked over its pages.
class TreeChecker {
public:
    explicit TreeChecker(const BPlusTree& tree) : m_tree(tree) {}

    // Meant for one call on a fresh object: m_leaves and m_keys grow during the visit and are not
    // cleared, so a second call would meet each leaf twice and fail.
    void check()
    {
        const auto root = m_tree.getNode(static_cast<std::uint32_t>(m_tree.getRootId()));
        ASSERT_EQ(root.constPtr().parent(), -1);
        if (!root.constPtr().isLeaf()) {
            // The root is free of the minimum that other nodes keep, but an interior root needs
            // one key and thus two children. With a single child left, that child should have
            // become the root.
            ASSERT_GE(root.constPtr().keyCount(), 1u);
        }
        std::uint64_t records = 0;
        visit(static_cast<std::uint32_t>(m_tree.getRootId()), 0, records);
        // The flag covers the whole running test, so an earlier fatal failure stops the check here
        // too. visit() returns a value and can hold only EXPECT checks, whose failures do not stop
        // it.
        if (::testing::Test::HasFatalFailure())
            return;
        EXPECT_EQ(records, m_tree.getRecordCount());
        ASSERT_FALSE(m_leaves.empty());
        EXPECT_EQ(m_leaves.front(), static_cast<std::uint32_t>(m_tree.getLeftId()));
        EXPECT_EQ(m_leaves.back(), static_cast<std::uint32_t>(m_tree.getRightId()));
        // The descent and the links must give the same order. For leaves visited as 4, 9, 6, leaf
        // 9 needs previous 4 and next 6, while 4 has no previous and 6 no next.
        for (std::size_t at = 0; at < m_leaves.size(); ++at) {
            const auto leaf = m_tree.getNode(m_leaves[at]).constPtr();
            EXPECT_EQ(leaf.previous(), at == 0 ? -1 : static_cast<std::int32_t>(m_leaves[at - 1]));
            EXPECT_EQ(leaf.next(), at + 1 == m_leaves.size() ? -1 : static_cast<std::int32_t>(m_leaves[at + 1]));
        }
        // Compares neighbours across leaf borders too, since m_keys runs through the leaves in
        // visiting order. Equal neighbours are allowed in a multi tree alone.
        for (std::size_t at = 1; at < m_keys.size(); ++at) {
            if (m_tree.isMulti())
                EXPECT_LE(m_keys[at - 1], m_keys[at]);
            else
                EXPECT_LT(m_keys[at - 1], m_keys[at]);
        }
    }

private:
    // Visits the subtree of id; returns its smallest and largest keys.
    std::pair<std::uint32_t, std::uint32_t> visit(std::uint32_t id, std::uint32_t depth, std::uint64_t& records)
    {
        const BPlusTree::NodePtr node = m_tree.getNode(id);
        const ConstNode view = node.constPtr();
        const bool isRoot = static_cast<std::int32_t>(id) == m_tree.getRootId();
        const auto& shape = m_tree.shape();
        if (view.isLeaf()) {
            // Depth counts from 0 at the root, so each leaf must lie exactly getHeight() levels
            // down; a root that is a leaf has height 0.
            EXPECT_EQ(depth, m_tree.getHeight());
            // A root leaf may hold fewer records than the minimum, down to none in an empty tree.
            if (!isRoot) {
                EXPECT_GE(view.count(), m_tree.getMinRecords()) << id;
                EXPECT_LE(view.count(), m_tree.getMaxRecords()) << id;
            }
            m_leaves.push_back(id);
            records += view.count();
            // Starts reversed, with the smallest above the largest. It stays so when the leaf has
            // no records, and the caller recognises that by first > second.
            std::pair<std::uint32_t, std::uint32_t> range{0xFFFFFFFF, 0};
            for (std::uint32_t slot = 0; slot < view.count(); ++slot) {
                const std::uint32_t key = keyOf(view.record(shape, slot));
                m_keys.push_back(key);
                range.first = std::min(range.first, key);
                range.second = std::max(range.second, key);
            }
            return range;
        }
        if (!isRoot) {
            // The floor is one below getMinKeys(): 4 to 10 keys with the small sizes. The
            // subtraction cannot wrap, because a shape with a minimum of 1 key is refused by the
            // constructor.
            EXPECT_GE(view.keyCount(), m_tree.getMinKeys() - 1) << id;
            EXPECT_LE(view.keyCount(), m_tree.getMaxKeys()) << id;
        }
        std::pair<std::uint32_t, std::uint32_t> range{0xFFFFFFFF, 0};
        for (std::uint32_t c = 0; c < view.childCount(shape); ++c) {
            const std::uint32_t child = view.child(shape, c);
            // The parent link is stored in the child, so a split, borrow or merge that moves a
            // child to another interior node has to rewrite it.
            EXPECT_EQ(m_tree.getNode(child).constPtr().parent(), static_cast<std::int32_t>(id));
            const auto sub = visit(child, depth + 1, records);
            // A reversed range comes from a subtree without keys, which has nothing to compare
            // with the separators and must not spoil the range of this node.
            if (sub.first > sub.second)
                continue;
            // Every key left of key j is at most key j, every key right of it at least.
            if (c < view.keyCount()) {
                // Child c lies between key c - 1 and key c. Equality has to pass on this side
                // because a leaf split puts the left half's last key into the parent: 252 in
                // TheFirstSplitOfTheRootLeaf.
                EXPECT_LE(sub.second, numberOfKey(view.key(shape, c))) << id;
            }
            if (c > 0) {
                // Equality passes here as well, since a run of equal keys in a multi tree can go
                // on in the leaf right of the separator.
                EXPECT_GE(sub.first, numberOfKey(view.key(shape, c - 1))) << id;
            }
            range.first = std::min(range.first, sub.first);
            range.second = std::max(range.second, sub.second);
        }
        return range;
    }

    // Held by reference, so the tree has to outlive the checker; the tests use a temporary checker
    // that ends with its statement.
    const BPlusTree& m_tree;
    std::vector<std::uint32_t> m_leaves; // in visiting order
    std::vector<std::uint32_t> m_keys;   // in visiting order
};

// The maximum is twice the minimum, and both are as large as the page allows. For 4-byte keys, 508
// keys need 12 + 2032 + 4 + 509 × 4 = 4084 bytes, while 510 would need 4100. The last case fills
// its page to the byte: 12 + 4 × 1015 + 4 + 5 × 4 = 4096.
TEST_F(BPlusTreeTest, LimitsComeFromTheNodeSize)
{
    struct Case {
        Sizes sizes;
        std::uint32_t minKeys, maxKeys, minRecords, maxRecords;
    };
    const Case cases[] = {
        {{4096, 16, 4}, 254, 508, 127, 254},
        {{4096, 268, 256}, 7, 14, 7, 14},
        {{512, 52, 40}, 5, 10, 4, 8},
        {{4096, 1027, 1015}, 2, 4, 1, 2},
    };
    for (const Case& c : cases) {
        const BPlusTree tree(c.sizes.blockSize, c.sizes.recordSize, c.sizes.keySize, 12, file, &bytesBefore, false);
        EXPECT_EQ(tree.getMinKeys(), c.minKeys);
        EXPECT_EQ(tree.getMaxKeys(), c.maxKeys);
        EXPECT_EQ(tree.getMinRecords(), c.minRecords);
        EXPECT_EQ(tree.getMaxRecords(), c.maxRecords);
        // Counted from the start of the keys: 508 × 4 bytes of keys and the 4-byte child count
        // give 2036. With the 12 bytes before the keys, the children start at byte 2048 of the
        // page.
        EXPECT_EQ(tree.getChildOffset(), c.maxKeys * c.sizes.keySize + 4);
    }
    // The interior node of 4-byte keys ends at byte 4083.
    const BPlusTree tree(4096, 16, 4, 12, file, &bytesBefore, false);
    // The 8 bytes are the kind and the parent, the 4 the key count, and 509 child ids close the
    // node: 8 + 2036 + 4 + 2036 = 4084, one past its last byte.
    EXPECT_EQ(8 + tree.getChildOffset() + 4 + (tree.getMaxKeys() + 1) * 4, 4084u);
}

// A node must hold at least two records, or four keys with five children. Where both kinds of node
// are too small, the interior message is expected, so the interior limits have to be tested first.
TEST_F(BPlusTreeTest, RefusesNodesThatCannotHoldTheirLimits)
{
    const std::string interior = "Invalid interior node parameters: interior cannot store max keys";
    const std::string leaf = "Invalid leaf node parameters: leaf cannot store max records";
    struct Case {
        Sizes sizes;
        std::uint32_t keyOffset;
        std::string message;
    };
    // The first cases miss by a few bytes: two records of 2040 need 20 + 4080 = 4100. Four keys of
    // 1016 need 12 + 4064 + 4 + 20 = 4100, so only two fit, one byte of key size beyond the last
    // shape that LimitsComeFromTheNodeSize accepts. Offset 13 with a 4-byte key ends at 17 in a
    // record of 16.
    const Case cases[] = {
        {{4096, 2040, 4}, 12, leaf},
        {{4096, 2049, 2037}, 12, interior},
        {{4096, 1028, 1016}, 12, interior}, // a minimum of 1 key
        {{10, 16, 4}, 12, interior},
        {{4096, 0, 4}, 0, leaf},
        {{4096, 16, 4}, 13, leaf}, // the key passes the record's end
    };
    for (const Case& c : cases) {
        EXPECT_EQ(thrown<Lang::Exception>([&] {
                      BPlusTree(c.sizes.blockSize, c.sizes.recordSize, c.sizes.keySize, c.keyOffset, file,
                                &bytesBefore, false);
                  }),
                  Testing::Thrown(c.message, "Db::BPlusTree::initialize"))
            << c.sizes.keySize << " " << c.sizes.recordSize;
        // acceptsShape has to agree with the constructor, so that a caller can ask about a shape
        // without catching an exception.
        EXPECT_FALSE(BPlusTree::acceptsShape(c.sizes.blockSize, c.sizes.recordSize, c.sizes.keySize, c.keyOffset));
    }
    // Without an accepted shape, a function that refuses everything would pass the loop above.
    EXPECT_TRUE(BPlusTree::acceptsShape(4096, 16, 4, 12));
}

// An empty tree already owns a leaf page, which is root, leftmost and rightmost leaf at once;
// begin() and end() are then the same place.
TEST_F(BPlusTreeTest, ANewTreeIsOneEmptyLeaf)
{
    const auto tree = newTree(large, false);
    EXPECT_EQ(tree->getRootId(), tree->getLeftId());
    EXPECT_EQ(tree->getRootId(), tree->getRightId());
    EXPECT_EQ(tree->getHeight(), 0u);
    EXPECT_TRUE(tree->begin() == tree->end());
    const auto [it, inserted] = insert(*tree, 7);
    EXPECT_TRUE(inserted);
    EXPECT_TRUE(it == tree->begin());
    // The end is a place in the last leaf, one past its last record, so after one insert it stands
    // at position 1 of the root leaf.
    EXPECT_EQ(tree->end().getLeafId(), tree->getRootId());
    EXPECT_EQ(tree->end().getPosition(), 1u);
    EXPECT_EQ(Lang::typeName<BPlusTree>(), "class Db::BPlusTree");
}

// Keys 0, 2, ... 506 fill the root leaf with its 254 records, and the 255th insert splits it. The
// left half keeps 127 records, keys 0 to 252; the right one starts at 254 and has 128 with the new
// key. The test reads raw page words, which fixes the stored layout as well as the behaviour.
TEST_F(BPlusTreeTest, TheFirstSplitOfTheRootLeaf)
{
    const auto tree = newTree(large, false);
    for (std::uint32_t key = 0; key < 254; ++key)
        insert(*tree, key * 2);
    EXPECT_EQ(tree->getHeight(), 0u);
    const std::int32_t oldRoot = tree->getRootId();
    // Keys 0 to 300 take places 0 to 150, so 301 belongs at place 151.
    const auto [it, inserted] = insert(*tree, 301); // position 151 of 255
    ASSERT_TRUE(inserted);
    EXPECT_EQ(tree->getHeight(), 1u);
    EXPECT_EQ(tree->getRecordCount(), 255u);

    const auto& shape = tree->shape();
    const auto root = tree->getNode(static_cast<std::uint32_t>(tree->getRootId()));
    // Reads the page itself instead of a node view, so that a wrong offset shared by writing and
    // viewing code would still show.
    const unsigned char* page = root.get()->constPtr();
    EXPECT_EQ(wordAt(page, 0), 1u);              // interior
    EXPECT_EQ(wordAt(page, 4), 0xFFFFFFFFu);     // no parent
    EXPECT_EQ(wordAt(page, 8), 1u);              // one key
    EXPECT_EQ(numberOfKey(page + 12), 252u);     // the key of record 126
    EXPECT_EQ(wordAt(page, 2044), 2u);           // child count at 12 + K × keySize
    // The old root keeps its page as the left half; the right half and the new root are the pages
    // that a split adds. Ids held for the left end stay good.
    EXPECT_EQ(static_cast<std::int32_t>(wordAt(page, 2048)), oldRoot);
    const std::uint32_t rightId = wordAt(page, 2052);
    EXPECT_EQ(static_cast<std::int32_t>(rightId), tree->getRightId());
    EXPECT_EQ(tree->getLeftId(), oldRoot);

    const auto left = tree->getNode(static_cast<std::uint32_t>(oldRoot));
    const unsigned char* leftPage = left.get()->constPtr();
    EXPECT_EQ(wordAt(leftPage, 0), 0u);
    EXPECT_EQ(static_cast<std::int32_t>(wordAt(leftPage, 4)), tree->getRootId());
    EXPECT_EQ(wordAt(leftPage, 8), 0xFFFFFFFFu);
    EXPECT_EQ(wordAt(leftPage, 12), rightId);
    EXPECT_EQ(wordAt(leftPage, 16), 127u);
    // Records start at byte 20, so record 126, the last of the left half, lies at 20 + 126 × 16 =
    // 2036.
    EXPECT_EQ(keyOf(leftPage + 20 + 126 * 16), 252u);
    const ConstNode right = tree->getNode(rightId).constPtr();
    EXPECT_EQ(right.previous(), oldRoot);
    EXPECT_EQ(right.next(), -1);
    EXPECT_EQ(right.count(), 128u);
    EXPECT_EQ(keyOf(right.record(shape, 0)), 254u);
    EXPECT_EQ(it.getLeafId(), static_cast<std::int32_t>(rightId));
    // The returned iterator must be moved over to the right half: place 151 less the 127 records
    // on the left is 24.
    EXPECT_EQ(it.getPosition(), 151u - 127u);
    EXPECT_EQ(keyOf(it.record()), 301u);
}

// Keys 0 to 7 fill the root leaf. The insert of another 3 splits the full leaf on its way down,
// before it finds the equal key, so the height grows to 1 though the record count stays 8. A
// refused insert can therefore change pages.
TEST_F(BPlusTreeTest, AUniqueTreeRefusesAnEqualKeyButKeepsItsSplits)
{
    const auto tree = newTree(small, false);
    for (std::uint32_t key = 0; key < 8; ++key)
        insert(*tree, key);
    const auto [it, inserted] = insert(*tree, 3);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(keyOf(it.record()), 3u);
    // Key 3 was the fourth insert. The refused record had serial 9, so a 9 here would mean that it
    // had replaced the stored one.
    EXPECT_EQ(serialOf(it.record()), 4u); // the stored record
    EXPECT_EQ(tree->getRecordCount(), 8u);
    EXPECT_EQ(tree->getHeight(), 1u);
    TreeChecker(*tree).check();
}

// Key 5 is stored 60 times, which takes at least eight leaves of up to 8 records, so inserts have
// to find the end of a run that crosses leaves.
TEST_F(BPlusTreeTest, AMultiTreeKeepsEqualKeysInArrivalOrder)
{
    const auto tree = newTree(small, true);
    std::vector<Entry> expected;
    for (std::uint32_t round = 0; round < 30; ++round) {
        for (const std::uint32_t key : {5u, 1u, 5u, 9u}) {
            insert(*tree, key);
            expected.emplace_back(key, serial);
        }
    }
    // A stable sort by key alone keeps equal keys in the order of their inserts, which is the
    // order the tree promises.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Entry& a, const Entry& b) { return a.first < b.first; });
    EXPECT_EQ(walk(*tree), expected);
    TreeChecker(*tree).check();
}

// A probe looks up the place and stores nothing; insertAt later stores a record there without a
// new search. The pair must be used before another change to the tree.
TEST_F(BPlusTreeTest, AProbeFindsThePlaceAndInsertAtCompletesIt)
{
    const auto tree = newTree(small, false);
    for (const std::uint32_t key : {10u, 20u, 30u})
        insert(*tree, key);
    const auto probe = insert(*tree, 25, true);
    EXPECT_TRUE(probe.second);
    // 25 belongs between 20 at position 1 and 30 at position 2, so the probe stands where 30 is
    // now.
    EXPECT_EQ(probe.first.getPosition(), 2u);
    EXPECT_EQ(tree->getRecordCount(), 3u);
    const auto record = makeRecord(small, 25, 99);
    // lowerBound takes a key, not a record, hence the + 12. The temporary record lives until the
    // end of the statement, long enough for the lookup.
    const auto on30 = tree->lowerBound(makeRecord(small, 30, 0).data() + 12);
    const auto done = tree->insertAt(probe, record.data());
    EXPECT_TRUE(done.second);
    EXPECT_EQ(tree->getRecordCount(), 4u);
    // The probe stands on the new record, other iterators stay on theirs.
    EXPECT_EQ(serialOf(probe.first.record()), 99u);
    EXPECT_EQ(serialOf(done.first.record()), 99u);
    // The new record pushes 30 from position 2 to 3, and the iterator taken before insertAt has to
    // follow it.
    EXPECT_EQ(keyOf(on30.record()), 30u);
    EXPECT_EQ(walk(*tree), (std::vector<Entry>{{10, 1}, {20, 2}, {25, 99}, {30, 3}}));

    const auto refused = insert(*tree, 20, true);
    EXPECT_FALSE(refused.second);
    // A probe that found an equal key says false in its second part, and insertAt then stores
    // nothing, so the stored 20 keeps its serial 2.
    tree->insertAt(refused, makeRecord(small, 20, 100).data());
    EXPECT_EQ(tree->getRecordCount(), 4u);
    EXPECT_EQ(walk(*tree).size(), 4u);
}

#ifndef NDEBUG
// A probe outdated by an insert or an erase may stand where its key no
// longer belongs: a debug build stops before storing there.
TEST_F(BPlusTreeTest, InsertAtStopsOnAProbeThatAChangeOutdated)
{
    // Each change moves the place of 25 away from position 2, where the probe found it: with 22
    // stored it is 3, with 20 erased it is 1.
    const std::function<void(BPlusTree&)> changes[] = {
        [this](BPlusTree& tree) { insert(tree, 22); },
        [](BPlusTree& tree) { tree.erase(tree.lowerBound(makeRecord(small, 20, 0).data() + 12)); },
    };
    for (const auto& change : changes) {
        const auto tree = newTree(small, false);
        for (const std::uint32_t key : {10u, 20u, 30u})
            insert(*tree, key);
        const auto probe = insert(*tree, 25, true);
        change(*tree);
        // The statement runs in a child process, so the tree of this process is untouched by it.
        // The text has to match the asserted condition, and without assertions there would be no
        // stop, hence the NDEBUG guard.
        EXPECT_DEATH(tree->insertAt(probe, makeRecord(small, 25, 99).data()), "m_startChanges == m_changes");
    }
}
#endif

// Steps past either end stay at that end, and advance() stops there too. Keys equal their ranks
// here, so 13 steps from the start reach key 13, 9 back reach 4, and 100 more end at end().
TEST_F(BPlusTreeTest, IteratorsStopAtBothEnds)
{
    auto tree = newTree(small, false);
    for (std::uint32_t key = 0; key < 20; ++key)
        insert(*tree, key);
    auto it = tree->end();
    ++it;
    EXPECT_TRUE(it == tree->end());
    it = tree->begin();
    --it;
    EXPECT_TRUE(it == tree->begin());
    it.advance(13);
    EXPECT_EQ(keyOf(it.record()), 13u);
    it.advance(-9);
    EXPECT_EQ(keyOf(it.record()), 4u);
    it.advance(100);
    EXPECT_TRUE(it == tree->end());
    const BPlusTree::const_Iterator copy = it;
    EXPECT_TRUE(copy == tree->end());
    // An iterator without a tree has its own defined state: leaf -1, position 0 and null pointers,
    // which the survivor below must take on as well.
    const BPlusTree::const_Iterator empty;
    EXPECT_EQ(empty.getLeafId(), -1);
    EXPECT_EQ(empty.getPosition(), 0u);
    EXPECT_EQ(empty.record(), nullptr);
    EXPECT_EQ(empty.tree(), nullptr);

    // Erasing at the end has no record to take and leaves the tree as it is.
    tree->erase(tree->end());
    EXPECT_EQ(tree->getRecordCount(), 20u);

    // An iterator that outlives its tree is the empty position.
    BPlusTree::Iterator survivor = tree->begin();
    // The tree has to detach its iterators as it goes; otherwise the survivor would read freed
    // memory in the calls below.
    tree.reset();
    EXPECT_EQ(survivor.tree(), nullptr);
    EXPECT_EQ(survivor.getLeafId(), -1);
    // A step on a detached iterator does nothing.
    ++survivor;
    EXPECT_EQ(survivor.record(), nullptr);
}

// Leaves of keys 0, 10, ...: A [0 5 10 20 30], B [40 50 60 70], C [80 ... 150].
TEST_F(BPlusTreeTest, ErasingBorrowsRightThenLeftThenMerges)
{
    const auto tree = newTree(small, false);
    for (std::uint32_t key = 0; key < 160; key += 10)
        insert(*tree, key);
    insert(*tree, 5);
    // Follows the next links from the leftmost leaf and keeps the leaf borders, which walk() would
    // hide; the borders show which sibling gave a record.
    const auto leafKeys = [&] {
        std::vector<std::vector<std::uint32_t>> leaves;
        std::int32_t id = tree->getLeftId();
        while (id != -1) {
            const auto node = tree->getNode(static_cast<std::uint32_t>(id));
            std::vector<std::uint32_t> keys;
            for (std::uint32_t slot = 0; slot < node.constPtr().count(); ++slot)
                keys.push_back(keyOf(node.constPtr().record(tree->shape(), slot)));
            leaves.push_back(keys);
            id = node.constPtr().next();
        }
        return leaves;
    };
    // Finds the record by a walk instead of a lookup, and returns right after the erase, so the
    // loop does not go on over the changed tree.
    const auto eraseKey = [&](std::uint32_t key) {
        for (auto it = tree->begin(); !(it == tree->end()); ++it)
            if (keyOf(it.record()) == key) {
                tree->erase(it);
                return;
            }
        ADD_FAILURE() << key;
    };
    using Leaves = std::vector<std::vector<std::uint32_t>>;
    // Ascending inserts split a full leaf into 4 and 4 and add the new key on the right, so 80 and
    // then 120 each start a split. The late 5 gives the first leaf its one record to spare.
    ASSERT_EQ(leafKeys(), (Leaves{{0, 5, 10, 20, 30}, {40, 50, 60, 70}, {80, 90, 100, 110, 120, 130, 140, 150}}));

    // The middle leaf drops to 3 records, below the minimum of 4, and takes 80, the first record
    // of the right leaf.
    eraseKey(50); // both siblings can spare: the right one gives
    EXPECT_EQ(leafKeys(), (Leaves{{0, 5, 10, 20, 30}, {40, 60, 70, 80}, {90, 100, 110, 120, 130, 140, 150}}));
    for (const std::uint32_t key : {90u, 100u, 110u})
        eraseKey(key);
    // Three erases brought the right leaf down to 4, so the middle one, left with 40, 70 and 80,
    // takes 30 from the left, which goes from 5 to 4.
    eraseKey(60); // the right one is at its minimum: the left one gives
    EXPECT_EQ(leafKeys(), (Leaves{{0, 5, 10, 20}, {30, 40, 70, 80}, {120, 130, 140, 150}}));
    TreeChecker(*tree).check();
    // The middle leaf has 30, 40 and 80 left and both siblings are at 4. Merging with the left one
    // gives 4 + 3 = 7 records, within the maximum of 8.
    eraseKey(70); // neither can spare: merge with the left one
    EXPECT_EQ(leafKeys(), (Leaves{{0, 5, 10, 20, 30, 40, 80}, {120, 130, 140, 150}}));
    TreeChecker(*tree).check();
    EXPECT_EQ(tree->getHeight(), 1u);

    // The last leaf has no right sibling, so it has to borrow 80 from the left.
    eraseKey(150);
    EXPECT_EQ(leafKeys(), (Leaves{{0, 5, 10, 20, 30, 40}, {80, 120, 130, 140}}));
    // The root's last key goes in a merge: its only child becomes the root.
    for (const std::uint32_t key : {140u, 130u, 120u})
        eraseKey(key);
    // Erasing 140 and 130 borrows 40 and then 30 from the left leaf, down to its minimum of 4.
    // After 120 goes, 30, 40 and 80 are too few and nothing can be borrowed, so the leaves merge.
    EXPECT_EQ(tree->getHeight(), 0u);
    EXPECT_EQ(tree->getRootId(), tree->getLeftId());
    EXPECT_EQ(tree->getRootId(), tree->getRightId());
    EXPECT_EQ(leafKeys(), (Leaves{{0, 5, 10, 20, 30, 40, 80}}));
    EXPECT_EQ(tree->getNode(static_cast<std::uint32_t>(tree->getRootId())).constPtr().parent(), -1);
    TreeChecker(*tree).check();
}

// Mixed inserts and erases against a model, with every rule checked after
// each batch; the tree grows to height 3 and shrinks back to one leaf. Keys
// come from a small range, so that equal keys are common. A few iterators
// parked in the tree, and now and then stepped, must stay with their records
// through every split, borrow and merge.
class BPlusTreeModelTest : public BPlusTreeTest, public ::testing::WithParamInterface<bool> {};

// Each change goes to the tree and to a multimap, and each parked iterator has a rank in the
// multimap that must name the record it reads. Ranks move with every insert and erase before them,
// whatever happens to the leaves.
TEST_P(BPlusTreeModelTest, MatchesAnOrderedModel)
{
    const bool multi = GetParam();
    const auto tree = newTree(small, multi);
    std::multimap<std::uint32_t, std::uint64_t> model;
    // Fixed seeds, and plain remainders instead of library distributions, give the same run on
    // each platform, so a failure can be repeated.
    std::mt19937 random(multi ? 7 : 11);
    // An iterator and its place in the model: before the entry of that rank
    // (on it unless that entry was erased), or at the end.
    struct Parked {
        // After its record is erased, the iterator reads the entry that followed it. That entry
        // slides down to the same rank, so rank stays and erased is set to remember the difference
        // for the next step.
        BPlusTree::Iterator it;
        std::size_t rank = 0;
        bool erased = false;
    };
    // The tree is empty here, so the parked iterators start at rank 0, which is also the end.
    std::vector<Parked> parked(16, Parked{tree->begin()});
    const auto entryAt = [&](std::size_t rank) { return Entry(*std::next(model.begin(), static_cast<long>(rank))); };
    // ASSERT leaves only this lambda, as it does in the other lambdas here; the loops ask
    // HasFatalFailure() to stop the test.
    const auto checkParked = [&](const Parked& p) {
        if (p.rank == model.size()) {
            EXPECT_TRUE(p.it == tree->end()) << p.rank;
        } else {
            ASSERT_LT(p.rank, model.size());
            ASSERT_FALSE(p.it == tree->end()) << p.rank;
            EXPECT_EQ(Entry(keyOf(p.it.record()), serialOf(p.it.record())), entryAt(p.rank)) << p.rank;
        }
    };
    const auto checkAll = [&] {
        const std::vector<Entry> expected(model.begin(), model.end());
        ASSERT_EQ(walk(*tree), expected);
        TreeChecker(*tree).check();
        for (const Parked& p : parked)
            checkParked(p);
    };
    const auto eraseAt = [&](std::size_t rank) {
        auto it = tree->begin();
        it.advance(static_cast<std::int64_t>(rank));
        // Compared before the erase, so that the tree and the model are known to lose the same
        // record.
        ASSERT_EQ(serialOf(it.record()), std::next(model.begin(), static_cast<long>(rank))->second);
        tree->erase(it);
        model.erase(std::next(model.begin(), static_cast<long>(rank)));
        for (Parked& p : parked) {
            // Entries after the erased one move down a rank. With rank 5 erased, an iterator at 8
            // goes to 7, one at 5 stays and is marked, one at 2 is untouched.
            if (rank < p.rank)
                --p.rank;
            else if (rank == p.rank)
                p.erased = true;
        }
    };
    // Parks p at rank, or steps it one way; a step off an erased entry's
    // place reaches the entry that followed it.
    const auto move = [&](Parked& p) {
        const std::uint32_t what = random() % 4;
        if (what == 0) {
            // The remainder needs a model that is not empty; with none left, rank 0 is the end and
            // begin() equals it.
            p.rank = model.empty() ? 0 : random() % model.size();
            p.it = tree->begin();
            p.it.advance(static_cast<std::int64_t>(p.rank));
        } else if (what == 1) {
            // From an erased place, the step forward lands on the entry that already has this
            // rank, so rank stays. At the end neither moves.
            ++p.it;
            if (!p.erased && p.rank < model.size())
                ++p.rank;
        } else {
            // A step back reaches rank - 1 whether or not the record was erased, since the entry
            // before it kept its rank. At rank 0 the iterator stays.
            --p.it;
            if (p.rank > 0)
                --p.rank;
        }
        p.erased = false;
        checkParked(p);
    };
    // 300 keys give a multi tree many equal ones; 5000 leave a unique tree room to grow while it
    // still refuses a good share of inserts.
    const std::uint32_t keyRange = multi ? 300 : 5000;
    std::uint32_t greatestHeight = 0;
    for (int batch = 0; batch < 40; ++batch) {
        const bool growing = batch < 25;
        for (int step = 0; step < 100; ++step) {
            // An empty model forces an insert, since eraseAt needs an entry. Otherwise 80 of 100
            // steps insert in the first 25 batches and 20 of 100 afterwards.
            const bool doInsert = model.empty() || random() % 100 < (growing ? 80u : 20u);
            if (doInsert) {
                const std::uint32_t key = random() % keyRange;
                // Asked before the insert, for the model gets the key only after the tree has
                // accepted it.
                const bool present = model.count(key) != 0;
                const auto [it, inserted] = insert(*tree, key);
                ASSERT_EQ(inserted, multi || !present);
                ASSERT_EQ(keyOf(it.record()), key);
                if (inserted) {
                    // A multimap puts a new entry after those with an equal key, as the multi tree
                    // does, so the distance from the start is its rank in both.
                    const auto rank = static_cast<std::size_t>(
                        std::distance(model.begin(), model.emplace(key, serial)));
                    // An entry that lands at or before an iterator's rank pushes it up by one. An
                    // iterator at the end has rank size, and so remains at the end.
                    for (Parked& p : parked)
                        if (rank <= p.rank)
                            ++p.rank;
                }
            } else {
                eraseAt(random() % model.size());
            }
            if (random() % 8 == 0)
                move(parked[random() % parked.size()]);
            if (HasFatalFailure())
                return;
        }
        checkAll();
        if (HasFatalFailure())
            return;
        greatestHeight = std::max(greatestHeight, tree->getHeight());
    }
    // Guards the test itself: with a lower tree, splits and merges of interior nodes below the
    // root would have gone untested.
    EXPECT_GE(greatestHeight, 3u);
    // Drains the tree to nothing, with a full check after up to 50 erases, so that merges run up
    // to the root.
    while (!model.empty()) {
        for (int step = 0; step < 50 && !model.empty(); ++step) {
            eraseAt(random() % model.size());
            if (random() % 8 == 0)
                move(parked[random() % parked.size()]);
        }
        checkAll();
        if (HasFatalFailure())
            return;
    }
    // The last leaf is kept although it is empty, and is root and leftmost leaf again.
    EXPECT_EQ(tree->getHeight(), 0u);
    EXPECT_EQ(tree->getRecordCount(), 0u);
    EXPECT_EQ(tree->getRootId(), tree->getLeftId());
}

INSTANTIATE_TEST_SUITE_P(UniqueAndMulti, BPlusTreeModelTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Multi" : "Unique"; });

// The failure is expected to name the node, not the block file, wherever the allocation fails: in
// a new tree's first leaf or in a split.
const Testing::Thrown refusedNode("Failed to allocate B+tree node", "Db::BPlusTree::createNode");

TEST_F(BPlusTreeTest, ANodeThatTheBlockFileRefusesIsRefusedAsAnAllocation)
{
    // Takes every block the file can give, so the tree cannot get even its first leaf.
    file->allocate(BlockFile::maxBlockCount);
    EXPECT_EQ(thrown<Lang::Exception>([&] { newTree(small, false); }), refusedNode);
}

TEST_F(BPlusTreeTest, ARefusedSplitLeavesTheTreeAsItWas)
{
    // A full root leaf needs two pages to split: its right half and a new
    // root. The file gives one, for each of the cases: leaf split and the
    // split of a full interior root.
    for (const std::uint32_t count : {8u, 0u}) {
        SCOPED_TRACE(count);
        // A new file for each case, since the one before has no ids left.
        file = Rc::Heap<BlockFile>::create();
        const auto tree = newTree(small, false);
        // In the case of 0 the number is not known ahead and is counted while the tree fills.
        std::uint32_t stored = count;
        if (count == 0) {
            // Insert until the root is a full interior node over full leaves.
            for (std::uint32_t key = 0; !(tree->getHeight() == 1 &&
                                          tree->getNode(static_cast<std::uint32_t>(tree->getRootId()))
                                                  .constPtr()
                                                  .keyCount() == tree->getMaxKeys());
                 ++key) {
                // Even keys leave the odd ones free, so the refusals below come from the missing
                // page and not from an equal key.
                insert(*tree, key * 2);
                ++stored;
            }
        } else {
            for (std::uint32_t key = 0; key < count; ++key)
                insert(*tree, key * 2);
        }
        const std::vector<Entry> before = walk(*tree);
        const std::int32_t root = tree->getRootId();
        const std::uint32_t height = tree->getHeight();
        const std::uint32_t next = file->getNextBlockId();
        // Leaves a single block free. A split that takes its first page and fails on the second
        // would show here as a changed tree or a lost page.
        ASSERT_NE(file->allocate(BlockFile::maxBlockCount - next - 1).first, BlockFile::noBlock);
        const std::uint32_t last = file->getNextBlockId();
        // The key goes to the right of every leaf: each split on the way is needed.
        EXPECT_EQ(thrown<Lang::Exception>([&] { insert(*tree, 1000001); }), refusedNode);
        // The next id has not moved, so the one free page was not used up by the failed insert.
        EXPECT_EQ(file->getNextBlockId(), last);
        EXPECT_EQ(tree->getRecordCount(), stored);
        EXPECT_EQ(tree->getRootId(), root);
        EXPECT_EQ(tree->getHeight(), height);
        EXPECT_EQ(walk(*tree), before);
        TreeChecker(*tree).check();
        // Key 1 goes to the other end of the tree and is refused too: the root is full, and it has
        // to split whichever leaf the key belongs to.
        EXPECT_EQ(thrown<Lang::Exception>([&] { insert(*tree, 1); }), refusedNode);
        EXPECT_EQ(walk(*tree), before);
    }
}

TEST_F(BPlusTreeTest, AStoredTreeReopensFromItsIds)
{
    std::vector<Entry> expected;
    std::uint32_t height, root, left, right, count;
    {
        const auto tree = newTree(small, true);
        for (std::uint32_t i = 0; i < 200; ++i) {
            // 37 and 101 share no factor, so the first 101 keys differ and come out of order; the
            // other 99 inserts repeat keys, which tests that equal keys keep their order in the
            // stored pages.
            insert(*tree, (i * 37) % 101);
            expected.emplace_back((i * 37) % 101, serial);
        }
        height = tree->getHeight();
        root = static_cast<std::uint32_t>(tree->getRootId());
        left = static_cast<std::uint32_t>(tree->getLeftId());
        right = static_cast<std::uint32_t>(tree->getRightId());
        count = tree->getRecordCount();
    }
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Entry& a, const Entry& b) { return a.first < b.first; });
    // Makes sure that the reopened tree has interior nodes below its root to read.
    ASSERT_GE(height, 2u);
    // The first tree has ended by now, so its pages are in the file. The new one knows only what
    // the row of ids, count and height tells it.
    BPlusTree again(512, 52, 40, 12, count, height, root, left, right, true, &bytesBefore, file);
    EXPECT_EQ(walk(again), expected);
    EXPECT_TRUE(again.isMulti());
    insert(again, 1000);
    EXPECT_EQ(again.getRecordCount(), 201u);
    TreeChecker(again).check();

    // A stored count of 0 starts from a new empty leaf.
    const BPlusTree empty(512, 52, 40, 12, 0, height, root, left, right, false, &bytesBefore, file);
    EXPECT_EQ(empty.getHeight(), 0u);
    // The old ids are passed but not used, for the count decides: a new page becomes the root.
    EXPECT_NE(empty.getRootId(), static_cast<std::int32_t>(root));
    EXPECT_TRUE(empty.begin() == empty.end());
}

// Twelve ascending keys give leaves of 4 and 8 under one root. Each case changes one word of a
// page or the height, expects the message that names the bad page, and puts the word back for the
// next case.
TEST_F(BPlusTreeTest, CorruptStoredTreesAreRefused)
{
    std::uint32_t root, left, right;
    {
        const auto tree = newTree(small, false);
        for (std::uint32_t key = 0; key < 12; ++key)
            insert(*tree, key);
        ASSERT_EQ(tree->getHeight(), 1u);
        root = static_cast<std::uint32_t>(tree->getRootId());
        left = static_cast<std::uint32_t>(tree->getLeftId());
        right = static_cast<std::uint32_t>(tree->getRightId());
    }
    // Opens, walks and inserts, so that damage is met wherever the tree first reads it: at the
    // opening, along the leaf chain or on the way down.
    const auto reopen = [&](std::uint32_t height) {
        BPlusTree tree(512, 52, 40, 12, 12, height, root, left, right, false, &bytesBefore, file);
        for (auto it = tree.begin(); !(it == tree.end()); ++it) {
        }
        insert(tree, 100);
    };
    // Children start after the 12-byte head, 10 keys of 40 bytes and the child count: 12 + 400 + 4
    // = 416. So 4 bytes before them lies the child count and 4 bytes after their start the second
    // child.
    const auto childrenAt = BPlusTree::ConstNode::childOffset({40, 52, 10}, 0);
    const auto node = [](std::uint32_t id) { return "Corrupt B+tree node " + std::to_string(id); };
    struct Case {
        const char* what;
        std::uint32_t page, offset, value, height;
        std::string message;
    };
    // The height cases write a 1 over the 1 that marks the root as interior, so the page stays as
    // it was and only the height is wrong. The count 9 is one above the maximum of 8, and a child
    // count of 5 contradicts the root's single key.
    const Case cases[] = {
        {"leaf count above the maximum", right, 16, 9, 1, node(right)},
        // A tree that counts entries has no empty leaf.
        {"first leaf empty", left, 16, 0, 1, node(left)},
        {"last leaf empty", right, 16, 0, 1, node(right)},
        {"wrong kind", left, 0, 7, 1, node(left)},
        {"root child past the end", root, childrenAt + 4, 100000, 1, "Page 100000 lies past the end of the block file"},
        {"interior child count", root, childrenAt - 4, 5, 1, node(root)},
        {"stored height too small", root, 0, 1, 0, node(root)},
        {"stored height too large", root, 0, 1, 2, node(right)},
        {"stored height beyond any tree", root, 0, 1, 40, "Corrupt B+tree height 40"},
        {"broken leaf chain", right, 8, right, 1, node(right)},
    };
    for (const Case& c : cases) {
        // Keeps the word that the patch replaces. It must be read first, and written back even
        // when the expectation fails, or later cases would meet two faults.
        const auto before = [&] {
            System::Io::CacheBlock page(512, 1);
            page.setId(static_cast<std::int32_t>(c.page));
            file->loadBlock(page);
            return wordAt(page.constPtr(), c.offset);
        }();
        patch(c.page, c.offset, c.value, 512);
        EXPECT_EQ(thrown<Lang::Exception>([&] { reopen(c.height); }).first, c.message) << c.what;
        patch(c.page, c.offset, before, 512);
    }
    // Has to come last: the right leaf is full, so inserting 100 splits it, and the count, ids and
    // height kept here no longer describe the file.
    reopen(1); // the mended tree opens again
}

// A stored tree of one leaf holds every entry its row counts there: one
// that holds fewer or more is refused as it opens, before a walk from
// begin(), which is the end at once for an empty leaf, could tell it.
TEST_F(BPlusTreeTest, ARootLeafHoldsItsStoredCount)
{
    std::uint32_t root;
    {
        const auto tree = newTree(small, true);
        for (std::uint32_t key = 0; key < 3; ++key)
            insert(*tree, key);
        ASSERT_EQ(tree->getHeight(), 0u);
        root = static_cast<std::uint32_t>(tree->getRootId());
    }
    // Opens with height 0 and the same page as root, leftmost and rightmost leaf, so only the
    // count differs from call to call.
    const auto open = [&](std::uint32_t count) {
        BPlusTree tree(512, 52, 40, 12, count, 0, root, root, root, true, &bytesBefore, file);
        std::uint32_t walked = 0;
        for (auto it = tree.begin(); !(it == tree.end()); ++it)
            ++walked;
        return walked;
    };
    // The true count opens first, which shows that the refusals below come from the count. 22 is
    // also more than the 8 records a leaf can hold.
    EXPECT_EQ(open(3), 3u);
    for (const std::uint32_t count : {1u, 2u, 4u, 22u})
        EXPECT_EQ(thrown<Lang::Exception>([&] { open(count); }).first, "Corrupt B+tree node " + std::to_string(root))
            << count;
    // Word 16 of a leaf is its record count. With it at 0, begin() equals end() and a walk would
    // find nothing to object to, so the opening itself has to refuse.
    patch(root, 16, 0, 512);
    EXPECT_EQ(thrown<Lang::Exception>([&] { open(22); }).first, "Corrupt B+tree node " + std::to_string(root));
}

// The leaves hold keys 0 to 3, 4 to 7 and so on, the last one 32 to 39. Each case breaks links or
// counts so that a walk could stop early, loop or skip records, and expects an exception in place
// of a wrong number of steps.
TEST_F(BPlusTreeTest, LeafWalksEndOnlyAtTheStoredEnds)
{
    // 40 records in leaves of 4 to 8: a chain of several leaves.
    std::uint32_t height, root, left, right;
    std::vector<std::uint32_t> leaves;
    {
        const auto tree = newTree(small, false);
        for (std::uint32_t key = 0; key < 40; ++key)
            insert(*tree, key);
        height = tree->getHeight();
        root = static_cast<std::uint32_t>(tree->getRootId());
        left = static_cast<std::uint32_t>(tree->getLeftId());
        right = static_cast<std::uint32_t>(tree->getRightId());
        // Adds a leaf id when it differs from the last one, which gives the leaves in chain order.
        for (auto it = tree->begin(); !(it == tree->end()); ++it)
            if (leaves.empty() || leaves.back() != static_cast<std::uint32_t>(it.getLeafId()))
                leaves.push_back(static_cast<std::uint32_t>(it.getLeafId()));
    }
    // The cases use leaves 1 to 3, counted from 0.
    ASSERT_GE(leaves.size(), 4u);
    const std::uint32_t none = 0xFFFFFFFF;
    // Walks that would never meet their end stop after this many steps.
    constexpr int stepBound = 1000;
    // Starts from a lookup, so the walk cannot know how many entries came before it. It can still
    // find that it has met more than the stored count.
    const auto forward = [&](std::uint32_t count, std::uint32_t fromKey) {
        BPlusTree tree(512, 52, 40, 12, count, height, root, left, right, false, &bytesBefore, file);
        const auto key = makeRecord(small, fromKey, 0);
        int steps = 0;
        for (auto it = tree.lowerBound(key.data() + 12); !(it == tree.end()) && steps < stepBound; ++it)
            ++steps;
        return steps;
    };
    // Starts from begin(), so at the end the number of entries met must equal the stored count,
    // neither more nor less.
    const auto full = [&](std::uint32_t count) {
        BPlusTree tree(512, 52, 40, 12, count, height, root, left, right, false, &bytesBefore, file);
        int steps = 0;
        for (auto it = tree.begin(); !(it == tree.end()) && steps < stepBound; ++it)
            ++steps;
        return steps;
    };
    // Counts the steps from end() until the walk stands on the first record, which is one for each
    // record.
    const auto backward = [&](std::uint32_t count) {
        BPlusTree tree(512, 52, 40, 12, count, height, root, left, right, false, &bytesBefore, file);
        int steps = 0;
        for (auto it = tree.end(); !(it == tree.begin()) && steps < stepBound; --it)
            ++steps;
        return steps;
    };
    const auto node = [](std::uint32_t id) { return "Corrupt B+tree node " + std::to_string(id); };
    struct Patch {
        std::uint32_t page, offset, value;
    };
    struct Case {
        const char* what;
        std::vector<Patch> patches;
        std::function<int()> walk;
        std::string message;
    };
    const std::uint32_t a = leaves[1], b = leaves[2], c3 = leaves[3];
    // In the loop of two leaves and in the skipped leaf, both links of each pair agree, so
    // comparing neighbours finds nothing and the count of entries has to tell. The loop walk
    // starts at key 10, in leaf b, and goes to a and back. Skipping b leaves 36 of the 40 entries,
    // noticed at the last leaf.
    const Case cases[] = {
        {"a middle leaf ends the chain", {{a, 12, none}}, [&] { return forward(40, 0); }, node(a)},
        {"a middle leaf starts the chain", {{b, 8, none}}, [&] { return backward(40); }, node(b)},
        {"two leaves link to each other", {{b, 12, a}, {a, 8, b}}, [&] { return forward(40, 10); }, node(b)},
        {"more entries than the stored count", {}, [&] { return forward(39, 0); }, node(right)},
        {"fewer entries than the stored count", {}, [&] { return full(41); }, node(right)},
        {"a chain that skips a leaf", {{a, 12, c3}, {c3, 8, a}}, [&] { return full(40); }, node(right)},
        {"an empty leaf in the chain", {{b, 16, 0}}, [&] { return forward(40, 0); }, node(b)},
    };
    for (const Case& c : cases) {
        // Each word is saved before it is overwritten. The patches of a case touch different
        // words, so the order of putting them back does not matter.
        std::vector<Patch> before;
        for (const Patch& p : c.patches) {
            System::Io::CacheBlock page(512, 1);
            page.setId(static_cast<std::int32_t>(p.page));
            file->loadBlock(page);
            before.push_back({p.page, p.offset, wordAt(page.constPtr(), p.offset)});
            patch(p.page, p.offset, p.value, 512);
        }
        EXPECT_EQ(thrown<Lang::Exception>([&] { c.walk(); }).first, c.message) << c.what;
        for (const Patch& p : before)
            patch(p.page, p.offset, p.value, 512);
    }
    // With the words put back, the walks count 40 again, so none of the cases left damage or
    // changed the file by opening it.
    EXPECT_EQ(forward(40, 0), 40);
    EXPECT_EQ(full(40), 40);
    EXPECT_EQ(backward(40), 40);
    // Only a full walk knows that it should have met every entry.
    EXPECT_EQ(forward(41, 0), 40);
}

TEST_F(BPlusTreeTest, AWalkGoesOnWhateverItsCallerChangesBetweenSteps)
{
    // 8,000 records in leaves of 127 to 254, keys 0, 2, 4, ... (in a multi
    // tree each key four times); the walker goes 6,000 steps in either way,
    // its caller changes the tree, and the walk goes on to its end. It must
    // meet every record that is there for the whole walk once, in order, and
    // the records inserted ahead of it, as a model of its place says.
    constexpr std::uint32_t count = 8000, steps = 6000;
    // The model of the tree and of the walker's place. When erased is set, records[at] is the
    // record that followed the walker's own.
    struct Walk {
        std::vector<Entry> records; // the tree's, in order
        std::size_t at = 0;         // the walker stands before records[at]...
        bool erased = false;        // ...on it, unless its own record was erased
        bool forward = true;

        // The records the walker has already passed, without its own: 0 to at - 1 going forward,
        // at + 1 to the end going backward.
        std::vector<std::size_t> behind() const
        {
            std::vector<std::size_t> indexes;
            for (std::size_t i = forward ? 0 : at + 1; i < (forward ? at : records.size()); ++i)
                indexes.push_back(i);
            return indexes;
        }
        std::uint32_t key() const { return records[at].first; }
    };
    struct Case {
        const char* what;
        // The model indexes to erase, then the keys to insert.
        std::function<std::vector<std::size_t>(const Walk&)> erase;
        std::function<std::vector<std::uint32_t>(const Walk&)> insert;
    };
    const auto none = [](const Walk&) { return std::vector<std::size_t>{}; };
    const auto noKeys = [](const Walk&) { return std::vector<std::uint32_t>{}; };
    // Erases and inserts are given as indexes and keys from the model, so one table serves both
    // kinds of tree and both directions.
    const auto itself = [](const Walk& w) { return std::vector<std::size_t>{w.at}; };
    const auto allBut = [](const Walk& w, bool keepOwn) {
        std::vector<std::size_t> indexes;
        for (std::size_t i = 0; i < w.records.size(); ++i)
            if (!keepOwn || i != w.at)
                indexes.push_back(i);
        return indexes;
    };
    // The odd numbers in [from, to): from | 1 lifts an even start by one, so 4 and 9 give 5 and 7.
    // Stored keys are even, so a unique tree accepts them.
    const auto oddKeys = [](std::uint32_t from, std::uint32_t to) {
        std::vector<std::uint32_t> keys;
        for (std::uint32_t key = from | 1; key < to; key += 2)
            keys.push_back(key);
        return keys;
    };
    // The walker stands at index 6000 going forward and 2000 going backward. Both leave 600
    // records ahead of it, and both are even, so erasing every other record takes its own as well.
    const Case cases[] = {
        {"erases every record behind it, its leaf merging away", [](const Walk& w) { return w.behind(); }, noKeys},
        {"erases the record it stands on", itself, noKeys},
        {"erases it and every record behind it",
         [](const Walk& w) {
             auto indexes = w.behind();
             indexes.push_back(w.at);
             return indexes;
         },
         noKeys},
        {"erases the 600 records ahead of it",
         [](const Walk& w) {
             std::vector<std::size_t> indexes;
             for (std::size_t i = 1; i <= 600; ++i)
                 indexes.push_back(w.forward ? w.at + i : w.at - i);
             return indexes;
         },
         noKeys},
        {"erases every other record",
         [](const Walk& w) {
             std::vector<std::size_t> indexes;
             for (std::size_t i = 0; i < w.records.size(); i += 2)
                 indexes.push_back(i);
             return indexes;
         },
         noKeys},
        {"erases every record but its own", [&](const Walk& w) { return allBut(w, true); }, noKeys},
        {"erases every record", [&](const Walk& w) { return allBut(w, false); }, noKeys},
        {"inserts 600 keys around it, splitting its leaf", none,
         [&](const Walk& w) {
             // 600 odd keys around the walker. The lowest key it stands on is 1000, in a multi
             // tree going backward, so the subtraction does not wrap.
             auto keys = oddKeys(w.key() - 600, w.key() + 600);
             // 300 more copies of its own key: a unique tree refuses them, a multi tree stores
             // them after the equal ones.
             keys.insert(keys.end(), 300, w.key());
             return keys;
         }},
        {"inserts the odd keys ahead of it", none,
         [&](const Walk& w) { return w.forward ? oddKeys(w.key(), 2 * count) : oddKeys(0, w.key()); }},
        {"inserts 4,000 keys behind it", none,
         [&](const Walk& w) { return w.forward ? oddKeys(0, 8000) : oddKeys(w.key(), w.key() + 8000); }},
        {"erases it and inserts its key again", itself,
         [](const Walk& w) { return std::vector<std::uint32_t>{w.key()}; }},
    };
    for (const bool multi : {false, true}) {
        for (const bool forward : {true, false}) {
            for (const Case& c : cases) {
                const std::string what = std::string(c.what) + (multi ? ", multi" : ", unique") +
                                         (forward ? ", forward" : ", backward");
                const auto tree = newTree(large, multi);
                Walk w;
                w.forward = forward;
                for (std::uint32_t i = 0; i < count; ++i) {
                    // In a multi tree four inserts in a row share a key: 0, 0, 0, 0, 2 and so on
                    // up to 3998.
                    const std::uint32_t key = multi ? 2 * (i / 4) : 2 * i;
                    insert(*tree, key);
                    w.records.emplace_back(key, serial);
                }
                auto it = forward ? tree->begin() : tree->end();
                for (std::uint32_t i = 0; i < steps; ++i)
                    forward ? ++it : --it;
                // Going backward, the first step from end() reaches index 7999, so 6000 steps
                // reach 2000.
                w.at = forward ? steps : count - steps;
                ASSERT_EQ(serialOf(it.record()), w.records[w.at].second) << what;

                // Erase through lookups of each record, then insert.
                const std::vector<std::uint32_t> keys = c.insert(w);
                std::vector<std::size_t> erased = c.erase(w);
                std::sort(erased.begin(), erased.end());
                std::vector<bool> gone(w.records.size(), false);
                for (const std::size_t i : erased) {
                    const auto probe = makeRecord(large, w.records[i].first, 0);
                    // The lookup gives the first record with the key; in a multi tree up to three
                    // steps more find the one with the right serial. These iterators change the
                    // tree behind the walker's back, which is the point of the test.
                    auto at = tree->lowerBound(probe.data() + 12);
                    while (serialOf(at.record()) != w.records[i].second)
                        ++at;
                    tree->erase(at);
                    gone[i] = true;
                }
                std::vector<Entry> kept;
                std::size_t keptBefore = 0;
                for (std::size_t i = 0; i < w.records.size(); ++i) {
                    if (gone[i])
                        continue;
                    // Each kept record before the old place counts toward the new one. With every
                    // other record erased, the forward walker goes from 6000 to 3000.
                    keptBefore += i < w.at ? 1 : 0;
                    kept.push_back(w.records[i]);
                }
                // Read before at is overwritten, since gone is indexed by the old places.
                w.erased = gone[w.at];
                w.at = keptBefore;
                w.records = std::move(kept);
                std::vector<Entry> added;
                // Fixed before the inserts: the comparisons below are made against the kept
                // records alone, while at counts up for each new record that lands in front.
                const std::size_t place = w.at;
                for (const std::uint32_t key : keys) {
                    if (!insert(*tree, key).second)
                        continue;
                    added.emplace_back(key, serial);
                    // A new record lands before the walker's place when no
                    // record there orders after it.
                    const auto bound = std::upper_bound(w.records.begin(), w.records.end(), key,
                                                        [](std::uint32_t k, const Entry& e) { return k < e.first; });
                    // When a unique tree loses the walker's record and gets its key again, the
                    // bound equals the place, so the new record lies before it: a forward walk
                    // does not meet it, a backward one does. In a multi tree the equal keys still
                    // there put it after them.
                    if (static_cast<std::size_t>(bound - w.records.begin()) <= place)
                        ++w.at;
                }
                std::stable_sort(added.begin(), added.end(),
                                 [](const Entry& a, const Entry& b) { return a.first < b.first; });
                std::vector<Entry> all;
                // On equal keys merge takes the older records first, as the tree does.
                std::merge(w.records.begin(), w.records.end(), added.begin(), added.end(), std::back_inserter(all),
                           [](const Entry& a, const Entry& b) { return a.first < b.first; });
                w.records = std::move(all);

                std::vector<Entry> expected;
                // A forward walk goes on after its own record or, when that was erased, with the
                // one now at its place. A backward walk goes on with records[at - 1] in both
                // cases.
                if (forward)
                    expected.assign(w.records.begin() + static_cast<long>(std::min(
                                                            w.at + (w.erased ? 0 : 1), w.records.size())),
                                    w.records.end());
                else
                    expected.assign(std::make_reverse_iterator(w.records.begin() + static_cast<long>(w.at)),
                                    w.records.rend());
                std::vector<Entry> met;
                // A walk over a sound tree must not raise the errors for corrupt chains, though
                // the number of entries changed under it.
                EXPECT_NO_THROW({
                    if (forward) {
                        // Steps before it reads, since the record it stood on counts as met
                        // already.
                        for (++it; !(it == tree->end()); ++it)
                            met.emplace_back(keyOf(it.record()), serialOf(it.record()));
                    } else {
                        // begin() is a record and not a place before it, so the test comes before
                        // the step and the first record is still read.
                        while (!(it == tree->begin())) {
                            --it;
                            met.emplace_back(keyOf(it.record()), serialOf(it.record()));
                        }
                    }
                }) << what;
                EXPECT_EQ(met, expected) << what;
            }
        }
    }

    // A walk up to a stop whose record goes, the last of a leaf that keeps
    // enough records, ends where that record was.
    const auto tree = newTree(small, false);
    // Ascending keys leave 0, 10, 20 and 30 in the first leaf; 1, 2 and 3 raise it to seven, so it
    // can lose one without a borrow or a merge.
    for (std::uint32_t key = 0; key < 400; key += 10)
        insert(*tree, key);
    for (const std::uint32_t key : {1u, 2u, 3u})
        insert(*tree, key);
    auto stop = tree->begin();
    std::vector<std::uint32_t> before;
    // Runs to the first record of the second leaf; the step back then puts stop on 30, the last of
    // the first leaf, and pop_back takes 30 out of the expected keys.
    for (; stop.getLeafId() == tree->getLeftId(); ++stop)
        before.push_back(keyOf(stop.record()));
    --stop;
    before.pop_back();
    ASSERT_GT(before.size(), tree->getMinRecords());
    // Erased through another iterator, so stop is left at a place whose record is gone, between 20
    // and 40.
    tree->erase(tree->lowerBound(makeRecord(small, keyOf(stop.record()), 0).data() + 12));
    std::vector<std::uint32_t> met;
    // The walk has to recognise stop though no record is there. The bound of 40 ends it if it runs
    // past.
    for (auto it = tree->begin(); !(it == stop) && met.size() < 40; ++it)
        met.push_back(keyOf(it.record()));
    EXPECT_EQ(met, before);
}

} // namespace
