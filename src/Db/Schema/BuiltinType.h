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

// The stored length (the record's length member) of built-in type id; 0 for
// any other id. The layout asks this of storage types for every member it
// places: no object is made for it.
std::int32_t builtinRecordLength(std::int32_t id) noexcept;

// The length of a whole value of built-in type id, as getLengthInBits of
// getBuiltinType(id, database) gives it; 0 for any other id. The storage
// types 0 to 15 are no pointers and need no database: their lengths are
// worked out once, from rows that never change.
std::int32_t builtinLengthInBits(std::int32_t id, Database* database);

} // namespace Db
