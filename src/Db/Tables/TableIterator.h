#pragma once

// How the iterators of a table (Db/Storage/StoredTableIterator.h) hand out
// its records seen through the table's type, the tables of __tblTables, the
// indexes of __tblIndices and the schema objects of the other system
// tables.
//
// Threads: one thread at a time, with the table's database
// (Db/Tables/Database.h).

#include "Db/Storage/StoredTableIterator.h"
#include "Db/View/Record.h"
#include "Lang/BufferCast.h"
#include "Rc/Heap.h"
#include "Rc/Pointer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Db {

class Database;
class Table;

// Records: a fresh copy of the row's bits each time. Both refuse a type
// without a fixed length ("Variable Length table records are not
// supported") and one longer than the stored record ("Record type is longer
// than the stored record").
template <>
struct TableIteratorTraits<Record> {
    // A new record over a copy.
    static Rc::Pointer<Record> recreate(const Rc::Pointer<Record>& current, const unsigned char* row,
                                        std::uint32_t rowBytes);
    // current, shown over a copy.
    static Rc::Pointer<Record> attach(const Rc::Pointer<Record>& current, const unsigned char* row,
                                      std::uint32_t rowBytes);
    // A record that was never filled goes back to its table, a Db::Table
    // (Table::keepSpareRow); nothing for a null table.
    static void recycle(const Rc::Pointer<StoredTable>& table, Rc::Pointer<Record>& row) noexcept;
};

// Tables: current when its id is the row's, else the database's open table
// of that id, else a new table of the row.
template <>
struct TableIteratorTraits<Table> {
    static Rc::Pointer<Table> recreate(const Rc::Pointer<Table>& current, const unsigned char* row,
                                       std::uint32_t rowBytes);
    static Rc::Pointer<Table> attach(const Rc::Pointer<Table>& current, const unsigned char* row,
                                     std::uint32_t rowBytes)
    {
        return recreate(current, row, rowBytes);
    }
};

namespace Private {

// The id of a row object, by its getId or its record's id.
template <class T>
std::int32_t objectIdOf(const T& object)
{
    if constexpr (requires { object.getId(); })
        return static_cast<std::int32_t>(object.getId());
    else
        return static_cast<std::int32_t>(object.getRecord().id);
}

// The database of a row object, uncounted.
template <class T>
Database* databaseOf(const T& object)
{
    if constexpr (std::is_pointer_v<decltype(object.getDatabase())>)
        return object.getDatabase();
    else
        return object.getDatabase().get();
}

} // namespace Private

// The id rule of schema objects: current when its id equals word idWord
// of the row, else a new T of the row (a Row) and current's database. A
// null current throws Lang::NullPointerException; a row shorter than Row
// throws Lang::InsufficientBufferException.
template <class T, class Row, std::size_t idWord = 0>
struct RowObjectTraits {
    static Rc::Pointer<T> recreate(const Rc::Pointer<T>& current, const unsigned char* row, std::uint32_t rowBytes)
    {
        const T& object = *current;
        const Row record = Lang::buffer_load<Row>(row, rowBytes);
        std::int32_t id;
        std::memcpy(&id, reinterpret_cast<const unsigned char*>(&record) + idWord * sizeof id, sizeof id);
        if (Private::objectIdOf(object) == id)
            return current;
        return Rc::Heap<T>::create(record, Private::databaseOf(object));
    }
    static Rc::Pointer<T> attach(const Rc::Pointer<T>& current, const unsigned char* row, std::uint32_t rowBytes)
    {
        return recreate(current, row, rowBytes);
    }
};

} // namespace Db
