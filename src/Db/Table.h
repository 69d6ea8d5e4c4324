#pragma once

// One open table of a database: its catalogue row, and its place in the
// database's map of open tables. A table holds its database without a
// reference; the database forgets the table in the table's final release,
// and a database that goes first detaches its tables.

#include "Db/RecordText.h"
#include "Db/TableRecord.h"
#include "Lang/TypeName.h"
#include "Mem/CheckedPointer.h"
#include "Rc/IRefCountEx.h"
#include "Rc/Pointer.h"

#include <cstdint>

namespace Db {

class Database;

class Table : public Rc::IRefCountEx {
public:
    // A table of database (null allowed) with no id and an all-zero name.
    explicit Table(Database* database);

    // A new table: id and name as given, no type (typeId no id), pages of
    // the database's page size, no records, no pages (head and tail
    // 0xFFFFFFFF), no primary index and no description.
    Table(Database* database, std::int32_t id, const NameText& name);

    // A table opened from its stored row.
    Table(const TableRecord& record, Database* database);

    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Enters the database's map of open tables when the table has an id and
    // a database.
    void onCreate() override;
    // Leaves the map; drops every exception.
    void onFinalRelease() override;

    // The database, counted; null when there is none.
    Rc::Pointer<Database> getDatabase() const;

    std::int32_t getId() const noexcept { return m_record.id; }

    // Forgets the database, which is going away.
    void clearDatabase() noexcept { m_pDatabase = nullptr; }

protected:
    virtual ~Table();

    Mem::CheckedPointer<Database> m_pDatabase; // the owning database; not counted
    TableRecord m_record;                      // the table's catalogue row
};

LANG_TYPE_NAME(Table, "class Db::Table")

} // namespace Db
