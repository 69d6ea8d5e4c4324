/*
 * Walks an index's tree depth first from the root, gathering entries and leaves from left to right
 * and checking each node against its parent, its depth and the fill limits. Each visit returns the
 * key range of its subtree, which the parent compares with its separator keys. Once the walk is
 * done, the leaf links are compared with the order in which leaves were met, and the gathered
 * entries are checked for count and key order.
 */
#include "RawTree.h"

#include <cstring>

namespace RawFile {

namespace {

constexpr std::int32_t noNode = -1;
constexpr std::int32_t signed32Comparison = 9;
constexpr std::uint64_t locationBytes = 12;

// Assembles the bytes in little-endian order whatever the host. FF FF FF FF becomes -1 and sorts
// below 0. The key must have at least 4 bytes, which the constructor ensures; bytes beyond the
// fourth play no part in the order.
std::int32_t signedOf(const std::vector<std::uint8_t>& key)
{
    const std::uint32_t bits = std::uint32_t{key[0]} | std::uint32_t{key[1]} << 8 | std::uint32_t{key[2]} << 16 |
                               std::uint32_t{key[3]} << 24;
    return static_cast<std::int32_t>(bits);
}

} // namespace

RawTree::RawTree(const RawBytes& file, RawBlockMap& blocks, const RawIndexRow& row, std::uint32_t pageSize)
    : m_file(file), m_blocks(blocks), m_row(row), m_pageSize(pageSize),
      m_keyBytes(static_cast<std::uint32_t>((std::uint64_t{row.keySize} + 7) / 8))
{
    if (row.comparison != signed32Comparison)
        fail("comparison " + std::to_string(row.comparison) + " is not known to this reader");
    if (m_keyBytes < 4 || m_keyBytes > pageSize)
        fail("key of " + std::to_string(m_keyBytes) + " bytes");
    if (row.blockSize != pageSize)
        fail("blockSize " + std::to_string(row.blockSize) + " is not the page size");
    // For pages of 4096 bytes and 4-byte keys: 4076 / 16 gives 254, so at most 508 keys, and 4076
    // / 32 gives 127, so leaves of 127 to 254 entries. These must be set before visit, which uses
    // all three.
    m_minKeys = (std::uint64_t{pageSize} - 20) / (2 * (std::uint64_t{m_keyBytes} + 4));
    m_maxKeys = 2 * m_minKeys;
    m_minEntries = (std::uint64_t{pageSize} - 20) / (2 * (std::uint64_t{m_keyBytes} + locationBytes));
    visit(row.rootId, noNode, 0);
    checkLeafChain();
    if (m_entries.size() != row.nRecords)
        fail(std::to_string(m_entries.size()) + " entries, nRecords " + std::to_string(row.nRecords));
    // Covers the order inside leaves and across their borders, which visit does not compare entry
    // by entry. Equal neighbours pass only when bMulti is set.
    for (std::size_t i = 1; i < m_entries.size(); ++i) {
        const bool ordered = row.bMulti != 0 ? !less(m_entries[i].key, m_entries[i - 1].key)
                                             : less(m_entries[i - 1].key, m_entries[i].key);
        if (!ordered)
            fail("entry " + std::to_string(i) + " out of key order");
    }
}

RawTree::Span RawTree::visit(std::uint32_t id, std::int32_t parent, std::uint32_t depth)
{
    const std::string node = "node " + std::to_string(id);
    if (depth > m_row.height)
        fail(node + " lies below the height " + std::to_string(m_row.height));
    m_blocks.claim(id, m_pageSize, "index " + std::to_string(m_row.id) + " tree");
    const std::uint64_t base = std::uint64_t{id} * blockBytes;
    const std::int32_t kind = m_file.i32(base);
    // Parent ids are compared as signed values, so the root's -1 matches noNode.
    if (m_file.i32(base + 4) != parent)
        fail(node + ": parent " + std::to_string(m_file.i32(base + 4)) + ", expected " + std::to_string(parent));
    const bool root = parent == noNode;
    Span span;
    if (kind == 0) {
        if (depth != m_row.height)
            fail(node + ": a leaf at depth " + std::to_string(depth));
        const std::uint64_t count = m_file.u32(base + 16);
        // The root is exempt from the minimum, as a small index has a single leaf that may be
        // nearly empty.
        if (count > 2 * m_minEntries || (!root && count < m_minEntries))
            fail(node + ": leaf of " + std::to_string(count) + " entries");
        m_leaves.push_back(id);
        const std::uint64_t entryBytes = locationBytes + m_keyBytes;
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t at = base + 20 + i * entryBytes;
            RawEntry entry;
            entry.inMemory = m_file.u32(at);
            entry.nodeId = m_file.u32(at + 4);
            entry.offset = m_file.u32(at + 8);
            entry.key = m_file.bytes(at + locationBytes, m_keyBytes);
            // Takes the first and last entries as the range without comparing them with those
            // between; the constructor's final pass finds a misplaced one.
            if (span.empty)
                span.low = entry.key;
            span.high = entry.key;
            span.empty = false;
            m_entries.push_back(std::move(entry));
        }
        return span;
    }
    if (kind != 1)
        fail(node + ": kind " + std::to_string(kind));
    // Stops the recursion at the height the row states, so no child is visited below the leaves'
    // level.
    if (depth == m_row.height)
        fail(node + ": an interior node at the leaves' depth");
    const std::uint64_t keys = m_file.u32(base + 8);
    // With M = 254, a non-root node needs 253 to 508 keys; a root may have a single key and two
    // children.
    if (keys > m_maxKeys || keys < (root ? 1 : m_minKeys - 1))
        fail(node + ": interior node of " + std::to_string(keys) + " keys");
    // The key area has its full K slots even when fewer are used, so this position is fixed: 12 +
    // 508 * 4 = 2060 for 4-byte keys in 4096-byte pages.
    const std::uint64_t childCountAt = base + 12 + m_maxKeys * m_keyBytes;
    if (m_file.u32(childCountAt) != keys + 1)
        fail(node + ": child count " + std::to_string(m_file.u32(childCountAt)) + " for " + std::to_string(keys) +
             " keys");
    std::vector<std::uint8_t> previousKey;
    for (std::uint64_t j = 0; j <= keys; ++j) {
        const Span child = visit(m_file.u32(childCountAt + 4 + 4 * j), static_cast<std::int32_t>(id), depth + 1);
        // An empty span has no key bytes, and less would read past the end of its vectors.
        if (child.empty)
            fail(node + ": child " + std::to_string(j) + " holds no key");
        // Child j must lie between key j - 1 and key j. Both bounds are inclusive, so equal keys
        // may stand on either side of a separator. The first child has no lower bound and the last
        // no upper one.
        if (j > 0 && less(child.low, previousKey))
            fail(node + ": child " + std::to_string(j) + " holds a key below key " + std::to_string(j - 1));
        if (j < keys) {
            previousKey = m_file.bytes(base + 12 + j * m_keyBytes, m_keyBytes);
            if (less(previousKey, child.high))
                fail(node + ": child " + std::to_string(j) + " holds a key above key " + std::to_string(j));
        }
        if (span.empty)
            span.low = child.low;
        span.high = child.high;
        span.empty = false;
    }
    return span;
}

