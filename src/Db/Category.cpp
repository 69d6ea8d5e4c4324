/*
 * Ties a category to its database, starting from a given record or a blank one whose ids are all
 * noId.
 */
#include "Db/Category.h"

#include "Db/Description.h"
#include "Db/Ids.h"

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
    // The description goes while m_database is still set.
    m_description.reset();
    m_database = nullptr;
}

} // namespace Db
