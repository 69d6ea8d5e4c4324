#pragma once

// __tblTables: the catalogue of every table of the database, the system
// tables' own rows included. Its rows load as the open table objects
// themselves where the database has them open.

#include "Db/Storage/TableRecord.h"
#include "Db/Tables/BasicSystemTable.h"
#include "Db/Tables/Table.h"
#include "Lang/TypeName.h"

#include <cstdint>

namespace Db {

class Database;

class TableTable : public BasicSystemTable<TableTable, 1, 22, 0, TableRecord, Table, int> {
public:
    // An empty "__tblTables" of database; system ids start after the
    // system tables' own.
    explicit TableTable(Database* database) : BasicSystemTable(database, "__tblTables", 15) {}

    // The table whose row has that id; null when there is none.
    Rc::Pointer<Table> getTable(std::int32_t id) { return objectOf(id); }

protected:
    ~TableTable() override = default;
};

LANG_TYPE_NAME(TableTable, "class Db::TableTable")

} // namespace Db
