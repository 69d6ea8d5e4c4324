// Tables and indexes in the catalogue: their ids, their rows in __tblTables
// and __tblIndices, and system tables opened again from their rows.

#include "Db/Storage/Catalogue.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/SystemTables.h"
#include "Lang/Exception.h"
#include "Rc/Heap.h"

#include "DatabaseFixture.h"
#include "Db/Schema/Schema.h"
#include "Support/ScratchDirectory.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using Testing::thrown;

// Stands where a field id is expected: getIndex(primary) and getIndex(2) select an index through
// the same argument.
constexpr std::int32_t primary = Db::Table::primaryKey;

// GoogleTest makes a new fixture for each test, so each starts with a new database file and
// untouched id counters. That is why the tests can name exact ids such as 120 or 1000001.
class CatalogueTablesTest : public ::testing::Test {
protected:
    CatalogueTablesTest()
        : m_database(Testing::newDatabase(System::Path(m_scratch.file("cat.db")))), m_schema(m_database.get())
    {
    }

    // A record type of category with an id key and a secondary key.
    Rc::Pointer<Db::Type> rowType(std::int32_t category)
    {
        Rc::Pointer<Db::Type> type = m_schema.type(Db::TYPE_CLASS_STRUCT, "Row");
        // The category picks the id range of a table of this type, so it has to be set before a
        // table takes its id.
        type->editRecord().categoryId = category;
        Rc::Pointer<Db::Field> id =
            m_schema.field("id", Testing::Builtin::Int32, 0, Db::FIELD_KEY_PRIMARY | Db::FIELD_KEY_UNIQUE);
        id->editRecord().id = 1;
        type->addField(id);
        Rc::Pointer<Db::Field> parent = m_schema.field("parent", Testing::Builtin::Int32, 0, Db::FIELD_KEY_SECONDARY);
        parent->editRecord().id = 2;
        type->addField(parent);
        return type;
    }

    // A new table without id given type.
    Rc::Pointer<Db::Table> newTable(const Rc::Pointer<Db::Type>& type)
    {
        Rc::Pointer<Db::Table> table = Rc::Heap<Db::Table>::create(m_database.get());
        table->setType(type);
        return table;
    }

    // A new table of type with its row in __tblTables, open.
    Rc::Pointer<Db::Table> catalogued(const Rc::Pointer<Db::Type>& type)
    {
        Rc::Pointer<Db::Table> table = newTable(type);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does
        // not compile in a function that returns one. Without this row a commit of the table
        // fails, as a test below shows.
        EXPECT_TRUE(m_database->getTableTable()->insertRecord(table->getTableRecord()).second);
        m_database->registerOpenTable(table.get());
        return table;
    }

    // The stored row of table id in __tblTables.
    Db::TableRecord tableRow(std::int32_t id)
    {
        // The id must have a row, since the iterator is dereferenced directly. The result is a
        // copy, which stays as it was while later commits change the stored row.
        return m_database->getTableTable()->find(id)->getTableRecord();
    }

    // Declared first and so destroyed last, after the schema and the database that has its file
    // here.
    Testing::ScratchDirectory m_scratch;               // the database file
    Rc::Pointer<Testing::OpenableDatabase> m_database; // a new database
    Testing::Schema m_schema;                          // owns the record types' members
};

TEST_F(CatalogueTablesTest, ANewTableTakesItsIdByItsTypesCategory)
{
    struct Case {
        std::int32_t category;
        std::int32_t first;
    };
    // The order matters: category 0 draws on the same range as 3, so it gets 2000002 because the
    // case before it took 2000001.
    const Case cases[] = {{1, 15}, {2, 1000001}, {3, 2000001}, {0, 2000002}};
    for (const Case& c : cases)
        EXPECT_EQ(newTable(rowType(c.category))->getId(), c.first) << c.category;
}

TEST_F(CatalogueTablesTest, CommitStoresTheIndexRowsAndTheTableRow)
{
    const Rc::Pointer<Db::Table> table = catalogued(rowType(2));
    const std::int32_t row[2] = {7, 9};
    // The record is passed as raw data in the order of the type's fields, id then parent, with its
    // length in bits: two 32-bit integers make 64.
    ASSERT_TRUE(table->insertRecord(row, 64).second);
    EXPECT_TRUE(table->commit());
    EXPECT_FALSE(table->isDirty());

    // Index ids come from the system range of __tblIndices.
    const Rc::Pointer<Db::Index> key = table->getIndex(primary);
    EXPECT_EQ(key->getId(), 120);
    const Rc::Pointer<Db::IndexTable> indexes = m_database->getIndexTable();
    Db::IndexTable::Iterator stored = indexes->find(120);
    ASSERT_FALSE(stored == indexes->end(primary));
    EXPECT_EQ(stored->getKeyFieldId(), key->getKeyFieldId());
    EXPECT_EQ((*stored).get(), key.get()) << "the open table's own index";
    EXPECT_FALSE(indexes->find(121) == indexes->end(primary)) << "the secondary index";

    // The name hides the fixture method catalogued() from here to the end of the test.
    const Db::TableRecord catalogued = tableRow(1000001);
    EXPECT_EQ(catalogued.primaryIndex, 120);
    EXPECT_EQ(catalogued.nRecords, 1u);
}

