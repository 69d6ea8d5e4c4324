/*
 * Tracks the tables in memory by id and lists the built-in rows of the system tables. The map
 * holds plain pointers that keep no table alive, so a table has to leave it before it is
 * destroyed.
 */
#include "Db/Storage/DatabaseStorage.h"

#include "Db/Storage/Catalogue.h"
#include "Db/Storage/DatabaseHeader.h"
#include "Db/Storage/StoredTable.h"

namespace Db {

DatabaseStorage::DatabaseStorage(std::uint32_t pageSize)
    : m_pageSize(pageSize), m_descriptionId(DatabaseHeader::noDescription)
{
}

System::Path DatabaseStorage::getPath() const
{
    return m_pBlockFile ? m_pBlockFile->getFileName() : System::Path();
}

void DatabaseStorage::registerBuiltinRecords()
{
    // Taken by reference, records keeps its array type, so sizeof covers the whole group: 4 * 268
    // = 1072 bytes for the categories.
    const auto add = [this](std::int32_t tableId, const auto& records) {
        m_builtinRecords[tableId].push_back({records, sizeof records});
    };
    add(3, builtinTypeRecords);
    add(5, builtinEnumValueRecords);
    add(4, builtinFieldRecords);
    add(11, builtinUnitRecords);
    add(6, builtinDescriptionRecords);
    add(7, builtinCategoryRecords);
}

bool DatabaseStorage::registerOpenTable(StoredTable* table)
{
    if (table == nullptr)
        return false;
    return m_openTables.emplace(table->getId(), table).second;
}

bool DatabaseStorage::releaseTable(StoredTable* table)
{
    if (table == nullptr)
        return true;
    const auto entry = m_openTables.find(table->getId());
    // The id alone is not enough: registerOpenTable may have refused this table because another
    // holds its id, and that entry must stay.
    if (entry != m_openTables.end() && entry->second == table) {
        // The entry goes even when the commit throws.
        m_openTables.erase(entry);
        if (isOpen())
            table->commit();
    }
    return true;
}

void DatabaseStorage::forgetOpenTable(const StoredTable* table) noexcept
{
    const auto entry = m_openTables.find(table->getId());
    if (entry != m_openTables.end() && entry->second == table)
        m_openTables.erase(entry);
}

Rc::Pointer<StoredTable> DatabaseStorage::findOpenTable(std::int32_t tableId) const
{
    const auto entry = m_openTables.find(tableId);
    return entry != m_openTables.end() ? Rc::Pointer<StoredTable>(entry->second) : Rc::Pointer<StoredTable>();
}

void DatabaseStorage::detachOpenTables()
{
    // clearDatabase must not erase from m_openTables, as losing the current entry would invalidate
    // the loop's iterator.
    for (const auto& [id, table] : m_openTables)
        table->clearDatabase();
    m_openTables.clear();
}

} // namespace Db
