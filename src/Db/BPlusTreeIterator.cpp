/*
 * Walks the records of a B+ tree by position within a leaf, following the links between
 * neighbouring leaves when a step leaves the current one.
 */
#include "Db/BPlusTree.h"

namespace Db {

BPlusTree::Iterator BPlusTree::begin()
{
    return Iterator(this, m_left, 0);
}

BPlusTree::Iterator BPlusTree::end()
{
    // One past the last record of the rightmost leaf, so a single -- lands on that record.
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
    // Past a leaf's last record the step goes on to position 0 of the next leaf; without one the
    // position stays at count.
    if (m_position >= leaf.count() && leaf.next() != ConstNode::noNode) {
        const std::int32_t from = m_node.getId();
        NodePtr next = m_tree->getNode(static_cast<std::uint32_t>(leaf.next()));
        // The neighbour must link back to the leaf just left, or the tree is reported corrupt.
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
    if (m_position > 0) {
        --m_position;
        return *this;
    }
    const ConstNode leaf = m_node.constPtr();
    if (leaf.previous() == ConstNode::noNode)
        return *this;
    const std::int32_t from = m_node.getId();
    NodePtr previous = m_tree->getNode(static_cast<std::uint32_t>(leaf.previous()));
    // An empty leaf is refused too, since count() - 1 below would name no record.
    if (!previous.constPtr().isLeaf() || previous.constPtr().next() != from || previous.constPtr().count() == 0)
        m_tree->corrupt(previous.getId(), "const_Iterator::operator --");
    m_position = previous.constPtr().count() - 1;
    m_node = previous;
    return *this;
}

// Moves one record per step, so the cost grows with n.
void BPlusTree::const_Iterator::advance(std::int64_t n)
{
    for (; n > 0; --n)
        ++*this;
    for (; n < 0; ++n)
        --*this;
}

} // namespace Db
