/*
 * Starts a unit either blank, without an id or name, or as a copy of a stored record.
 */
#include "Db/Unit.h"

#include "Db/Ids.h"

namespace Db {

Unit::Unit(const Rc::Pointer<Database>& database) : m_pDatabase(database.get()), m_record{.id = noId, .name = {}} {}

Unit::Unit(const UnitRecord& record, const Rc::Pointer<Database>& database)
    : m_pDatabase(database.get()), m_record(record)
{
}

Unit::~Unit() = default;

} // namespace Db
