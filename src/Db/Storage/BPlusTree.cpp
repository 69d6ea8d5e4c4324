/*
 * Keeps fixed-size records sorted in leaf pages linked both ways, under interior pages of
 * separator keys and child ids. Construction derives the node limits first, since pages are laid
 * out and checked by them, then pins the root and both end leaves. An insert goes down from the
 * root once and splits each full node it meets, so that a split finds room in the parent. The
 * record is then stored by insertAt, at once or later for a probe. Splitting a leaf and storing a
 * record both move the live iterators concerned.
 */
#include "Db/Storage/BPlusTree.h"

#include "Lang/Exception.h"
#include "Lang/Throw.h"
#include "System/Io/CacheBlock.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Db {

namespace {

std::string member(const char* name)
{
    return Lang::memberName<BPlusTree>(name);
}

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
    // Must come first: createNode needs the shape it sets, and a refused shape throws before a
    // cache exists.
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
    // The stored height belongs to pages no longer used; the fresh root is a leaf, which means
    // height 0.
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
    // Height counts interior levels, so the root is a leaf exactly when it is 0. insert measures
    // its descent against this number.
    const ConstNode root = m_root.constPtr();
    if (root.isLeaf() != (height == 0) || root.parent() != ConstNode::noNode)
        corrupt(rootId, "BPlusTree");
    if (!m_left.constPtr().isLeaf() || m_left.constPtr().previous() != ConstNode::noNode)
        corrupt(leftId, "BPlusTree");
    if (!m_right.constPtr().isLeaf() || m_right.constPtr().next() != ConstNode::noNode)
        corrupt(rightId, "BPlusTree");
    // A tree that holds entries has no empty leaf, and a tree of one leaf
    // holds them all there: else a walk from begin() ends short of the count
    // before its first step.
    if (m_left.constPtr().count() == 0 || m_right.constPtr().count() == 0)
        corrupt(m_left.constPtr().count() == 0 ? leftId : rightId, "BPlusTree");
    if (height == 0 && root.count() != nRecords)
        corrupt(rootId, "BPlusTree");
}

