/*
 * Keeps a table's catalogue row in memory and ties the table's lifetime to its database's map of
 * open tables. Construction only fills the row; onCreate registers the table and onFinalRelease
 * hands it back, unless clearDatabase ran first.
 */
#include "Db/Table.h"

#include "Db/Database.h"
#include "Db/Ids.h"

namespace Db {

namespace {

TableRecord newTableRecord(const Database* database, std::int32_t id, const NameText& name)
{
    TableRecord record{};
    record.id = id;
    record.typeId = noId;
    record.name = name;
    // With no database to ask, the page size stays 0.
    record.blockSize = database != nullptr ? database->getPageSize() : 0;
    record.recordSize = 0;
    record.nRecords = 0;
    record.headId = noUnsignedId;
    record.tailId = noUnsignedId;
    record.primaryIndex = noId;
    record.descId = noId;
    return record;
}

} // namespace

Table::Table(Database* database) : Table(database, noId, NameText()) {}

Table::Table(Database* database, std::int32_t id, const NameText& name)
    : m_pDatabase(database), m_record(newTableRecord(database, id, name))
{
}

Table::Table(const TableRecord& record, Database* database) : m_pDatabase(database), m_record(record) {}

Table::~Table()
{
    m_pDatabase = nullptr;
}

void Table::onCreate()
{
    if (m_record.id != noId && m_pDatabase.get() != nullptr)
        m_pDatabase->registerOpenTable(this);
}

void Table::onFinalRelease()
{
    try {
        // Tests only the database, not the id, so releaseTable also receives tables that onCreate
        // left unregistered.
        if (m_pDatabase.get() != nullptr)
            m_pDatabase->releaseTable(this);
    } catch (...) {
    }
}

Rc::Pointer<Database> Table::getDatabase() const
{
    return Rc::Pointer<Database>(m_pDatabase.get());
}

} // namespace Db
