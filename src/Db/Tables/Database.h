#pragma once

// One database file in use. It owns the block files, the header page and the
// system tables, and hands them to every other part of the library.
//
// The main block file holds the header page and the record lists; the
// companion block file holds the B+tree pages of every index. They are one
// object when the path carries the default extension ("db", in any case),
// else the companion lies beside the main file under that extension.
//
// Threads: a database and everything reached through it (its block files and
// page caches, tables, indexes, trees, record lists, iterators and row
// objects) are used by one thread at a time. Another thread may take them
// over once the first has stopped, through the caller's own synchronisation.
// The locks inside (of the page caches and pages, of the type and global
// tables' lookups) keep their own bookkeeping whole and promise nothing
// wider; the reference counts are atomic.

#include "Db/Storage/BuiltinRecords.h"
#include "Db/Storage/DatabaseStorage.h"
#include "Db/Storage/RecordText.h"
#include "Lang/Strings.h"
#include "Lang/TypeName.h"
#include "Rc/Pointer.h"
#include "System/Io/BlockFile.h"
#include "System/Path.h"

#include <cstdint>
#include <map>

namespace Db {

class CategoryTable;
class DescriptionTable;
class EnumValueTable;
class FieldPrinterTable;
class FieldTable;
class FormatTable;
class FormulaTable;
class GlobalTable;
class IndexTable;
class Table;
class TableTable;
class TypePrinterTable;
class TypeTable;
class UnitTable;
struct DatabaseHeader;

class Description;
class HeaderPage;
class Type;
struct IndexRecord;
struct TableRecord;

class Database : public DatabaseStorage {
public:
    // The header's length in bytes: the smallest page a database accepts.
    static constexpr std::uint32_t headerBytes = 728;

    // A closed database whose record lists and B+trees use pages of pageSize
    // bytes; its pointer width is 32 bits. Throws Lang::Exception "Database
    // block size specified too small" when pageSize is below headerBytes.
    explicit Database(std::uint32_t pageSize);

    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Registers the built-in records.
    void onCreate() override;
    // close: the last reference closes the database, dropping every
    // exception.
    void onFinalRelease() override;

    // Opens path with the open parameters of System::Io::BlockFile (an empty
    // path: a temporary main file), leaving the numbers as they were. An
    // empty file gets a new header page and the thirteen system tables; a
    // file that holds a header page is checked and its system tables opened.
    // Throws Lang::Exception:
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
    //   "Failed to create/initialize tables" when a system table cannot be
    //   set up or opened (a missing row of __tblFieldPrinters,
    //   __tblTypePrinters, __tblGlobals or __tblFormulas is created).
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

    // Commits the description, every open table, __tblIndices and
    // __tblTables, writes their last pages and the header page, and syncs
    // both files to the device. Every step runs; false when no file is open,
    // when the header page cannot be read (then nothing is written) or when
    // a commit or write failed. An exception of a step is thrown after the
    // last step.
    virtual bool flush();

    // Flushes through the virtual flush unless a file is read-only, then
    // detaches the open tables, releases the system tables and closes the
    // files; nothing while closed. Every step runs; then the first exception
    // of the flush is thrown, or Lang::Exception "Failed to flush database"
    // when it answered false. The description, GUID text, page size, pointer
    // width and header word 716 stay.
    void doClose();

    // doClose, dropping every exception.
    void close();

    // A new table named name of type, with id tableId (noId: the next id of
    // __tblTables in the range of the type's category), its row inserted
    // into __tblTables and registered as open. Null for an empty name, a
    // null type, a closed database or a refused row. Throws what
    // Table::setType throws.
    Rc::Pointer<Table> createTable(const NameText& name, const Rc::Pointer<Type>& type, std::int32_t tableId);

    // The database name: all zero while closed.
    const NameText& getName() const noexcept { return m_name; }
    // The header GUID's text; empty until a file was opened.
    const Lang::String& getGuidText() const noexcept { return m_guidText; }
    // The database's own description; null when it has none.
    Rc::Pointer<Description> getDescription() const;

    // Throw Lang::Exception "Failed to Open File: " + quoted name + " is
    // corrupt" for a stored row of __tblTables or __tblIndices that names
    // pages the files cannot hold (Db::StoredRowCheck); nothing while no
    // block files are held.
    void checkStoredRow(const TableRecord& row) const override;
    void checkStoredRow(const IndexRecord& row) const override;
    // The same exception for an index of table whose record size (bits) is
    // not the table's or whose key (offset and width in bits) reaches past
    // the table's record.
    void checkIndexOfTable(const TableRecord& table, std::uint32_t recordBits, std::uint32_t keyBitOffset,
                           std::uint32_t keyBits) const override;

