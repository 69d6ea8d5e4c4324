#pragma once

// A named value of a given type: a row of __tblGlobals in memory. The row
// locates the value in a run of blocks of the database file (blockId,
// length in bits); blockId 0xFFFFFFFF with length 0 means no value is stored.
//
// The stored value is the bytes of its record's buffer, ceil(length / 8) of
// them, from the first byte of block blockId of the main block file over
// ceil(ceil(length / 8) / block size) consecutive blocks. The blocks belong
// to no record list and no B+tree: only the row refers to them. They are
// read and written through a page of the global's own, never through a
// block cache.

#include "Bit/Buffer.h"
#include "Db/Storage/GlobalRecord.h"
#include "Lang/TypeName.h"
#include "Mem/CheckedPointer.h"
#include "Rc/IRefCount.h"
#include "Rc/Pointer.h"
#include "Variant/Atom.h"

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
    // Binds the global to database (null allowed), as the global table does
    // when it is handed a global.
    void setDatabase(Database* database) noexcept { m_pDatabase = database; }

    std::int32_t getId() const noexcept { return m_record.id; }

    // The stored row. A caller names a new global by writing id and name
    // here before its first commit.
    const GlobalRecord& getRow() const noexcept { return m_record; }
    GlobalRecord& editRow() noexcept { return m_record; }

    // The type typeId names, asked of the type table once and held, null
    // included. Throws Lang::NullPointerException without a database.
    Rc::Pointer<Type> getType();

    // The value as a record of the global's type, read once from its blocks
    // and held; null when nothing is stored, or without database, block file
    // or type. Throws Lang::Exception "Global value lies outside the
    // database file" when the stored run does not lie in the file.
    Rc::Pointer<Record> getRecord();

    // Holds type (null allowed) and reads a stored value not yet read with
    // it. A held value is seen through type from now on; without one, a
    // type gives a new value without data. typeId := the type's id, or no id.
    Global& setType(const Rc::Pointer<Type>& type);

    // A copy of the value's bits; empty without a value.
    Bit::Buffer getValue();

    // The member at position of the value's type takes value. Without a
    // value, throws Lang::NullPointerException.
    void setValue(std::uint32_t position, const Lang::Atom& value);

    // Writes the value into its blocks, then the description, a type not
    // yet stored, and the row (a global without id takes the global table's
    // next application id). A value that grew goes into a new run at the
    // end of the file, the old one left behind; a shorter one stays in its
    // run, the bytes it no longer covers zeroed; a value without bits takes
    // no blocks. False without an open database, value or block file, when
    // no blocks are left, a write is refused or the type's own commit fails;
    // the row then keeps what it held, while the object may already locate
    // the new run.
    bool commit();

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
