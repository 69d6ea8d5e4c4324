#include "Db/Formula.h"

#include "Db/Database.h"
#include "Db/Ids.h"

namespace Db {

Formula::Formula(const Rc::Pointer<Database>& database) : m_database(database.get()), m_id(noId) {}

Formula::~Formula() = default;

} // namespace Db
