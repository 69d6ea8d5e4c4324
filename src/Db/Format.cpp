/*
 * Sets up a format row in memory, either a fresh one with default fill and separator or a copy of
 * a given row; nothing here reads or writes the database.
 */
#include "Db/Format.h"

#include "Db/Ids.h"

namespace Db {

Format::Format(const Rc::Pointer<Database>& database)
    : m_database(database.get()),
      m_record{.id = noId,
               .width = 0,
               .labelWidth = 0,
               .precision = 0,
               .elementsPerLine = 0,
               .fill = defaultFill,
               .separator = defaultSeparator,
               .flags = 0}
{
}

Format::Format(const FormatRecord& record, const Rc::Pointer<Database>& database)
    : m_database(database.get()), m_record(record)
{
}

Format::~Format() = default;

} // namespace Db
