/*
 * Walks a record list's chain of linked nodes in both directions. A position is a node and the
 * payload offset of an entry in it; an entry is a size word, the payload and a trailer naming the
 * entry's start, so stepForward adds sizes and stepBack follows trailers. Both skip deleted
 * entries and change nodes through moveTo, which checks the links. A walk given a tally also
 * compares the records it meets with the list's count.
 */
#include "Db/Storage/RecordList.h"

#include "Db/Storage/Private/RecordListChecks.h"
#include "Lang/NullPointerException.h"
#include "Lang/OutOfRangeException.h"
#include "Lang/Throw.h"

#include <algorithm>
#include <string>
#include <utility>

namespace Db {

namespace {

using Node = RecordList::Node;

constexpr std::uint32_t noNode = System::Io::BlockFile::noBlock;

Lang::FunctionName member(const char* name)
{
    return Lang::FunctionName::memberOf<RecordList::const_Iterator>(name);
}

std::uint32_t idOf(const RecordList::NodePtr& node)
{
    return node ? static_cast<std::uint32_t>(node.getId()) : noNode;
}

[[noreturn]] void throwNoNode(const Lang::FunctionName& function)
{
    LANG_THROW(function, Lang::NullPointerException(std::string("Cache Node pointer is NULL")));
}

} // namespace

// The given offset need not lie on a live record: at or past the used bytes, or on a deleted
// entry, the walk moves on to the next live one or to the end. A null node stays null and drops
// the tally.
RecordList::const_Iterator::const_Iterator(CachePtr cache, NodePtr node, std::uint32_t offset,
                                           std::uint32_t recordBytes, std::uint32_t headId, std::uint32_t tailId,
                                           TallyPtr tally)
    : m_pCache(std::move(cache)), m_node(std::move(node)), m_offset(offset), m_recordBytes(recordBytes),
      m_headId(headId), m_tailId(tailId)
{
    if (!m_node)
        return;
    const std::uint32_t used = checkedUsed(member("const_Iterator"));
    if (m_offset >= used) {
        stepForward();
    } else {
        // A payload follows a 4-byte size word, so a smaller offset would wrap around in m_offset
        // - 4.
        if (m_offset < 4)
            LANG_THROW(member("const_Iterator"), Lang::OutOfRangeException("m_offset", m_offset));
        std::uint32_t word = 0;
        if (!Private::entryPasses(m_node.constPtr(), m_offset - 4, used, m_recordBytes, word))
            Private::throwCorruptNode(idOf(m_node), member("const_Iterator"));
        if ((word & Node::deletedBit) != 0)
            stepForward();
    }
    // The tally is taken last so that the steps above are not counted. countStep then counts the
    // record the walk starts on or, at the end, checks the count at once.
    if (tally.get() != nullptr) {
        m_startRecords = tally->records;
        m_startChanges = tally->changes;
        m_tally = std::move(tally);
        countStep(member("const_Iterator"));
    }
}

RecordList::const_Iterator::~const_Iterator() = default;

std::uint32_t RecordList::const_Iterator::checkedUsed(const Lang::FunctionName& function) const
{
    return Private::checkedUsed(m_node.constPtr(), idOf(m_node), m_pCache->getPageBytes() - Node::headerBytes,
                                function);
}

// The bound on nodes a walk may enter. The added 1 covers a last partial page: 100 blocks at 8 per
// page give 13.
std::uint32_t RecordList::const_Iterator::pageLimit() const
{
    const auto& file = m_pCache->getBlockFile();
    const std::uint32_t blocks = std::max(file->getNextBlockId(), file->getFileBlockCount());
    return blocks / m_pCache->getBlocksPerPage() + 1;
}

// Sets the node but not m_offset, which the caller must set. The node entered must link back to
// the one left; m_node changes after the checks, so a throw leaves the old node in place.
void RecordList::const_Iterator::moveTo(std::uint32_t id, bool forward)
{
    const Lang::FunctionName function = member(forward ? "advance" : "retreat");
    const std::uint32_t from = idOf(m_node);
    // A sound walk enters each node once; one that runs in a circle enters
    // more nodes than the file has pages.
    m_nodesMoved += forward ? 1 : -1;
    // m_nodesMoved is a net count: going back and forth between two nodes cancels out, and a walk
    // back takes it below zero, hence the signed limit.
    const std::int64_t limit = pageLimit();
    if (m_nodesMoved > limit || m_nodesMoved < -limit)
        Private::throwCorruptNode(from, function);
    NodePtr node(m_pCache->getBlock(id));
    const Node::ConstView view = node.constPtr();
    Private::checkedUsed(view, id, m_pCache->getPageBytes() - Node::headerBytes, function);
    if ((forward ? view.previous() : view.next()) != from)
        Private::throwCorruptNode(id, function);
    // Past the last node known when the walk began, the nodes are those
    // appended since; the last of them ends the chain.
    if (forward && from == m_tailId)
        m_tailId = noNode;
    m_node = std::move(node);
}

// Bounds the records met by the count at the start plus the changes since: with 10 records and 2
// changes, a 13th record throws. At the end, with no changes, the counts must be equal, so a tally
// fits a walk that starts at the first record. Needs a non-null m_tally.
void RecordList::const_Iterator::countStep(const Lang::FunctionName& function)
{
    const std::uint64_t changes = m_tally->changes - m_startChanges;
    if (atRecord()) {
        // Each change adds at most one record to meet.
        if (++m_met > std::uint64_t{m_startRecords} + changes)
            Private::throwCorruptNode(idOf(m_node), function);
    } else if (changes == 0 && m_met != m_startRecords) {
        Private::throwCorruptNode(idOf(m_node), function);
    }
}

// An expected end of noNode turns the check off, as moveTo arranges once the walk passes the tail
// it was given.
void RecordList::const_Iterator::requireChainEnd(bool forward) const
{
    const std::uint32_t id = idOf(m_node);
    const std::uint32_t end = forward ? m_tailId : m_headId;
    if (end != noNode && id != end)
        Private::throwCorruptNode(id, member(forward ? "advance" : "retreat"));
}

void RecordList::const_Iterator::stepForward()
{
    if (!m_node)
        return;
    std::uint32_t used = checkedUsed(member("advance"));
    std::uint32_t word = 0;
    if (m_offset < used) {
        if (m_offset < 4 || !Private::entryPasses(m_node.constPtr(), m_offset - 4, used, m_recordBytes, word))
            Private::throwCorruptNode(idOf(m_node), member("advance"));
        // The size covers word, payload and trailer, so it leads from payload to payload: offset 4
        // plus a 300-byte entry gives 304.
        m_offset += word & Node::sizeMask;
    }
    for (;;) {
        used = checkedUsed(member("advance"));
        // At or past the used bytes no size word is read: on to the next
        // node, or the end.
        if (m_offset >= used) {
            const std::uint32_t next = m_node.constPtr().next();
            if (next == noNode) {
                requireChainEnd(true);
                // The end position is where the payload of an entry starting at used would lie, so
                // stepBack finds the last entry's trailer 8 bytes before it.
                m_offset = used + 4;
                return;
            }
            moveTo(next, true);
            m_offset = 4;
            continue;
        }
        if (!Private::entryPasses(m_node.constPtr(), m_offset - 4, used, m_recordBytes, word))
            Private::throwCorruptNode(idOf(m_node), member("advance"));
        if ((word & Node::deletedBit) == 0)
            return;
        m_offset += word & Node::sizeMask;
    }
}

void RecordList::const_Iterator::stepBack()
{
    if (!m_node)
        return;
    const NodePtr startNode = m_node;
    const std::uint32_t startOffset = m_offset;
    const std::int64_t startMoved = m_nodesMoved;
    for (;;) {
        const std::uint32_t used = checkedUsed(member("retreat"));
        // An offset beyond the end position is pulled back to it: 904 in a node with 600 used
        // bytes becomes 604. An empty node gives 4, which leads to the previous node.
        m_offset = std::min(m_offset, used + 4);
        if (m_offset <= 4) {
            const std::uint32_t previous = m_node.constPtr().previous();
            if (previous == noNode) {
                requireChainEnd(false);
                // Before the first record: back to where the step began.
                m_node = startNode;
                m_offset = startOffset;
                m_nodesMoved = startMoved;
                return;
            }
            moveTo(previous, false);
            m_offset = checkedUsed(member("retreat")) + 4;
            continue;
        }
        m_offset = getPreviousOffset();
        std::uint32_t word = 0;
        // getPreviousOffset has already accepted this entry; the call is repeated to fetch the
        // word that holds the deleted bit.
        Private::entryPasses(m_node.constPtr(), m_offset - 4, used, m_recordBytes, word);
        if ((word & Node::deletedBit) == 0)
            return;
    }
}

void RecordList::const_Iterator::advance(std::uint32_t n)
{
    for (std::uint32_t i = 0; i < n; ++i) {
        const bool wasAtRecord = m_tally.get() != nullptr && atRecord();
        stepForward();
        // A step at the end stays there and meets nothing.
        if (wasAtRecord)
            countStep(member("advance"));
    }
}

// Going back would meet records a second time and upset the count, so the tally is dropped for the
// rest of the walk; retreat(0) keeps it.
void RecordList::const_Iterator::retreat(std::uint32_t n)
{
    if (n > 0)
        m_tally = TallyPtr();
    for (std::uint32_t i = 0; i < n; ++i)
        stepBack();
}

std::uint32_t RecordList::const_Iterator::requireRecord(const Lang::FunctionName& function) const
{
    if (!m_node)
        throwNoNode(function);
    const std::uint32_t used = checkedUsed(function);
    if (m_offset >= used)
        LANG_THROW(function, Lang::OutOfRangeException("m_offset", m_offset));
    return used;
}

const unsigned char* RecordList::const_Iterator::get() const
{
    requireRecord(member("get"));
    return m_node.constPtr().payload(m_offset);
}

std::uint32_t RecordList::const_Iterator::getEntryLength() const
{
    const std::uint32_t used = requireRecord(member("getEntryLength"));
    std::uint32_t word = 0;
    if (m_offset < 4 || !Private::entryPasses(m_node.constPtr(), m_offset - 4, used, m_recordBytes, word))
        Private::throwCorruptNode(idOf(m_node), member("getEntryLength"));
    return (word & Node::sizeMask) - Node::entryOverhead;
}

// Also works from the end position, used + 4. From offset 604 the trailer at 596 holds, say, 300;
// the entry there must be 300 bytes long to end at 600, where the current one starts, and the
// result is 304. Without that last comparison a trailer naming some other sound entry would pass.
std::uint32_t RecordList::const_Iterator::getPreviousOffset() const
{
    if (!m_node)
        throwNoNode(member("getPreviousOffset"));
    const std::uint32_t used = checkedUsed(member("getPreviousOffset"));
    // The trailer of the entry before lies just before the current one.
    if (m_offset < 8 || m_offset - 4 > used)
        LANG_THROW(member("getPreviousOffset"), Lang::OutOfRangeException("m_offset", m_offset));
    const Node::ConstView view = m_node.constPtr();
    const std::uint32_t s = view.payloadWord(m_offset - 8);
    std::uint32_t word = 0;
    if (!Private::entryPasses(view, s, used, m_recordBytes, word) || s + (word & Node::sizeMask) != m_offset - 4)
        Private::throwCorruptNode(idOf(m_node), member("getPreviousOffset"));
    return s + 4;
}

RecordList::Location RecordList::const_Iterator::getLocation() const
{
    return Location{0, idOf(m_node), m_offset};
}

bool RecordList::const_Iterator::atRecord() const
{
    return m_node && m_offset < checkedUsed(member("atRecord"));
}

// Nodes are compared by block id, not by pointer. Two iterators without a node must still agree in
// cache and offset.
bool RecordList::const_Iterator::equals(const const_Iterator& other) const
{
    if (m_pCache.get() != other.m_pCache.get() || m_offset != other.m_offset)
        return false;
    if (!m_node || !other.m_node)
        return !m_node && !other.m_node;
    return m_node.getId() == other.m_node.getId();
}

RecordList::Iterator::Iterator(CachePtr cache, NodePtr node, std::uint32_t offset, std::uint32_t recordBytes,
                               std::uint32_t headId, std::uint32_t tailId, TallyPtr tally)
    : const_Iterator(std::move(cache), std::move(node), offset, recordBytes, headId, tailId, std::move(tally))
{
}

RecordList::Iterator::Iterator(const const_Iterator& other) : const_Iterator(other) {}

// Goes through ptr() where the base class uses constPtr(), since the caller may write to the
// bytes.
unsigned char* RecordList::Iterator::get()
{
    requireRecord(Lang::FunctionName::memberOf<Iterator>("get"));
    return m_node.ptr().payload(m_offset);
}

} // namespace Db
