#pragma once

// __tblGlobals: the named values the whole database shares.

#include "Db/BasicSystemTable.h"
#include "Db/GlobalRecord.h"
#include "Db/Global.h"
#include "Lang/TypeName.h"

namespace Db {

class Database;

// Globals: current when its id is the row's, else a new global of the row.
template <>
struct TableIteratorTraits<Global> : RowObjectTraits<Global, GlobalRecord> {};

class GlobalTable : public BasicSystemTable<GlobalTable, 10, 32, 106, GlobalRecord, Global, int> {
public:
    // An empty "__tblGlobals" of database.
    explicit GlobalTable(Database* database) : BasicSystemTable(database, "__tblGlobals", 0) {}

protected:
    ~GlobalTable() override = default;
};

LANG_TYPE_NAME(GlobalTable, "class Db::GlobalTable")

} // namespace Db
