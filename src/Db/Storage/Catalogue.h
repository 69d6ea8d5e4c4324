#pragma once

// The built-in catalogue: the constant rows through which every database
// describes its own system tables, the base types and the system
// enumerations. A new database stores them as the first records of its
// system tables; the system tables take their own schema from them.
//
// The rows are constant-initialised, so static data anywhere may read them
// during start-up; they never change. Row n of builtinTypeRecords is type n.

#include "Db/Storage/CategoryRecord.h"
#include "Db/Storage/DescriptionRecord.h"
#include "Db/Storage/EnumValueRecord.h"
#include "Db/Storage/FieldRecord.h"
#include "Db/Storage/TypeRecord.h"
#include "Db/Storage/UnitRecord.h"

#include <cstdint>

namespace Db {

inline constexpr std::uint32_t builtinTypeCount = 42;
inline constexpr std::uint32_t builtinEnumValueCount = 119;  // the largest id is 121
inline constexpr std::uint32_t builtinFieldCount = 122;
inline constexpr std::uint32_t builtinUnitCount = 8;
inline constexpr std::uint32_t builtinDescriptionCount = 40;  // none for types 23 and 40
inline constexpr std::uint32_t builtinCategoryCount = 4;

// Types 0..41 in id order.
extern const TypeRecord builtinTypeRecords[builtinTypeCount];

// Ids 0..72 and 76..120, then 121 last.
extern const EnumValueRecord builtinEnumValueRecords[builtinEnumValueCount];

// Ids 0..121 in id order; the rows of one record type are consecutive.
extern const FieldRecord builtinFieldRecords[builtinFieldCount];

// Ids 0..7 in id order.
extern const UnitRecord builtinUnitRecords[builtinUnitCount];

// One row per built-in type but 23 and 40, with blockId = id = the type id.
extern const DescriptionRecord builtinDescriptionRecords[builtinDescriptionCount];

// "<Root>" 0, then "System" 1, "Application" 2 and "User" 3 under it.
extern const CategoryRecord builtinCategoryRecords[builtinCategoryCount];

// The default database file extension, u"db", zero-terminated.
extern const char16_t defaultExtension[3];

} // namespace Db
