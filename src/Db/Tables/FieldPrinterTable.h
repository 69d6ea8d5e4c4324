#pragma once

// __tblFieldPrinters: the named printers of field values. Its ids are unsigned: 0xFFFFFFFF marks a row without id, 0x80000000 is an ordinary id.

#include "Db/Tables/BasicSystemTable.h"
#include "Db/Storage/FieldPrinterRecord.h"
#include "Db/Schema/FieldPrinter.h"
#include "Lang/TypeName.h"

namespace Db {

class Database;

// Field printers: current when its id is the row's, else a new printer of the row.
template <>
struct TableIteratorTraits<FieldPrinter> : RowObjectTraits<FieldPrinter, FieldPrinterRecord> {};

class FieldPrinterTable : public BasicSystemTable<FieldPrinterTable, 12, 36, 116, FieldPrinterRecord, FieldPrinter, unsigned int> {
public:
    // An empty "__tblFieldPrinters" of database.
    explicit FieldPrinterTable(Database* database) : BasicSystemTable(database, "__tblFieldPrinters", 0) {}

protected:
    ~FieldPrinterTable() override = default;
};

LANG_TYPE_NAME(FieldPrinterTable, "class Db::FieldPrinterTable")

} // namespace Db
