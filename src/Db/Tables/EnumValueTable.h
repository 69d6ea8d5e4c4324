#pragma once

// __tblEnumValues: the named values of every enumeration and bitmask type,
// found by id or, through the index on parentId, by their type.

#include "Db/Schema/EnumValue.h"
#include "Db/Storage/EnumValueRecord.h"
#include "Db/Tables/BasicSystemTable.h"
#include "Lang/TypeName.h"

#include <cstdint>

namespace Db {

class Database;

// Enum values: current when its id is the row's, else a new value of the
// row.
template <>
struct TableIteratorTraits<EnumValue> : RowObjectTraits<EnumValue, EnumValueRecord> {};

class EnumValueTable : public BasicSystemTable<EnumValueTable, 5, 25, 43, EnumValueRecord, EnumValue, int> {
public:
    // The field of EnumValueRecord::parentId, which carries an index.
    static constexpr std::int32_t parentIdField = 44;

    // An empty "__tblEnumValues" of database. System ids start at 122,
    // past the largest built-in id (121), and opening puts the counter back
    // there before the stored ids raise it.
    explicit EnumValueTable(Database* database) : BasicSystemTable(database, "__tblEnumValues", 122, true) {}

protected:
    ~EnumValueTable() override = default;
};

LANG_TYPE_NAME(EnumValueTable, "class Db::EnumValueTable")

} // namespace Db
