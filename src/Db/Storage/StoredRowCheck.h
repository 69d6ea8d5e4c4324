#pragma once

// The checks that a database's stored catalogue rows must pass before a
// record list or a B+tree is built over them: nothing read from a file is
// trusted. Each failure throws Lang::Exception "Failed to Open File: ", the
// main file's name (System::Io::BlockFile::getShownName) quoted and " is
// corrupt".
//
// The checks inside pages (record-list entries, B+tree counts and links)
// belong to the record list and the B+tree; these cover what a row claims
// about the pages before any page is read.

#include "Db/Storage/IndexRecord.h"
#include "Db/Storage/TableRecord.h"
#include "Rc/Pointer.h"
#include "System/Io/BlockFile.h"

#include <cstdint>

namespace Db {

class StoredRowCheck {
public:
    // The page sizes a stored header may name: at least the header's length,
    // at most 1 MiB.
    static constexpr std::uint32_t minPageSize = 728;
    static constexpr std::uint32_t maxPageSize = 1u << 20;

    // The record size in bits of the system table tableId (2336 for
    // __tblTables, 480 for __tblIndices, ...); 0 for any other id.
    static std::uint32_t systemRecordBits(std::int32_t tableId) noexcept;

    // Checks for the database with pages of pageSize bytes, whose record
    // lists lie in mainFile and whose index trees lie in companionFile (the
    // same object when the database is one file).
    // REQUIRES: both files not null.
    StoredRowCheck(std::uint32_t pageSize, Rc::Pointer<System::Io::BlockFile> mainFile,
                   Rc::Pointer<System::Io::BlockFile> companionFile);

    // The page size lies in [minPageSize, maxPageSize].
    void checkPageSize() const;

    // blockSize is the page size; a record and its 8 bytes of entry overhead
    // fit a record-list node; a system table's recordSize is its layout's;
    // with records, headId and tailId name whole pages of the main file
    // after the header page.
    void checkTableRow(const TableRecord& row) const;

    // blockSize is at most maxPageSize; keyTypeId is a storage type (0-15); the
    // key lies inside the record and the B+tree takes entries of its size;
    // with entries, rootId, leftId and rightId name whole pages of the
    // companion file (after the header page when it is the main file).
    void checkIndexRow(const IndexRecord& row) const;

    // An index that table attaches describes that table's records: its
    // record size is the table's and its key lies inside the record.
    void checkIndexOfTable(std::uint32_t indexRecordBits, std::uint32_t keyBitOffset, std::uint32_t keyBits,
                           const TableRecord& table) const;

    // Throws the corrupt-file exception from function.
    [[noreturn]] void fail(const char* function) const;

private:
    // True when id names a whole page of pageBytes bytes inside file and,
    // in the main file, not the header page's blocks.
    bool isPageOf(const System::Io::BlockFile& file, std::uint32_t id, std::uint32_t pageBytes) const;

    std::uint32_t m_pageSize;                           // bytes per page of every list and tree
    Rc::Pointer<System::Io::BlockFile> m_pMainFile;     // header page and record lists
    Rc::Pointer<System::Io::BlockFile> m_pCompanionFile; // index trees; may be m_pMainFile
};

} // namespace Db
