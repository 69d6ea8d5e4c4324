#pragma once

// __tblTypePrinters: the named printers of whole values of a type. Its ids are unsigned: 0xFFFFFFFF marks a row without id, 0x80000000 is an ordinary id.

#include "Db/Tables/BasicSystemTable.h"
#include "Db/Storage/TypePrinterRecord.h"
#include "Db/Schema/TypePrinter.h"
#include "Lang/TypeName.h"

namespace Db {

class Database;

// Type printers: current when its id is the row's, else a new printer of the row.
template <>
struct TableIteratorTraits<TypePrinter> : RowObjectTraits<TypePrinter, TypePrinterRecord> {};

class TypePrinterTable : public BasicSystemTable<TypePrinterTable, 13, 35, 114, TypePrinterRecord, TypePrinter, unsigned int> {
public:
    // An empty "__tblTypePrinters" of database.
    explicit TypePrinterTable(Database* database) : BasicSystemTable(database, "__tblTypePrinters", 0) {}

protected:
    ~TypePrinterTable() override = default;
};

LANG_TYPE_NAME(TypePrinterTable, "class Db::TypePrinterTable")

} // namespace Db
