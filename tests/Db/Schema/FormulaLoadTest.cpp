// Formulas read back from the records of __tblFormulas.

#include "Db/Schema/Formula.h"
#include "Db/Storage/Ids.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/FormulaTable.h"
#include "Lang/NullPointerException.h"
#include "Rc/Heap.h"

#include "Db/Tables/DatabaseFixture.h"
#include "Support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// A word whose bytes name its record and place.
Db::Vm::Word wordOf(std::uint8_t record, std::uint8_t place)
{
    // Byte 4 carries the record's mark and byte 5 the slot, so wordOf(3, 0) is {0, 0, 0, 0, 3, 0,
    // 0, 0}. marksOf and the checks on bytes[5] rely on these two positions.
    return Db::Vm::Word{{0, 0, 0, 0, record, place, 0, 0}};
}

// A raw record: count words marked with mark, the rest of the slots
// stamped so that reading past the count shows; nInstructions as given.
Db::FormulaRecord rawRecord(std::int32_t id, std::int32_t formulaId, std::uint32_t count, std::uint8_t mark,
                            std::uint32_t nInstructions)
{
    Db::FormulaRecord record{};
    record.id = id;
    record.formulaId = formulaId;
    record.nInstructions = nInstructions;
    // Goes through the whole capacity, not just count: a loader that reads too far picks up words
    // marked 0xEE, which no test expects.
    for (std::uint32_t i = 0; i < Db::FormulaRecord::capacity; ++i)
        record.instructions[i] = i < count ? wordOf(mark, static_cast<std::uint8_t>(i)) : wordOf(0xEE, 0xEE);
    return record;
}

// The ordinary record, whose stored count agrees with the number of marked words.
Db::FormulaRecord rawRecord(std::int32_t id, std::int32_t formulaId, std::uint32_t count, std::uint8_t mark)
{
    return rawRecord(id, formulaId, count, mark, count);
}

// The marks of words, in order, one per word.
std::vector<std::uint8_t> marksOf(const Db::Formula::Instructions& words)
{
    std::vector<std::uint8_t> marks;
    for (const Db::Vm::Word& word : words)
        marks.push_back(word.bytes[4]);
    return marks;
}

// Members are built in declaration order, which the constructor needs: the path comes from the
// directory, the table from the database. They are destroyed in reverse, so the directory outlives
// both.
class FormulaLoadTest : public ::testing::Test {
protected:
    FormulaLoadTest()
        : m_database(Testing::newDatabase(System::Path(m_scratch.file("formulas.db")))),
          m_table(m_database->getFormulaTable())
    {
    }

    // The assertion returns from this helper only; after a failed insert the calling test is
    // marked failed but carries on.
    void insert(const Db::FormulaRecord& record) { ASSERT_TRUE(m_table->insertRecord(record).second); }

    Testing::ScratchDirectory m_scratch;               // the database file
    Rc::Pointer<Testing::OpenableDatabase> m_database; // a new database
    Rc::Pointer<Db::FormulaTable> m_table;             // its __tblFormulas
};

TEST_F(FormulaLoadTest, RecordsJoinInRecordIdOrder)
{
    // Inserted out of id order, with a record of formula 2000007 in between, so neither insertion
    // order nor neighbouring rows can pass for the right answer.
    insert(rawRecord(2000003, 2000000, 1, 3));
    insert(rawRecord(2000001, 2000000, 50, 1));
    insert(rawRecord(2000005, 2000007, 4, 9));
    insert(rawRecord(2000002, 2000000, 50, 2));
    const Rc::Pointer<Db::Formula> formula = Rc::Heap<Db::Formula>::create(2000000, m_database);
    EXPECT_EQ(formula->getId(), 2000000);
    EXPECT_FALSE(formula->isModified());
    const Db::Formula::Instructions& words = formula->getInstructions();
    // 50 + 50 + 1 words from records 2000001, 2000002 and 2000003.
    ASSERT_EQ(words.size(), 101u);
    // Filled with 2, then the first 50 become 1 and the last becomes 3, which leaves 50 twos in
    // the middle.
    std::vector<std::uint8_t> expected(101, 2);
    std::fill_n(expected.begin(), 50, std::uint8_t{1});
    expected.back() = 3;
    EXPECT_EQ(marksOf(words), expected);
    EXPECT_EQ(words[50].bytes[5], 0); // each record's words from its first slot
    EXPECT_EQ(words[100].bytes[5], 0);

    // From a record: the formula it belongs to, whole.
    const Rc::Pointer<Db::Formula> fromRecord =
        Rc::Heap<Db::Formula>::create(rawRecord(2000002, 2000000, 50, 2), m_database);
    // The record handed in is the middle one with 50 words, yet its formulaId decides what is
    // loaded, so all 101 come back.
    EXPECT_EQ(fromRecord->getId(), 2000000);
    EXPECT_EQ(fromRecord->getInstructions().size(), 101u);
}