TEST_F(CatalogueTablesTest, CommitWritesTheTablesDescription)
{
    const Rc::Pointer<Db::Table> table = catalogued(rowType(2));
    Rc::Pointer<Db::Description> description;
    Db::Description::assign(description, m_database);
    description->setText("rows of the test");
    table->setDescription(description);
    ASSERT_TRUE(table->commit());
    // The table is of category 2 and has an id from 1000001 on, yet its description is numbered
    // from 2000001.
    EXPECT_EQ(description->getId(), 2000001);
    EXPECT_EQ(tableRow(table->getId()).descId, 2000001);
    const Rc::Pointer<Db::DescriptionTable> descriptions = m_database->getDescriptionTable();
    const Rc::Pointer<Db::Description> loaded = descriptions->getDescription(2000001);
    EXPECT_EQ(loaded->getText(), "rows of the test");
    // The first object is still held here, so the two addresses belong to objects that exist at
    // the same time and cannot match through reused memory.
    EXPECT_NE(descriptions->getDescription(2000001).get(), loaded.get()) << "a new object every call";
}

TEST_F(CatalogueTablesTest, GroupedTablesOpenPastTheRowsOfTheirLastObject)
{
    const Rc::Pointer<Db::DescriptionTable> descriptions = m_database->getDescriptionTable();
    // Description 2000005 spans blockIds 50 and 1000003; 2000002 holds 60.
    Db::DescriptionRecord record{};
    // blockId is the primary key and id a secondary one, so one description may own several rows,
    // even in two id ranges. The rows are inserted out of key order.
    for (const auto& [blockId, id] : {std::pair{50, 2000005}, std::pair{1000003, 2000005}, std::pair{60, 2000002}}) {
        record.blockId = blockId;
        record.id = id;
        ASSERT_TRUE(descriptions->insertRecord(record).second);
    }
    ASSERT_TRUE(descriptions->commit());
    const Db::TableRecord row = tableRow(6);
    const Rc::Pointer<Db::DescriptionTable> opened = Rc::Heap<Db::DescriptionTable>::create(m_database.get());
    opened->open(m_database.get(), &row);
    // Past the rows of the description that ends each range (61, 1000004,
    // 2000001), then raised past the description ids of those rows.
    EXPECT_EQ(opened->getNextId(1), 2000003);
    // The last row of the first range, 60, has description 2000002, so its counter is 2000003
    // although row 50 has 2000005. The second range ends with 1000003, whose description 2000005
    // gives 2000006.
    EXPECT_EQ(opened->getNextId(2), 2000006);
    EXPECT_EQ(opened->getNextId(3), 2000006);
    EXPECT_EQ(opened->nextId(), 2000006);

    const Rc::Pointer<Db::FormulaTable> formulas = m_database->getFormulaTable();
    Db::FormulaRecord chunk{};
    // Row 7 ends the first range, but its formula goes on at 1000010. The counter thus passes
    // beyond the range to 1000011 before the formula id raises it to 2000001.
    for (const auto& [id, formulaId] : {std::pair{7, 2000000}, std::pair{1000010, 2000000}}) {
        chunk.id = id;
        chunk.formulaId = formulaId;
        ASSERT_TRUE(formulas->insertRecord(chunk).second);
    }
    ASSERT_TRUE(formulas->commit());
    const Db::TableRecord formulaRow = tableRow(14);
    const Rc::Pointer<Db::FormulaTable> reopened = Rc::Heap<Db::FormulaTable>::create(m_database.get());
    reopened->open(m_database.get(), &formulaRow);
    // Past the rows of formula 2000000 (1000011), then past its id.
    EXPECT_EQ(reopened->getNextId(1), 2000001);
    EXPECT_EQ(reopened->getNextId(2), 2000001);
    EXPECT_EQ(reopened->getNextId(3), 2000001);
    EXPECT_EQ(reopened->nextFormulaId(), 2000001);
    EXPECT_NE(reopened->getFormula(2000000).get(), reopened->getFormula(2000000).get());
}

