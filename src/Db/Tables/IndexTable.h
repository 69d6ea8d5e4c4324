#pragma once

// __tblIndices: the row of every index of the database, found by index id
// or, through its index on tableId, by the table it orders.

#include "Db/Storage/Index.h"
#include "Db/Storage/IndexRecord.h"
#include "Db/Tables/BasicSystemTable.h"
#include "Lang/TypeName.h"

#include <cstdint>

namespace Db {

class Database;

class IndexTable : public BasicSystemTable<IndexTable, 2, 23, 10, IndexRecord, Index, int> {
public:
    // The field of IndexRecord::tableId, which carries an index.
    static constexpr std::int32_t tableIdField = 13;

    // An empty "__tblIndices" of database.
    explicit IndexTable(Database* database) : BasicSystemTable(database, "__tblIndices", 0) {}

protected:
    ~IndexTable() override = default;
};

LANG_TYPE_NAME(IndexTable, "class Db::IndexTable")

} // namespace Db
