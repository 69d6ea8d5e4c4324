#pragma once

// The database file as the storage engine sees it: the page size, the main
// block file (the header page and the record lists) and the companion block
// file (the B+tree pages of every index; the same object when the database
// is one file), opening, creating, flushing and closing them with the header
// page, the checks of stored catalogue rows against them, and the place
// where an index keeps its row.
//
// The main file and its companion are one object when the path carries the
// default extension ("db", in any case), else the companion lies beside the
// main file under that extension.
//
// What stands in the system tables is the derived class's: it sets them up
// or opens them, commits its own parts and lets them go through the hooks
// below, at fixed steps of open, flush and close. Db::Database is one; a
// storage test makes its own over a temporary file.
//
// Threads: a database and everything reached through it (its block files and
// page caches, tables, indexes, trees, record lists, iterators and row
// objects) are used by one thread at a time. Another thread may take them
// over once the first has stopped, through the caller's own synchronisation.
// The locks inside (of the page caches and pages) keep their own bookkeeping
// whole and promise nothing wider; the reference counts are atomic.

#include "Db/Storage/BuiltinRecords.h"
#include "Db/Storage/IndexRecord.h"
#include "Db/Storage/RecordText.h"
#include "Db/Storage/TableRecord.h"
#include "Lang/Strings.h"
#include "Lang/TypeName.h"
#include "Rc/IRefCountEx.h"
#include "Rc/Pointer.h"
#include "System/Io/BlockFile.h"
#include "System/Path.h"

#include <cstdint>
#include <map>

namespace Db {

class HeaderPage;
class StoredTable;
struct DatabaseHeader;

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

    // Opens path with the open parameters of System::Io::BlockFile (an empty
    // path: a temporary main file), leaving the numbers as they were. An
    // empty file gets a new header page and its system tables
    // (createSystemTables); a file that holds a header page is checked and
    // its system tables opened. Throws Lang::Exception:
    //   "Database is already open, close before opening a new file" while a
    //   file is open (the same path too), changing nothing;
    //   "Failed to Open File: " + quoted name (the main file's, as
    //   setShownNames gives it, else its path) + " is too short for a
    //   database" for a file of 1 to 1023 bytes, which stays as it was;
    //   "Failed to Open File: " + quoted name + " was not created by this
    //   application", " was created by a different application version",
    //   " uses an incompatible character set", " unexpected __tblTable ID",
    //   " empty __tblTable", in this order of checks, and " is corrupt" for
    //   stored rows and page sizes no file of this system holds;
    //   "Failed to create/initialize tables" when createSystemTables answers
    //   false.
    // Before the file's files are taken the database stays closed; a failure
    // in the system tables closes it again.
    virtual void open(const System::Path& path, std::uint32_t& disposition, std::uint32_t& access,
                      std::uint32_t& share);

    // From the next open on, the main file and its companion are opened by
    // their file names inside folder, following no link (System::Io::File's
    // open in a folder), instead of by their paths; the paths still name
    // the database (and its messages, unless setShownNames names them).
    // Null: by path again. REQUIRES: folder stays open while the files are.
    void setFolder(const Platform::DirectoryHandle* folder) noexcept { m_pFolder = folder; }

    // From the next open on, the messages of the open and of the files name
    // the main file shown and the companion companionShown, the names the
    // user knows them by (System::Io::BlockFile::getShownName); empty: by
    // their paths' text.
    void setShownNames(Lang::String shown, Lang::String companionShown);

    // Commits the derived class's own parts (commitOwnParts), every open
    // table, __tblIndices and __tblTables, writes their last pages and the
    // header page, and syncs both files to the device. Every step runs;
    // false when no file is open, when the header page cannot be read (then
    // nothing is written) or when a commit or write failed. An exception of
    // a step is thrown after the last step.
    virtual bool flush();

    // Flushes through the virtual flush unless a file is read-only, then
    // detaches the open tables, releases the system tables
    // (releaseSystemTables) and closes the files; nothing while closed.
    // Every step runs; then the first exception of the flush is thrown, or
    // Lang::Exception "Failed to flush database" when it answered false.
    // The GUID text, page size, pointer width and header word 716 stay.
    void doClose();

    // doClose, dropping every exception.
    void close();

    // The database name: all zero while closed.
    const NameText& getName() const noexcept { return m_name; }
    // The header GUID's text; empty until a file was opened.
    const Lang::String& getGuidText() const noexcept { return m_guidText; }

    // The length in bits of a stored pointer: 64 when the header says so,
    // else 32.
    std::int32_t getPointerWidth() const noexcept { return m_pointerWidth; }

    // Where the companion of a main file at path lies: path with the default
    // extension; the empty path when that is path itself (ignoring case) or
    // path is empty (a temporary file), whose main file then holds the
    // index pages too.
    static System::Path companionPath(const System::Path& path);

    // Whether the last open made a new database in an empty file rather
    // than opening a stored one.
    bool openedEmptyFile() const noexcept { return m_openedEmpty; }

