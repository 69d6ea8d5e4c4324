#include "Db/Schema/FieldPrinter.h"

#include "Db/Storage/Database.h"
#include "Db/Storage/FieldPrinterTable.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/NextIds.h"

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
    if (getId() == noUnsignedId) {
        assignId();
        return m_pDatabase->getFieldPrinterTable()->insertRecord(m_record).second;
    }
    return m_pDatabase->getFieldPrinterTable()->storeRecord(m_record).second;
}

} // namespace Db
