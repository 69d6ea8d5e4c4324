/*
 * Walks a table's linked node pages once, in the constructor, and copies the entries out, erased
 * ones included. Each node's links and used-byte count are checked around a scan of its packed
 * entries, and the live total is compared with the row at the end. Lookups afterwards use only the
 * copied records and a map from location to index, so the file bytes are no longer needed.
 */
#include "RawRecordChain.h"

namespace RawFile {

namespace {

constexpr std::uint32_t erasedBit = 0x80000000;
constexpr std::uint64_t nodeHeaderBytes = 12;
// The size word before the record and the trailer after it, 4 bytes each.
constexpr std::uint64_t entryOverhead = 8;

} // namespace

RawRecordChain::RawRecordChain(const RawBytes& file, RawBlockMap& blocks, const RawTableRow& row,
                               std::uint32_t pageSize)
{
    const std::string table = "table " + std::to_string(row.id);
    if (row.blockSize != pageSize)
        throw RawFault(table + ": blockSize " + std::to_string(row.blockSize) + " is not the page size");
    if ((row.headId == noPage) != (row.tailId == noPage))
        throw RawFault(table + ": only one of headId and tailId is set");
    // Rounded up to whole bytes, widened first so that adding 7 cannot overflow: 128 bits give 16
    // bytes and entries of 24.
    const std::uint64_t recordBytes = (std::uint64_t{row.recordSize} + 7) / 8;
    std::uint32_t previous = noPage;
    std::uint32_t live = 0;
    for (std::uint32_t id = row.headId; id != noPage;) {
        const std::string node = table + " node " + std::to_string(id);
        // Also ends circular chains: a link back to a node already walked claims its blocks twice
        // and throws.
        blocks.claim(id, pageSize, table + " record list");
        m_nodes.push_back(id);
        const std::uint64_t base = std::uint64_t{id} * blockBytes;
        if (file.u32(base) != previous)
            throw RawFault(node + ": previous link " + std::to_string(file.u32(base)) + ", expected " +
                           std::to_string(previous));
        const std::uint64_t used = file.u32(base + 8);
        // A page of 4096 bytes leaves 4084 for the payload.
        if (used > pageSize - nodeHeaderBytes)
            throw RawFault(node + ": " + std::to_string(used) + " bytes used");
        for (std::uint64_t s = 0; s < used;) {
            const std::string entry = node + " entry " + std::to_string(s);
            if (used - s < entryOverhead)
                throw RawFault(entry + ": runs past the bytes used");
            const std::uint32_t word = file.u32(base + nodeHeaderBytes + s);
            const std::uint64_t length = word & ~erasedBit;
            // Sizes are fixed per table, so a passing entry moves s forward by at least 8 and the
            // loop ends.
            if (length != recordBytes + entryOverhead)
                throw RawFault(entry + ": size " + std::to_string(length) + " for records of " +
                               std::to_string(recordBytes) + " bytes");
            if (length > used - s)
                throw RawFault(entry + ": runs past the bytes used");
            // The trailer repeats s. For the second 16-byte record s is 24, and the word at
            // payload offset 44 must be 24.
            if (file.u32(base + nodeHeaderBytes + s + length - 4) != s)
                throw RawFault(entry + ": trailer " + std::to_string(file.u32(base + nodeHeaderBytes + s + length - 4)));
            RawRecord record;
            record.nodeId = id;
            record.offset = static_cast<std::uint32_t>(s + 4);
            record.erased = (word & erasedBit) != 0;
            record.bytes = file.bytes(base + nodeHeaderBytes + s + 4, recordBytes);
            if (!record.erased)
                ++live;
            // Stores an index, not a pointer, since m_records may still move as it grows. The
            // current size is the position the record takes on the next line.
            m_byLocation.emplace(std::make_pair(id, record.offset), m_records.size());
            m_records.push_back(std::move(record));
            s += length;
        }
        const std::uint32_t next = file.u32(base + 4);
        // A table without records has both ids unset and never enters the loop, so this check
        // needs at least one node.
        if (next == noPage && id != row.tailId)
            throw RawFault(node + ": the last node, but tailId is " + std::to_string(row.tailId));
        previous = id;
        id = next;
    }
    if (live != row.nRecords)
        throw RawFault(table + ": " + std::to_string(live) + " live entries, nRecords " +
                       std::to_string(row.nRecords));
}

const RawRecord* RawRecordChain::liveAt(std::uint32_t nodeId, std::uint32_t offset) const
{
    // An erased record keeps its map entry, so finding the location is not enough.
    const auto at = m_byLocation.find({nodeId, offset});
    if (at == m_byLocation.end() || m_records[at->second].erased)
        return nullptr;
    return &m_records[at->second];
}

std::vector<const RawRecord*> RawRecordChain::live() const
{
    std::vector<const RawRecord*> result;
    // The pointers aim into m_records, which is filled only by the constructor; they last as long
    // as the chain object.
    for (const RawRecord& record : m_records)
        if (!record.erased)
            result.push_back(&record);
    return result;
}

} // namespace RawFile
