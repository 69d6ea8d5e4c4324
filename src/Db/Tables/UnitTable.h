#pragma once

// __tblUnits: the units values are measured in, found by id.

#include "Db/Tables/BasicSystemTable.h"
#include "Db/Storage/UnitRecord.h"
#include "Db/Schema/Unit.h"
#include "Lang/TypeName.h"

#include <cstdint>

namespace Db {

class Database;

// Units: current when its id is the row's, else a new unit of the row.
template <>
struct TableIteratorTraits<Unit> : RowObjectTraits<Unit, UnitRecord> {};

class UnitTable : public BasicSystemTable<UnitTable, 11, 34, 112, UnitRecord, Unit, int> {
public:
    // An empty "__tblUnits" of database.
    explicit UnitTable(Database* database) : BasicSystemTable(database, "__tblUnits", 0) {}

    // The unit whose row has that id; null when there is none.
    Rc::Pointer<Unit> getUnit(std::int32_t id) { return objectOf(id); }

protected:
    ~UnitTable() override = default;
};

LANG_TYPE_NAME(UnitTable, "class Db::UnitTable")

} // namespace Db
