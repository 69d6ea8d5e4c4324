/*
 * Keeps fixed-size records sorted by a key inside them, in a B+ tree whose nodes are blocks of a
 * file reached through a cache. Interior nodes hold keys and child ids; leaves hold the records
 * and are linked in both directions, which is the path iterators take. Insertion splits full nodes
 * on its way down, while erasure works from the leaf upwards, borrowing from or merging with
 * siblings through the parent ids stored in the nodes. The root, first-leaf and last-leaf handles,
 * the height and the record count must change in step with the nodes.
 */
#include "Db/BPlusTree.h"

#include "Lang/Exception.h"
#include "Lang/Throw.h"
#include "System/Io/CacheBlock.h"

#include <cstring>
#include <string>
#include <vector>

namespace Db {

namespace {

std::string member(const char* name)
{
    return Lang::memberName<BPlusTree>(name);
}

// Marks a missing parent, previous or next link. These links are signed for its sake, while child
// ids and the cache use unsigned ids; hence the casts between the two.
constexpr std::int32_t noNode = -1;

std::uint32_t idOf(const BPlusTree::NodePtr& node)
{
    return static_cast<std::uint32_t>(node.getId());
}

} // namespace

BPlusTree::BPlusTree(std::uint32_t blockSize, std::uint32_t recordSize, std::uint32_t keySize,
                     std::uint32_t keyOffset, Rc::Pointer<System::Io::BlockFile> blockFile, Compare compare,
                     bool bMulti)
    : m_compare(compare), m_blockSize(blockSize), m_recordSize(recordSize), m_keyOffset(keyOffset),
      m_keySize(keySize), m_bMulti(bMulti)
{
    // The sizes are checked before the cache exists, and startEmpty needs both the limits and the
    // cache.
    initialize();
    m_pCache = std::make_unique<System::Io::BlockFileCache>(blockSize, 8, std::move(blockFile));
    startEmpty();
}

BPlusTree::BPlusTree(std::uint32_t blockSize, std::uint32_t recordSize, std::uint32_t keySize,
                     std::uint32_t keyOffset, std::uint32_t nRecords, std::uint32_t height, std::uint32_t rootId,
                     std::uint32_t leftId, std::uint32_t rightId, bool bMulti, Compare compare,
                     Rc::Pointer<System::Io::BlockFile> blockFile)
    : m_compare(compare), m_blockSize(blockSize), m_recordSize(recordSize), m_keyOffset(keyOffset),
      m_keySize(keySize), m_nRecords(nRecords), m_height(height), m_bMulti(bMulti)
{
    initialize();
    m_pCache = std::make_unique<System::Io::BlockFileCache>(blockSize, 8, std::move(blockFile));
    // With no records the stored ids are not looked up: the tree starts again from a new empty
    // leaf at height 0.
    if (nRecords == 0) {
        m_height = 0;
        startEmpty();
        return;
    }
    if (height > maxHeight)
        LANG_THROW(member("BPlusTree"), Lang::Exception("Corrupt B+tree height " + std::to_string(height)));
    m_root = getNode(rootId);
    m_left = getNode(leftId);
    m_right = getNode(rightId);
    // The root must be a leaf exactly when the height is 0 and must have no parent. The two end
    // leaves must really end the chain, since iteration stops where a link is missing.
    const ConstNode root = m_root.constPtr();
    if (root.isLeaf() != (height == 0) || root.parent() != noNode)
        corrupt(rootId, "BPlusTree");
    if (!m_left.constPtr().isLeaf() || m_left.constPtr().previous() != noNode)
        corrupt(leftId, "BPlusTree");
    if (!m_right.constPtr().isLeaf() || m_right.constPtr().next() != noNode)
        corrupt(rightId, "BPlusTree");
}

BPlusTree::~BPlusTree()
{
    // An exception leaving a destructor would end the program, so a failed write goes unreported
    // here. A caller that needs to know the outcome calls flush() first.
    try {
        if (m_pCache)
            m_pCache->flush();
    } catch (...) {
    }
    m_pCache.reset(); // pinned pages become orphans
    m_root.reset();
    m_left.reset();
    m_right.reset();
}

void BPlusTree::initialize()
{
    // In 64 bits, so that no size wraps; a node smaller than its header gets
    // limits of 0. A minimum of 1 key would leave a split's right node with
    // no key, so it is refused too.
    const std::uint64_t usable = m_blockSize >= 20 ? m_blockSize - 20 : 0;
    // Each key is paired with a 4-byte child id. With 512-byte blocks, 4-byte keys and 16-byte
    // records, usable is 492, so minKeys is 492 / 16 = 30 and maxKeys 60, while minRecords is 492
    // / 32 = 15 and maxRecords 30. The maxima are twice the minima, so a full leaf splits into two
    // halves that both meet the minimum.
    const std::uint64_t minKeys = usable / (2 * (std::uint64_t{m_keySize} + 4));
    const std::uint64_t maxKeys = 2 * minKeys;
    if (minKeys < 2 || maxKeys * (std::uint64_t{m_keySize} + 4) >= m_blockSize)
        LANG_THROW(member("initialize"),
                   Lang::Exception("Invalid interior node parameters: interior cannot store max keys"));
    const std::uint64_t minRecords = m_recordSize == 0 ? 0 : usable / (2 * std::uint64_t{m_recordSize});
    const std::uint64_t maxRecords = 2 * minRecords;
    if (maxRecords == 0 || maxRecords * m_recordSize >= m_blockSize ||
        std::uint64_t{m_keyOffset} + m_keySize > m_recordSize)
        LANG_THROW(member("initialize"),
                   Lang::Exception("Invalid leaf node parameters: leaf cannot store max records"));
    m_minKeys = static_cast<std::uint32_t>(minKeys);
    m_maxKeys = static_cast<std::uint32_t>(maxKeys);
    m_minRecords = static_cast<std::uint32_t>(minRecords);
    m_maxRecords = static_cast<std::uint32_t>(maxRecords);
    m_childOffset = m_maxKeys * m_keySize + 4;
    m_shape = {m_keySize, m_recordSize, m_maxKeys};
}

// One empty leaf serves as root, first leaf and last leaf at once, so begin() and end() need no
// special case for an empty tree.
void BPlusTree::startEmpty()
{
    m_root = createNode(ConstNode::leaf);
    m_left = m_root;
    m_right = m_root;
}

void BPlusTree::corrupt(std::int64_t id, const char* function) const
{
    LANG_THROW(member(function), Lang::Exception("Corrupt B+tree node " + std::to_string(id)));
}

const unsigned char* BPlusTree::keyOf(const unsigned char* record) const
{
    return record + m_keyOffset;
}

bool BPlusTree::compareKeys(const unsigned char* a, const unsigned char* b) const
{
    return m_compare(a, b, m_keySize);
}

// Loads a node and checks its kind and counts before handing it out. The other methods use those
// counts as loop bounds and slot numbers without testing them again, so nodes should be fetched
// through here and not straight from the cache.
BPlusTree::NodePtr BPlusTree::getNode(std::uint32_t id) const
{
    NodePtr node(m_pCache->getBlock(id));
    const ConstNode view = node.constPtr();
    bool valid;
    switch (view.kind()) {
    case ConstNode::leaf: valid = view.count() <= m_maxRecords; break;
    case ConstNode::interior:
        valid = view.keyCount() <= m_maxKeys && view.childCount(m_shape) == view.keyCount() + 1;
        break;
    default: valid = false; break;
    }
    if (!valid)
        corrupt(id, "getNode");
    return node;
}

// Child slots run from 0 to the key count inclusive: child i lies before key i, and the last child
// behind the last key.
BPlusTree::NodePtr BPlusTree::getChild(const NodePtr& node, std::uint32_t slot) const
{
    const ConstNode view = node.constPtr();
    if (view.isLeaf() || slot >= view.childCount(m_shape))
        corrupt(node.getId(), "getChild");
    return getNode(view.child(m_shape, slot));
}

// The new node is linked to nothing and has counts of 0; the caller fills it and sets its links.
BPlusTree::NodePtr BPlusTree::createNode(std::int32_t kind)
{
    if (!m_pCache)
        LANG_THROW(member("createNode"), Lang::Exception("BlockFileCache pointer is NULL"));
    NodePtr node(m_pCache->newBlock());
    const Node view = node.ptr();
    view.setKind(kind);
    view.setParent(noNode);
    if (kind == ConstNode::leaf) {
        view.setPrevious(noNode);
        view.setNext(noNode);
        view.setCount(0);
    } else {
        view.setKeyCount(0);
        view.setChildCount(m_shape, 0);
    }
    return node;
}

void BPlusTree::freeNode(NodePtr& node)
{
    // The id is read first because the handle is empty after the reset, and the handle is dropped
    // before the cache frees the block.
    const std::uint32_t id = idOf(node);
    node.reset();
    m_pCache->freeBlock(id);
}

bool BPlusTree::flush()
{
    return m_pCache->flush();
}

// Binary search for the slot where key belongs, used for the child to descend to as well as for
// the place in a leaf. Without duplicates it finds the first element not less than key; with
// duplicates, the first element greater than key, so a new record goes behind its equals. For
// elements 10, 20, 20, 30 and key 20 the duplicate rule gives 3; for 10, 20, 30 the unique rule
// gives 1.
std::uint32_t BPlusTree::placeOf(const unsigned char* key, const ConstNode& node) const
{
    const bool leaf = node.isLeaf();
    std::uint32_t low = 0;
    std::uint32_t high = leaf ? node.count() : node.keyCount();
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        const unsigned char* element = leaf ? keyOf(node.record(m_shape, middle)) : node.key(m_shape, middle);
        const bool after = m_bMulti ? !compareKeys(key, element) : compareKeys(element, key);
        if (after)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// Walks from the root to a leaf, splitting each full interior node before going below it, so that
// a later split of the child finds room for one more key in the parent. A probe may therefore
// split nodes too, although it adds no record; the place it returns lies in a leaf with room and
// can be passed to insertAt. The flag is false when a tree without duplicates already holds the
// key, and the iterator then points at that record.
std::pair<BPlusTree::Iterator, bool> BPlusTree::insert(const unsigned char* record, bool probeOnly)
{
    const unsigned char* const key = keyOf(record);
    NodePtr node = m_root;
    NodePtr parent;
    std::uint32_t slot = 0; // node's slot in parent
    std::uint32_t depth = 0;
    while (!node.constPtr().isLeaf()) {
        // A path longer than the recorded height means damaged links, and this test also ends a
        // walk that would run in a circle.
        if (depth >= m_height)
            corrupt(node.getId(), "insert");
        std::uint32_t i = placeOf(key, node.constPtr());
        if (node.constPtr().keyCount() == m_maxKeys) {
            if (node.getId() == m_root.getId())
                ++depth; // a new root comes above
            NodePtr right = split(node, parent, slot);
            // The split leaves children 0 to m_minKeys in the left node and moves the rest. With a
            // minimum of 30, child 35 becomes child 35 - 31 = 4 of the right node.
            if (i > m_minKeys) {
                node = right;
                i -= m_minKeys + 1;
            }
        }
        parent = node;
        slot = i;
        node = getChild(parent, i);
        ++depth;
    }
    if (depth != m_height)
        corrupt(node.getId(), "insert");

    // The place is found before the split and then translated: with 15 records kept on the left,
    // place 20 becomes place 5 on the right, and place 15 becomes the right leaf's first.
    std::uint32_t pos = placeOf(key, node.constPtr());
    if (node.constPtr().count() == m_maxRecords) {
        NodePtr right = split(node, parent, slot);
        if (pos >= m_minRecords) {
            node = right;
            pos -= m_minRecords;
        }
    }
    const ConstNode leaf = node.constPtr();
    // The record at pos is not less than the key, so if the key is not less than that record
    // either, the two are equal.
    if (!m_bMulti && pos < leaf.count() && !compareKeys(key, keyOf(leaf.record(m_shape, pos))))
        return {Iterator(this, node, pos), false};
    const std::pair<Iterator, bool> place{Iterator(this, node, pos), true};
    if (probeOnly)
        return place;
    return insertAt(place, record);
}

// Completes an earlier probe. The leaf must not have changed since the probe, because only the
// room and the range of the position are tested here, not the sort order. The returned iterator
// then points at the new record.
std::pair<BPlusTree::Iterator, bool> BPlusTree::insertAt(const std::pair<Iterator, bool>& probe,
                                                         const unsigned char* record)
{
    if (!probe.second)
        return probe;
    const Node leaf = probe.first.m_node.ptr();
    const std::uint32_t pos = probe.first.m_position;
    const std::uint32_t count = leaf.count();
    if (count >= m_maxRecords || pos > count)
        corrupt(probe.first.getLeafId(), "insertAt");
    // The records from pos on move up one slot before the new one is copied in, and the count is
    // raised last.
    leaf.moveRecords(m_shape, pos + 1, pos, count - pos);
    std::memcpy(leaf.record(m_shape, pos), record, m_recordSize);
    leaf.setCount(count + 1);
    ++m_nRecords;
    return probe;
}

// Moves the upper half of a full node into a new right sibling and puts a separator between the
// two into the parent. The old node stays on the left, so m_left never needs changing. Returns the
// right node; a caller following a key must choose between the two. For a node other than the
// root, parent must have room and slotInParent must be the node's slot there.
BPlusTree::NodePtr BPlusTree::split(NodePtr& node, NodePtr& parent, std::uint32_t slotInParent)
{
    const Node left = node.ptr();
    NodePtr rightNode = createNode(left.kind());
    const Node right = rightNode.ptr();
    right.setParent(left.parent());
    std::vector<unsigned char> separator(m_keySize);

    if (left.isLeaf()) {
        // The separator is a copy of the left half's last key, and the record itself stays in the
        // leaf. Keys up to the separator therefore lie left of it, as the unique rule of placeOf
        // expects.
        const std::uint32_t r = m_minRecords;
        std::memcpy(separator.data(), keyOf(left.record(m_shape, r - 1)), m_keySize);
        right.setNext(left.next());
        // The old next leaf is linked back to the new one while left still names it; the following
        // lines overwrite that link.
        if (left.next() != noNode)
            getNode(static_cast<std::uint32_t>(left.next())).ptr().setPrevious(rightNode.getId());
        right.setPrevious(node.getId());
        left.setNext(rightNode.getId());
        std::memcpy(right.record(m_shape, 0), left.record(m_shape, r), std::size_t{r} * m_recordSize);
        right.setCount(r);
        left.setCount(r);
        if (m_right.getId() == node.getId())
            m_right = rightNode;
    } else {
        // Here the middle key moves up and stays in neither half. With m = 30, 60 keys become 30
        // on the left, one separator and 29 on the right, with 31 and 30 children.
        const std::uint32_t m = m_minKeys;
        std::memcpy(separator.data(), left.key(m_shape, m), m_keySize);
        std::memcpy(right.key(m_shape, 0), left.key(m_shape, m + 1), std::size_t{m - 1} * m_keySize);
        for (std::uint32_t c = 0; c < m; ++c)
            right.setChild(m_shape, c, left.child(m_shape, m + 1 + c));
        right.setKeyCount(m - 1);
        right.setChildCount(m_shape, m);
        left.setKeyCount(m);
        left.setChildCount(m_shape, m + 1);
        // The moved children still name the old node as parent, and rebalancing finds its way up
        // by that id.
        for (std::uint32_t c = 0; c < m; ++c)
            getNode(right.child(m_shape, c)).ptr().setParent(rightNode.getId());
    }

    // A split root gets a new root above it with one key and two children. This is the one place
    // where the tree grows in height.
    if (node.getId() == m_root.getId()) {
        NodePtr rootNode = createNode(ConstNode::interior);
        const Node root = rootNode.ptr();
        std::memcpy(root.key(m_shape, 0), separator.data(), m_keySize);
        root.setChild(m_shape, 0, idOf(node));
        root.setChild(m_shape, 1, idOf(rightNode));
        root.setKeyCount(1);
        root.setChildCount(m_shape, 2);
        left.setParent(rootNode.getId());
        right.setParent(rootNode.getId());
        m_root = rootNode;
        ++m_height;
    } else {
        const Node above = parent.ptr();
        const std::uint32_t keys = above.keyCount();
        if (keys >= m_maxKeys || slotInParent > keys)
            corrupt(parent.getId(), "split");
        // With 5 keys and slot 2, keys 2 to 4 and children 3 to 5 move up by one; the separator
        // becomes key 2 and the new node child 3.
        above.moveKeys(m_shape, slotInParent + 1, slotInParent, keys - slotInParent);
        std::memcpy(above.key(m_shape, slotInParent), separator.data(), m_keySize);
        above.moveChildren(m_shape, slotInParent + 2, slotInParent + 1, keys - slotInParent);
        above.setChild(m_shape, slotInParent + 1, idOf(rightNode));
        above.setKeyCount(keys + 1);
        above.setChildCount(m_shape, keys + 2);
    }
    return rightNode;
}

// Returns the number of children when the id is not found, which callers must test for before
// using the result as a slot.
std::uint32_t BPlusTree::slotInParent(const NodePtr& parent, std::int32_t id) const
{
    const ConstNode view = parent.constPtr();
    const std::uint32_t children = view.childCount(m_shape);
    for (std::uint32_t c = 0; c < children; ++c)
        if (view.child(m_shape, c) == static_cast<std::uint32_t>(id))
            return c;
    return children;
}

// Removes the record at the position; an empty iterator or end() does nothing. A separator equal
// to the erased key stays in the parent, since it still divides the two subtrees correctly.
// Rebalancing can move records between leaves, so iterators held from before may no longer point
// at the same record.
void BPlusTree::erase(const Iterator& position)
{
    if (!position.m_node || position == end())
        return;
    const Node leaf = position.m_node.ptr();
    const std::uint32_t count = leaf.count();
    const std::uint32_t pos = position.m_position;
    if (pos >= count)
        return;
    leaf.moveRecords(m_shape, pos, pos + 1, count - pos - 1);
    leaf.setCount(count - 1);
    --m_nRecords;
    if (count - 1 < m_minRecords)
        rebalanceLeaf(position.m_node);
}

// Refills a leaf that fell below the minimum: from the right sibling if it can spare a record,
// else from the left, else by merging. Only siblings under the same parent take part, because the
// separator between them has to change as well. The root may hold any number of records down to
// none.
void BPlusTree::rebalanceLeaf(NodePtr leafNode)
{
    if (leafNode.getId() == m_root.getId())
        return;
    const Node leaf = leafNode.ptr();
    NodePtr parentNode = getNode(static_cast<std::uint32_t>(leaf.parent()));
    const std::uint32_t i = slotInParent(parentNode, leafNode.getId());
    const Node parent = parentNode.ptr();
    const std::uint32_t children = parent.childCount(m_shape);
    if (i >= children)
        return;
    NodePtr leftNode;
    NodePtr rightNode;
    if (i > 0)
        leftNode = getChild(parentNode, i - 1);
    if (i + 1 < children)
        rightNode = getChild(parentNode, i + 1);
    if ((leftNode && !leftNode.constPtr().isLeaf()) || (rightNode && !rightNode.constPtr().isLeaf()))
        corrupt(parentNode.getId(), "rebalanceLeaf");

    if (rightNode && rightNode.constPtr().count() > m_minRecords) {
        const Node right = rightNode.ptr();
        const std::uint32_t n = leaf.count();
        std::memcpy(leaf.record(m_shape, n), right.record(m_shape, 0), m_recordSize);
        leaf.setCount(n + 1);
        right.moveRecords(m_shape, 0, 1, right.count() - 1);
        right.setCount(right.count() - 1);
        // Separator i must again be the last key of this leaf, which is now that of the record
        // just taken over.
        std::memcpy(parent.key(m_shape, i), keyOf(leaf.record(m_shape, n)), m_keySize);
        return;
    }
    if (leftNode && leftNode.constPtr().count() > m_minRecords) {
        const Node left = leftNode.ptr();
        const std::uint32_t n = leaf.count();
        leaf.moveRecords(m_shape, 1, 0, n);
        std::memcpy(leaf.record(m_shape, 0), left.record(m_shape, left.count() - 1), m_recordSize);
        leaf.setCount(n + 1);
        left.setCount(left.count() - 1);
        // The left leaf has lost its last record, so separator i - 1 drops to its new last key.
        std::memcpy(parent.key(m_shape, i - 1), keyOf(left.record(m_shape, left.count() - 1)), m_keySize);
        return;
    }

    // Merging always goes from right to left, and j is the slot of the leaf that disappears. The
    // first leaf is thus never freed, while m_right must be moved when the last one is. With a
    // minimum of 15, 14 and 15 records give 29, within the maximum of 30.
    NodePtr into = leftNode ? leftNode : leafNode;
    NodePtr from = leftNode ? leafNode : rightNode;
    const std::uint32_t j = leftNode ? i : i + 1;
    if (!from)
        return;
    const Node left = into.ptr();
    const Node right = from.ptr();
    const std::uint32_t n = left.count();
    if (n + right.count() > m_maxRecords)
        corrupt(from.getId(), "rebalanceLeaf");
    std::memcpy(left.record(m_shape, n), right.record(m_shape, 0), std::size_t{right.count()} * m_recordSize);
    left.setCount(n + right.count());
    if (m_right.getId() == from.getId())
        m_right = into;
    left.setNext(right.next());
    if (right.next() != noNode)
        getNode(static_cast<std::uint32_t>(right.next())).ptr().setPrevious(into.getId());
    // The vanished leaf takes child j and separator j - 1 with it, leaving one key and one child
    // fewer.
    const std::uint32_t keys = parent.keyCount();
    parent.moveKeys(m_shape, j - 1, j, keys - j);
    parent.moveChildren(m_shape, j, j + 1, keys - j);
    parent.setKeyCount(keys - 1);
    parent.setChildCount(m_shape, keys);
    // This method's other handles go before the block is freed. Either leafNode or rightNode
    // refers to the same leaf as from.
    leafNode.reset();
    leftNode.reset();
    rightNode.reset();
    freeNode(from);
    if (parent.keyCount() < m_minKeys)
        rebalanceInterior(parentNode);
}

// Restores the minimum in an interior node and climbs while merges leave the parent short. The
// order is as for leaves: borrow from the right, borrow from the left, merge. Keys here turn
// through the parent rather than passing straight between siblings, and each child that moves must
// get its new parent id.
void BPlusTree::rebalanceInterior(NodePtr node)
{
    for (;;) {
        const Node view = node.ptr();
        // The root may have fewer keys than the minimum. Once it has none, its single child takes
        // over as root and the height drops by one.
        if (node.getId() == m_root.getId()) {
            if (view.keyCount() > 0)
                return;
            NodePtr child = getChild(node, 0);
            child.ptr().setParent(noNode);
            NodePtr old = m_root;
            m_root = child;
            --m_height;
            node.reset();
            freeNode(old);
            return;
        }
        NodePtr parentNode = getNode(static_cast<std::uint32_t>(view.parent()));
        const std::uint32_t i = slotInParent(parentNode, node.getId());
        const Node parent = parentNode.ptr();
        const std::uint32_t children = parent.childCount(m_shape);
        if (i >= children)
            return;
        NodePtr leftNode;
        NodePtr rightNode;
        if (i > 0)
            leftNode = getChild(parentNode, i - 1);
        if (i + 1 < children)
            rightNode = getChild(parentNode, i + 1);
        if ((leftNode && leftNode.constPtr().isLeaf()) || (rightNode && rightNode.constPtr().isLeaf()))
            corrupt(parentNode.getId(), "rebalanceInterior");

        const std::uint32_t m = view.keyCount();
        if (rightNode && rightNode.constPtr().keyCount() > m_minKeys) {
            // Rotate left: the separator comes down, the right's first key
            // goes up, its first child moves over.
            const Node right = rightNode.ptr();
            std::memcpy(view.key(m_shape, m), parent.key(m_shape, i), m_keySize);
            std::memcpy(parent.key(m_shape, i), right.key(m_shape, 0), m_keySize);
            // The child's id is read before the shift below overwrites slot 0.
            const std::uint32_t moved = right.child(m_shape, 0);
            view.setChild(m_shape, m + 1, moved);
            view.setKeyCount(m + 1);
            view.setChildCount(m_shape, m + 2);
            const std::uint32_t rightKeys = right.keyCount();
            right.moveKeys(m_shape, 0, 1, rightKeys - 1);
            right.moveChildren(m_shape, 0, 1, rightKeys);
            right.setKeyCount(rightKeys - 1);
            right.setChildCount(m_shape, rightKeys);
            getNode(moved).ptr().setParent(node.getId());
            return;
        }
        if (leftNode && leftNode.constPtr().keyCount() > m_minKeys) {
            // Rotate right: the separator comes down to the front, the left's
            // last key goes up, its last child moves over.
            const Node left = leftNode.ptr();
            const std::uint32_t leftKeys = left.keyCount();
            // The node's own keys and children make room at the front first, or the borrowed ones
            // would overwrite them.
            view.moveKeys(m_shape, 1, 0, m);
            view.moveChildren(m_shape, 1, 0, m + 1);
            std::memcpy(view.key(m_shape, 0), parent.key(m_shape, i - 1), m_keySize);
            std::memcpy(parent.key(m_shape, i - 1), left.key(m_shape, leftKeys - 1), m_keySize);
            const std::uint32_t moved = left.child(m_shape, leftKeys);
            view.setChild(m_shape, 0, moved);
            view.setKeyCount(m + 1);
            view.setChildCount(m_shape, m + 2);
            left.setKeyCount(leftKeys - 1);
            left.setChildCount(m_shape, leftKeys);
            getNode(moved).ptr().setParent(node.getId());
            return;
        }

        NodePtr into = leftNode ? leftNode : node;
        NodePtr from = leftNode ? node : rightNode;
        const std::uint32_t j = leftNode ? i : i + 1;
        if (!from)
            return;
        const Node left = into.ptr();
        const Node right = from.ptr();
        const std::uint32_t leftKeys = left.keyCount();
        const std::uint32_t rightKeys = right.keyCount();
        if (leftKeys + 1 + rightKeys > m_maxKeys)
            corrupt(from.getId(), "rebalanceInterior");
        // The separator comes down between the two key runs, because the left's last child and the
        // right's first child need a key between them. With a minimum of 30, 29 + 1 + 30 = 60 keys
        // just fill a node.
        std::memcpy(left.key(m_shape, leftKeys), parent.key(m_shape, j - 1), m_keySize);
        std::memcpy(left.key(m_shape, leftKeys + 1), right.key(m_shape, 0), std::size_t{rightKeys} * m_keySize);
        for (std::uint32_t c = 0; c <= rightKeys; ++c)
            left.setChild(m_shape, leftKeys + 1 + c, right.child(m_shape, c));
        left.setKeyCount(leftKeys + 1 + rightKeys);
        left.setChildCount(m_shape, leftKeys + 2 + rightKeys);
        // The child ids are still read from the right node, so this has to come before it is
        // freed.
        for (std::uint32_t c = 0; c <= rightKeys; ++c)
            getNode(right.child(m_shape, c)).ptr().setParent(into.getId());
        const std::uint32_t keys = parent.keyCount();
        parent.moveKeys(m_shape, j - 1, j, keys - j);
        parent.moveChildren(m_shape, j, j + 1, keys - j);
        parent.setKeyCount(keys - 1);
        parent.setChildCount(m_shape, keys);
        node.reset();
        leftNode.reset();
        rightNode.reset();
        into.reset();
        freeNode(from);
        if (parent.keyCount() >= m_minKeys)
            return;
        // The parent gave up a key to the merge and is now itself below the minimum, so it is
        // treated next.
        node = parentNode;
    }
}

BPlusTree::Iterator BPlusTree::begin()
{
    return Iterator(this, m_left, 0);
}

// One place behind the last record of the last leaf. Erasing or inserting there changes the count,
// so the result should be fetched anew after a change.
BPlusTree::Iterator BPlusTree::end()
{
    return Iterator(this, m_right, m_right.constPtr().count());
}

BPlusTree::const_Iterator BPlusTree::begin() const
{
    return const_Iterator(this, m_left, 0);
}

BPlusTree::const_Iterator BPlusTree::end() const
{
    return const_Iterator(this, m_right, m_right.constPtr().count());
}

// Null for an iterator without a tree or node. The position itself is not checked, so compare with
// end() before reading through the pointer.
const unsigned char* BPlusTree::const_Iterator::record() const
{
    if (!m_tree || !m_node)
        return nullptr;
    return m_node.constPtr().record(m_tree->m_shape, m_position);
}

BPlusTree::const_Iterator& BPlusTree::const_Iterator::operator++()
{
    if (!m_tree || !m_node)
        return *this;
    const ConstNode leaf = m_node.constPtr();
    if (m_position < leaf.count())
        ++m_position;
    // A position behind the last record is kept only in the last leaf, where it equals end().
    // Elsewhere the iterator goes on to the first place of the next leaf, after checking that this
    // leaf links back.
    if (m_position >= leaf.count() && leaf.next() != noNode) {
        const std::int32_t from = m_node.getId();
        NodePtr next = m_tree->getNode(static_cast<std::uint32_t>(leaf.next()));
        if (!next.constPtr().isLeaf() || next.constPtr().previous() != from)
            m_tree->corrupt(next.getId(), "const_Iterator::operator ++");
        m_node = next;
        m_position = 0;
    }
    return *this;
}

BPlusTree::const_Iterator& BPlusTree::const_Iterator::operator--()
{
    if (!m_tree || !m_node)
        return *this;
    // From end() this steps to the last record, as the position there is the record count. At the
    // first record of the first leaf the iterator stays where it is.
    if (m_position > 0) {
        --m_position;
        return *this;
    }
    const ConstNode leaf = m_node.constPtr();
    if (leaf.previous() == noNode)
        return *this;
    const std::int32_t from = m_node.getId();
    NodePtr previous = m_tree->getNode(static_cast<std::uint32_t>(leaf.previous()));
    // The previous leaf must link forward to this one and must not be empty, or count() - 1 would
    // wrap around.
    if (!previous.constPtr().isLeaf() || previous.constPtr().next() != from || previous.constPtr().count() == 0)
        m_tree->corrupt(previous.getId(), "const_Iterator::operator --");
    m_position = previous.constPtr().count() - 1;
    m_node = previous;
    return *this;
}

// Goes one record at a time, so the cost grows with n. Steps beyond either end of the tree have no
// effect.
void BPlusTree::const_Iterator::advance(std::int64_t n)
{
    for (; n > 0; --n)
        ++*this;
    for (; n < 0; ++n)
        --*this;
}

} // namespace Db