    // Throw Lang::Exception "Failed to Open File: " + quoted name + " is
    // corrupt" for a stored row of __tblTables or __tblIndices that names
    // pages the files cannot hold (Db::StoredRowCheck); nothing while no
    // block files are held.
    virtual void checkStoredRow(const TableRecord& row) const;
    virtual void checkStoredRow(const IndexRecord& row) const;
    // The same exception for an index of table whose record size (bits) is
    // not the table's or whose key (offset and width in bits) reaches past
    // the table's record.
    virtual void checkIndexOfTable(const TableRecord& table, std::uint32_t recordBits, std::uint32_t keyBitOffset,
                                   std::uint32_t keyBits) const;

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

    // __tblTables, where a table's commit writes its row, and __tblIndices;
    // null while there is none.
    virtual Rc::Pointer<StoredTable> getTableRows() const = 0;
    virtual Rc::Pointer<StoredTable> getIndexRows() const = 0;

    // Writes an index's row into __tblIndices, in place of the stored row
    // of its id or as a new one; a row without id first takes the next id of
    // the system range. False when the row is refused.
    virtual bool storeIndexRow(IndexRecord& row) = 0;

protected:
    // A closed database with pages of pageSize bytes; its pointer width is
    // 32 bits.
    explicit DatabaseStorage(std::uint32_t pageSize);
    ~DatabaseStorage() = default;

    // Makes the system tables and, for a new file (header null), sets each
    // up with its own row in __tblTables; with a header, opens the tables of
    // an existing file. False when a table cannot be set up or opened; an
    // exception passes through open. Either way the database then lets go
    // of its files. REQUIRES: the block files are held, the header's blocks
    // allocated.
    virtual bool createSystemTables(const DatabaseHeader* header) = 0;

    // Called by open once the system tables of an existing file are open,
    // with the header as read; what it throws passes through open, the file
    // staying open.
    virtual void onFileOpened(const DatabaseHeader& header);

    // The first step of flush: false or an exception fails the flush, whose
    // other steps still run. True by default.
    virtual bool commitOwnParts();

    // What flush stores as the header's description id; by default the one
    // the header held when opened (DatabaseHeader::noDescription for a new
    // file).
    virtual std::int32_t getDescriptionId() const;

    // Lets go of the system tables while the database closes, after the
    // open tables are detached and before the files close; an exception is
    // thrown by doClose after the files closed.
    virtual void releaseSystemTables() = 0;

    // Makes the main block file at path with the open parameters of
    // System::Io::BlockFile, and the companion: the main file itself when
    // path equals path with the default extension (ignoring case) or is
    // empty (a temporary file), else a second block file there with the same
    // parameters. Throws what making a block file throws, and then holds no
    // block file. REQUIRES: no block file is held.
    void openBlockFiles(const System::Path& path, std::uint32_t disposition, std::uint32_t access,
                        std::uint32_t share);

    // Closes the main block file and, when it is another object, the
    // companion; then holds neither.
    void closeBlockFiles();

    // The six groups of built-in records: types, enumeration values,
    // fields, units, descriptions and categories.
    void registerBuiltinRecords();

    std::uint32_t m_pageSize;                                 // bytes per page
    Rc::Pointer<System::Io::BlockFile> m_pBlockFile;          // the main block file; null while closed
    Rc::Pointer<System::Io::BlockFile> m_pCompanionBlockFile; // the index pages; null while closed
    BuiltinRecordMap m_builtinRecords;                        // table id -> its built-in record groups
    std::map<std::int32_t, StoredTable*> m_openTables;        // table id -> table in memory; not counted

private:
    // The create steps (for the file at path) and the open steps of open,
    // over the block files made and their header page.
    void createFile(const System::Path& path, const Rc::Pointer<System::Io::BlockFile>& main,
                    const Rc::Pointer<System::Io::BlockFile>& companion, HeaderPage& header);
    void openFile(const Rc::Pointer<System::Io::BlockFile>& main, const Rc::Pointer<System::Io::BlockFile>& companion,
                  HeaderPage& header);
    // createSystemTables; on false or an exception the database lets go of
    // its files first, and false throws "Failed to create/initialize tables".
    void setUpSystemTables(const DatabaseHeader* header);
    // Detaches the open tables and closes the block files.
    void dropFiles();

    NameText m_name;                                      // the database name; all zero while closed
    Lang::String m_guidText;                              // the header GUID's text; empty until a file is opened
    std::int32_t m_pointerWidth{32};                      // bits of a pointer: 32 or 64
    const Platform::DirectoryHandle* m_pFolder = nullptr; // where open opens its files; null: by path
    Lang::String m_shown;                                 // the main file in messages; empty: its path
    Lang::String m_companionShown;                        // the companion in messages; empty: its path
    bool m_openedEmpty = false;                           // the last open set up an empty file
    std::uint32_t m_headerWord716{0};                     // header bytes 716-719, carried as read
    std::int32_t m_descriptionId;                         // the header's description id, carried as read
};

LANG_TYPE_NAME(DatabaseStorage, "class Db::DatabaseStorage")

} // namespace Db