TEST_F(CatalogueTablesTest, ACommitWithoutItsCatalogueRowFailsAndLeavesTheTableClean)
{
    const Rc::Pointer<Db::Table> table = newTable(rowType(3));
    EXPECT_TRUE(table->isDirty());
    // The table was made without a row in __tblTables, and commit() reports that by returning
    // false.
    EXPECT_FALSE(table->commit());
    // The dirty mark goes even though the commit failed, in contrast to the failed index write in
    // a later test, where it stays.
    EXPECT_FALSE(table->isDirty());
}

TEST_F(CatalogueTablesTest, ATableMadeFromItsRowArrivesWithItsIndexes)
{
    Db::TableRecord stored{};
    {
        const Rc::Pointer<Db::Table> table = catalogued(rowType(2));
        for (std::int32_t id = 1; id <= 50; ++id) {
            // The second key takes the values 1, 2 and 0 in turn, so the secondary index holds
            // many duplicates; its field has no unique mark.
            const std::int32_t row[2] = {id, id % 3};
            ASSERT_TRUE(table->insertRecord(row, 64).second);
        }
        ASSERT_TRUE(table->commit());
        stored = tableRow(table->getId());
    }
    // The last reference went with the block above, so getTable() has to build the object and its
    // indexes from the stored rows.
    EXPECT_FALSE(m_database->findOpenTable(stored.id)) << "released";
    const Rc::Pointer<Db::Table> reopened = m_database->getTableTable()->getTable(stored.id);
    ASSERT_TRUE(reopened);
    ASSERT_TRUE(reopened->getIndex(primary));
    EXPECT_EQ(reopened->getIndex(primary)->getId(), stored.primaryIndex);
    EXPECT_TRUE(reopened->getIndex(2));
    Lang::Atom id;
    id.setInt32(37);
    EXPECT_FALSE(reopened->findRecordByValue(id, primary) == reopened->indexEnd(primary));
    EXPECT_FALSE(reopened->isDirty());
}

TEST(CatalogueTables, AFailedIndexWriteStillWritesTheRowAndKeepsTheTableDirty)
{
    const Testing::ScratchDirectory scratch;
    // The index pages go to x.db beside the main file x.bin.
    const Rc::Pointer<Testing::OpenableDatabase> database = Testing::newDatabase(System::Path(scratch.file("x.bin")));
    ASSERT_TRUE(database);
    Testing::Schema schema(database.get());
    Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "Row");
    type->editRecord().categoryId = 2;
    Rc::Pointer<Db::Field> id = schema.field("id", Testing::Builtin::Int32, 0, Db::FIELD_KEY_PRIMARY | Db::FIELD_KEY_UNIQUE);
    id->editRecord().id = 1;
    type->addField(id);
    const Rc::Pointer<Db::Table> table = Rc::Heap<Db::Table>::create(database.get());
    table->setType(type);
    ASSERT_TRUE(database->getTableTable()->insertRecord(table->getTableRecord()).second);
    ASSERT_TRUE(table->commit());
    const std::int32_t row = 7;
    ASSERT_TRUE(table->insertRecord(&row, 32).second);

    // Main file and index pages are apart here, so closing the companion makes the index write
    // fail while the table's row in __tblTables can still be updated.
    database->getCompanionBlockFile()->close();
    EXPECT_FALSE(table->commit());
    EXPECT_TRUE(table->isDirty());
    // The count of 1 comes from the second commit, since the record was inserted after the first.
    EXPECT_EQ(database->getTableTable()->find(table->getId())->getTableRecord().nRecords, 1u);
}

TEST_F(CatalogueTablesTest, PrimaryIndexRecordFollowsTheTree)
{
    const Rc::Pointer<Db::Table> table = newTable(rowType(2));
    const Db::IndexRecord& empty = table->getPrimaryIndexRecord();
    EXPECT_EQ(empty.nRecords, 0u);
    EXPECT_EQ(empty.height, 0u);
    EXPECT_EQ(empty.rootId, Db::noUnsignedId);
    EXPECT_EQ(empty.leftId, Db::noUnsignedId);
    EXPECT_EQ(empty.rightId, Db::noUnsignedId);
    // The record is returned by reference, and without a change to the table a further call gives
    // the same object. After the insertion the test calls again instead of reading on through the
    // old reference.
    EXPECT_EQ(&table->getPrimaryIndexRecord(), &empty);

    const std::int32_t row[2] = {7, 9};
    ASSERT_TRUE(table->insertRecord(row, 64).second);
    const Db::IndexRecord& filled = table->getPrimaryIndexRecord();
    EXPECT_EQ(filled.nRecords, 1u);
    EXPECT_NE(filled.rootId, Db::noUnsignedId);
}

