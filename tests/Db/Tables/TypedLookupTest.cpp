// The typed members of the system tables: lookups, walks and writes of
// rows as objects.

#include "Db/Storage/Catalogue.h"
#include "Db/Storage/Ids.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/SystemTables.h"
#include "Lang/NullPointerException.h"
#include "Rc/Heap.h"

#include "DatabaseFixture.h"
#include "Db/Schema/Schema.h"
#include "Support/ScratchDirectory.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Testing::thrown;

// Passed where a field id is expected, this selects the index on the row's own id; other values,
// such as parentIdField, select a secondary index.
constexpr std::int32_t primary = Db::Table::primaryKey;
// The expected exception is compared by its message and by the function it names, so a change to
// either text fails every test that uses it.
const Testing::Thrown nullIndex{"NULL class Db::Index pointer", "Rc::Pointer<class Db::Index>::operator ->"};

// Each test works on a new database, so the ids it inserts cannot collide with those of another
// test. The members are built in declaration order, directory first, and released in reverse.
class TypedLookupTest : public ::testing::Test {
protected:
    TypedLookupTest()
        : m_database(Testing::newDatabase(System::Path(m_scratch.file("typed.db")))),
          m_fields(m_database->getFieldTable())
    {
    }

    // A field row of that id, parent and name.
    static Db::FieldRecord fieldRow(std::int32_t id, std::int32_t parent = 2000001, const char* name = "f")
    {
        // The copied built-in row supplies the fields a test does not care about. Only id, parent
        // and name vary, and the default parent is simply a value for tests that do not look at
        // it.
        Db::FieldRecord row = Db::builtinFieldRecords[0];
        row.id = id;
        row.parentId = parent;
        row.name = Testing::nameOf(name);
        return row;
    }

    std::int32_t idAt(Db::FieldTable::ConstIterator at) { return at->getId(); }

    Testing::ScratchDirectory m_scratch;               // the database file
    Rc::Pointer<Testing::OpenableDatabase> m_database; // a new database
    Rc::Pointer<Db::FieldTable> m_fields;              // its __tblFields
};

TEST_F(TypedLookupTest, FindGivesTheEndForAnAbsentId)
{
    EXPECT_TRUE(m_fields->find(5000) == m_fields->end(primary));
    EXPECT_FALSE(m_fields->getField(5000));
    Db::FieldTable::Iterator found = m_fields->find(11);
    ASSERT_FALSE(found == m_fields->end(primary));
    EXPECT_EQ(Testing::textOf(found->getRecord().name), "keyFieldId");
}

TEST_F(TypedLookupTest, ATableWithoutIndexesGivesEmptyIteratorsAndThrowsForEnds)
{
    // Created from the database alone, this table has no indexes, unlike the one the fixture
    // holds. Lookups then answer with default iterators, while begin and end, which need an index
    // to stand in, throw.
    const Rc::Pointer<Db::FieldTable> bare = Rc::Heap<Db::FieldTable>::create(m_database.get());
    EXPECT_TRUE(bare->find(11) == Db::FieldTable::Iterator());
    EXPECT_TRUE(bare->upperBound(11) == Db::FieldTable::ConstIterator());
    EXPECT_TRUE(bare->findInIndex(Lang::Atom(), primary) == Db::FieldTable::Iterator());
    const Db::FieldTable::Range range = bare->equalRange(Lang::Atom(), Db::FieldTable::parentIdField);
    EXPECT_TRUE(range.first == range.second);
    // Equal ends alone would also fit an empty range in a real index; the absent row object shows
    // that these are default iterators.
    EXPECT_FALSE(range.first.getObject());
    EXPECT_EQ(thrown<Lang::NullPointerException>([&] { bare->end(primary); }), nullIndex);
    EXPECT_EQ(thrown<Lang::NullPointerException>([&] { bare->begin(primary); }), nullIndex);
    // With indexes, a record without an id is refused by returning false and the primary end. Here
    // there is no such end, and the call throws.
    EXPECT_EQ(thrown<Lang::NullPointerException>([&] { bare->insertRecord(fieldRow(Db::noId)); }), nullIndex);
    EXPECT_EQ(thrown<Lang::NullPointerException>([&] { bare->getPrimaryIndexRecord(); }), nullIndex);
}

