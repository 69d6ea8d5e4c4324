// Erasure: a leaf left below its minimum borrows from a sibling or merges
// with one, and a parent left short rotates or merges in turn, upwards.

#include "Db/Storage/BPlusTree.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace Db {

namespace {

using NodePtr = BPlusTree::NodePtr;

// The children on either side of a node among its parent's children, null
// at either end.
struct Siblings {
    NodePtr left;  // the child before
    NodePtr right; // the child after

    // True when each sibling there is a leaf (leaves) or an interior node
    // (!leaves), as the node's own level wants.
    bool allOfKind(bool leaves) const
    {
        // A missing sibling passes, so a node without siblings passes too.
        return (!left || left.constPtr().isLeaf() == leaves) && (!right || right.constPtr().isLeaf() == leaves);
    }
};

// The siblings of the child at slot of parent, which has children children.
Siblings siblingsAt(const BPlusTree& tree, const NodePtr& parent, std::uint32_t slot, std::uint32_t children)
{
    Siblings siblings;
    if (slot > 0)
        siblings.left = tree.getChild(parent, slot - 1);
    if (slot + 1 < children)
        siblings.right = tree.getChild(parent, slot + 1);
    return siblings;
}

// Removes child j, merged into child j - 1, and the key between them.
void dropMergedChild(const BPlusTree::Node& parent, const BPlusTreeShape& shape, std::uint32_t j)
{
    // With 4 keys, 5 children and j = 2, keys 2 and 3 move to slots 1 and 2, children 3 and 4 to
    // slots 2 and 3, which leaves 3 keys and 4 children. j must be at least 1, since key j - 1 is
    // the one dropped.
    const std::uint32_t keys = parent.keyCount();
    parent.moveKeys(shape, j - 1, j, keys - j);
    parent.moveChildren(shape, j, j + 1, keys - j);
    parent.setKeyCount(keys - 1);
    parent.setChildCount(shape, keys);
}

} // namespace

// Searches by id rather than by key, and returns the child count when no child has that id, so
// callers test the result against the count before using it as a slot.
std::uint32_t BPlusTree::slotInParent(const NodePtr& parent, std::int32_t id) const
{
    const ConstNode view = parent.constPtr();
    const std::uint32_t children = view.childCount(m_shape);
    for (std::uint32_t c = 0; c < children; ++c)
        if (view.child(m_shape, c) == static_cast<std::uint32_t>(id))
            return c;
    return children;
}

void BPlusTree::erase(const Iterator& position)
{
    if (!position.m_node || position == end())
        return;
    // Held apart from position, which the erase moves.
    NodePtr leafNode = position.m_node;
    const Node leaf = leafNode.ptr();
    const std::uint32_t count = leaf.count();
    const std::uint32_t pos = position.m_position;
    if (pos >= count)
        return;
    // Iterators after a leaf's last record move on to the next leaf, read
    // before anything changes.
    NodePtr following;
    if (pos + 1 == count && leaf.next() != ConstNode::noNode) {
        following = getNode(static_cast<std::uint32_t>(leaf.next()));
        if (!following.constPtr().isLeaf() || following.constPtr().previous() != leafNode.getId())
            corrupt(following.getId(), "erase");
    }
    // With 5 records and pos 1, the 3 records from slot 2 on move down by one; for the last record
    // the count is 0 and nothing moves.
    leaf.moveRecords(m_shape, pos, pos + 1, count - pos - 1);
    leaf.setCount(count - 1);
    --m_nRecords;
    ++m_changes;
    // Needs the reduced count: it sends iterators standing at or past that count to slot 0 of the
    // following leaf. It also comes before the rebalance, which moves iterators by their slots
    // after the erase.
    eraseFromIterators(leafNode, pos, following);
    // The rebalance may merge this next leaf away and free it, so the handle is let go first.
    following.reset();
    if (count - 1 < m_minRecords)
        rebalanceLeaf(std::move(leafNode));
}

