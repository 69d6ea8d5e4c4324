#pragma once

// The database the converter writes: a storage-engine database that holds,
// besides the system tables, the twelve diagnostic tables and the "State"
// global. A new file gets the diagnostic catalogue as ordinary rows of its
// system tables, then the tables (ids 1000001 to 1000012 in creation order)
// and the global; an existing file has them found again by those ids.

#include "Db/Tables/Database.h"
#include "Lang/TypeName.h"
#include "Rc/Pointer.h"
#include "System/Path.h"

#include <cstddef>
#include <cstdint>

namespace Db {
class Global;
class Table;
} // namespace Db

namespace Diag::Db {

class Database : public ::Db::Database {
public:
    // The bytes of every page of the file: record lists and B+trees alike.
    static constexpr std::uint32_t pageSize = 4096;

    // A closed database with pages of pageSize bytes, every table and the
    // global null. Made by Rc::Heap<Database>::create.
    Database();

    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The base open with the same arguments (its exceptions pass through),
    // then by disposition: 1, 2 and 5 create the diagnostic tables, 3 opens
    // them, 4 opens them when the path named a file of at least one byte
    // before the call and creates them otherwise; any other value does
    // nothing more, leaving the tables and the global null. Throws what
    // createDiagTables and openDiagTables throw; the database then stays
    // open with the members set so far.
    void open(const System::Path& path, std::uint32_t& disposition, std::uint32_t& access,
              std::uint32_t& share) override;

    // Commits the State global, then the base flush. False, flushing
    // nothing else, when the commit fails. Throws Lang::NullPointerException
    // "NULL class Db::Global pointer" without the global.
    bool flush() override;

    // The diagnostic tables the converter fills; null while not open.
    Rc::Pointer<::Db::Table> getLogsTable() const;
    Rc::Pointer<::Db::Table> getEventsTable() const;
    Rc::Pointer<::Db::Table> getDebugMessagesTable() const;
    Rc::Pointer<::Db::Table> getRequestsTable() const;
    Rc::Pointer<::Db::Table> getResponsesTable() const;
    Rc::Pointer<::Db::Table> getSubsystemRequestsTable() const;
    Rc::Pointer<::Db::Table> getSubsystemResponsesTable() const;
    Rc::Pointer<::Db::Table> getNvItemsTable() const;

protected:
    // Releases the global, then the tables, the last declared first.
    ~Database();

    // Stores the catalogue, in array order, as rows of __tblTypes,
    // __tblEnumValues, __tblFields and __tblCategories, each followed by
    // that table's application counter set past the row; then creates the
    // twelve tables and the State global. Throws Lang::Exception "Failed to
    // insert catalogue record <id> into <table name>" for a row the table
    // refuses, "Failed to find EntityRecord type" and "Failed to find
    // LogInfoRecord type" for a record type that cannot be loaded, "Failed
    // to create <what> table" for a table that cannot be made, and what
    // createStateGlobal throws. REQUIRES: open, with a new file's system
    // tables.
    void createDiagTables();

    // Finds the twelve tables by id, in id order, then the State global
    // (made again by createStateGlobal when the file has none). A table
    // whose name, record type or record size is not the one this class
    // creates counts as missing: Lang::Exception "Failed to open <what>
    // table", the tables before it set. REQUIRES: open.
    void openDiagTables();

    // A new State global (id 1000001, type LogStateRecord, value 0) entered
    // into the global table's cache; written by the next flush. Throws
    // Lang::NullPointerException "State global type is NULL" when the type
    // cannot be loaded. REQUIRES: open.
    Rc::Pointer<::Db::Global> createStateGlobal();

private:
    // One diagnostic table as this class creates it.
    struct DiagTable {
        const char* name;                        // the stored table name
        const char* what;                        // the words naming it in messages
        std::int32_t recordTypeId;               // its record type
        std::uint32_t recordBits;                // that type's length
        Rc::Pointer<::Db::Table> Database::*member; // the member that holds it
    };
    static constexpr std::size_t diagTableCount = 12;
    // The twelve, in creation order, which is id order from 1000001.
    static const DiagTable diagTables[diagTableCount];

    Rc::Pointer<::Db::Table> m_pLogsTable;                           // tblLogs
    Rc::Pointer<::Db::Table> m_pEventsTable;                         // tblEvents
    Rc::Pointer<::Db::Table> m_pDebugMessagesTable;                  // tblDebugMessages
    Rc::Pointer<::Db::Table> m_pRequestsTable;                       // tblRequests
    Rc::Pointer<::Db::Table> m_pResponsesTable;                      // tblResponses
    Rc::Pointer<::Db::Table> m_pSubsystemRequestsTable;              // tblSubsystemRequests
    Rc::Pointer<::Db::Table> m_pSubsystemResponsesTable;             // tblSubsystemResponses
    Rc::Pointer<::Db::Table> m_pNvItemsTable;                        // tblNvItems
    Rc::Pointer<::Db::Table> m_pSubsystemV2RequestsTable;            // tblSubsystemV2Requests
    Rc::Pointer<::Db::Table> m_pSubsystemV2ImmediateResponsesTable;  // tblSubsystemV2ImmediateResponses
    Rc::Pointer<::Db::Table> m_pSubsystemV2DelayedResponsesTable;    // tblSubsystemV2DelayedResponses
    Rc::Pointer<::Db::Table> m_pLogInfoTable;                        // tblLogInfo
    Rc::Pointer<::Db::Global> m_pStateGlobal;                        // the "State" global
};

LANG_TYPE_NAME(Database, "class Diag::Db::Database")

} // namespace Diag::Db
