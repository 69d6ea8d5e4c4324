#pragma once

// A unit of measure that fields refer to: a row of __tblUnits in memory.

#include "Db/Storage/UnitRecord.h"
#include "Lang/TypeName.h"
#include "Mem/CheckedPointer.h"
#include "Rc/IRefCount.h"
#include "Rc/Pointer.h"

#include <cstdint>

namespace Db {

class Database;

class Unit : public Rc::IRefCount {
public:
    // A new unit of the database (null allowed): no id, a name of 32 zero
    // bytes.
    explicit Unit(const Rc::Pointer<Database>& database);

    // A stored row of the database (null allowed), copied whole.
    Unit(const UnitRecord& record, const Rc::Pointer<Database>& database);

    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

    Database* getDatabase() const noexcept { return m_pDatabase.get(); }

    std::int32_t getId() const noexcept { return m_record.id; }

    // Gives the unit a user-range id when it has none (0x80000000). False without
    // a database.
    bool assignId();

    // Writes the row, whatever changed: without id after assignId as a new
    // row, else in place of the stored row of its id (or as a new row when
    // none is stored). False without a database, or when the write fails.
    bool commit();

    // The stored row; units carry no modified mark.
    const UnitRecord& getRecord() const noexcept { return m_record; }
    UnitRecord& editRecord() noexcept { return m_record; }

protected:
    ~Unit();

private:
    Mem::CheckedPointer<Database> m_pDatabase; // not counted
    UnitRecord m_record;                       // the stored row
};

LANG_TYPE_NAME(Unit, "class Db::Unit")

} // namespace Db
