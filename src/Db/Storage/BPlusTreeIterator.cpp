#include "Db/Storage/BPlusTree.h"

#include <cstdint>
#include <utility>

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

BPlusTree::const_Iterator::const_Iterator(const const_Iterator& other) : m_tree(other.m_tree), m_node(other.m_node)
{
    copyWalk(other);
    link();
}

BPlusTree::const_Iterator::const_Iterator(const_Iterator&& other) noexcept
    : m_tree(other.m_tree), m_node(std::move(other.m_node))
{
    copyWalk(other);
    link();
    other.unlink();
    other.m_tree = nullptr;
    other.m_position = 0;
}

BPlusTree::const_Iterator& BPlusTree::const_Iterator::operator=(const const_Iterator& other)
{
    if (this == &other)
        return *this;
    m_node = other.m_node;
    copyWalk(other);
    if (m_tree != other.m_tree) {
        unlink();
        m_tree = other.m_tree;
        link();
    }
    return *this;
}

BPlusTree::const_Iterator& BPlusTree::const_Iterator::operator=(const_Iterator&& other) noexcept
{
    if (this == &other)
        return *this;
    if (m_tree != other.m_tree) {
        unlink();
        m_tree = other.m_tree;
        link();
    }
    m_node = std::move(other.m_node);
    copyWalk(other);
    other.unlink();
    other.m_tree = nullptr;
    other.m_position = 0;
    return *this;
}

BPlusTree::const_Iterator::~const_Iterator()
{
    unlink();
}

void BPlusTree::const_Iterator::copyWalk(const const_Iterator& other) noexcept
{
    m_position = other.m_position;
    m_erased = other.m_erased;
    m_moved = other.m_moved;
    m_startRecords = other.m_startRecords;
    m_startChanges = other.m_startChanges;
    m_fromFirst = other.m_fromFirst;
}

void BPlusTree::const_Iterator::link() noexcept
{
    if (!m_tree)
        return;
    m_previousLink = nullptr;
    m_nextLink = m_tree->m_iterators;
    if (m_nextLink)
        m_nextLink->m_previousLink = this;
    m_tree->m_iterators = this;
}

void BPlusTree::const_Iterator::unlink() noexcept
{
    if (!m_tree)
        return;
    if (m_previousLink)
        m_previousLink->m_nextLink = m_nextLink;
    else if (m_tree->m_iterators == this)
        m_tree->m_iterators = m_nextLink;
    if (m_nextLink)
        m_nextLink->m_previousLink = m_previousLink;
    m_previousLink = nullptr;
    m_nextLink = nullptr;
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
    // When its record was erased, the slot already holds the next one.
    const bool erased = std::exchange(m_erased, false);
    if (m_position < leaf.count()) {
        if (!erased)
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
    m_erased = false;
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
    // Iterators stay with their records, so a step passes one entry, except
    // the first increment after the iterator's own record was erased; each
    // insert adds at most one entry to pass, each erase at most one such step.
    const std::uint64_t changes = m_tree->m_changes - m_startChanges;
    return std::int64_t{m_startRecords} + static_cast<std::int64_t>(2 * changes);
}

void BPlusTree::moveIterators(const NodePtr& from, std::uint32_t first, std::uint32_t limit, const NodePtr& to,
                              std::uint32_t toFirst, const const_Iterator* except) const
{
    const std::int32_t id = from.getId();
    for (const const_Iterator* it = m_iterators; it; it = it->m_nextLink) {
        if (it == except || it->m_node.getId() != id || it->m_position < first || it->m_position >= limit)
            continue;
        it->m_position = it->m_position - first + toFirst;
        if (to.getId() != id)
            it->m_node = to;
    }
}

void BPlusTree::eraseFromIterators(const NodePtr& leaf, std::uint32_t slot, const NodePtr& following) const
{
    const std::int32_t id = leaf.getId();
    for (const const_Iterator* it = m_iterators; it; it = it->m_nextLink)
        if (it->m_node.getId() == id && it->m_position == slot)
            it->m_erased = true;
    moveIterators(leaf, slot + 1, UINT32_MAX, leaf, slot);
    // The place before the next record is the same either side of the leaf
    // link; slot 0 of the next leaf equals what walks and lookups reach.
    if (following)
        moveIterators(leaf, leaf.constPtr().count(), UINT32_MAX, following, 0);
}

void BPlusTree::const_Iterator::advance(std::int64_t n)
{
    for (; n > 0; --n)
        ++*this;
    for (; n < 0; ++n)
        --*this;
}

} // namespace Db
