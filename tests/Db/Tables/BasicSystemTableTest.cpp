/*
 * Tests the id counters of a system table: one for system ids, starting at a value the table
 * chooses, one from 1000001 and one from 2000001. getNextId reads a counter, nextId takes its
 * value and moves it on by one, setNextId places it, and updateNextIds raises it past the ids
 * already stored. The fixture opens a database in a scratch directory and builds a table of
 * two-integer rows over it. A last test shows that a plain table refuses the counter calls.
 */
#include "Db/Tables/BasicSystemTable.h"

#include "Db/Storage/SystemEnumerations.h"
#include "Db/View/Record.h"
#include "Lang/Exception.h"
#include "Lang/TypeName.h"
#include "Rc/Heap.h"

#include "DatabaseFixture.h"
#include "Db/Schema/Schema.h"
#include "Support/ScratchDirectory.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Testing::thrown;

// A system table of one signed id and a payload, system counter from 7.
struct Row {
    std::int32_t id;
    std::int32_t payload;
};
// Rows are inserted as 64 bits, so the struct must have no padding.
static_assert(sizeof(Row) == 8);

class RowTable : public Db::BasicSystemTable<RowTable, 100, 50, 1, Row, Db::Record, int> {
public:
    explicit RowTable(Db::Database* database) : BasicSystemTable(database, "__tblRows", 7) {}
};

// Serves to check noKey for an unsigned key: it is the highest value there, but the lowest one for
// a signed key.
class UnsignedRowTable : public Db::BasicSystemTable<UnsignedRowTable, 101, 51, 1, Row, Db::Record, unsigned int> {
public:
    explicit UnsignedRowTable(Db::Database* database) : BasicSystemTable(database, "__tblUnsignedRows", 0) {}
};

LANG_TYPE_NAME(RowTable, "class RowTable")
LANG_TYPE_NAME(UnsignedRowTable, "class UnsignedRowTable")

static_assert(RowTable::noKey == static_cast<int>(0x80000000u));
static_assert(UnsignedRowTable::noKey == 0xFFFFFFFFu);

class BasicSystemTableTest : public ::testing::Test {
protected:
    BasicSystemTableTest()
        : m_database(Testing::openDatabase(System::Path(m_scratch.file("s.db")), 1024)),
          m_schema(m_database.get())
    {
        m_type = m_schema.type(Db::TYPE_CLASS_STRUCT, "Row");
        Rc::Pointer<Db::Field> id =
            m_schema.field("id", Testing::Builtin::Int32, 0, Db::FIELD_KEY_PRIMARY | Db::FIELD_KEY_UNIQUE);
        id->editRecord().id = 1;
        m_type->addField(id);
        m_type->addField(m_schema.field("payload", Testing::Builtin::Int32));
        m_table = Rc::Heap<RowTable>::create(m_database.get());
        m_table->setType(m_type);
    }

    void store(std::int32_t id)
    {
        const Row row{id, 0};
        // A failed ASSERT_TRUE leaves just this helper; the test that called it goes on.
        ASSERT_TRUE(m_table->insertRecord(&row, 64).second) << id;
    }

    std::vector<std::int32_t> counters() const
    {
        // Reading with getNextId uses up no id, so tests can look at the counters between steps.
        return {m_table->getNextId(1), m_table->getNextId(2), m_table->getNextId(3)};
    }

    // Members are released from the last to the first: the table, type and schema go before the
    // database, and the database before the directory with its files.
    Testing::ScratchDirectory m_scratch;               // the database files
    Rc::Pointer<Testing::OpenableDatabase> m_database; // open over the scratch file
    Testing::Schema m_schema;                          // owns the record type's members
    Rc::Pointer<Db::Type> m_type;                      // Row
    Rc::Pointer<RowTable> m_table;                     // of Row
};