TEST_F(FormulaLoadTest, StoredCountsAreBounded)
{
    struct Case {
        std::uint32_t nInstructions; // stored count
        std::size_t words;           // words read from the record
    };
    // A stored count up to 50 is taken as it is; 51 and the largest 32-bit value are both cut to
    // 50.
    const Case cases[] = {{0, 0}, {7, 7}, {50, 50}, {51, 50}, {0xFFFFFFFFu, 50}};
    std::int32_t id = 3000000;
    for (const Case& c : cases) {
        // All 50 slots carry mark 5, so the stored count alone limits the result. Each case uses
        // its own id for record and formula, which keeps earlier cases' words out of later ones.
        insert(rawRecord(id, id, 50, 5, c.nInstructions));
        const Rc::Pointer<Db::Formula> formula = Rc::Heap<Db::Formula>::create(id, m_database);
        EXPECT_EQ(formula->getInstructions().size(), c.words) << c.nInstructions;
        EXPECT_EQ(marksOf(formula->getInstructions()), std::vector<std::uint8_t>(c.words, 5)) << c.nInstructions;
        ++id;
    }
}

TEST_F(FormulaLoadTest, IdWithoutRecordsGivesNoWords)
{
    insert(rawRecord(2000001, 2000000, 3, 1));
    // No record names this formula. Construction still succeeds and keeps the id it was asked for.
    const Rc::Pointer<Db::Formula> formula = Rc::Heap<Db::Formula>::create(2000009, m_database);
    EXPECT_EQ(formula->getId(), 2000009);
    EXPECT_TRUE(formula->getInstructions().empty());
    EXPECT_FALSE(formula->isModified());
}

TEST_F(FormulaLoadTest, ConsecutiveRecordsOfOneFormulaGiveOneObject)
{
    insert(rawRecord(2000001, 2000000, 50, 1));
    insert(rawRecord(2000002, 2000000, 10, 2));
    insert(rawRecord(2000003, 2000010, 5, 3));
    std::vector<Rc::Pointer<Db::Formula>> seen;
    // Rows 2000001 and 2000002 must yield equal pointers; if each row made its own formula, seen
    // would end with three entries.
    for (Db::FormulaTable::Iterator row = m_table->find(2000001), end = m_table->end(Db::Table::primaryKey);
         row != end; ++row)
        if (seen.empty() || seen.back() != *row)
            seen.push_back(*row);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0]->getId(), 2000000);
    // 50 words from the first record and 10 from the second.
    EXPECT_EQ(seen[0]->getInstructions().size(), 60u);
    EXPECT_EQ(seen[1]->getId(), 2000010);
    EXPECT_EQ(seen[1]->getInstructions().size(), 5u);
}

// Needs no database, hence no fixture; the suite has its own name because GoogleTest does not
// allow TEST and TEST_F to share one.
TEST(FormulaLoad, WithoutDatabaseThrows)
{
    EXPECT_THROW(Rc::Heap<Db::Formula>::create(2000000, nullptr), Lang::NullPointerException);
}

} // namespace
