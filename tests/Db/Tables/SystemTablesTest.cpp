// The system tables of a new database: their rows, indexes and counters.

#include "Db/Storage/Catalogue.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/SystemTables.h"
#include "Lang/Exception.h"
#include "Lang/NullPointerException.h"
#include "Rc/Heap.h"

#include "DatabaseFixture.h"
#include "Db/Schema/Schema.h"
#include "Support/ScratchDirectory.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

using Testing::thrown;

// Gives each test a newly made database in its own scratch directory. GoogleTest builds a new
// fixture object per test, so ids taken or tables released in one test don't show in another.
class NewDatabaseTest : public ::testing::Test {
protected:
    NewDatabaseTest() : m_database(Testing::newDatabase(System::Path(m_scratch.file("new.db")))) {}

    // The rows a table holds, counted in storage order.
    static std::uint32_t rowsOf(Db::Table& table)
    {
        std::uint32_t rows = 0;
        // Counting by a walk checks the rows that are really reachable, where the table's own
        // record counter could agree with the catalogue and still be wrong.
        for (Db::Table::RecordWalk at = table.begin(), last = table.end(); !(at == last); ++at)
            ++rows;
        return rows;
    }

    // The directory has to be declared before the database: the constructor takes the file path
    // from it, and members are destroyed in reverse order, so the fixture's database pointer goes
    // before the directory does.
    Testing::ScratchDirectory m_scratch;               // the database file
    Rc::Pointer<Testing::OpenableDatabase> m_database; // with its system tables
};

TEST_F(NewDatabaseTest, HoldsThirteenTablesWithTheirRows)
{
    ASSERT_TRUE(m_database);
    struct Case {
        std::int32_t id;
        const char* name;
        std::uint32_t recordBits;
        std::int32_t primaryIndex;
    };
    // Record sizes are in bits, so 2336 stands for 292 bytes. The last column is the id of the
    // primary index, which is also the id of its key field. Table id 8 is left out on purpose and
    // looked up separately below.
    const Case cases[] = {
        {1, "__tblTables", 2336, 0},          {2, "__tblIndices", 480, 10},
        {3, "__tblTypes", 2592, 25},          {4, "__tblFields", 3264, 49},
        {5, "__tblEnumValues", 2272, 43},     {6, "__tblDescriptions", 576, 85},
        {7, "__tblCategories", 2144, 88},     {9, "__tblFormats", 192, 98},
        {10, "__tblGlobals", 2208, 106},      {11, "__tblUnits", 288, 112},
        {12, "__tblFieldPrinters", 2080, 116}, {13, "__tblTypePrinters", 2080, 114},
        {14, "__tblFormulas", 3296, 118},
    };
    const Rc::Pointer<Db::TableTable> tables = m_database->getTableTable();
    EXPECT_EQ(rowsOf(*tables), 13u);
    for (const Case& c : cases) {
        Db::TableTable::Iterator row = tables->find(c.id);
        // A missing id gives the end of the primary index. The assertion stops the test there,
        // before the row is dereferenced.
        ASSERT_FALSE(row == tables->end(Db::Table::primaryKey)) << c.id;
        const Db::TableRecord& record = row->getTableRecord();
        EXPECT_EQ(Testing::textOf(record.name), c.name);
        EXPECT_EQ(record.recordSize, c.recordBits) << c.name;
        EXPECT_EQ(record.primaryIndex, c.primaryIndex) << c.name;
        EXPECT_EQ(record.blockSize, 4096u) << c.name;
        // The rows load as the open tables themselves.
        EXPECT_EQ((*row).get(), m_database->findOpenTable(c.id).get()) << c.name;
    }
    // The gap in the ids shows the two answers for an absent table: find gives the end iterator
    // and getTable a null pointer.
    EXPECT_TRUE(tables->find(8) == tables->end(Db::Table::primaryKey));
    EXPECT_FALSE(tables->getTable(8));
    EXPECT_EQ(tables->getTable(4).get(), m_database->getFieldTable().get());
}