void BPlusTree::rebalanceLeaf(NodePtr leafNode)
{
    // A root leaf has no siblings to borrow from and may shrink to any count, even 0.
    if (leafNode.getId() == m_root.getId())
        return;
    const Node leaf = leafNode.ptr();
    NodePtr parentNode = getNode(static_cast<std::uint32_t>(leaf.parent()));
    const std::uint32_t i = slotInParent(parentNode, leafNode.getId());
    const Node parent = parentNode.ptr();
    const std::uint32_t children = parent.childCount(m_shape);
    if (i >= children)
        return;
    Siblings siblings = siblingsAt(*this, parentNode, i, children);
    // An interior page holds other data at the offset of a leaf's record count, so the kind is
    // checked before any count is read.
    if (!siblings.allOfKind(true))
        corrupt(parentNode.getId(), "rebalanceLeaf");
    NodePtr& leftNode = siblings.left;
    NodePtr& rightNode = siblings.right;

    // A sibling gives a record only when it holds more than the minimum, so it cannot fall short
    // itself. With a minimum of 3, keys 1 2 and 5 6 7 8 become 1 2 5 and 6 7 8, and the separator
    // becomes 5, the last key of the left one of the pair.
    if (rightNode && rightNode.constPtr().count() > m_minRecords) {
        const Node right = rightNode.ptr();
        const std::uint32_t n = leaf.count();
        std::memcpy(leaf.record(m_shape, n), right.record(m_shape, 0), m_recordSize);
        leaf.setCount(n + 1);
        right.moveRecords(m_shape, 0, 1, right.count() - 1);
        right.setCount(right.count() - 1);
        std::memcpy(parent.key(m_shape, i), keyOf(leaf.record(m_shape, n)), m_keySize);
        // Iterators on the moved record leave first. Were the others shifted down before, those
        // from slot 1 would land on slot 0 and be carried to the wrong leaf.
        moveIterators(rightNode, 0, 1, leafNode, n);
        moveIterators(rightNode, 1, UINT32_MAX, rightNode, 0);
        return;
    }
    if (leftNode && leftNode.constPtr().count() > m_minRecords) {
        const Node left = leftNode.ptr();
        const std::uint32_t n = leaf.count();
        const std::uint32_t last = left.count() - 1;
        // Slot 0 must be free before the left's last record is copied in. With a minimum of 3,
        // keys 1 2 3 4 and 8 9 become 1 2 3 and 4 8 9, and the separator becomes 3.
        leaf.moveRecords(m_shape, 1, 0, n);
        std::memcpy(leaf.record(m_shape, 0), left.record(m_shape, last), m_recordSize);
        leaf.setCount(n + 1);
        left.setCount(last);
        std::memcpy(parent.key(m_shape, i - 1), keyOf(left.record(m_shape, last - 1)), m_keySize);
        // This leaf's iterators shift up before the left's arrive at slot 0, or the arrivals would
        // be shifted as well.
        moveIterators(leafNode, 0, UINT32_MAX, leafNode, 1);
        moveIterators(leftNode, last, UINT32_MAX, leafNode, 0);
        return;
    }

    // A merge goes into the left one of the pair, and j is the slot of the right one, which is
    // freed. For i = 2 child 2 goes into child 1 and j is 2; for i = 0 child 1 goes into child 0
    // and j is 1.
    NodePtr into = leftNode ? leftNode : leafNode;
    NodePtr from = leftNode ? leafNode : rightNode;
    const std::uint32_t j = leftNode ? i : i + 1;
    if (!from)
        return;
    const Node left = into.ptr();
    const Node right = from.ptr();
    const std::uint32_t n = left.count();
    // Checked before the copy, which would otherwise write past the record slots.
    if (n + right.count() > m_maxRecords)
        corrupt(from.getId(), "rebalanceLeaf");
    std::memcpy(left.record(m_shape, n), right.record(m_shape, 0), std::size_t{right.count()} * m_recordSize);
    left.setCount(n + right.count());
    // The open limit takes along iterators past the last record. With n = 3, an end iterator at
    // slot 2 of a 2-record last leaf lands on slot 5, the merged count, and m_right below follows
    // so that it still equals end().
    moveIterators(from, 0, UINT32_MAX, into, n);
    if (m_right.getId() == from.getId())
        m_right = into;
    // Both directions of the chain are mended, because iterator steps check that neighbouring
    // leaves name each other.
    left.setNext(right.next());
    if (right.next() != ConstNode::noNode)
        getNode(static_cast<std::uint32_t>(right.next())).ptr().setPrevious(into.getId());
    dropMergedChild(parent, m_shape, j);
    // No other handle in this method may still hold the merged leaf when it is freed.
    leafNode.reset();
    leftNode.reset();
    rightNode.reset();
    freeNode(from);
    if (parent.keyCount() < m_minKeys)
        rebalanceInterior(parentNode);
}

