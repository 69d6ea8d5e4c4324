#include "Db/Schema/BuiltinType.h"

#include "Db/Schema/Type.h"
#include "Db/Storage/Catalogue.h"
#include "Db/Storage/Database.h"
#include "Rc/Heap.h"

namespace Db {

Rc::Pointer<Type> getBuiltinType(std::int32_t id, Database* database)
{
    if (id < 0 || static_cast<std::uint32_t>(id) >= builtinTypeCount)
        return nullptr;
    // A database keeps the catalogue it was created with, so its row of a
    // built-in id is this one.
    return Rc::Heap<Type>::create(builtinTypeRecords[id], database);
}

} // namespace Db
