#pragma once

// One database file in use with its system tables, handed to every other
// part of the library. The file itself (the block files and the header page,
// opening, flushing and closing) is Db::DatabaseStorage's; this class sets up
// and opens the thirteen system tables, keeps the database's description and
// makes application tables.
//
// Threads: a database and everything reached through it (its block files and
// page caches, tables, indexes, trees, record lists, iterators and row
// objects) are used by one thread at a time. Another thread may take them
// over once the first has stopped, through the caller's own synchronisation.
// The locks inside (of the page caches and pages, of the type and global
// tables' lookups) keep their own bookkeeping whole and promise nothing
// wider; the reference counts are atomic.

#include "Db/Storage/DatabaseStorage.h"
#include "Db/Storage/RecordText.h"
#include "Lang/TypeName.h"
#include "Rc/Pointer.h"

#include <cstdint>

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

    // A new table named name of type, with id tableId (noId: the next id of
    // __tblTables in the range of the type's category), its row inserted
    // into __tblTables and registered as open. Null for an empty name, a
    // null type, a closed database or a refused row. Throws what
    // Table::setType throws.
    Rc::Pointer<Table> createTable(const NameText& name, const Rc::Pointer<Type>& type, std::int32_t tableId);

    // The database's own description; null when it has none.
    Rc::Pointer<Description> getDescription() const;

    // Into __tblIndices (the system range gives a new row its id). Throws
    // Lang::NullPointerException while the database has no __tblIndices.
    bool storeIndexRow(IndexRecord& row) override;
    // m_pTableTable and m_pIndexTable.
    Rc::Pointer<StoredTable> getTableRows() const override;
    Rc::Pointer<StoredTable> getIndexRows() const override;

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

    // Makes the thirteen system tables and, for a new file (header null),
    // sets each up from the built-in catalogue with its own row in
    // __tblTables, committing each but __tblTables at once and __tblTables
    // last; then raises __tblIndices' counters past the stored index ids.
    // False when a table cannot be set up or its row is refused. Throws
    // Lang::Exception "Failed to create Table Table" ... "Failed to create
    // Formulas Table" when a table object cannot be made. With a header,
    // opens the tables of an existing file instead (openSystemTables), where
    // a missing row of __tblFieldPrinters, __tblTypePrinters, __tblGlobals or
    // __tblFormulas is created. REQUIRES: the block files are held, the
    // header's blocks allocated.
    bool createSystemTables(const DatabaseHeader* header) override;

    // Loads the description the header names.
    void onFileOpened(const DatabaseHeader& header) override;
    // Commits the description, when there is one.
    bool commitOwnParts() override;
    // The description's id; DatabaseHeader::noDescription without one.
    std::int32_t getDescriptionId() const override;

    // Empties the type cache and lets go of the system tables, in the order
    // globals, categories, descriptions, enum values, fields, units, types,
    // formats, indices, tables, type printers, field printers, formulas;
    // every getter gives null meanwhile. REQUIRES: the open tables are
    // detached.
    void releaseSystemTables() override;

private:
    // The tables of an existing file from the header's records and the rows
    // of __tblTables; false for a missing row.
    bool openSystemTables(const DatabaseHeader& header);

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
    bool m_bClosing{false};                            // set while the system tables are released
};

LANG_TYPE_NAME(Database, "class Db::Database")

} // namespace Db
