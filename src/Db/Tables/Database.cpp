/*
 * Ties a database's closing and teardown to its reference count, and gives the storage layer its
 * way to the rows of the table and index tables.
 */
#include "Db/Tables/Database.h"

#include "Db/Schema/Description.h"
#include "Db/Tables/SystemTables.h"
#include "Db/Tables/Table.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"
#include "Rc/Heap.h"

namespace Db {

Database::Database(std::uint32_t pageSize) : DatabaseStorage(pageSize)
{
    // The base is already built here, so a throw destroys it without running ~Database; 727 is
    // refused, 728 accepted.
    if (pageSize < headerBytes)
        LANG_THROW("Db::Database::Database", Lang::Exception("Database block size specified too small"));
}

Database::~Database()
{
    detachOpenTables();
    releaseSystemTables();
}

void Database::onCreate()
{
    registerBuiltinRecords();
}

void Database::onFinalRelease()
{
    close();
}

bool Database::storeIndexRow(IndexRecord& row)
{
    // Index ids come from the system range whatever the table's category.
    const Rc::Pointer<IndexTable> indexes = getIndexTable();
    // The new id is written into the caller's row; a row that has an id keeps it.
    if (row.id == noId)
        row.id = indexes->nextId(1);
    return indexes->storeRecord(row).second;
}

Rc::Pointer<StoredTable> Database::getTableRows() const
{
    // Reads the member directly, so unlike getTableTable it still answers while m_bClosing is set,
    // until the table itself is dropped.
    return m_pTableTable;
}

Rc::Pointer<StoredTable> Database::getIndexRows() const
{
    return m_pIndexTable;
}

Rc::Pointer<Description> Database::getDescription() const
{
    return m_pDescription;
}

Rc::Pointer<Table> Database::findOpenTable(std::int32_t tableId) const
{
    return Rc::Pointer<Table>(static_cast<Table*>(DatabaseStorage::findOpenTable(tableId).get()));
}

} // namespace Db