void RawTree::checkLeafChain()
{
    // visit appended the leaves from left to right, so front and back are the ends the row must
    // name.
    if (m_leaves.empty() || m_row.leftId != m_leaves.front() || m_row.rightId != m_leaves.back())
        fail("leftId or rightId is not the first or last leaf");
    std::int32_t previous = noNode;
    for (std::size_t i = 0; i < m_leaves.size(); ++i) {
        const std::uint64_t base = std::uint64_t{m_leaves[i]} * blockBytes;
        if (m_file.i32(base + 8) != previous)
            fail("leaf " + std::to_string(m_leaves[i]) + ": previous link " + std::to_string(m_file.i32(base + 8)));
        // The expected neighbour comes from the walk, not from the links, so a link that skips or
        // repeats a leaf is found.
        const std::int32_t next =
            i + 1 < m_leaves.size() ? static_cast<std::int32_t>(m_leaves[i + 1]) : noNode;
        if (m_file.i32(base + 12) != next)
            fail("leaf " + std::to_string(m_leaves[i]) + ": next link " + std::to_string(m_file.i32(base + 12)) +
                 ", expected " + std::to_string(next));
        previous = static_cast<std::int32_t>(m_leaves[i]);
    }
}

bool RawTree::less(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) const
{
    return signedOf(a) < signedOf(b);
}

// Always throws, so code after a failed check may rely on the condition having held.
void RawTree::fail(const std::string& what) const
{
    throw RawFault("index " + std::to_string(m_row.id) + ": " + what);
}

} // namespace RawFile
