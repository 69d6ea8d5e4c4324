#pragma once

// __tblFormats: the number formats fields print with, found by id.

#include "Db/Tables/BasicSystemTable.h"
#include "Db/Storage/FormatRecord.h"
#include "Db/Schema/Format.h"
#include "Lang/TypeName.h"

#include <cstdint>

namespace Db {

class Database;

// Formats: current when its id is the row's, else a new format of the row.
template <>
struct TableIteratorTraits<Format> : RowObjectTraits<Format, FormatRecord> {};

class FormatTable : public BasicSystemTable<FormatTable, 9, 30, 98, FormatRecord, Format, int> {
public:
    // An empty "__tblFormats" of database.
    explicit FormatTable(Database* database) : BasicSystemTable(database, "__tblFormats", 0) {}

    // The format whose row has that id; null when there is none.
    Rc::Pointer<Format> getFormat(std::int32_t id) { return objectOf(id); }

protected:
    ~FormatTable() override = default;
};

LANG_TYPE_NAME(FormatTable, "class Db::FormatTable")

} // namespace Db
