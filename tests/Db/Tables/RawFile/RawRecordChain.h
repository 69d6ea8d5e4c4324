#pragma once

// The record list of one table, walked from its row's headId along the next
// links. Node page, little-endian:
//
//   0 previous node id (0xFFFFFFFF: first)   8 bytes used in the payload
//   4 next node id (0xFFFFFFFF: last)       12 payload: entries packed from 0
//
// Entry at payload offset s: a size word (bits 0-30 record bytes + 8, bit 31
// erased), the record's bytes, then s again. A record's location is
// {0, node id, s + 4}.

#include "RawBlockMap.h"
#include "RawBytes.h"
#include "RawRows.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace RawFile {

struct RawRecord {
    std::uint32_t nodeId = 0;         // node holding it
    std::uint32_t offset = 0;         // s + 4
    bool erased = false;              // bit 31 of the size word
    std::vector<std::uint8_t> bytes;  // the record
};

class RawRecordChain {
public:
    // Walks the chain of row in file, claiming its nodes in blocks, checking
    // the links, the used bytes, every entry's size word and trailer, and
    // that the live entries number nRecords. Throws RawFault on the first
    // fault.
    RawRecordChain(const RawBytes& file, RawBlockMap& blocks, const RawTableRow& row, std::uint32_t pageSize);

    // Every entry, live and erased, in chain order.
    const std::vector<RawRecord>& records() const noexcept { return m_records; }

    // The live record at {nodeId, offset}; null when there is none.
    const RawRecord* liveAt(std::uint32_t nodeId, std::uint32_t offset) const;

    // Live records in chain order.
    std::vector<const RawRecord*> live() const;

    // Nodes in chain order.
    const std::vector<std::uint32_t>& nodes() const noexcept { return m_nodes; }

private:
    std::vector<RawRecord> m_records;                               // every entry
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::size_t> m_byLocation; // location -> entry
    std::vector<std::uint32_t> m_nodes;                             // the chain
};

} // namespace RawFile
