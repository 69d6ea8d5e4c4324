/*
 * Sets up a record of id and name for a database, either blank with the no-id mark or copied from
 * a given record.
 */
#include "Db/FieldPrinter.h"

#include "Db/Ids.h"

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

} // namespace Db