TEST_F(CatalogueTablesTest, FormulaIdsStartOnFirstUse)
{
    const Rc::Pointer<Db::FormulaTable> formulas = m_database->getFormulaTable();
    EXPECT_EQ(formulas->nextFormulaId(), 2000000);
    EXPECT_EQ(formulas->nextFormulaId(), 2000001);

    // A table object that meets stored formulas continues after them.
    const Rc::Pointer<Db::FormulaTable> other = Rc::Heap<Db::FormulaTable>::create(m_database.get());
    ASSERT_TRUE(other->create(14, 37, 3296, 118, 32, 0));
    Db::FormulaRecord record{};
    // The highest formula id sits on rows 5 and 6, not on the last one. The answer 2000008
    // therefore comes from the greatest id, as the last row would give 2000004.
    for (const auto& [id, formulaId] : {std::pair{5, 2000007}, std::pair{6, 2000007}, std::pair{7, 2000003}}) {
        record.id = id;
        record.formulaId = formulaId;
        ASSERT_TRUE(other->insertRecord(record).second);
    }
    EXPECT_EQ(other->nextFormulaId(), 2000008);
    EXPECT_EQ(other->nextFormulaId(), 2000009);
}

TEST_F(CatalogueTablesTest, OpeningASystemTableRecomputesItsCounters)
{
    const Rc::Pointer<Db::CategoryTable> categories = m_database->getCategoryTable();
    Db::CategoryRecord record = Db::builtinCategoryRecords[2];
    for (std::int32_t id = 1000001; id <= 1000013; ++id) {
        record.id = id;
        ASSERT_TRUE(categories->insertRecord(record).second);
    }
    // This value lasts no longer than the object it is set on: the table opened below reports 4
    // for the same range.
    categories->setNextId(1, 900);
    ASSERT_TRUE(categories->commit());
    const Db::TableRecord row = tableRow(7);

    const Rc::Pointer<Db::CategoryTable> opened = Rc::Heap<Db::CategoryTable>::create(m_database.get());
    opened->open(m_database.get(), &row);
    EXPECT_EQ(opened->getNextId(1), 4) << "back to the built-in count";
    // One past the highest stored id of the range, 1000013. The third range got no rows and stays
    // at its start, 2000001.
    EXPECT_EQ(opened->getNextId(2), 1000014);
    EXPECT_EQ(opened->getNextId(3), 2000001);
    EXPECT_FALSE(opened->find(1000013) == opened->end(primary));

    const Rc::Pointer<Db::EnumValueTable> values = Rc::Heap<Db::EnumValueTable>::create(m_database.get());
    const Db::TableRecord enumRow = tableRow(5);
    values->open(m_database.get(), &enumRow);
    EXPECT_EQ(values->getNextId(1), 122);
    EXPECT_EQ(values->getNextId(2), 1000001);

    const Rc::Pointer<Db::FormatTable> formats = Rc::Heap<Db::FormatTable>::create(m_database.get());
    const Db::TableRecord formatRow = tableRow(9);
    formats->open(m_database.get(), &formatRow);
    EXPECT_EQ(formats->getNextId(1), 0) << "an empty table keeps its start values";
    EXPECT_EQ(formats->getNextId(2), 1000001);
}

TEST_F(CatalogueTablesTest, OpeningFailsWithoutTheIndexRowOfAKeyField)
{
    Db::TableRecord row = tableRow(7);
    const Rc::Pointer<Db::IndexTable> indexes = m_database->getIndexTable();
    // Index row 89 belongs to the second field of CategoryRecord, parent, whose field id is 89 as
    // well (88 + 1).
    Db::IndexTable::Iterator secondary = indexes->find(89);
    ASSERT_FALSE(secondary == indexes->end(primary));
    const Rc::Pointer<Db::Index> index = *secondary;
    ASSERT_TRUE(indexes->eraseRecord(secondary.position(), Bit::Buffer::fromBits(secondary.get(), 480, 0)));

    const Rc::Pointer<Db::CategoryTable> opened = Rc::Heap<Db::CategoryTable>::create(m_database.get());
    // The exception names load() although open() was called, because open() does this part of its
    // work there.
    EXPECT_EQ(thrown<Lang::Exception>([&] { opened->open(m_database.get(), &row); }),
              (Testing::Thrown{"Missing index record for key field 89", "Db::Table::load"}));
    // The row passed is still the one whose index is missing, yet the null database is what gets
    // reported, so that check comes first.
    EXPECT_EQ(thrown<Lang::Exception>([&] { opened->load(nullptr, &row, nullptr); }),
              (Testing::Thrown{"pDb is NULL", "Db::Table::load"}));
}

} // namespace
