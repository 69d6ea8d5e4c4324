/*
 * Sets up and tears down a global in memory. Both constructors fill only the row and leave type,
 * value and description null; the destructor releases those three before it clears the database
 * pointer.
 */
#include "Db/Global.h"

#include "Db/Description.h"
#include "Db/Ids.h"
#include "Db/Record.h"
#include "Db/Type.h"

namespace Db {

Global::Global(const Rc::Pointer<Database>& database)
    : m_pDatabase(database.get()),
      m_record{.id = noId, .name = {}, .typeId = noId, .blockId = noUnsignedId, .length = 0, .descId = noId}
{
}

Global::Global(const GlobalRecord& row, const Rc::Pointer<Database>& database)
    : m_pDatabase(database.get()), m_record(row)
{
}

Global::~Global()
{
    m_pDescription.reset();
    m_pRecord.reset();
    m_pType.reset();
    m_pDatabase = nullptr;
}

} // namespace Db
