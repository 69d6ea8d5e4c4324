/*
 * Keeps a category row in memory and writes it through the category table. The commit settles the
 * category's own id and the description id before it stores the row, so the write comes last. The
 * parent has to be set before the first commit, since it selects the range the id comes from.
 */
#include "Db/Schema/Category.h"

#include "Db/Schema/Description.h"
#include "Db/Storage/Ids.h"
#include "Db/Tables/CategoryTable.h"
#include "Db/Tables/Database.h"

namespace Db {

Category::Category(const Rc::Pointer<Database>& database)
    : m_database(database.get()), m_record{.id = noId, .parent = noId, .name = {}, .descId = noId}
{
}

Category::Category(const CategoryRecord& record, const Rc::Pointer<Database>& database)
    : m_database(database.get()), m_record(record)
{
}

Category::~Category()
{
    m_description.reset();
    m_database = nullptr;
}

void Category::setDescription(const Rc::Pointer<Description>& description) { m_description = description; }

bool Category::commit()
{
    if (m_database == nullptr)
        return false;
    const Rc::Pointer<CategoryTable> table = m_database->getCategoryTable();
    if (m_record.id == noId)
        m_record.id = table->nextId(m_record.parent);
    // Its outcome is not looked at: the row is written either way.
    if (m_description) {
        // Committed before its id is read, because a new description has no id until then.
        m_description->commit();
        m_record.descId = m_description->getId();
    }
    return table->storeRow(m_record);
}

} // namespace Db
