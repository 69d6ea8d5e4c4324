#include "Db/Storage/BPlusTree.h"

namespace Db {

BPlusTree::Iterator BPlusTree::begin()
{
    return Iterator(this, m_left, 0, true);
}

BPlusTree::Iterator BPlusTree::end()
{
    return Iterator(this, m_right, m_right.constPtr().count());
}

BPlusTree::const_Iterator BPlusTree::begin() const
{
    return const_Iterator(this, m_left, 0, true);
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
    if (m_position < leaf.count()) {
        ++m_position;
        // A chain that runs in a circle passes more entries than any sound
        // walk can.
        if (++m_moved > passable())
            m_tree->corrupt(m_node.getId(), "const_Iterator::operator ++");
    }
    if (m_position < leaf.count())
        return *this;
    const std::int32_t from = m_node.getId();
    if (leaf.next() == ConstNode::noNode) {
        // Only the last leaf ends the chain; elsewhere the end is never met.
        if (from != m_tree->m_right.getId())
            m_tree->corrupt(from, "const_Iterator::operator ++");
        // A chain that skips leaves, or a tree older than its count, ends a
        // full walk short; costs nothing before the end.
        if (m_fromFirst && m_moved < std::int64_t{m_startRecords} && m_tree->m_changes == m_startChanges)
            m_tree->corrupt(from, "const_Iterator::operator ++");
        return *this;
    }
    NodePtr next = m_tree->getNode(static_cast<std::uint32_t>(leaf.next()));
    const ConstNode view = next.constPtr();
    if (!view.isLeaf() || view.previous() != from || view.count() == 0)
        m_tree->corrupt(next.getId(), "const_Iterator::operator ++");
    m_node = next;
    m_position = 0;
    return *this;
}

BPlusTree::const_Iterator& BPlusTree::const_Iterator::operator--()
{
    if (!m_tree || !m_node)
        return *this;
    if (m_position > 0) {
        --m_position;
    } else {
        const ConstNode leaf = m_node.constPtr();
        const std::int32_t from = m_node.getId();
        if (leaf.previous() == ConstNode::noNode) {
            if (from != m_tree->m_left.getId())
                m_tree->corrupt(from, "const_Iterator::operator --");
            return *this;
        }
        NodePtr previous = m_tree->getNode(static_cast<std::uint32_t>(leaf.previous()));
        if (!previous.constPtr().isLeaf() || previous.constPtr().next() != from || previous.constPtr().count() == 0)
            m_tree->corrupt(previous.getId(), "const_Iterator::operator --");
        m_position = previous.constPtr().count() - 1;
        m_node = previous;
    }
    if (--m_moved < -passable())
        m_tree->corrupt(m_node.getId(), "const_Iterator::operator --");
    return *this;
}

std::int64_t BPlusTree::const_Iterator::passable() const noexcept
{
    // An insert or an erase can bring at most a leaf's entries back in front
    // of the walk (a split below it, an entry borrowed into its leaf).
    const std::uint64_t changes = m_tree->m_changes - m_startChanges;
    return std::int64_t{m_startRecords} +
           static_cast<std::int64_t>(changes * (std::uint64_t{m_tree->m_maxRecords} + 1));
}

void BPlusTree::const_Iterator::advance(std::int64_t n)
{
    for (; n > 0; --n)
        ++*this;
    for (; n < 0; ++n)
        --*this;
}

} // namespace Db
