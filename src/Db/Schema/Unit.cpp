/*
 * Keeps one unit row in memory and writes it to the unit table, taking an id from that table first
 * when the row has none.
 */
#include "Db/Schema/Unit.h"

#include "Db/Schema/RowCommit.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/NextIds.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/UnitTable.h"

namespace Db {

Unit::Unit(const Rc::Pointer<Database>& database) : m_pDatabase(database.get()), m_record{.id = noId, .name = {}} {}

Unit::Unit(const UnitRecord& record, const Rc::Pointer<Database>& database)
    : m_pDatabase(database.get()), m_record(record)
{
}

Unit::~Unit() = default;

bool Unit::assignId()
{
    if (m_pDatabase.get() == nullptr)
        return false;
    if (m_record.id == noId)
        m_record.id = m_pDatabase->getUnitTable()->nextId(NextIds::userClass);
    return true;
}

bool Unit::commit()
{
    if (m_pDatabase.get() == nullptr)
        return false;
    // Whether the row is new is decided here, before assignId can run and replace noId.
    return commitRow(*m_pDatabase->getUnitTable(), m_record, m_record.id == noId, [this] { return assignId(); });
}

} // namespace Db
