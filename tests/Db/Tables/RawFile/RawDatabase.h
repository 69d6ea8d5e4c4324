#pragma once

// A database file read from its bytes alone. The header page fills blocks 0
// and 1 of the main file; the record lists lie in the main file and the
// B+trees in the companion (the main file itself when there is one file).
// Header, little-endian:
//
//     0 magic FF FC FF EF   4 version   8 character set   12 name (256)
//   268 page size (bit 31 clear)   272 8 reserved bytes
//   280 table row of __tblTables   572 index row of index 0
//   632 index row of index 10      692, 696 reserved words   700 GUID (16)
//   716 carried word   720 description id   724 flags
//
// The header's rows are the ones that count for __tblTables and for
// indexes 0 and 10; every other table and index comes from its row in
// __tblTables or __tblIndices.

#include "RawBlockMap.h"
#include "RawBytes.h"
#include "RawRecordChain.h"
#include "RawRows.h"
#include "RawTree.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace RawFile {

class RawDatabase {
public:
    // Reads and checks the database in main, whose trees lie in companion
    // (null: in main). Every chain and every tree with entries is walked;
    // every entry must name a live record of its table with the same key
    // bytes, and every live record must appear once in each index of its
    // table. Throws RawFault on the first fault.
    RawDatabase(const RawBytes& main, const RawBytes* companion);
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    std::uint32_t pageSize() const noexcept { return m_pageSize; }

    // Table rows in the order of __tblTables, the header's row for id 1.
    const std::vector<RawTableRow>& tables() const noexcept { return m_tables; }
    // Index rows in the order of __tblIndices, the header's for 0 and 10.
    const std::vector<RawIndexRow>& indexes() const noexcept { return m_indexes; }

    // The record list of a table; throws RawFault for an unknown id.
    const RawRecordChain& chain(std::int32_t tableId) const;
    // The tree of an index with entries; null for an index without.
    const RawTree* tree(std::int32_t indexId) const;

    // The blocks the pages reached cover in each file.
    const RawBlockMap& mainBlocks() const noexcept { return m_mainBlocks; }
    const RawBlockMap& companionBlocks() const noexcept { return *m_companionBlocks; }

private:
    void readTables();
    void readIndexes();
    void checkEntries(const RawIndexRow& index, const RawTree& tree) const;

    const RawBytes& m_main;                                  // header and record lists
    const RawBytes& m_companion;                             // trees
    RawBlockMap m_mainBlocks;                                // pages reached in m_main
    std::unique_ptr<RawBlockMap> m_ownCompanionBlocks;       // pages reached in a second file
    RawBlockMap* m_companionBlocks;                          // pages reached in m_companion
    std::uint32_t m_pageSize = 0;                            // from the header
    std::vector<RawTableRow> m_tables;                       // __tblTables order
    std::vector<RawIndexRow> m_indexes;                      // __tblIndices order
    std::map<std::int32_t, std::unique_ptr<RawRecordChain>> m_chains; // by table id
    std::map<std::int32_t, std::unique_ptr<RawTree>> m_trees; // by index id
};

} // namespace RawFile
