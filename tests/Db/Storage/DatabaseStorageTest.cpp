/*
 * Exercises the storage's register of open tables, and the loading of index rows that depends on
 * it. The register finds a table by id but adds and removes by object, so a second object with the
 * same id cannot disturb the first. When an index row is loaded, the register is asked for the
 * row's table, and an index attached to that table is handed back instead of a copy.
 */
#include "Db/Storage/DatabaseStorage.h"

#include "Db/Storage/Index.h"
#include "Db/Storage/StoredTable.h"
#include "Db/Storage/StoredTableIterator.h"
#include "Rc/Heap.h"

#include "StorageFixture.h"

#include <gtest/gtest.h>

namespace {

using Testing::RawTable;
using Testing::tableRow;

TEST(DatabaseStorage, OpenTablesEnterOnceAndLeaveAsThemselves)
{
    const Rc::Pointer<Testing::TemporaryStorage> storage = Rc::Heap<Testing::TemporaryStorage>::create();
    const Rc::Pointer<RawTable> first = Rc::Heap<RawTable>::create(tableRow(5, 64), storage.get());
    // Same id as the first but another object, which lets the test tell identity from id.
    const Rc::Pointer<RawTable> second = Rc::Heap<RawTable>::create(tableRow(5, 64), storage.get());
    EXPECT_TRUE(storage->registerOpenTable(first.get()));
    // An id that is already entered and a null pointer are both turned down with false, not with
    // an exception.
    EXPECT_FALSE(storage->registerOpenTable(second.get()));
    EXPECT_FALSE(storage->registerOpenTable(nullptr));
    EXPECT_EQ(storage->findOpenTable(5).get(), first.get());

    // Another object of the same id neither replaces nor removes the entry.
    EXPECT_TRUE(storage->releaseTable(second.get()));
    storage->forgetOpenTable(second.get());
    EXPECT_EQ(storage->findOpenTable(5).get(), first.get());
    // releaseTable returns true for a null or unregistered table too, so its result does not tell
    // whether an entry was removed.
    EXPECT_TRUE(storage->releaseTable(nullptr));

    EXPECT_TRUE(storage->releaseTable(first.get()));
    EXPECT_FALSE(storage->findOpenTable(5));
}

TEST(DatabaseStorage, DetachedTablesNoLongerReachTheirDatabase)
{
    const Rc::Pointer<Testing::TemporaryStorage> storage = Rc::Heap<Testing::TemporaryStorage>::create();
    const Rc::Pointer<RawTable> table = Rc::Heap<RawTable>::create(tableRow(5, 64), storage.get());
    ASSERT_TRUE(storage->registerOpenTable(table.get()));
    storage->detachOpenTables();
    // The table lives on through the test's own pointer, but its way back to the storage is cut.
    EXPECT_EQ(table->getStorage(), nullptr);
    EXPECT_FALSE(storage->findOpenTable(5));
}

TEST(DatabaseStorage, AnIndexRowLoadsAsTheOpenTablesOwnIndex)
{
    const Rc::Pointer<Testing::TemporaryStorage> storage = Rc::Heap<Testing::TemporaryStorage>::create();
    const Rc::Pointer<RawTable> table = Rc::Heap<RawTable>::create(tableRow(5, 64), storage.get());
    Db::IndexRecord row = Testing::keyRow(5, 1, 0, 64);
    row.id = 11;
    const Rc::Pointer<Db::Index> open = Rc::Heap<Db::Index>::create(row, storage.get());
    table->attach(open);
    ASSERT_TRUE(storage->registerOpenTable(table.get()));

    using Traits = Db::TableIteratorTraits<Db::Index>;
    // This index stands for no stored row; it brings the storage in which recreate looks for the
    // table.
    const Rc::Pointer<Db::Index> other = Rc::Heap<Db::Index>::create(storage.get());
    const auto* bytes = reinterpret_cast<const unsigned char*>(&row);
    EXPECT_EQ(Traits::recreate(other, bytes, sizeof row).get(), open.get());

    // An index of a table that is not open is made from its row.
    row.tableId = 6;
    // The bytes point at row itself, so the new table id is seen here. The index id is still 11,
    // but table 6 is not registered and a separate object is built.
    const Rc::Pointer<Db::Index> made = Traits::recreate(other, bytes, sizeof row);
    EXPECT_NE(made.get(), open.get());
    EXPECT_EQ(made->getId(), 11);
    EXPECT_EQ(made->getDatabase(), storage.get());
}

} // namespace
