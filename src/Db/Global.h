#pragma once

// A named value of a given type: a row of __tblGlobals in memory. The row
// locates the value in a run of blocks of the database file (blockId,
// length in bits); blockId 0xFFFFFFFF with length 0 means no value is stored.

#include "Db/GlobalRecord.h"
#include "Lang/TypeName.h"
#include "Mem/CheckedPointer.h"
#include "Rc/IRefCount.h"
#include "Rc/Pointer.h"

#include <cstdint>

namespace Db {

class Database;
class Description;
class Record;
class Type;

class Global : public Rc::IRefCount {
public:
    // A new global of the database (null allowed): no id, type or
    // description id, no stored value, an empty name.
    explicit Global(const Rc::Pointer<Database>& database);

    // A stored row of the database (null allowed), copied whole; nothing is
    // fetched.
    Global(const GlobalRecord& row, const Rc::Pointer<Database>& database);

    Global(const Global&) = delete;
    Global& operator=(const Global&) = delete;

    Database* getDatabase() const noexcept { return m_pDatabase.get(); }

    std::int32_t getId() const noexcept { return m_record.id; }

    // The stored row. A caller names a new global by writing id and name
    // here before its first commit.
    const GlobalRecord& getRow() const noexcept { return m_record; }
    GlobalRecord& editRow() noexcept { return m_record; }

protected:
    // Releases the description, the value and the type, in that order, and
    // forgets the database. Writes nothing.
    ~Global();

private:
    Mem::CheckedPointer<Database> m_pDatabase;  // not counted
    GlobalRecord m_record;                      // the stored row
    Rc::Pointer<Type> m_pType;                  // the value's type, once fetched or set
    Rc::Pointer<Record> m_pRecord;              // the value, once read or made
    Rc::Pointer<Description> m_pDescription;    // an optional description
};

LANG_TYPE_NAME(Global, "class Db::Global")

} // namespace Db
