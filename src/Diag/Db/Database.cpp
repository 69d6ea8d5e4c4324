#include "Diag/Db/Database.h"

#include "Db/Schema/Global.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/Ids.h"
#include "Db/Tables/SystemTables.h"
#include "Db/Tables/Table.h"
#include "Diag/Db/Catalogue.h"
#include "Lang/Exception.h"
#include "Lang/NullPointerException.h"
#include "Lang/Throw.h"
#include "Rc/Heap.h"
#include "System/FileSystem.h"
#include "Variant/Atom.h"

#include <cassert>
#include <string>
#include <utility>

namespace Diag::Db {

namespace {

constexpr const char* createFunction = "Diag::Db::Database::createDiagTables";
constexpr const char* openFunction = "Diag::Db::Database::openDiagTables";
constexpr const char* stateFunction = "Diag::Db::Database::createStateGlobal";

// The id class of the application range of a system table's counters.
constexpr std::int32_t applicationIdClass = 2;

std::string textOf(const ::Db::NameText& name)
{
    return std::string(name.data(), name.length());
}

// Stores rows in order through table's typed insert, each followed by the
// application counter set past it: an insert with the row's own id moves no
// counter, and the next id drawn would clash with the catalogue.
template <class SystemTable, std::size_t count>
void insertCatalogueRows(SystemTable& table, const typename SystemTable::Record (&rows)[count])
{
    for (const typename SystemTable::Record& row : rows) {
        if (!table.insertRecord(row).second)
            LANG_THROW(createFunction, Lang::Exception("Failed to insert catalogue record " + std::to_string(row.id) +
                                                       " into " + textOf(table.getTableRecord().name)));
        table.setNextId(applicationIdClass, row.id + 1);
    }
}

} // namespace

// clang-format off
const Database::DiagTable Database::diagTables[diagTableCount] = {
    {"tblLogs",                          "Logs",                                 entityRecordTypeId,  2208, &Database::m_pLogsTable},
    {"tblEvents",                        "Events",                               entityRecordTypeId,  2208, &Database::m_pEventsTable},
    {"tblDebugMessages",                 "Debug Messages",                       entityRecordTypeId,  2208, &Database::m_pDebugMessagesTable},
    {"tblRequests",                      "Requests",                             entityRecordTypeId,  2208, &Database::m_pRequestsTable},
    {"tblResponses",                     "Responses",                            entityRecordTypeId,  2208, &Database::m_pResponsesTable},
    {"tblSubsystemRequests",             "Subsystem Requests",                   entityRecordTypeId,  2208, &Database::m_pSubsystemRequestsTable},
    {"tblSubsystemResponses",            "Subsystem Responses",                  entityRecordTypeId,  2208, &Database::m_pSubsystemResponsesTable},
    {"tblNvItems",                       "NV Items",                             entityRecordTypeId,  2208, &Database::m_pNvItemsTable},
    {"tblLogInfo",                       "Log Info",                             logInfoRecordTypeId, 144,  &Database::m_pLogInfoTable},
    {"tblSubsystemV2Requests",           "Subsystem V2 Requests",                entityRecordTypeId,  2208, &Database::m_pSubsystemV2RequestsTable},
    {"tblSubsystemV2ImmediateResponses", "Subsystem V2 Immediate Responses",     entityRecordTypeId,  2208, &Database::m_pSubsystemV2ImmediateResponsesTable},
    {"tblSubsystemV2DelayedResponses",   "Subsystem V2 Delayed Responses",       entityRecordTypeId,  2208, &Database::m_pSubsystemV2DelayedResponsesTable},
};
// clang-format on

Database::Database() : ::Db::Database(pageSize) {}

Database::~Database()
{
    // The reverse of declaration order, which creation order is not:
    // tblLogInfo is the last table member.
    m_pStateGlobal.reset();
    m_pLogInfoTable.reset();
    m_pSubsystemV2DelayedResponsesTable.reset();
    m_pSubsystemV2ImmediateResponsesTable.reset();
    m_pSubsystemV2RequestsTable.reset();
    m_pNvItemsTable.reset();
    m_pSubsystemResponsesTable.reset();
    m_pSubsystemRequestsTable.reset();
    m_pResponsesTable.reset();
    m_pRequestsTable.reset();
    m_pDebugMessagesTable.reset();
    m_pEventsTable.reset();
    m_pLogsTable.reset();
}

Rc::Pointer<::Db::Table> Database::getLogsTable() const { return m_pLogsTable; }
Rc::Pointer<::Db::Table> Database::getEventsTable() const { return m_pEventsTable; }
Rc::Pointer<::Db::Table> Database::getDebugMessagesTable() const { return m_pDebugMessagesTable; }
Rc::Pointer<::Db::Table> Database::getRequestsTable() const { return m_pRequestsTable; }
Rc::Pointer<::Db::Table> Database::getResponsesTable() const { return m_pResponsesTable; }
Rc::Pointer<::Db::Table> Database::getSubsystemRequestsTable() const { return m_pSubsystemRequestsTable; }
Rc::Pointer<::Db::Table> Database::getSubsystemResponsesTable() const { return m_pSubsystemResponsesTable; }
Rc::Pointer<::Db::Table> Database::getNvItemsTable() const { return m_pNvItemsTable; }

void Database::open(const System::Path& path, std::uint32_t& disposition, std::uint32_t& access,
                    std::uint32_t& share)
{
    ::Db::Database::open(path, disposition, access, share);
    // An empty file is new to the base open, and so here: opening its
    // tables would fail on every later run.
    const bool existing = !openedEmptyFile();

    switch (disposition) {
    case 1:
    case 2:
    case 5:
        createDiagTables();
        break;
    case 3:
        openDiagTables();
        break;
    case 4:
        if (existing)
            openDiagTables();
        else
            createDiagTables();
        break;
    default:
        break;
    }
}

bool Database::flush()
{
    if (!m_pStateGlobal->commit())
        return false;
    return ::Db::Database::flush();
}

void Database::createDiagTables()
{
    assert(isOpen() && getTypeTable());
    // Raw rows: getType below loads the types from them, as any later run
    // does.
    insertCatalogueRows(*getTypeTable(), catalogueTypeRecords);
    insertCatalogueRows(*getEnumValueTable(), catalogueEnumValueRecords);
    insertCatalogueRows(*getFieldTable(), catalogueFieldRecords);
    insertCatalogueRows(*getCategoryTable(), catalogueCategoryRecords);

    const Rc::Pointer<::Db::TypeTable> types = getTypeTable();
    const Rc::Pointer<::Db::Type> entityType = types->getType(entityRecordTypeId);
    if (!entityType)
        LANG_THROW(createFunction, Lang::Exception("Failed to find EntityRecord type"));
    Rc::Pointer<::Db::Type> logInfoType;
    for (const DiagTable& table : diagTables) {
        if (table.recordTypeId == logInfoRecordTypeId && !logInfoType) {
            logInfoType = types->getType(logInfoRecordTypeId);
            if (!logInfoType)
                LANG_THROW(createFunction, Lang::Exception("Failed to find LogInfoRecord type"));
        }
        const Rc::Pointer<::Db::Type>& type = table.recordTypeId == logInfoRecordTypeId ? logInfoType : entityType;
        ::Db::NameText name;
        name.assign(table.name);
        // No id given: the type's category draws the next application id of
        // __tblTables, so creation order numbers the tables.
        Rc::Pointer<::Db::Table> created = createTable(name, type, ::Db::noId);
        if (!created)
            LANG_THROW(createFunction,
                       Lang::Exception(std::string("Failed to create ") + table.what + " table"));
        this->*table.member = std::move(created);
    }

    m_pStateGlobal = createStateGlobal();
}

void Database::openDiagTables()
{
    assert(isOpen());
    const Rc::Pointer<::Db::TableTable> tables = getTableTable();
    std::int32_t id = logsTableId;
    for (const DiagTable& expected : diagTables) {
        // Another database of this engine may hold tables in the application
        // range: only the tables this class creates are taken.
        Rc::Pointer<::Db::Table> table = tables->getTable(id);
        if (table) {
            const ::Db::TableRecord& row = table->getTableRecord();
            if (textOf(row.name) != expected.name || row.typeId != expected.recordTypeId ||
                table->getRecordSize() != expected.recordBits)
                table.reset();
        }
        if (!table)
            LANG_THROW(openFunction, Lang::Exception(std::string("Failed to open ") + expected.what + " table"));
        this->*expected.member = std::move(table);
        ++id;
    }

    m_pStateGlobal = getGlobalTable()->getGlobal(stateGlobalId);
    if (!m_pStateGlobal)
        m_pStateGlobal = createStateGlobal();
}

Rc::Pointer<::Db::Global> Database::createStateGlobal()
{
    assert(isOpen());
    const Rc::Pointer<::Db::Global> state = Rc::Heap<::Db::Global>::create(Rc::Pointer<::Db::Database>(this));
    const Rc::Pointer<::Db::Type> type = getTypeTable()->getType(logStateRecordTypeId);
    if (!type)
        LANG_THROW(stateFunction, Lang::NullPointerException(std::string("State global type is NULL")));
    state->editRow().id = stateGlobalId;
    state->editRow().name.assign("State");
    state->setType(type);
    // Position 0: the value is set with no field name.
    state->setValue(0, Lang::Atom(std::int32_t{0}));
    // The id is set, so the cache draws none; the row comes with the flush.
    getGlobalTable()->addGlobal(state);
    return state;
}

} // namespace Diag::Db
