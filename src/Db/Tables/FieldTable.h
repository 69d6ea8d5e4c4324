#pragma once

// __tblFields: the member fields of every structure and union type, found
// by id, by name in storage order, or through the index on parentId by the
// type they belong to.

#include "Db/Schema/Field.h"
#include "Db/Storage/FieldRecord.h"
#include "Db/Storage/RecordText.h"
#include "Db/Tables/BasicSystemTable.h"
#include "Lang/TypeName.h"

#include <cstdint>

namespace Db {

class Database;

// Fields: current when its id is the row's, else a new field of the row.
template <>
struct TableIteratorTraits<Field> : RowObjectTraits<Field, FieldRecord> {};

class FieldTable : public BasicSystemTable<FieldTable, 4, 26, 49, FieldRecord, Field, int> {
public:
    using Walk = DirectTableIterator<Field>;

    // The field of FieldRecord::parentId, which carries an index.
    static constexpr std::int32_t parentIdField = 50;

    // An empty "__tblFields" of database; opening puts the system counter
    // back to the built-in count before the stored ids raise it.
    explicit FieldTable(Database* database) : BasicSystemTable(database, "__tblFields", 122, true) {}

    using BasicSystemTable::begin;
    using BasicSystemTable::end;
    // Storage order, each with a fresh row object.
    Walk begin() { return walkBegin(); }
    Walk end() { return walkEnd(); }

    // The field whose row has that id; null when there is none.
    Rc::Pointer<Field> getField(std::int32_t id) { return objectOf(id); }

    // The first field in storage order whose name equals name; null when
    // none does.
    Rc::Pointer<Field> findByName(const NameText& name);

protected:
    ~FieldTable() override = default;
};

LANG_TYPE_NAME(FieldTable, "class Db::FieldTable")

} // namespace Db
