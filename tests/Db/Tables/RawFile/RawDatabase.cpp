/*
 * Loads a database from its bytes into table rows, index rows, record chains and trees, and throws
 * RawFault at the first inconsistency. The header page gives the page size and the row of table 1;
 * the chain of table 1 leads to the other tables' chains, and the chain of table 2 yields the
 * index rows. Trees are built last, because their entries are compared with records of chains
 * already walked. Pages are claimed in a block map per file as they are reached, so two structures
 * on one block are reported.
 */
#include "RawDatabase.h"

#include <set>

namespace RawFile {

namespace {

constexpr std::uint32_t pageSizeBit31 = 0x80000000;
constexpr std::uint64_t headerPageBytes = 1024;
constexpr std::int32_t tablesId = 1;
constexpr std::int32_t indicesId = 2;
constexpr std::int32_t tablesIndexId = 0;
constexpr std::int32_t indicesIndexId = 10;

std::string locationText(std::uint32_t nodeId, std::uint32_t offset)
{
    std::string text = "{";
    text += std::to_string(nodeId);
    text += ", ";
    text += std::to_string(offset);
    text += '}';
    return text;
}

} // namespace

// Both buffers are held by reference, here and in the trees, so the caller must keep them alive as
// long as this object.
RawDatabase::RawDatabase(const RawBytes& main, const RawBytes* companion)
    : m_main(main), m_companion(companion != nullptr ? *companion : main), m_mainBlocks(main, "the main file")
{
    if (companion != nullptr) {
        m_ownCompanionBlocks = std::make_unique<RawBlockMap>(*companion, "the companion file");
        m_companionBlocks = m_ownCompanionBlocks.get();
    } else {
        // With one file, record lists and trees claim in the same map, so a tree node lying on a
        // record-list node is reported too.
        m_companionBlocks = &m_mainBlocks;
    }
    // Claimed before any chain is walked, so a row or link that leads to page 0 or 1 meets the
    // header's blocks.
    m_mainBlocks.claim(0, headerPageBytes, "the header page");
    const std::uint32_t pageWord = main.u32(268);
    if ((pageWord & pageSizeBit31) != 0)
        throw RawFault("page size word " + std::to_string(pageWord) + " has bit 31 set");
    m_pageSize = pageWord;
    // The chain and tree code subtract 12 and 20 from the page size in unsigned arithmetic, which
    // would wrap around for a tiny value.
    if (m_pageSize < 728)
        throw RawFault("page size " + std::to_string(m_pageSize));
    // Must run before readIndexes, which takes its rows from the chain of table 2 created here.
    readTables();
    readIndexes();
    for (const RawIndexRow& index : m_indexes) {
        if (index.nRecords == 0)
            continue;
        auto tree = std::make_unique<RawTree>(m_companion, *m_companionBlocks, index, m_pageSize);
        checkEntries(index, *tree);
        m_trees.emplace(index.id, std::move(tree));
    }
    // Every live record in every index of its table; erased ones in none.
    for (const RawTableRow& table : m_tables) {
        for (const RawIndexRow& index : m_indexes) {
            if (index.tableId != table.id)
                continue;
            std::map<std::pair<std::uint32_t, std::uint32_t>, int> seen;
            // checkEntries has shown that the entries name live records; this counts the other way
            // round. Without a tree, seen stays empty and operator[] yields 0, so an index without
            // entries passes only if its table has no live record. Two entries for one record
            // yield 2 and throw as well.
            if (const RawTree* found = tree(index.id))
                for (const RawEntry& entry : found->entries())
                    ++seen[{entry.nodeId, entry.offset}];
            for (const RawRecord* record : chain(table.id).live())
                if (seen[{record->nodeId, record->offset}] != 1)
                    throw RawFault("index " + std::to_string(index.id) + " holds the record at " +
                                   locationText(record->nodeId, record->offset) + " " +
                                   std::to_string(seen[{record->nodeId, record->offset}]) + " times");
        }
    }
}

void RawDatabase::readTables()
{
    const RawTableRow header = RawTableRow::read(m_main, 280);
    // 292 bytes make 2336 bits. The chain holds its entries to this size, so the row reads below
    // find their 292 bytes without a check of their own.
    if (header.id != tablesId || header.recordSize != tableRowBytes * 8)
        throw RawFault("the header's table row is not that of __tblTables");
    m_chains.emplace(tablesId, std::make_unique<RawRecordChain>(m_main, m_mainBlocks, header, m_pageSize));
    std::set<std::int32_t> ids;
    for (const RawRecord* record : chain(tablesId).live()) {
        RawTableRow row = RawTableRow::read(RawBytes(record->bytes), 0);
        if (!ids.insert(row.id).second)
            throw RawFault("__tblTables holds table " + std::to_string(row.id) + " twice");
        // The header's row replaces the stored one. Its chain is already walked, and a second walk
        // would claim the same blocks again and throw.
        if (row.id == tablesId) {
            m_tables.push_back(header);
            continue;
        }
        m_chains.emplace(row.id, std::make_unique<RawRecordChain>(m_main, m_mainBlocks, row, m_pageSize));
        m_tables.push_back(std::move(row));
    }
    if (ids.count(tablesId) == 0)
        throw RawFault("__tblTables holds no row of its own");
}

void RawDatabase::readIndexes()
{
    const RawIndexRow headerRows[] = {RawIndexRow::read(m_main, 572), RawIndexRow::read(m_main, 632)};
    if (headerRows[0].id != tablesIndexId || headerRows[1].id != indicesIndexId)
        throw RawFault("the header's index rows are not those of indexes 0 and 10");
    const auto indices = m_chains.find(indicesId);
    if (indices == m_chains.end())
        throw RawFault("__tblTables holds no row of __tblIndices");
    std::set<std::int32_t> ids;
    for (const RawRecord* record : indices->second->live()) {
        // The record size of table 2 comes from a stored row, so it is checked before 60 bytes are
        // read from the record.
        if (record->bytes.size() != indexRowBytes)
            throw RawFault("__tblIndices holds records of " + std::to_string(record->bytes.size()) + " bytes");
        RawIndexRow row = RawIndexRow::read(RawBytes(record->bytes), 0);
        if (!ids.insert(row.id).second)
            throw RawFault("__tblIndices holds index " + std::to_string(row.id) + " twice");
        // Swapped in before the table lookup below, so the tableId looked up is the header's.
        if (row.id == tablesIndexId)
            row = headerRows[0];
        else if (row.id == indicesIndexId)
            row = headerRows[1];
        if (m_chains.count(row.tableId) == 0)
            throw RawFault("index " + std::to_string(row.id) + " names table " + std::to_string(row.tableId) +
                           ", which __tblTables does not hold");
        m_indexes.push_back(row);
    }
}

void RawDatabase::checkEntries(const RawIndexRow& index, const RawTree& tree) const
{
    const RawRecordChain& records = chain(index.tableId);
    // Bits to bytes: a keyOffset of 32 puts the key at byte 4 of the record.
    const std::uint64_t keyStart = index.keyOffset / 8;
    for (const RawEntry& entry : tree.entries()) {
        const std::string where = "index " + std::to_string(index.id) + " entry " +
                                  locationText(entry.nodeId, entry.offset);
        if (entry.inMemory != 0)
            throw RawFault(where + ": inMemory " + std::to_string(entry.inMemory));
        const RawRecord* record = records.liveAt(entry.nodeId, entry.offset);
        if (record == nullptr)
            throw RawFault(where + ": names no live record");
        // std::equal is given no end for the record's side, so this bound keeps it inside: 4 key
        // bytes from byte 4 need a record of at least 8.
        if (keyStart + tree.keyBytes() > record->bytes.size())
            throw RawFault(where + ": key lies past the record");
        if (!std::equal(entry.key.begin(), entry.key.end(), record->bytes.begin() + static_cast<std::ptrdiff_t>(keyStart)))
            throw RawFault(where + ": key differs from the record's");
    }
}

const RawRecordChain& RawDatabase::chain(std::int32_t tableId) const
{
    const auto found = m_chains.find(tableId);
    if (found == m_chains.end())
        throw RawFault("no table " + std::to_string(tableId));
    return *found->second;
}

const RawTree* RawDatabase::tree(std::int32_t indexId) const
{
    const auto found = m_trees.find(indexId);
    return found == m_trees.end() ? nullptr : found->second.get();
}

} // namespace RawFile
