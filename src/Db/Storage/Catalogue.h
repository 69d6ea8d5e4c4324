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

// The ids of the built-in types, named as their rows name them ("Char8[]"
// is Char8Array, "void" Void).
namespace BuiltinTypeId {
inline constexpr std::int32_t Bool = 0;
inline constexpr std::int32_t Int8 = 1;
inline constexpr std::int32_t Int16 = 2;
inline constexpr std::int32_t Int32 = 3;
inline constexpr std::int32_t Int64 = 4;
inline constexpr std::int32_t Uint8 = 5;
inline constexpr std::int32_t Uint16 = 6;
inline constexpr std::int32_t Uint32 = 7;
inline constexpr std::int32_t Uint64 = 8;
inline constexpr std::int32_t Char8 = 9;
inline constexpr std::int32_t Char16 = 10;
inline constexpr std::int32_t Float32 = 11;
inline constexpr std::int32_t Float64 = 12;
inline constexpr std::int32_t Char8Array = 13;
inline constexpr std::int32_t Char16Array = 14;
inline constexpr std::int32_t Blob = 15;
inline constexpr std::int32_t Time32 = 16;
inline constexpr std::int32_t Time64 = 17;
inline constexpr std::int32_t TypeClass = 18;
inline constexpr std::int32_t ComparisonType = 19;
inline constexpr std::int32_t FormatFlags = 20;
inline constexpr std::int32_t FieldFlags = 21;
inline constexpr std::int32_t TableRecord = 22;
inline constexpr std::int32_t IndexRecord = 23;
inline constexpr std::int32_t TypeRecord = 24;
inline constexpr std::int32_t EnumValueRecord = 25;
inline constexpr std::int32_t FieldRecord = 26;
inline constexpr std::int32_t DescriptionRecord = 27;
inline constexpr std::int32_t CategoryRecord = 28;
inline constexpr std::int32_t ExpressionRecord = 29;
inline constexpr std::int32_t FormatRecord = 30;
inline constexpr std::int32_t TypeFlags = 31;
inline constexpr std::int32_t GlobalRecord = 32;
inline constexpr std::int32_t Void = 33;
inline constexpr std::int32_t UnitRecord = 34;
inline constexpr std::int32_t TypePrinterRecord = 35;
inline constexpr std::int32_t FieldPrinterRecord = 36;
inline constexpr std::int32_t FormulaRecord = 37;
inline constexpr std::int32_t IPv4Address = 38;
inline constexpr std::int32_t IPv6Address = 39;
inline constexpr std::int32_t EnumValueFlags = 40;
inline constexpr std::int32_t MacAddress = 41;
} // namespace BuiltinTypeId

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
