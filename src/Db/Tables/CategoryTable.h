#pragma once

// __tblCategories: the category tree that types and diagnostic records refer to.

#include "Db/Tables/BasicSystemTable.h"
#include "Db/Storage/CategoryRecord.h"
#include "Db/Schema/Category.h"
#include "Lang/TypeName.h"

namespace Db {

class Database;

// Categories: current when its id is the row's, else a new category of the row.
template <>
struct TableIteratorTraits<Category> : RowObjectTraits<Category, CategoryRecord> {};

class CategoryTable : public BasicSystemTable<CategoryTable, 7, 28, 88, CategoryRecord, Category, int> {
public:
    using Walk = DirectTableIterator<Category>;

    // An empty "__tblCategories" of database; opening puts the system
    // counter back to the built-in count before the stored ids raise it.
    explicit CategoryTable(Database* database) : BasicSystemTable(database, "__tblCategories", 4, true) {}

    using BasicSystemTable::begin;
    using BasicSystemTable::end;
    // Storage order, each with a fresh row object.
    Walk begin() { return walkBegin(); }
    Walk end() { return walkEnd(); }

protected:
    ~CategoryTable() override = default;
};

LANG_TYPE_NAME(CategoryTable, "class Db::CategoryTable")

} // namespace Db
