#pragma once

// The B+tree of one index, walked from its row's rootId. Entries are the
// 12-byte record location {inMemory, nodeId, offset} and kb key bytes,
// kb = ceil(keySize / 8). Node page, little-endian:
//
//   0 kind (0 leaf, 1 interior)   4 parent id (-1: root)
//   leaf:      8 previous leaf (-1)  12 next leaf (-1)  16 count n
//              20 n entries of kb + 12 bytes
//   interior:  8 key count m  12 K keys of kb bytes  12 + K kb: child count
//              16 + K kb: child ids
//
// With M = (page - 20) / (2 (kb + 4)) and R = (page - 20) / (2 (kb + 12)), K is
// 2M; a non-root leaf holds R to 2R entries, a non-root interior node M - 1
// to 2M keys, an interior root at least one.

#include "RawBlockMap.h"
#include "RawBytes.h"
#include "RawRows.h"

#include <cstdint>
#include <string>
#include <vector>

namespace RawFile {

struct RawEntry {
    std::uint32_t inMemory = 0;    // 0 for a stored record
    std::uint32_t nodeId = 0;      // record-list node
    std::uint32_t offset = 0;      // s + 4 in that node
    std::vector<std::uint8_t> key; // kb key bytes
};

class RawTree {
public:
    // Walks the tree of row in file, claiming its nodes in blocks, checking
    // parents, depths, fill limits, the leaf chain and the key order.
    // Knows only comparison 9 (signed 32-bit). Throws RawFault on the first
    // fault.
    RawTree(const RawBytes& file, RawBlockMap& blocks, const RawIndexRow& row, std::uint32_t pageSize);

    // Entries in tree order.
    const std::vector<RawEntry>& entries() const noexcept { return m_entries; }

    // Key bytes per entry.
    std::uint32_t keyBytes() const noexcept { return m_keyBytes; }

private:
    struct Span {
        std::vector<std::uint8_t> low;  // smallest key of a subtree
        std::vector<std::uint8_t> high; // largest key of a subtree
        bool empty = true;              // no key at all
    };

    Span visit(std::uint32_t id, std::int32_t parent, std::uint32_t depth);
    bool less(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) const;
    void checkLeafChain();
    void fail(const std::string& what) const;

    const RawBytes& m_file;           // the companion file
    RawBlockMap& m_blocks;            // its pages reached
    RawIndexRow m_row;                // the index
    std::uint32_t m_pageSize;         // node bytes
    std::uint32_t m_keyBytes;         // kb
    std::uint64_t m_maxKeys;          // 2M
    std::uint64_t m_minKeys;          // M
    std::uint64_t m_minEntries;       // R
    std::vector<RawEntry> m_entries;  // tree order
    std::vector<std::uint32_t> m_leaves; // leaves met by the walk, in order
};

} // namespace RawFile
