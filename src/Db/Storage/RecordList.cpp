/*
 * Keeps a table's records in chained pages reached through a block cache, with the head and tail
 * nodes pinned. Construction either takes up a stored chain or starts without nodes and feeds
 * built-in records through append. The Location that append returns is what update, erase and
 * makeIterator take back: getNode finds the page, and locate tests the offset against the entry
 * stored there. append and erase keep the tally that walks from begin are held to. A table record
 * describes the current chain only after saveToTableRecord has run.
 */
#include "Db/Storage/RecordList.h"

#include "Db/Storage/Private/RecordListChecks.h"
#include "Lang/Exception.h"
#include "Lang/NullPointerException.h"
#include "Lang/OutOfRangeException.h"
#include "Lang/Throw.h"

#include <algorithm>
#include <string>
#include <utility>

namespace Db {

namespace {

constexpr std::uint32_t noNode = System::Io::BlockFile::noBlock;
constexpr std::uint32_t cacheBuckets = 8;

Lang::FunctionName member(const char* name)
{
    return Lang::FunctionName::memberOf<RecordList>(name);
}

std::uint32_t idOf(const RecordList::NodePtr& node)
{
    return node ? static_cast<std::uint32_t>(node.getId()) : noNode;
}

// Record length in bytes for a size in bits, computed so that no size wraps.
std::uint32_t bytesOf(std::uint32_t bits)
{
    // Rounds up to whole bytes: 9 bits give (9 + 7) / 8 = 2.
    return static_cast<std::uint32_t>((std::uint64_t{bits} + 7) / 8);
}

// Refuses a record that cannot fit an empty node, so that append never meets
// one and the payload size cannot underflow.
void requireFit(std::uint32_t blockSize, std::uint32_t recordBytes)
{
    // Signed 64-bit arithmetic lets a block smaller than the header compare correctly: a block
    // size of 8 leaves -4, which refuses even an empty record with its 8 bytes of overhead.
    if (std::int64_t{recordBytes} + RecordList::Node::entryOverhead >
        std::int64_t{blockSize} - RecordList::Node::headerBytes)
        LANG_THROW(member("RecordList"),
                   Lang::Exception("Records of " + std::to_string(recordBytes) +
                                   " bytes do not fit record list nodes of " + std::to_string(blockSize) +
                                   " bytes"));
}

} // namespace

RecordList::RecordList(Rc::Pointer<System::Io::BlockFile> blockFile, const TableRecord& table,
                       const BuiltinRecordMap* builtins)
    : m_blockSize(table.blockSize), m_payloadBytes(0), m_recordBytes(bytesOf(table.recordSize)),
      m_pTally(new Tally{table.nRecords, 0})
{
    // Must come before the subtraction below, which would wrap for a block shorter than the node
    // header.
    requireFit(m_blockSize, m_recordBytes);
    m_payloadBytes = m_blockSize - Node::headerBytes;
    m_pCache = CachePtr(new System::Io::BlockFileCache(m_blockSize, cacheBuckets, std::move(blockFile)));

    if (m_pTally->records > 0) {
        if (table.headId != noNode && table.tailId != noNode) {
            m_head = getNode(table.headId);
            m_tail = getNode(table.tailId);
            // The chain must end at both pinned nodes.
            const Lang::FunctionName function = member("RecordList");
            // These two calls also refuse a page without bytes, so they precede the link reads,
            // which go straight through the page pointer.
            Private::checkedUsed(m_head.constPtr(), table.headId, m_payloadBytes, function);
            Private::checkedUsed(m_tail.constPtr(), table.tailId, m_payloadBytes, function);
            if (m_head.constPtr().previous() != noNode)
                Private::throwCorruptNode(table.headId, function);
            if (m_tail.constPtr().next() != noNode)
                Private::throwCorruptNode(table.tailId, function);
        }
        return;
    }
    // A record length of zero would divide by zero when the groups are counted below.
    if (builtins == nullptr || m_recordBytes == 0)
        return;
    const auto found = builtins->find(table.id);
    if (found == builtins->end())
        return;
    for (const BuiltinRecordGroup& group : found->second) {
        const auto* records = static_cast<const unsigned char*>(group.records);
        // A partial record at the end of a group is dropped: 25 bytes of 10-byte records give 2.
        // The tally starts at zero here and append raises it for each one.
        const std::size_t count = group.bytes / m_recordBytes;
        for (std::size_t i = 0; i < count; ++i)
            append(records + i * m_recordBytes, table.recordSize);
    }
}

RecordList::~RecordList() = default;

RecordList::NodePtr RecordList::getNode(std::uint32_t id)
{
    if (id == noNode)
        LANG_THROW(member("getNode"), Lang::Exception("Attempted to get node with invalid block id"));
    if (m_pCache.get() == nullptr)
        return NodePtr();
    return NodePtr(m_pCache->getBlock(id));
}

RecordList::NodePtr RecordList::newNode()
{
    NodePtr node(m_pCache->newBlock());
    // A refused allocation leaves no page: writing the header throws.
    const Node header = node.ptr();
    header.setPrevious(noNode);
    header.setNext(noNode);
    header.setUsed(0);
    return node;
}

RecordList::Location RecordList::append(const void* record, std::uint32_t bits)
{
    const Location nowhere{0, noNode, noNode};
    if (record == nullptr || m_pCache.get() == nullptr)
        return nowhere;
    // A shorter record keeps its own length in its entry, and a longer one is cut to the list's
    // record length.
    const std::uint32_t length = std::min(m_recordBytes, bytesOf(bits));
    const std::uint32_t size = length + Node::entryOverhead;

    // The entry goes into the tail while it has room, else into a new node
    // that is linked only once the entry is written.
    NodePtr target = m_tail;
    bool linkNew = !target;
    if (!linkNew) {
        const std::uint32_t used =
            Private::checkedUsed(target.constPtr(), idOf(target), m_payloadBytes, member("append"));
        // The subtraction cannot wrap, because checkedUsed has bounded used. With 64-byte blocks
        // the payload is 52 bytes; after two 18-byte entries 16 remain, so a third one needs a new
        // node.
        linkNew = m_payloadBytes - used < size;
    }
    if (linkNew) {
        target = newNode();
        if (m_tail)
            target.ptr().setPrevious(idOf(m_tail));
    }

    const Node node = target.ptr();
    const std::uint32_t s = node.view().used();
    node.setPayloadWord(s, size);
    std::memcpy(node.payload(s + 4), record, length);
    node.setPayloadWord(s + 4 + length, s);
    // Raised last, once size word, record and trailer are in place, because used is what makes the
    // entry count as part of the node.
    node.setUsed(s + size);

    if (linkNew) {
        // The old tail must get its next link before m_tail moves on. Without a tail the new node
        // becomes both ends of the chain.
        if (m_tail)
            m_tail.ptr().setNext(idOf(target));
        else
            m_head = target;
        m_tail = target;
    }
    ++m_pTally->records;
    ++m_pTally->changes;
    return Location{0, idOf(target), s + 4};
}

std::uint32_t RecordList::locate(const NodePtr& node, const Location& location, const char* function) const
{
    const std::uint32_t used =
        Private::checkedUsed(node.constPtr(), location.nodeId, m_payloadBytes, member(function));
    std::uint32_t word = 0;
    // The lower bound on the offset is tested before 4 is subtracted, which would wrap otherwise.
    // Offset 22 names the entry at s = 18. A deleted entry passes too; its bit stays in the
    // returned word, and callers decide what it means.
    if (location.offset >= used || location.offset < 4 ||
        !Private::entryPasses(node.constPtr(), location.offset - 4, used, m_recordBytes, word))
        LANG_THROW(member(function), Lang::OutOfRangeException("location.offset", location.offset));
    return word;
}

RecordList::StoredEntry RecordList::storedEntry(const Location& location)
{
    if (location.inMemory != 0)
        LANG_THROW(member("update"), Lang::Exception("Attempted to update a non-file record!"));
    NodePtr node = getNode(location.nodeId);
    const std::uint32_t word = locate(node, location, "update");
    if ((word & Node::deletedBit) != 0)
        LANG_THROW(member("update"), Lang::Exception("Attempted to update a deleted record!"));
    // Cannot wrap, since locate accepts no entry smaller than the overhead: a size of 18 gives a
    // record of 10 bytes.
    return StoredEntry(std::move(node), location.offset, (word & Node::sizeMask) - Node::entryOverhead);
}

void RecordList::StoredEntry::write(const void* record) const
{
    if (!holds(record))
        std::memcpy(m_node.ptr().payload(m_offset), record, m_length);
}

void RecordList::update(const void* record, const Location& location)
{
    // The location is resolved before the record pointer is looked at, so a bad location is
    // reported first even when the record is null.
    const StoredEntry entry = storedEntry(location);
    if (record == nullptr)
        LANG_THROW(member("update"), Lang::NullPointerException(std::string("Record pointer is NULL")));
    entry.write(record);
}

void RecordList::erase(const Location& location)
{
    if (location.inMemory != 0)
        LANG_THROW(member("erase"), Lang::Exception("Attempted to erase a non-file record!"));
    const NodePtr node = getNode(location.nodeId);
    const std::uint32_t word = locate(node, location, "erase");
    // Erasing twice is ignored: the count must fall once.
    if ((word & Node::deletedBit) != 0)
        return;
    // Only the top bit changes. The size and trailer stay valid, so neighbouring entries can still
    // be reached across the deleted one.
    node.ptr().setPayloadWord(location.offset - 4, word | Node::deletedBit);
    // The count came from the table record and may be lower than the number of live entries; the
    // test keeps it from wrapping below zero.
    if (m_pTally->records > 0)
        --m_pTally->records;
    ++m_pTally->changes;
}

bool RecordList::flush()
{
    return m_pCache.get() != nullptr && m_pCache->flush();
}

RecordList::Iterator RecordList::begin()
{
    // Offset 4 is the first entry of a node (s = 0). Passing the tally makes this a counted walk,
    // unlike the iterators from end and makeIterator.
    return Iterator(m_pCache, m_head, 4, m_recordBytes, idOf(m_head), idOf(m_tail), m_pTally);
}

RecordList::Iterator RecordList::end()
{
    if (!m_tail)
        return Iterator(m_pCache, NodePtr(), 4, m_recordBytes);
    const std::uint32_t used = Private::checkedUsed(m_tail.constPtr(), idOf(m_tail), m_payloadBytes, member("end"));
    // One entry start past the used bytes: with 36 in use the offset is 40, the one the next
    // record appended to this node would get.
    return Iterator(m_pCache, m_tail, used + 4, m_recordBytes, idOf(m_head), idOf(m_tail));
}

RecordList::Iterator RecordList::makeIterator(const Location& location)
{
    NodePtr node = getNode(location.nodeId);
    if (node) {
        const std::uint32_t used =
            Private::checkedUsed(node.constPtr(), location.nodeId, m_payloadBytes, member("makeIterator"));
        // An offset at or past the used bytes is not refused here but left to the iterator, which
        // steps on from it.
        if (location.offset < used)
            locate(node, location, "makeIterator");
    }
    return Iterator(m_pCache, std::move(node), location.offset, m_recordBytes, idOf(m_head), idOf(m_tail));
}

void RecordList::saveToTableRecord(TableRecord& table) const
{
    table.blockSize = m_blockSize;
    // The size goes back in whole bytes, so a table opened with 9-bit records is saved with 16.
    table.recordSize = m_recordBytes * 8;
    table.nRecords = m_pTally->records;
    table.headId = idOf(m_head);
    table.tailId = idOf(m_tail);
}

} // namespace Db