    // Into __tblIndices (the system range gives a new row its id). Throws
    // Lang::NullPointerException while the database has no __tblIndices.
    bool storeIndexRow(IndexRecord& row) override;
    // m_pTableTable.
    Rc::Pointer<StoredTable> getTableRows() const override;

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

    // The open table with that id, counted; null when there is none. Every
    // table a database holds open is a Db::Table.
    Rc::Pointer<Table> findOpenTable(std::int32_t tableId) const;

    // The system tables; null while closed and while they are released.
    // __tblTypePrinters has no getter.
    Rc::Pointer<TableTable> getTableTable() const;
    Rc::Pointer<IndexTable> getIndexTable() const;
    Rc::Pointer<TypeTable> getTypeTable() const;
    Rc::Pointer<FieldTable> getFieldTable() const;
    Rc::Pointer<FieldPrinterTable> getFieldPrinterTable() const;
    Rc::Pointer<UnitTable> getUnitTable() const;
    Rc::Pointer<EnumValueTable> getEnumValueTable() const;
    Rc::Pointer<DescriptionTable> getDescriptionTable() const;
    Rc::Pointer<CategoryTable> getCategoryTable() const;
    Rc::Pointer<FormatTable> getFormatTable() const;
    Rc::Pointer<GlobalTable> getGlobalTable() const;
    Rc::Pointer<FormulaTable> getFormulaTable() const;

protected:
    ~Database();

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

    // Makes the thirteen system tables and, for a new file (header null),
    // sets each up from the built-in catalogue with its own row in
    // __tblTables, committing each but __tblTables at once and __tblTables
    // last; then raises __tblIndices' counters past the stored index ids.
    // False when a table cannot be set up or its row is refused. Throws
    // Lang::Exception "Failed to create Table Table" ... "Failed to create
    // Formulas Table" when a table object cannot be made. With a header,
    // opens the tables of an existing file instead (openSystemTables).
    // REQUIRES: the block files are held, the header's blocks allocated.
    bool createSystemTables(const DatabaseHeader* header);

    // Empties the type cache and lets go of the system tables, in the order
    // globals, categories, descriptions, enum values, fields, units, types,
    // formats, indices, tables, type printers, field printers, formulas;
    // every getter gives null meanwhile. REQUIRES: the open tables are
    // detached.
    void releaseSystemTables();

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
    // The tables of an existing file from the header's records and the rows
    // of __tblTables; false for a missing row.
    bool openSystemTables(const DatabaseHeader& header);
    // Detaches the open tables and closes the block files.
    void dropFiles();

    NameText m_name;                                   // the database name; all zero while closed
    Lang::StringUtf16 m_defaultExtension;              // the companion's extension
    Lang::String m_guidText;                           // the header GUID's text; empty until a file is opened
    std::int32_t m_pointerWidth{32};                   // bits of a pointer: 32 or 64
    const Platform::DirectoryHandle* m_pFolder = nullptr; // where open opens its files; null: by path
    Lang::String m_shown;                              // the main file in messages; empty: its path
    Lang::String m_companionShown;                     // the companion in messages; empty: its path
    bool m_openedEmpty = false;                        // the last open set up an empty file
    Rc::Pointer<TableTable> m_pTableTable;               // __tblTables; null while closed
    Rc::Pointer<IndexTable> m_pIndexTable;               // __tblIndices
    Rc::Pointer<TypeTable> m_pTypeTable;                 // __tblTypes
    Rc::Pointer<TypePrinterTable> m_pTypePrinterTable;   // __tblTypePrinters
    Rc::Pointer<FieldTable> m_pFieldTable;               // __tblFields
    Rc::Pointer<FieldPrinterTable> m_pFieldPrinterTable; // __tblFieldPrinters
    Rc::Pointer<UnitTable> m_pUnitTable;                 // __tblUnits
    Rc::Pointer<EnumValueTable> m_pEnumValueTable;       // __tblEnumValues
    Rc::Pointer<DescriptionTable> m_pDescriptionTable;   // __tblDescriptions
    Rc::Pointer<CategoryTable> m_pCategoryTable;         // __tblCategories
    Rc::Pointer<FormatTable> m_pFormatTable;             // __tblFormats
    Rc::Pointer<GlobalTable> m_pGlobalTable;             // __tblGlobals
    Rc::Pointer<FormulaTable> m_pFormulaTable;           // __tblFormulas
    Rc::Pointer<Description> m_pDescription;           // the database's description; null for none
    std::uint32_t m_headerWord716{0};                  // header bytes 716-719, carried as read
    bool m_bClosing{false};                            // set while the system tables are released
};

LANG_TYPE_NAME(Database, "class Db::Database")

} // namespace Db
