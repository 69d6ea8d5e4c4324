#pragma once

// The built-in type of an id, for the layout questions that need the width
// of a storage type.

#include "Rc/Pointer.h"

#include <cstdint>

namespace Db {

class Database;
class Type;

// A type object of built-in type id (0 to 41) for the database (null
// allowed), made from its catalogue row; null for any other id.
Rc::Pointer<Type> getBuiltinType(std::int32_t id, Database* database);

} // namespace Db
