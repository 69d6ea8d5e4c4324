/*
 * Ties a printer's row in memory to the printer table of its database. commit hands the record to
 * commitRow with assignId as a callback, so an id is drawn only for a row that has none.
 */
#include "Db/Schema/FieldPrinter.h"
#include "Db/Schema/RowCommit.h"

#include "Db/Storage/Ids.h"
#include "Db/Storage/NextIds.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/FieldPrinterTable.h"

namespace Db {

FieldPrinter::FieldPrinter(const Rc::Pointer<Database>& database)
    : m_pDatabase(database.get()), m_record{.id = static_cast<std::int32_t>(noUnsignedId), .name = {}}
{
}

FieldPrinter::FieldPrinter(const FieldPrinterRecord& record, const Rc::Pointer<Database>& database)
    : m_pDatabase(database.get()), m_record(record)
{
}

FieldPrinter::~FieldPrinter() = default;

bool FieldPrinter::assignId()
{
    if (m_pDatabase.get() == nullptr)
        return false;
    // 0x80000000 is an ordinary printer id.
    if (getId() == noUnsignedId)
        m_record.id = m_pDatabase->getFieldPrinterTable()->nextId(NextIds::userClass);
    return true;
}

bool FieldPrinter::commit()
{
    if (m_pDatabase.get() == nullptr)
        return false;
    // Whether the row is new is worked out here, before assignId can replace the 0xFFFFFFFF that
    // shows it.
    return commitRow(*m_pDatabase->getFieldPrinterTable(), m_record, getId() == noUnsignedId,
                     [this] { return assignId(); });
}

} // namespace Db