TEST_F(NewDatabaseTest, HoldsTheBuiltinRowsAndNineteenIndexes)
{
    ASSERT_TRUE(m_database);
    EXPECT_EQ(rowsOf(*m_database->getTypeTable()), Db::builtinTypeCount);
    EXPECT_EQ(rowsOf(*m_database->getEnumValueTable()), Db::builtinEnumValueCount);
    EXPECT_EQ(rowsOf(*m_database->getFieldTable()), Db::builtinFieldCount);
    EXPECT_EQ(rowsOf(*m_database->getUnitTable()), Db::builtinUnitCount);
    EXPECT_EQ(rowsOf(*m_database->getDescriptionTable()), Db::builtinDescriptionCount);
    EXPECT_EQ(rowsOf(*m_database->getCategoryTable()), Db::builtinCategoryCount);
    EXPECT_EQ(rowsOf(*m_database->getFormatTable()), 0u);

    // Each index is numbered by its key field and stored under that id.
    const Rc::Pointer<Db::IndexTable> indexes = m_database->getIndexTable();
    // The count is checked apart from the ids because the set below would swallow a duplicate row.
    EXPECT_EQ(rowsOf(*indexes), 19u);
    const std::set<std::int32_t> ids = {0, 10, 13, 25, 49, 50, 43, 44, 85, 86, 88, 89, 98, 106, 112, 116, 114, 118, 119};
    std::set<std::int32_t> stored;
    for (Db::IndexTable::ConstIterator at = indexes->begin(Db::Table::primaryKey),
                                       last = indexes->constEnd(Db::Table::primaryKey);
         !(at == last); ++at) {
        stored.insert(at->getId());
        EXPECT_EQ(at->getId(), at->getKeyFieldId());
    }
    EXPECT_EQ(stored, ids);
    // getNextId only looks at the counter, so 120, one above the highest built-in id 119, is still
    // there to be handed out.
    EXPECT_EQ(indexes->getNextId(1), 120) << "the first new index id";
}

TEST_F(NewDatabaseTest, FindsEveryBuiltinRowBeforeAnythingIsInserted)
{
    ASSERT_TRUE(m_database);
    const Rc::Pointer<Db::TypeTable> types = m_database->getTypeTable();
    // The compiled-in arrays serve as the expected data: every entry must be reachable through its
    // table's primary key, not just be counted in a walk.
    for (const Db::TypeRecord& row : Db::builtinTypeRecords) {
        const Rc::Pointer<Db::Type> type = types->getType(row.id);
        ASSERT_TRUE(type) << row.id;
        EXPECT_EQ(Testing::textOf(type->getName()), Testing::textOf(row.name));
    }
    const Rc::Pointer<Db::FieldTable> fields = m_database->getFieldTable();
    for (const Db::FieldRecord& row : Db::builtinFieldRecords) {
        const Rc::Pointer<Db::Field> field = fields->getField(row.id);
        ASSERT_TRUE(field) << row.id;
        EXPECT_EQ(field->getRecord().parentId, row.parentId);
    }
    const Rc::Pointer<Db::EnumValueTable> values = m_database->getEnumValueTable();
    for (const Db::EnumValueRecord& row : Db::builtinEnumValueRecords) {
        Db::EnumValueTable::Iterator found = values->find(row.id);
        ASSERT_FALSE(found == values->end(Db::Table::primaryKey)) << row.id;
        // Both values are copied into plain 64-bit locals first, since EXPECT_EQ takes its
        // arguments by reference.
        const std::int64_t stored = found->getRecord().value;
        const std::int64_t expected = row.value;
        EXPECT_EQ(stored, expected);
    }
    const Rc::Pointer<Db::UnitTable> units = m_database->getUnitTable();
    for (const Db::UnitRecord& row : Db::builtinUnitRecords)
        ASSERT_TRUE(units->getUnit(row.id)) << row.id;
    const Rc::Pointer<Db::CategoryTable> categories = m_database->getCategoryTable();
    for (const Db::CategoryRecord& row : Db::builtinCategoryRecords)
        ASSERT_FALSE(categories->find(row.id) == categories->end(Db::Table::primaryKey)) << row.id;
    const Rc::Pointer<Db::DescriptionTable> descriptions = m_database->getDescriptionTable();
    // Descriptions are looked up by block id, not by the id of the thing they describe.
    for (const Db::DescriptionRecord& row : Db::builtinDescriptionRecords)
        ASSERT_FALSE(descriptions->find(row.blockId) == descriptions->end(Db::Table::primaryKey)) << row.blockId;
    // The array is indexed with a type id here, so the description of Uint32 must stay at that
    // position. Its text is compared by data and length and needs no terminator.
    EXPECT_EQ(descriptions->getDescription(Testing::Builtin::Uint32)->getText(),
              std::string(Db::builtinDescriptionRecords[Testing::Builtin::Uint32].text.data(),
                          Db::builtinDescriptionRecords[Testing::Builtin::Uint32].text.length()));

    // The secondary indexes hold the built-in rows too.
    const std::int32_t fieldRecordType = Db::builtinFieldRecords[49].parentId;
    // The expected count is taken from the same array by a plain scan, so adding a built-in field
    // to that type needs no change here.
    std::uint32_t expected = 0;
    for (const Db::FieldRecord& row : Db::builtinFieldRecords)
        expected += row.parentId == fieldRecordType ? 1 : 0;
    Lang::Atom parent;
    parent.setInt32(fieldRecordType);
    Db::FieldTable::Range members = fields->equalRange(parent, Db::FieldTable::parentIdField);
    std::uint32_t count = 0;
    for (; !(members.first == members.second); ++members.first)
        ++count;
    EXPECT_EQ(count, expected) << "the members of FieldRecord";

    const Rc::Pointer<Db::Type> uint32 = types->findByName(Testing::nameOf("Uint32"));
    ASSERT_TRUE(uint32);
    EXPECT_EQ(uint32->getId(), Testing::Builtin::Uint32);
    EXPECT_EQ(fields->findByName(Testing::nameOf("keyFieldId"))->getId(), 11);
    // Uint3 is a proper prefix of Uint32, so a name lookup that compared only the given characters
    // would wrongly succeed.
    EXPECT_FALSE(types->findByName(Testing::nameOf("Uint3")));
    EXPECT_FALSE(fields->findByName(Testing::nameOf("")));
}

