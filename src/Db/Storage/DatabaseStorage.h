#pragma once

// The part of a database that the storage engine works in: the page size,
// the main block file (the header page and the record lists) and the
// companion block file (the B+tree pages of every index; the same object
// when the database is one file), the checks of stored catalogue rows
// against them, and the place where an index keeps its row.
//
// Db::Database is one; a storage test makes its own over a temporary file.
//
// Threads: a database and everything reached through it (its block files and
// page caches, tables, indexes, trees, record lists, iterators and row
// objects) are used by one thread at a time. Another thread may take them
// over once the first has stopped, through the caller's own synchronisation.
// The locks inside (of the page caches and pages) keep their own bookkeeping
// whole and promise nothing wider; the reference counts are atomic.

#include "Db/Storage/BuiltinRecords.h"
#include "Db/Storage/IndexRecord.h"
#include "Db/Storage/TableRecord.h"
#include "Lang/TypeName.h"
#include "Rc/IRefCountEx.h"
#include "Rc/Pointer.h"
#include "System/Io/BlockFile.h"
#include "System/Path.h"

#include <cstdint>
#include <map>

namespace Db {

class StoredTable;

class DatabaseStorage : public Rc::IRefCountEx {
public:
    DatabaseStorage(const DatabaseStorage&) = delete;
    DatabaseStorage& operator=(const DatabaseStorage&) = delete;

    // Bytes per page of every record list and B+tree.
    std::uint32_t getPageSize() const noexcept { return m_pageSize; }

    // The block files; null while closed.
    Rc::Pointer<System::Io::BlockFile> getBlockFile() const { return m_pBlockFile; }
    Rc::Pointer<System::Io::BlockFile> getCompanionBlockFile() const { return m_pCompanionBlockFile; }

    // True while a main block file is held.
    bool isOpen() const noexcept { return static_cast<bool>(m_pBlockFile); }

    // The main block file's path; the empty path while closed or for a
    // temporary file.
    System::Path getPath() const;

    // The checks of a stored row of __tblTables or __tblIndices before a
    // table or an index is built over it: each throws Lang::Exception when
    // the row names pages the files cannot hold (Db::Database: with
    // Db::StoredRowCheck); nothing while no block files are held.
    virtual void checkStoredRow(const TableRecord& row) const = 0;
    virtual void checkStoredRow(const IndexRecord& row) const = 0;
    // The same for an index of table whose record size (bits) is not the
    // table's or whose key (offset and width in bits) reaches past the
    // table's record.
    virtual void checkIndexOfTable(const TableRecord& table, std::uint32_t recordBits, std::uint32_t keyBitOffset,
                                   std::uint32_t keyBits) const = 0;

    // Enters table under its id, without a reference: the table leaves in
    // its final release. False for a null table or an id already present,
    // whose entry stays.
    bool registerOpenTable(StoredTable* table);

    // Removes table's entry when the entry is this very table, and commits
    // the table while the main block file is held. Always true; a null
    // table changes nothing.
    bool releaseTable(StoredTable* table);

    // Removes table's entry when the entry is this very table; nothing
    // else. For a table that goes without its final release.
    void forgetOpenTable(const StoredTable* table) noexcept;

    // The open table with that id, counted; null when there is none.
    Rc::Pointer<StoredTable> findOpenTable(std::int32_t tableId) const;

    // Every open table loses its database pointer, so that its final release
    // no longer reaches this database; the map is emptied.
    void detachOpenTables();

    // The built-in records of the system tables, by table id; filled by
    // registerBuiltinRecords.
    const BuiltinRecordMap& getBuiltinRecords() const noexcept { return m_builtinRecords; }

    // __tblTables, where a table's commit writes its row; null while there
    // is none.
    virtual Rc::Pointer<StoredTable> getTableRows() const = 0;

    // Writes an index's row into __tblIndices, in place of the stored row
    // of its id or as a new one; a row without id first takes the next id of
    // the system range. False when the row is refused.
    virtual bool storeIndexRow(IndexRecord& row) = 0;

protected:
    explicit DatabaseStorage(std::uint32_t pageSize) noexcept : m_pageSize(pageSize) {}
    ~DatabaseStorage() = default;

    // The six groups of built-in records: types, enumeration values,
    // fields, units, descriptions and categories.
    void registerBuiltinRecords();

    std::uint32_t m_pageSize;                                 // bytes per page
    Rc::Pointer<System::Io::BlockFile> m_pBlockFile;          // the main block file; null while closed
    Rc::Pointer<System::Io::BlockFile> m_pCompanionBlockFile; // the index pages; null while closed
    BuiltinRecordMap m_builtinRecords;                        // table id -> its built-in record groups
    std::map<std::int32_t, StoredTable*> m_openTables;        // table id -> table in memory; not counted
};

LANG_TYPE_NAME(DatabaseStorage, "class Db::DatabaseStorage")

} // namespace Db
