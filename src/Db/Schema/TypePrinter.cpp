/*
 * Starts a printer either as a copy of a stored row or with the no-id value, which the signed
 * record field holds as -1.
 */
#include "Db/Schema/TypePrinter.h"

#include "Db/Storage/Ids.h"

namespace Db {

TypePrinter::TypePrinter(const Rc::Pointer<Database>& database)
    : m_pDatabase(database.get()), m_record{.id = static_cast<std::int32_t>(noUnsignedId), .name = {}}
{
}

TypePrinter::TypePrinter(const TypePrinterRecord& record, const Rc::Pointer<Database>& database)
    : m_pDatabase(database.get()), m_record(record)
{
}

TypePrinter::~TypePrinter() = default;

} // namespace Db