TEST_F(BasicSystemTableTest, NewTableHasItsNameNoIdAndStartValues)
{
    const Db::TableRecord& row = m_table->getTableRecord();
    EXPECT_EQ(row.id, Db::noId);
    EXPECT_EQ(Testing::textOf(row.name), "__tblRows");
    EXPECT_EQ(counters(), (std::vector<std::int32_t>{7, 1000001, 2000001}));
}

TEST_F(BasicSystemTableTest, EachIdClassDrawsFromItsOwnCounter)
{
    struct Case {
        std::int32_t idClass;
        std::int32_t first;
    };
    // Every class but 1 and 2 is the user range.
    const Case cases[] = {{1, 7}, {2, 1000001}, {3, 2000001}, {0, 2000002}, {-5, 2000003}};
    // Classes 3, 0 and -5 draw from one counter in turn, 2000001, 2000002 and 2000003, which
    // leaves it at 2000004.
    for (const Case& c : cases)
        EXPECT_EQ(m_table->nextId(c.idClass), c.first) << c.idClass;
    EXPECT_EQ(counters(), (std::vector<std::int32_t>{8, 1000002, 2000004}));
}

TEST_F(BasicSystemTableTest, SetNextIdMovesOnlyItsOwnCounter)
{
    m_table->setNextId(2, 1000013);
    EXPECT_EQ(m_table->getNextId(2), 1000013);
    // Hands out the value just set and then steps the counter to 1000014.
    EXPECT_EQ(m_table->nextId(2), 1000013);
    EXPECT_EQ(counters(), (std::vector<std::int32_t>{7, 1000014, 2000001}));
}

TEST_F(BasicSystemTableTest, UpdateNextIdsRaisesEachCounterPastItsRange)
{
    m_table->updateNextIds();
    EXPECT_EQ(counters(), (std::vector<std::int32_t>{7, 1000001, 2000001})) << "empty table";

    // The bounds are inclusive: 1000000 is a system id.
    for (const std::int32_t id : {5, 1000000, 1000001})
        store(id);
    // 1000000 is the largest system id stored, so the first counter becomes 1000001, one past its
    // range. Id 1000001 belongs to the second counter and raises it to 1000002; the third has no
    // ids and stays.
    m_table->updateNextIds();
    EXPECT_EQ(counters(), (std::vector<std::int32_t>{1000001, 1000002, 2000001}));

    // Counters only grow, and the largest id raises nothing past it.
    m_table->setNextId(1, 999);
    m_table->setNextId(2, 1500000);
    store(2147483647);
    // The first counter returns from 999 to 1000001, because 1000000 is still stored. The second
    // keeps 1500000, which is above the 1000002 its ids call for. 2147483647 + 1 does not fit a
    // signed 32-bit id, so the third stays at 2000001.
    m_table->updateNextIds();
    EXPECT_EQ(counters(), (std::vector<std::int32_t>{1000001, 1500000, 2000001}));
}

TEST_F(BasicSystemTableTest, SmallIdsNeverRaiseAHigherCounter)
{
    for (const std::int32_t id : {-3, 2, 41})
        store(id);
    // 41 + 1 = 42 passes the start value 7, while -3 and 2 alone would have left the counter at 7.
    m_table->updateNextIds();
    EXPECT_EQ(counters(), (std::vector<std::int32_t>{42, 1000001, 2000001}));
}

TEST(PlainTable, HasNoIdCounters)
{
    Rc::Pointer<Db::Table> table = Rc::Heap<Db::Table>::create(nullptr);
    // The message is the same for the three calls, so the function name in the expected pair tells
    // which one threw.
    EXPECT_EQ(thrown<Lang::Exception>([&] { table->nextId(1); }),
              (Testing::Thrown{"Table has no id counters", "Db::Table::nextId"}));
    EXPECT_EQ(thrown<Lang::Exception>([&] { table->getNextId(1); }),
              (Testing::Thrown{"Table has no id counters", "Db::Table::getNextId"}));
    EXPECT_EQ(thrown<Lang::Exception>([&] { table->setNextId(1, 3); }),
              (Testing::Thrown{"Table has no id counters", "Db::Table::setNextId"}));
}

} // namespace
