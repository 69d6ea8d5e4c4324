// What the database file holds beyond its storage: the description it
// names in its header, and the application tables made in it.

#include "Db/Tables/Database.h"

#include "Db/Schema/Description.h"
#include "Db/Storage/DatabaseHeader.h"
#include "Db/Tables/DescriptionTable.h"
#include "Db/Tables/SystemTables.h"
#include "Db/Tables/Table.h"
#include "Rc/Heap.h"

namespace Db {

void Database::onFileOpened(const DatabaseHeader& header)
{
    if (header.descriptionId != DatabaseHeader::noDescription && header.descriptionId != 0)
        m_pDescription = m_pDescriptionTable->getDescription(header.descriptionId);
}

bool Database::commitOwnParts()
{
    return m_pDescription ? m_pDescription->commit() : true;
}

std::int32_t Database::getDescriptionId() const
{
    return m_pDescription ? m_pDescription->getId() : DatabaseHeader::noDescription;
}

Rc::Pointer<Table> Database::createTable(const NameText& name, const Rc::Pointer<Type>& type, std::int32_t tableId)
{
    if (name.length() == 0 || !type || !m_pTableTable)
        return nullptr;
    const Rc::Pointer<Table> table = Rc::Heap<Table>::create(this, tableId, name);
    table->setType(type);
    if (!m_pTableTable->insertRecord(table->getTableRecord()).second)
        return nullptr;
    registerOpenTable(table.get());
    return table;
}

} // namespace Db
