#pragma once

// One database file in use. It owns the block files, the header page and the
// system tables, and hands them to every other part of the library.
//
// The main block file holds the header page and the record lists; the
// companion block file holds the B+tree pages of every index. They are one
// object when the path carries the default extension ("db", in any case),
// else the companion lies beside the main file under that extension.

#include "Db/BuiltinRecords.h"
#include "Db/RecordText.h"
#include "Lang/Strings.h"
#include "Lang/TypeName.h"
#include "Rc/IRefCountEx.h"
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

class Database : public Rc::IRefCountEx {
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
    // Detaches the open tables and lets go of the block files.
    void onFinalRelease() override;

    // Bytes per page of every record list and B+tree of this database.
    std::uint32_t getPageSize() const noexcept { return m_pageSize; }

    // The length in bits of a stored pointer: 64 when the header says so,
    // else 32.
    std::int32_t getPointerWidth() const noexcept { return m_pointerWidth; }

    // The built-in records of the system tables, by table id; filled by
    // onCreate.
    const BuiltinRecordMap& getBuiltinRecords() const noexcept { return m_builtinRecords; }

    // The block files; null while closed.
    Rc::Pointer<System::Io::BlockFile> getBlockFile() const { return m_pBlockFile; }
    Rc::Pointer<System::Io::BlockFile> getCompanionBlockFile() const { return m_pCompanionBlockFile; }

    // Where the companion of a main file at path lies: path with the default
    // extension; the empty path when that is path itself (ignoring case) or
    // path is empty (a temporary file), whose main file then holds the
    // index pages too.
    static System::Path companionPath(const System::Path& path);

    // True while a main block file is held.
    bool isOpen() const noexcept { return static_cast<bool>(m_pBlockFile); }

    // The main block file's path; the empty path while closed or for a
    // temporary file.
    System::Path getPath() const;

    // Enters table under its id, without a reference: the table leaves in
    // its final release. False for a null table or an id already present,
    // whose entry stays.
    bool registerOpenTable(Table* table);

    // Removes table's entry when the entry is this very table, and commits
    // the table while the main block file is held. Always true; a null
    // table changes nothing.
    bool releaseTable(Table* table);

    // The open table with that id, counted; null when there is none.
    Rc::Pointer<Table> findOpenTable(std::int32_t tableId) const;

    // Every open table loses its database pointer, so that its final release
    // no longer reaches this database; the map is emptied.
    void detachOpenTables();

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

    // The six groups of built-in records: types, enumeration values,
    // fields, units, descriptions and categories.
    void registerBuiltinRecords();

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
    // Formulas Table" when a table object cannot be made. An existing
    // file's tables are not opened here yet: a header gives false.
    // REQUIRES: the block files are held, the header's blocks allocated.
    bool createSystemTables(const DatabaseHeader* header);

    // Empties the type cache and lets go of the system tables, in the order
    // globals, categories, descriptions, enum values, fields, units, types,
    // formats, indices, tables, type printers, field printers, formulas;
    // every getter gives null meanwhile. REQUIRES: the open tables are
    // detached.
    void releaseSystemTables();

private:
    NameText m_name;                                   // the database name; all zero while closed
    std::uint32_t m_pageSize;                          // bytes per page
    Lang::StringUtf16 m_defaultExtension;              // the companion's extension
    Lang::String m_guidText;                           // the header GUID's text; empty until a file is opened
    std::int32_t m_pointerWidth{32};                   // bits of a pointer: 32 or 64
    Rc::Pointer<System::Io::BlockFile> m_pBlockFile;   // the main block file; null while closed
    Rc::Pointer<System::Io::BlockFile> m_pCompanionBlockFile; // the index pages; null while closed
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
    std::uint32_t m_headerWord716{0};                  // header bytes 716-719, carried as read
    bool m_bClosing{false};                            // set while the system tables are released
    BuiltinRecordMap m_builtinRecords;                 // table id -> its built-in record groups
    std::map<std::int32_t, Table*> m_openTables;       // table id -> table in memory; not counted
};

LANG_TYPE_NAME(Database, "class Db::Database")

} // namespace Db
