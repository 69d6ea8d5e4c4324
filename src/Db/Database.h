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

class Table;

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

private:
    NameText m_name;                                   // the database name; all zero while closed
    std::uint32_t m_pageSize;                          // bytes per page
    Lang::StringUtf16 m_defaultExtension;              // the companion's extension
    Lang::String m_guidText;                           // the header GUID's text; empty until a file is opened
    std::int32_t m_pointerWidth{32};                   // bits of a pointer: 32 or 64
    Rc::Pointer<System::Io::BlockFile> m_pBlockFile;   // the main block file; null while closed
    Rc::Pointer<System::Io::BlockFile> m_pCompanionBlockFile; // the index pages; null while closed
    std::uint32_t m_headerWord716{0};                  // header bytes 716-719, carried as read
    bool m_bClosing{false};                            // set while the system tables are released
    BuiltinRecordMap m_builtinRecords;                 // table id -> its built-in record groups
    std::map<std::int32_t, Table*> m_openTables;       // table id -> table in memory; not counted
};

LANG_TYPE_NAME(Database, "class Db::Database")

} // namespace Db