void BPlusTree::rebalanceInterior(NodePtr node)
{
    // Each round climbs one level; more rounds than levels means the parent
    // links of a damaged file run in a circle.
    for (std::uint32_t level = 0;; ++level) {
        if (level > m_height)
            corrupt(node.getId(), "rebalanceInterior");
        const Node view = node.ptr();
        // The root is exempt from the minimum. Once its last key is gone it has a single child,
        // which becomes the new root, and the tree loses a level.
        if (node.getId() == m_root.getId()) {
            if (view.keyCount() > 0)
                return;
            NodePtr child = getChild(node, 0);
            child.ptr().setParent(ConstNode::noNode);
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
        Siblings siblings = siblingsAt(*this, parentNode, i, children);
        if (!siblings.allOfKind(false))
            corrupt(parentNode.getId(), "rebalanceInterior");
        NodePtr& leftNode = siblings.left;
        NodePtr& rightNode = siblings.right;

        const std::uint32_t m = view.keyCount();
        // The key passes through the parent because the moved child's keys lie between the old
        // separator and the right's first key. Keys 10 and 30 40 50 around separator 20 become 10
        // 20 and 40 50 around 30.
        if (rightNode && rightNode.constPtr().keyCount() > m_minKeys) {
            // Rotate left: the separator comes down, the right's first key
            // goes up, its first child moves over.
            const Node right = rightNode.ptr();
            std::memcpy(view.key(m_shape, m), parent.key(m_shape, i), m_keySize);
            std::memcpy(parent.key(m_shape, i), right.key(m_shape, 0), m_keySize);
            const std::uint32_t moved = right.child(m_shape, 0);
            view.setChild(m_shape, m + 1, moved);
            view.setKeyCount(m + 1);
            view.setChildCount(m_shape, m + 2);
            const std::uint32_t rightKeys = right.keyCount();
            right.moveKeys(m_shape, 0, 1, rightKeys - 1);
            right.moveChildren(m_shape, 0, 1, rightKeys);
            right.setKeyCount(rightKeys - 1);
            right.setChildCount(m_shape, rightKeys);
            // The moved child must name its new parent, since later rebalancing climbs by this
            // link.
            getNode(moved).ptr().setParent(node.getId());
            return;
        }
        if (leftNode && leftNode.constPtr().keyCount() > m_minKeys) {
            // Rotate right: the separator comes down to the front, the left's
            // last key goes up, its last child moves over.
            const Node left = leftNode.ptr();
            const std::uint32_t leftKeys = left.keyCount();
            // Keys and children both make room at slot 0; m keys go with m + 1 children, hence the
            // different counts.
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
        // The extra 1 is the separator, which comes down into the merged node.
        if (leftKeys + 1 + rightKeys > m_maxKeys)
            corrupt(from.getId(), "rebalanceInterior");
        // The separator keeps the left's last child and the right's first child apart. Keys 10 20
        // and 40 around separator 30 become 10 20 30 40, with 3 + 2 = 5 children.
        std::memcpy(left.key(m_shape, leftKeys), parent.key(m_shape, j - 1), m_keySize);
        std::memcpy(left.key(m_shape, leftKeys + 1), right.key(m_shape, 0), std::size_t{rightKeys} * m_keySize);
        for (std::uint32_t c = 0; c <= rightKeys; ++c)
            left.setChild(m_shape, leftKeys + 1 + c, right.child(m_shape, c));
        left.setKeyCount(leftKeys + 1 + rightKeys);
        left.setChildCount(m_shape, leftKeys + 2 + rightKeys);
        // Every child taken over still names the node about to be freed as its parent.
        for (std::uint32_t c = 0; c <= rightKeys; ++c)
            getNode(right.child(m_shape, c)).ptr().setParent(into.getId());
        dropMergedChild(parent, m_shape, j);
        node.reset();
        leftNode.reset();
        rightNode.reset();
        into.reset();
        freeNode(from);
        if (parent.keyCount() >= m_minKeys)
            return;
        // The parent lost a key and is now short itself, so the next round treats it the same way,
        // or as the root.
        node = parentNode;
    }
}

} // namespace Db