TEST_F(TypedLookupTest, UpperBoundStandsPastTheKey)
{
    // The ids lie on both sides of the boundary after 1000000, which the id ranges below depend
    // on. 1000001 is also the highest id in the table, so nothing lies above it.
    for (const std::int32_t id : {500, 1000000, 1000001})
        ASSERT_TRUE(m_fields->insertRecord(fieldRow(id)).second) << id;
    Db::FieldTable::ConstIterator at = m_fields->upperBound(1000000);
    EXPECT_EQ(idAt(at), 1000001);
    // Stepping back from the upper bound lands on the key itself when it is stored, here from
    // 1000001 to 1000000.
    --at;
    EXPECT_EQ(idAt(at), 1000000);
    EXPECT_TRUE(m_fields->upperBound(1000001) == m_fields->constEnd(primary)) << "every id is at most the key";
    EXPECT_TRUE(m_fields->upperBound(-1) == m_fields->begin(primary)) << "every id is above the key";

    // Each range continues after its highest stored id: 1000000 gives 1000001 for range 1, and
    // 1000001 gives 1000002 for range 2. Range 3 holds no rows and so begins at 2000001.
    m_fields->updateNextIds();
    EXPECT_EQ(m_fields->getNextId(1), 1000001);
    EXPECT_EQ(m_fields->getNextId(2), 1000002);
    EXPECT_EQ(m_fields->getNextId(3), 2000001);
}

TEST_F(TypedLookupTest, EqualRangeAndFindInIndexFollowTheField)
{
    ASSERT_TRUE(m_fields->insertRecord(fieldRow(2000001, 77, "a")).second);
    ASSERT_TRUE(m_fields->insertRecord(fieldRow(2000002, 77, "b")).second);
    Lang::Atom parent;
    parent.setInt32(77);
    Db::FieldTable::Range range = m_fields->equalRange(parent, Db::FieldTable::parentIdField);
    std::vector<std::int32_t> ids;
    // The range is half open: second stands past the last match and is not read. Rows sharing
    // parent 77 come out as 2000001, then 2000002.
    for (; !(range.first == range.second); ++range.first)
        ids.push_back(range.first->getId());
    EXPECT_EQ(ids, (std::vector<std::int32_t>{2000001, 2000002}));

    parent.setInt32(78);
    range = m_fields->equalRange(parent, Db::FieldTable::parentIdField);
    EXPECT_TRUE(range.first == range.second);
    // The index exists but has no key 78, so the answer is that index's own end, not a default
    // iterator.
    EXPECT_TRUE(m_fields->findInIndex(parent, Db::FieldTable::parentIdField) ==
                m_fields->end(Db::FieldTable::parentIdField));
    // Field 51 (the name) carries no index.
    range = m_fields->equalRange(parent, 51);
    EXPECT_TRUE(range.first == range.second);
    // No table behind the iterator tells a missing index apart from an index without a match.
    EXPECT_FALSE(range.first.getTable());
    EXPECT_TRUE(m_fields->findInIndex(parent, 51) == Db::FieldTable::Iterator());
    EXPECT_EQ(thrown<Lang::NullPointerException>([&] { m_fields->end(51); }), nullIndex);
}

TEST_F(TypedLookupTest, InsertRefusesARecordWithoutIdOrATakenId)
{
    // Copied as a number before the attempts, so the last check shows that none of the three
    // refusals changed the row count.
    const std::uint32_t before = m_fields->getTableRecord().nRecords;
    Db::FieldTable::StoreResult result = m_fields->insertRecord(fieldRow(Db::noId));
    EXPECT_FALSE(result.second);
    // A refused insert still returns an iterator, the primary end, so callers must check second
    // before following first.
    EXPECT_TRUE(result.first == m_fields->end(primary));
    EXPECT_FALSE(m_fields->storeRecord(fieldRow(Db::noId)).second);
    EXPECT_FALSE(m_fields->insertRecord(fieldRow(11)).second) << "a built-in id";
    EXPECT_EQ(m_fields->getTableRecord().nRecords, before);
}

TEST_F(TypedLookupTest, StoreRewritesAStoredIdInPlace)
{
    // An id not yet stored makes storeRecord add a row; the second call with the same id rewrites
    // it. Both return true, so second means that the row was written, not that it is new.
    ASSERT_TRUE(m_fields->storeRecord(fieldRow(2000001, 5, "first")).second);
    const std::uint32_t count = m_fields->getTableRecord().nRecords;
    Db::FieldTable::StoreResult stored = m_fields->storeRecord(fieldRow(2000001, 6, "second"));
    EXPECT_TRUE(stored.second);
    EXPECT_EQ(m_fields->getTableRecord().nRecords, count);
    EXPECT_TRUE(stored.first == m_fields->find(2000001));
    EXPECT_EQ(Testing::textOf(stored.first->getRecord().name), "second");
    // The moved secondary key is found under its new value only.
    Lang::Atom parent;
    parent.setInt32(5);
    // Parent 5 must be gone from the secondary index after the rewrite to 6. A leftover key would
    // lead a lookup to a row that no longer has that parent.
    EXPECT_TRUE(m_fields->findInIndex(parent, Db::FieldTable::parentIdField) ==
                m_fields->end(Db::FieldTable::parentIdField));
    parent.setInt32(6);
    EXPECT_EQ(m_fields->findInIndex(parent, Db::FieldTable::parentIdField)->getId(), 2000001);
}