TEST_F(NewDatabaseTest, CountersStartAtTheirValues)
{
    ASSERT_TRUE(m_database);
    struct Case {
        Rc::Pointer<Db::Table> table;
        std::int32_t system;
    };
    // Each entry gives the first id of range 1. Ranges 2 and 3 start at 1000001 and 2000001 in all
    // the listed tables.
    const Case cases[] = {
        {m_database->getTableTable(), 15},      {m_database->getIndexTable(), 120},
        {m_database->getTypeTable(), 42},       {m_database->getFieldTable(), 122},
        {m_database->getEnumValueTable(), 122}, {m_database->getDescriptionTable(), 40},
        {m_database->getCategoryTable(), 4},    {m_database->getFormatTable(), 0},
        {m_database->getGlobalTable(), 0},      {m_database->getUnitTable(), 0},
        {m_database->getFieldPrinterTable(), 0}, {m_database->getFormulaTable(), 0},
    };
    for (const Case& c : cases) {
        const std::string name = Testing::textOf(c.table->getTableRecord().name);
        // nextId hands out the number and moves the counter on. The checks at the end of this test
        // count on one id having been taken from each range.
        EXPECT_EQ(c.table->nextId(1), c.system) << name;
        EXPECT_EQ(c.table->nextId(2), 1000001) << name;
        EXPECT_EQ(c.table->nextId(3), 2000001) << name;
    }
    // The loop has already taken 2000001 from range 3, yet the call without an argument gives
    // 2000001 again: it draws on a counter of its own.
    EXPECT_EQ(m_database->getDescriptionTable()->nextId(), 2000001);
    EXPECT_EQ(m_database->getDescriptionTable()->nextId(), 2000002);
    EXPECT_EQ(m_database->getDescriptionTable()->nextId(3), 2000002) << "the block ids run apart";

    const Rc::Pointer<Db::CategoryTable> categories = m_database->getCategoryTable();
    // The value set is the next one handed out, not the last one used: both the look and the take
    // that follow give 1000013. Ranges 1 and 3 keep what the loop left them, 4 + 1 = 5 and
    // 2000002.
    categories->setNextId(2, 1000013);
    EXPECT_EQ(categories->getNextId(2), 1000013);
    EXPECT_EQ(categories->nextId(2), 1000013);
    EXPECT_EQ(categories->getNextId(1), 5);
    EXPECT_EQ(categories->getNextId(3), 2000002);
}

TEST(ClosedDatabase, GettersAreNull)
{
    // The database is created but not opened, so the getters must answer with null pointers
    // instead of failing.
    const Rc::Pointer<Testing::OpenableDatabase> database = Rc::Heap<Testing::OpenableDatabase>::create(4096);
    EXPECT_FALSE(database->getTableTable());
    EXPECT_FALSE(database->getIndexTable());
    EXPECT_FALSE(database->getTypeTable());
    EXPECT_FALSE(database->getFormulaTable());
}

// Records what the getters give while the system tables are released.
struct ReleaseWatch {
    void onRelease(const void*, std::int32_t count)
    {
        // Only the release of the last reference matters. Earlier releases leave other owners, and
        // the getters may still give tables then.
        if (count == 0)
            tablesWhileReleased = static_cast<bool>(database->getTableTable()) || database->getTypeTable();
    }
    Testing::OpenableDatabase* database = nullptr; // the database releasing its tables
    // Starts as true so that the test also fails when the monitor is not called with a count of
    // zero.
    bool tablesWhileReleased = true;                // a getter gave a table
};

TEST_F(NewDatabaseTest, GettersAreNullWhileTheTablesAreReleased)
{
    ASSERT_TRUE(m_database);
    ReleaseWatch watch;
    watch.database = m_database.get();
    // The monitor writes into this local watch, so the watch must outlive the table. The pointer
    // used to reach the table is a temporary and keeps no reference that would delay the last
    // release.
    m_database->getGlobalTable()->setReleaseMonitor(Rc::ReleaseMonitor::of<&ReleaseWatch::onRelease>(watch));
    m_database->detachOpenTables();
    m_database->releaseSystemTables();
    EXPECT_FALSE(watch.tablesWhileReleased);
    EXPECT_FALSE(m_database->getTableTable());
    EXPECT_FALSE(m_database->getGlobalTable());
}

} // namespace
