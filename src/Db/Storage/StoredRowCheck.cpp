/*
 * Compares the sizes and page ids in catalogue rows with the page size, the fixed system layouts
 * and the lengths of the two files, without reading a page. The checks are independent of each
 * other and report through fail; those on page ids share isPageOf. Sums of stored numbers are made
 * in 64 bits, so a huge value fails a comparison instead of wrapping past it.
 */
#include "Db/Storage/StoredRowCheck.h"

#include "Db/Storage/BPlusTree.h"
#include "Db/Storage/HeaderPage.h"
#include "Db/Storage/Index.h"
#include "Db/Storage/OpenRules.h"
#include "Db/Storage/RecordList.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"

#include <cassert>
#include <utility>

namespace Db {

namespace {

// Rounds up to whole bytes: 2336 bits give 292, 2337 give 293.
std::uint64_t bytesOf(std::uint32_t bits)
{
    return (std::uint64_t{bits} + 7) / 8;
}

} // namespace

// A number here must equal the recordSize stored in that table's own row, or checkTableRow refuses
// the row; 0 skips that comparison.
std::uint32_t StoredRowCheck::systemRecordBits(std::int32_t tableId) noexcept
{
    switch (tableId) {
    case 1: return 2336;  // __tblTables
    case 2: return 480;   // __tblIndices
    case 3: return 2592;  // __tblTypes
    case 4: return 3264;  // __tblFields
    case 5: return 2272;  // __tblEnumValues
    case 6: return 576;   // __tblDescriptions
    case 7: return 2144;  // __tblCategories
    case 9: return 192;   // __tblFormats
    case 10: return 2208; // __tblGlobals
    case 11: return 288;  // __tblUnits
    case 12: return 2080; // __tblFieldPrinters
    case 13: return 2080; // __tblTypePrinters
    case 14: return 3296; // __tblFormulas
    default: return 0;
    }
}

StoredRowCheck::StoredRowCheck(std::uint32_t pageSize, Rc::Pointer<System::Io::BlockFile> mainFile,
                               Rc::Pointer<System::Io::BlockFile> companionFile)
    : m_pageSize(pageSize), m_pMainFile(std::move(mainFile)),
      m_pCompanionFile(std::move(companionFile))
{
    assert(m_pMainFile && m_pCompanionFile);
}

void StoredRowCheck::checkPageSize() const
{
    if (m_pageSize < minPageSize || m_pageSize > maxPageSize)
        fail("Db::StoredRowCheck::checkPageSize");
}

void StoredRowCheck::checkTableRow(const TableRecord& row) const
{
    constexpr const char* function = "Db::StoredRowCheck::checkTableRow";
    if (row.blockSize != m_pageSize)
        fail(function);
    if (bytesOf(row.recordSize) + RecordList::Node::entryOverhead >
        std::uint64_t{m_pageSize} - RecordList::Node::headerBytes)
        fail(function);
    const std::uint32_t layoutBits = systemRecordBits(row.id);
    if (layoutBits != 0 && row.recordSize != layoutBits)
        fail(function);
    // An empty table may name no pages, as a new one does, so its ends are not looked at.
    if (row.nRecords != 0 &&
        (!isPageOf(*m_pMainFile, row.headId, row.blockSize) || !isPageOf(*m_pMainFile, row.tailId, row.blockSize)))
        fail(function);
}

// keyTypeId is compared as unsigned, so a negative id turns into a large number and is refused
// along with those above the last type.
void StoredRowCheck::checkIndexRow(const IndexRecord& row) const
{
    constexpr const char* function = "Db::StoredRowCheck::checkIndexRow";
    // A tree's pages are as large as its row says: bounded, so that a bent
    // row cannot ask for pages of gigabytes.
    if (row.blockSize > maxPageSize || static_cast<std::uint32_t>(row.keyTypeId) > Index::lastStorageType)
        fail(function);
    if (row.keySize == 0 || std::uint64_t{row.keyOffset} + row.keySize > row.recordSize)
        fail(function);
    // The tree's records are entries: a location, then the key's bytes.
    const auto keyBytes = static_cast<std::uint32_t>(bytesOf(row.keySize));
    // The entry's size is worked out from the key alone: a 33-bit key takes 5 bytes after the
    // location.
    if (!BPlusTree::acceptsShape(row.blockSize, Index::keyPosition + keyBytes, keyBytes, Index::keyPosition))
        fail(function);
    const System::Io::BlockFile& trees = *m_pCompanionFile;
    if (row.nRecords != 0 && (!isPageOf(trees, row.rootId, row.blockSize) || !isPageOf(trees, row.leftId, row.blockSize) ||
                              !isPageOf(trees, row.rightId, row.blockSize)))
        fail(function);
}

void StoredRowCheck::checkIndexOfTable(std::uint32_t indexRecordBits, std::uint32_t keyBitOffset,
                                       std::uint32_t keyBits, const TableRecord& table) const
{
    if (indexRecordBits != table.recordSize || std::uint64_t{keyBitOffset} + keyBits > table.recordSize)
        fail("Db::StoredRowCheck::checkIndexOfTable");
}

// The message names the main file even when the bad row describes a tree in the companion file.
void StoredRowCheck::fail(const char* function) const
{
    LANG_THROW(function, Lang::Exception(openFailure(m_pMainFile->getShownName(), " is corrupt")));
}

// A page takes whole blocks, rounded up: 8192 bytes in 512-byte blocks are 16, so id 90 fails in a
// file of 100 blocks. The header rule goes by object identity and so also covers trees when both
// pointers name one file.
bool StoredRowCheck::isPageOf(const System::Io::BlockFile& file, std::uint32_t id, std::uint32_t pageBytes) const
{
    const std::uint32_t blockSize = file.getBlockSize();
    const std::uint64_t blocksPerPage = (std::uint64_t{pageBytes} + blockSize - 1) / blockSize;
    if (std::uint64_t{id} + blocksPerPage > file.getFileBlockCount())
        return false;
    // The block cache cannot tell the header page from a page of a list or tree.
    return &file != m_pMainFile.get() || id >= HeaderPage::blocksFor(blockSize);
}

} // namespace Db