BPlusTree::~BPlusTree()
{
    // Each iterator is emptied before the cache goes, so that one outliving the tree keeps neither
    // a pointer to it nor a pinned page.
    while (m_iterators) {
        const const_Iterator* it = m_iterators;
        m_iterators = it->m_nextLink;
        it->m_previousLink = nullptr;
        it->m_nextLink = nullptr;
        it->m_node.reset();
        it->m_position = 0;
        it->m_erased = false;
        it->m_tree = nullptr;
    }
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

// Each maximum is twice its minimum, so that a full node splits by the minimum. With 4096-byte
// blocks, 4-byte keys and 100-byte records, 4076 bytes are usable: 4076 / 16 gives 254 to 508
// keys, 4076 / 200 gives 20 to 40 records.
BPlusTree::Limits BPlusTree::limitsOf(std::uint32_t blockSize, std::uint32_t recordSize, std::uint32_t keySize,
                                      std::uint32_t keyOffset) noexcept
{
    // In 64 bits, so that no size wraps; a node smaller than its header gets
    // limits of 0. A minimum of 1 key would leave a split's right node with
    // no key, so it is refused too.
    const std::uint64_t usable = blockSize >= 20 ? blockSize - 20 : 0;
    const std::uint64_t minKeys = usable / (2 * (std::uint64_t{keySize} + 4));
    const std::uint64_t maxKeys = 2 * minKeys;
    if (minKeys < 2 || maxKeys * (std::uint64_t{keySize} + 4) >= blockSize)
        return {0, 0, 0, 0, "Invalid interior node parameters: interior cannot store max keys"};
    const std::uint64_t minRecords = recordSize == 0 ? 0 : usable / (2 * std::uint64_t{recordSize});
    const std::uint64_t maxRecords = 2 * minRecords;
    if (maxRecords == 0 || maxRecords * recordSize >= blockSize || std::uint64_t{keyOffset} + keySize > recordSize)
        return {0, 0, 0, 0, "Invalid leaf node parameters: leaf cannot store max records"};
    return {static_cast<std::uint32_t>(minKeys), static_cast<std::uint32_t>(maxKeys),
            static_cast<std::uint32_t>(minRecords), static_cast<std::uint32_t>(maxRecords), nullptr};
}

bool BPlusTree::acceptsShape(std::uint32_t blockSize, std::uint32_t recordSize, std::uint32_t keySize,
                             std::uint32_t keyOffset) noexcept
{
    return limitsOf(blockSize, recordSize, keySize, keyOffset).fault == nullptr;
}

void BPlusTree::initialize()
{
    const Limits limits = limitsOf(m_blockSize, m_recordSize, m_keySize, m_keyOffset);
    if (limits.fault != nullptr)
        LANG_THROW(member("initialize"), Lang::Exception(limits.fault));
    m_minKeys = limits.minKeys;
    m_maxKeys = limits.maxKeys;
    m_minRecords = limits.minRecords;
    m_maxRecords = limits.maxRecords;
    // The child count lies behind room for the maximum number of keys, so its place does not
    // depend on how many are stored: 508 keys of 4 bytes give 2036.
    m_childOffset = m_maxKeys * m_keySize + 4;
    m_shape = {m_keySize, m_recordSize, m_maxKeys};
    m_separator.resize(m_keySize);
}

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

// Checks the kind and counts before a caller uses them as search bounds or slots. An interior node
// needs one child more than it has keys, such as 4 children for 3 keys.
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

BPlusTree::NodePtr BPlusTree::getChild(const NodePtr& node, std::uint32_t slot) const
{
    const ConstNode view = node.constPtr();
    if (view.isLeaf() || slot >= view.childCount(m_shape))
        corrupt(node.getId(), "getChild");
    return getNode(view.child(m_shape, slot));
}

BPlusTree::NodePtr BPlusTree::createNode(std::int32_t kind)
{
    if (!m_pCache)
        LANG_THROW(member("createNode"), Lang::Exception("BlockFileCache pointer is NULL"));
    NodePtr node(m_pCache->newBlock());
    // The block file refuses a page past its largest size.
    if (!node)
        LANG_THROW(member("createNode"), Lang::Exception("Failed to allocate B+tree node"));
    const Node view = node.ptr();
    view.setKind(kind);
    view.setParent(ConstNode::noNode);
    if (kind == ConstNode::leaf) {
        view.setPrevious(ConstNode::noNode);
        view.setNext(ConstNode::noNode);
        view.setCount(0);
    } else {
        view.setKeyCount(0);
        view.setChildCount(m_shape, 0);
    }
    return node;
}

void BPlusTree::freeNode(NodePtr& node)
{
    // Read before the reset, which leaves node without its id.
    const std::uint32_t id = idOf(node);
    node.reset();
    m_pCache->freeBlock(id);
}

bool BPlusTree::flush()
{
    return m_pCache->flush();
}

// The upper bound puts a new record behind its equals, which keeps arrival order in a multi tree.
// In a unique tree the lower bound lands on an equal key if the node has one, so insert can detect
// it.
std::uint32_t BPlusTree::placeOf(const unsigned char* key, const ConstNode& node) const
{
    return boundOf(key, node, m_bMulti);
}

// Binary search that narrows low and high until they meet at the bound. Among 10, 20, 20, 30 the
// key 20 gives 1 as lower and 3 as upper bound; an empty node gives 0, a key beyond all elements
// the count.
std::uint32_t BPlusTree::boundOf(const unsigned char* key, const ConstNode& node, bool upper) const
{
    const bool leaf = node.isLeaf();
    std::uint32_t low = 0;
    std::uint32_t high = leaf ? node.count() : node.keyCount();
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        const unsigned char* element = leaf ? keyOf(node.record(m_shape, middle)) : node.key(m_shape, middle);
        const bool after = upper ? !compareKeys(key, element) : compareKeys(element, key);
        if (after)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// Carries the parent and slot along, as split needs them to hang the new node beside the old one.
// The descent must reach a leaf at exactly m_height levels, so a cycle of child links throws
// instead of looping forever.
std::pair<BPlusTree::Iterator, bool> BPlusTree::insert(const unsigned char* record, bool probeOnly)
{
    const unsigned char* const key = keyOf(record);
    NodePtr node = m_root;
    NodePtr parent;
    std::uint32_t slot = 0; // node's slot in parent
    std::uint32_t depth = 0;
    while (!node.constPtr().isLeaf()) {
        if (depth >= m_height)
            corrupt(node.getId(), "insert");
        std::uint32_t i = placeOf(key, node.constPtr());
        if (node.constPtr().keyCount() == m_maxKeys) {
            if (node.getId() == m_root.getId())
                ++depth; // a new root comes above
            NodePtr right = split(node, parent, slot);
            // Slot i was counted before the split. The left node keeps children 0 to m_minKeys:
            // with a minimum of 254, slot 254 stays, and slot 300 becomes 300 - 255 = 45 in the
            // right node.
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

    std::uint32_t pos = placeOf(key, node.constPtr());
    if (node.constPtr().count() == m_maxRecords) {
        NodePtr right = split(node, parent, slot);
        // The left leaf keeps m_minRecords records and its last key is the separator, so a place
        // behind that record belongs to the right leaf. With 20 per half, 27 becomes 7 and 20
        // becomes slot 0 there.
        if (pos >= m_minRecords) {
            node = right;
            pos -= m_minRecords;
        }
    }
    const ConstNode leaf = node.constPtr();
    // In a unique tree pos is the lower bound, so the record there does not order before key; if
    // key does not order before it either, the two are equal.
    if (!m_bMulti && pos < leaf.count() && !compareKeys(key, keyOf(leaf.record(m_shape, pos))))
        return {Iterator(this, node, pos), false};
    const std::pair<Iterator, bool> place{Iterator(this, node, pos), true};
    if (probeOnly)
        return place;
    return insertAt(place, record);
}

std::pair<BPlusTree::Iterator, bool> BPlusTree::insertAt(const std::pair<Iterator, bool>& probe,
                                                         const unsigned char* record)
{
    if (!probe.second)
        return probe;
    // A probe taken before another insert or erase may stand on a slot that
    // now holds other keys; storing there would break the order on disk.
    assert(probe.first.m_tree == this && probe.first.m_startChanges == m_changes);
    const Node leaf = probe.first.m_node.ptr();
    const std::uint32_t pos = probe.first.m_position;
    const std::uint32_t count = leaf.count();
    if (count >= m_maxRecords || pos > count)
        corrupt(probe.first.getLeafId(), "insertAt");
    // Opens the gap before the copy: with 5 records and pos 2, slots 2 to 4 move to 3 to 5.
    leaf.moveRecords(m_shape, pos + 1, pos, count - pos);
    std::memcpy(leaf.record(m_shape, pos), record, m_recordSize);
    leaf.setCount(count + 1);
    ++m_nRecords;
    ++m_changes;
    // Iterators from pos on, those at the leaf's end included, go up one slot with their records.
    // The probe is excepted, so it now stands on the new record.
    moveIterators(probe.first.m_node, pos, UINT32_MAX, probe.first.m_node, pos + 1, &probe.first);
    return probe;
}

// Halves a full node and hangs the new right half after it in the parent, or both under a new
// root. REQUIRES: node holds exactly its maximum, as the amounts copied come from the minimum and
// not from the node's own count.
BPlusTree::NodePtr BPlusTree::split(NodePtr& node, NodePtr& parent, std::uint32_t slotInParent)
{
    // Every page the split needs is taken before any page changes, so that a
    // refused allocation leaves the tree as it was.
    const ConstNode before = node.constPtr();
    const bool isRoot = node.getId() == m_root.getId();
    if (!isRoot && (!parent || parent.constPtr().keyCount() >= m_maxKeys || slotInParent > parent.constPtr().keyCount()))
        corrupt(parent.getId(), "split");
    NodePtr rightNode = createNode(before.kind());
    NodePtr rootNode;
    NodePtr following; // the leaf after node, whose back link changes
    try {
        if (isRoot)
            rootNode = createNode(ConstNode::interior);
        if (before.isLeaf() && before.next() != ConstNode::noNode)
            following = getNode(static_cast<std::uint32_t>(before.next()));
    } catch (...) {
        // Nothing links to the new pages yet, so freeing them undoes the attempt.
        if (rootNode)
            freeNode(rootNode);
        freeNode(rightNode);
        throw;
    }

    const Node left = node.ptr();
    const Node right = rightNode.ptr();
    right.setParent(left.parent());
    std::vector<unsigned char>& separator = m_separator;

    if (left.isLeaf()) {
        const std::uint32_t r = m_minRecords;
        // The separator is a copy of the left half's last key; the record itself stays in its
        // leaf. Hence keys in the left leaf do not order after the separator.
        std::memcpy(separator.data(), keyOf(left.record(m_shape, r - 1)), m_keySize);
        // Copied before setNext below overwrites it.
        right.setNext(left.next());
        if (following)
            following.ptr().setPrevious(rightNode.getId());
        right.setPrevious(node.getId());
        left.setNext(rightNode.getId());
        std::memcpy(right.record(m_shape, 0), left.record(m_shape, r), std::size_t{r} * m_recordSize);
        right.setCount(r);
        left.setCount(r);
        moveIterators(node, r, UINT32_MAX, rightNode, 0);
        // The new leaf comes after node, so splitting the last leaf moves m_right, while m_left
        // still holds the first.
        if (m_right.getId() == node.getId())
            m_right = rightNode;
    } else {
        // Unlike in a leaf, the middle key moves up and counts in neither half. With a minimum of
        // 254, 508 keys and 509 children become 254 keys and 255 children on the left, 253 and 254
        // on the right.
        const std::uint32_t m = m_minKeys;
        std::memcpy(separator.data(), left.key(m_shape, m), m_keySize);
        std::memcpy(right.key(m_shape, 0), left.key(m_shape, m + 1), std::size_t{m - 1} * m_keySize);
        for (std::uint32_t c = 0; c < m; ++c)
            right.setChild(m_shape, c, left.child(m_shape, m + 1 + c));
        right.setKeyCount(m - 1);
        right.setChildCount(m_shape, m);
        left.setKeyCount(m);
        left.setChildCount(m_shape, m + 1);
        // The moved children still name node as their parent, so each one's page is fetched and
        // corrected.
        for (std::uint32_t c = 0; c < m; ++c)
            getNode(right.child(m_shape, c)).ptr().setParent(rightNode.getId());
    }

    if (isRoot) {
        const Node root = rootNode.ptr();
        std::memcpy(root.key(m_shape, 0), separator.data(), m_keySize);
        root.setChild(m_shape, 0, idOf(node));
        root.setChild(m_shape, 1, idOf(rightNode));
        root.setKeyCount(1);
        root.setChildCount(m_shape, 2);
        left.setParent(rootNode.getId());
        right.setParent(rootNode.getId());
        m_root = rootNode;
        // The tree grows at its top, which puts all leaves one level deeper together.
        ++m_height;
    } else {
        const Node above = parent.ptr();
        const std::uint32_t keys = above.keyCount();
        // The new node becomes the child right after slotInParent, with the separator between the
        // two. With 3 keys and slot 1, keys 1 and 2 move to 2 and 3, children 2 and 3 to 3 and 4,
        // and the new node becomes child 2.
        above.moveKeys(m_shape, slotInParent + 1, slotInParent, keys - slotInParent);
        std::memcpy(above.key(m_shape, slotInParent), separator.data(), m_keySize);
        above.moveChildren(m_shape, slotInParent + 2, slotInParent + 1, keys - slotInParent);
        above.setChild(m_shape, slotInParent + 1, idOf(rightNode));
        above.setKeyCount(keys + 1);
        above.setChildCount(m_shape, keys + 2);
    }
    return rightNode;
}

} // namespace Db