TEST_F(TypedLookupTest, EveryResultHasARowObjectOfItsOwn)
{
    Db::FieldTable::Iterator a = m_fields->find(11);
    Db::FieldTable::Iterator b = m_fields->find(11);
    const Db::FieldTable::Iterator last = m_fields->end(primary);
    EXPECT_NE(a.getObject().get(), b.getObject().get());
    EXPECT_NE(a.getObject().get(), last.getObject().get());
    // The row object is kept on its own while the other iterator moves on. If both lookups shared
    // one object, stepping b to 12 would change the id seen through kept as well.
    const Rc::Pointer<Db::Field> kept = *a;
    ++b;
    EXPECT_EQ(b->getId(), 12);
    EXPECT_EQ(kept->getId(), 11);
}

TEST_F(TypedLookupTest, PrinterTablesTakeTheUnsignedNoId)
{
    const Rc::Pointer<Db::FieldPrinterTable> printers = m_database->getFieldPrinterTable();
    Db::FieldPrinterRecord row{};
    // The record's id field is signed, so the unsigned marker is cast and stored as -1. For this
    // table that value means no id, where the field table uses Db::noId.
    row.id = static_cast<std::int32_t>(0xFFFFFFFFu);
    EXPECT_FALSE(printers->insertRecord(row).second);
    row.id = Db::noId;
    EXPECT_TRUE(printers->insertRecord(row).second) << "0x80000000 is an ordinary id";
    EXPECT_FALSE(printers->find(0x80000000u) == printers->end(primary));
}

TEST_F(TypedLookupTest, ADescriptionRowWithoutDescriptionIdIsRefused)
{
    const Rc::Pointer<Db::DescriptionTable> descriptions = m_database->getDescriptionTable();
    Db::DescriptionRecord row{};
    // The block id is set in both attempts, so only the row's own id decides whether it is
    // refused.
    row.blockId = 2000001;
    row.id = Db::noId;
    EXPECT_FALSE(descriptions->insertRecord(row).second);
    row.id = 2000001;
    EXPECT_TRUE(descriptions->insertRecord(row).second);
    EXPECT_FALSE(descriptions->find(2000001) == descriptions->end(primary));
}

TEST_F(TypedLookupTest, GlobalsHaveNoIndexOnTheirName)
{
    const Rc::Pointer<Db::GlobalTable> globals = m_database->getGlobalTable();
    Lang::Atom name;
    name.setString8("State");
    // A field without an index gives a default iterator whatever the key is, while asking for its
    // end throws, as with field 51 of the field table.
    EXPECT_TRUE(globals->findInIndex(name, 107) == Db::GlobalTable::Iterator());
    EXPECT_EQ(thrown<Lang::NullPointerException>([&] { globals->end(107); }), nullIndex);
}

TEST_F(TypedLookupTest, AWalkOverTheTableOfTablesYieldsTheOpenTables)
{
    const Rc::Pointer<Db::TableTable> tables = m_database->getTableTable();
    // Constructing the table is enough to make it open under 2000001. Its row is then stored
    // twice, the second time under 2000002, for which no table object exists yet.
    const Rc::Pointer<Db::Table> plain = Rc::Heap<Db::Table>::create(m_database.get(), 2000001, Testing::nameOf("t"));
    Db::TableRecord row = plain->getTableRecord();
    ASSERT_TRUE(tables->insertRecord(row).second);
    row.id = 2000002;
    ASSERT_TRUE(tables->insertRecord(row).second);
    std::uint32_t open = 0;
    for (Db::TableTable::ConstIterator at = tables->begin(primary), last = tables->constEnd(primary); !(at == last);
         ++at) {
        // Holding the pointer keeps a table made from its row alive during the check below; row
        // 2000002 has no other holder here.
        const Rc::Pointer<Db::Table> table = *at;
        if (table->getId() == 2000002)
            EXPECT_FALSE(m_database->findOpenTable(2000002).get() == nullptr) << "made from its row, and open";
        else
            open += table.get() == m_database->findOpenTable(table->getId()).get() ? 1 : 0;
    }
    EXPECT_EQ(open, 14u) << "the thirteen system tables and the plain one";
}

} // namespace
