// Formulas stored in the records of __tblFormulas.

#include "Db/Schema/Formula.h"
#include "Db/Storage/Ids.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/FormulaTable.h"
#include "Lang/BufferCast.h"
#include "Lang/Exception.h"
#include "Rc/Heap.h"

#include "Db/Tables/DatabaseFixture.h"
#include "StoredDatabase.h"
#include "Support/ScratchDirectory.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A tag followed by count - 1 words, each naming its place in two bytes.
Db::Formula::Instructions wordsOf(std::size_t count, std::uint8_t mark)
{
    // Word 0 stays all zero, and that is what commit() accepts as a tag; count must be at least 1
    // for there to be one. The others start with 1 and carry their index low byte first, so word
    // 300 would hold 0x2C and 0x01. A chunk stored in the wrong place or order thus differs from
    // what is expected, and the mark tells one version of a formula from another.
    Db::Formula::Instructions words(count);
    for (std::size_t i = 1; i < count; ++i)
        words[i] = Db::Vm::Word{{1, 0, 0, 0, mark, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 0}};
    return words;
}

class FormulaCommitTest : public ::testing::Test {
protected:
    FormulaCommitTest()
        : m_database(Testing::newDatabase(System::Path(m_scratch.file("formulas.db")))),
          m_table(m_database->getFormulaTable())
    {
    }

    // The stored records of formulaId, by ascending record id.
    std::vector<Db::FormulaRecord> stored(std::int32_t formulaId)
    {
        std::vector<Db::FormulaRecord> records;
        // Finds the records through the index on formulaId, not by scanning, so an index entry
        // left behind or missing shows up in the result as well.
        auto [row, last] = m_table->equalRangeRecords(Lang::Atom(formulaId), Db::FormulaTable::formulaIdField);
        for (; row != last; ++row) {
            const Db::RecordList::Iterator at = m_table->makeIterator(row.position());
            const Db::RecordList::const_Iterator& view = at;
            // The record is copied out of the table's bytes, so the returned list stays valid when
            // a later commit moves or erases records.
            records.push_back(Lang::buffer_load<Db::FormulaRecord>(view.get(), view.getEntryLength()));
        }
        // The lookup key is the same for the whole range and promises no order within it. Sorting
        // by record id lets the tests take records[r] as chunk r.
        std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        return records;
    }

    std::vector<std::int32_t> storedIds(std::int32_t formulaId)
    {
        std::vector<std::int32_t> ids;
        for (const Db::FormulaRecord& record : stored(formulaId))
            ids.push_back(record.id);
        return ids;
    }

    // The returned formula is modified but not stored, and has no id until its first commit.
    Rc::Pointer<Db::Formula> newFormula(std::size_t count, std::uint8_t mark = 7)
    {
        const Rc::Pointer<Db::Formula> formula = Rc::Heap<Db::Formula>::create(m_database);
        formula->setInstructions(wordsOf(count, mark));
        return formula;
    }

    // Counts the records of all formulas in the table, taken from the table's own bookkeeping. It
    // catches a leftover record that a lookup by formulaId would miss.
    std::uint32_t recordCount() { return m_table->getTableRecord().nRecords; }

    // The order of these members matters. The constructor opens the database at a path from
    // m_scratch and takes m_table from m_database, and destruction runs backwards, so the table
    // and database pointers are gone before the directory.
    Testing::ScratchDirectory m_scratch;               // the database file
    Rc::Pointer<Testing::OpenableDatabase> m_database; // a new database
    Rc::Pointer<Db::FormulaTable> m_table;             // its __tblFormulas
};

TEST_F(FormulaCommitTest, WordsAreChunkedFiftyToARecord)
{
    struct Case {
        std::size_t words;                // words committed
        std::vector<std::uint32_t> used;  // nInstructions of each record
    };
    // A full record is not followed by an empty one: 50 words fit one record and 51 need two, the
    // second holding a single word.
    const Case cases[] = {{1, {1}}, {50, {50}}, {51, {50, 1}}, {100, {50, 50}}, {120, {50, 50, 20}}};
    // Both counters run on through all cases, since they share one table. The nine records get ids
    // 2000001 to 2000009 and the five formulas 2000000 to 2000004, so an id skipped or used twice
    // fails in a later case.
    std::int32_t formulaId = 2000000;
    std::int32_t recordId = 2000001;
    for (const Case& c : cases) {
        const Rc::Pointer<Db::Formula> formula = newFormula(c.words);
        ASSERT_TRUE(formula->commit()) << c.words;
        EXPECT_FALSE(formula->isModified());
        EXPECT_EQ(formula->getId(), formulaId) << c.words;
        const std::vector<Db::FormulaRecord> records = stored(formulaId);
        ASSERT_EQ(records.size(), c.used.size()) << c.words;
        const Db::Formula::Instructions expected = wordsOf(c.words, 7);
        std::size_t word = 0;
        for (std::size_t r = 0; r < records.size(); ++r) {
            EXPECT_EQ(records[r].id, recordId++) << c.words;
            EXPECT_EQ(records[r].formulaId, formulaId);
            EXPECT_EQ(records[r].nInstructions, c.used[r]) << c.words;
            for (std::uint32_t slot = 0; slot < Db::FormulaRecord::capacity; ++slot) {
                // Slots past the used count must be zero, not left over from the previous chunk or
                // from memory, because the whole record goes to the file.
                const Db::Vm::Word want = slot < c.used[r] ? expected[word + slot] : Db::Vm::Word{};
                EXPECT_EQ(std::memcmp(&records[r].instructions[slot], &want, sizeof want), 0)
                    << c.words << " record " << r << " slot " << slot;
            }
            // Moves the start of the next chunk: for 120 words the records begin at words 0, 50
            // and 100.
            word += c.used[r];
        }
        const Rc::Pointer<Db::Formula> loaded = m_table->getFormula(formulaId);
        ASSERT_EQ(loaded->getInstructions().size(), c.words);
        EXPECT_EQ(std::memcmp(loaded->getInstructions().data(), expected.data(), c.words * 8), 0) << c.words;
        ++formulaId;
    }
}

TEST_F(FormulaCommitTest, GrowingKeepsIdsAndShrinkingErasesTheRest)
{
    // Sixty words take two records, of 50 and 10 words.
    const Rc::Pointer<Db::Formula> formula = newFormula(60, 1);
    ASSERT_TRUE(formula->commit());
    const std::int32_t id = formula->getId();
    EXPECT_EQ(storedIds(id), (std::vector<std::int32_t>{2000001, 2000002}));

    // Growing rewrites the first two records under their old ids and adds one for the last 20
    // words. The formula id must not change, as other records refer to a formula by it.
    formula->setInstructions(wordsOf(120, 2));
    ASSERT_TRUE(formula->commit());
    EXPECT_EQ(formula->getId(), id);
    EXPECT_EQ(storedIds(id), (std::vector<std::int32_t>{2000001, 2000002, 2000003}));
    EXPECT_EQ(recordCount(), 3u);

    // Shrinking back to two records must erase the third, or a later load would append its 20
    // stale words to the formula.
    formula->setInstructions(wordsOf(60, 3));
    ASSERT_TRUE(formula->commit());
    const std::vector<Db::FormulaRecord> records = stored(id);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].id, 2000001);
    EXPECT_EQ(records[1].id, 2000002);
    EXPECT_EQ(records[1].nInstructions, 10u);
    EXPECT_EQ(recordCount(), 2u);
    // The erased record must be gone from the primary key too, not just from the index on
    // formulaId that stored() uses.
    EXPECT_EQ(m_table->find(2000003), m_table->end(Db::Table::primaryKey));
    const Rc::Pointer<Db::Formula> loaded = m_table->getFormula(id);
    EXPECT_EQ(std::memcmp(loaded->getInstructions().data(), wordsOf(60, 3).data(), 60 * 8), 0);

    // A loaded formula reuses the records it was read from.
    loaded->setInstructions(wordsOf(30, 4));
    ASSERT_TRUE(loaded->commit());
    EXPECT_EQ(storedIds(id), (std::vector<std::int32_t>{2000001}));
    EXPECT_EQ(recordCount(), 1u);
}

TEST_F(FormulaCommitTest, UnmodifiedWritesNothing)
{
    // No instructions were ever set, so there is nothing to write: commit() succeeds without
    // taking an id or checking word 0.
    const Rc::Pointer<Db::Formula> empty = Rc::Heap<Db::Formula>::create(m_database);
    EXPECT_TRUE(empty->commit());
    EXPECT_EQ(empty->getId(), Db::noId);

    // Asking for an id that is not stored gives an empty formula, not null. It counts as
    // unmodified, so committing it must not create a record.
    const Rc::Pointer<Db::Formula> absent = m_table->getFormula(2000004);
    EXPECT_TRUE(absent->commit());
    EXPECT_EQ(recordCount(), 0u);
    EXPECT_EQ(m_table->nextFormulaId(), 2000000); // no id was taken
}

TEST_F(FormulaCommitTest, WordZeroMustBeATag)
{
    const Testing::Thrown invalid("Invalid formulat output type tag", "Db::Formula::commit");
    // Two ways to lack a tag: no words at all, and a first word whose leading byte is 1 instead of
    // 0. Setting an empty list still marks the formula modified, which is why it throws here while
    // a formula that was never set commits quietly.
    for (const Db::Formula::Instructions& words :
         {Db::Formula::Instructions{}, Db::Formula::Instructions{Db::Vm::Word{{1, 0, 0, 0, 0, 0, 0, 0}}}}) {
        const Rc::Pointer<Db::Formula> formula = Rc::Heap<Db::Formula>::create(m_database);
        formula->setInstructions(words);
        EXPECT_EQ(Testing::thrown<Lang::Exception>([&] { formula->commit(); }), invalid);
        // The check comes before an id is taken or a record written, so after the exception the
        // formula keeps its words and can be corrected and committed again.
        EXPECT_TRUE(formula->isModified());
        EXPECT_EQ(formula->getId(), Db::noId);
        EXPECT_EQ(formula->getInstructions().size(), words.size());
    }
    EXPECT_EQ(recordCount(), 0u);
    EXPECT_EQ(m_table->nextFormulaId(), 2000000);
}

TEST_F(FormulaCommitTest, RefusedStoreLeavesTheFormulaModified)
{
    const Rc::Pointer<Db::Formula> formula = newFormula(120, 1);
    ASSERT_TRUE(formula->commit());
    const std::int32_t id = formula->getId();

    // Bend the stored formulaId of the first record: the update's index
    // check no longer finds its entry and refuses.
    const Db::RecordList::Location location = m_table->find(2000001).position();
    // Points straight into the table's stored bytes, so writes through it bypass the indexes. The
    // formulaId lies 4 bytes into the record; memcpy is used because that address need not be
    // aligned for an int.
    unsigned char* bytes = m_table->makeIterator(location).get();
    std::int32_t saved;
    std::memcpy(&saved, bytes + 4, sizeof saved);
    const std::int32_t bent = 7;
    std::memcpy(bytes + 4, &bent, sizeof bent);

    // Forty words need one record, so this commit would update the first and erase two. The update
    // is refused, which is reported by false rather than by an exception.
    formula->setInstructions(wordsOf(40, 2));
    EXPECT_FALSE(formula->commit());
    EXPECT_TRUE(formula->isModified());

    // The address is looked up again from the location, so the test does not rely on the earlier
    // pointer lasting through a commit. With the old value back, the index entry matches again.
    std::memcpy(m_table->makeIterator(location).get() + 4, &saved, sizeof saved);
    // The same object can simply be committed again. It still knows its three records, so it
    // updates the first and erases the other two.
    ASSERT_TRUE(formula->commit());
    EXPECT_FALSE(formula->isModified());
    EXPECT_EQ(storedIds(id), (std::vector<std::int32_t>{2000001}));
    EXPECT_EQ(recordCount(), 1u);
    const Rc::Pointer<Db::Formula> loaded = m_table->getFormula(id);
    EXPECT_EQ(std::memcmp(loaded->getInstructions().data(), wordsOf(40, 2).data(), 40 * 8), 0);
}

TEST(FormulaReopen, WordsAndTheNextIdSurviveAClose)
{
    Testing::StoredDatabase database;
    const std::vector<std::size_t> counts = {1, 120, 60};
    std::vector<std::int32_t> ids;
    {
        // Just the ids are kept from this loop. The formula pointers end with each pass, so none
        // of them still refers to the database when it is reopened.
        for (std::size_t i = 0; i < counts.size(); ++i) {
            const Rc::Pointer<Db::Formula> formula = Rc::Heap<Db::Formula>::create(database.get());
            // The last one is committed longer first: its third record is erased.
            formula->setInstructions(wordsOf(i == 2 ? 120 : counts[i], static_cast<std::uint8_t>(i)));
            ASSERT_TRUE(formula->commit());
            if (i == 2) {
                formula->setInstructions(wordsOf(counts[i], static_cast<std::uint8_t>(i)));
                ASSERT_TRUE(formula->commit());
            }
            ids.push_back(formula->getId());
        }
    }
    EXPECT_EQ(ids, (std::vector<std::int32_t>{2000000, 2000001, 2000002}));
    database.reopen();

    // The table has to be fetched again after the reopen; the words compared below then come from
    // the file and not from objects filled earlier.
    const Rc::Pointer<Db::FormulaTable> table = database->getFormulaTable();
    for (std::size_t i = 0; i < counts.size(); ++i)
        EXPECT_EQ(table->getFormula(ids[i])->getInstructions(), wordsOf(counts[i], static_cast<std::uint8_t>(i)))
            << counts[i];
    // The row objects of a walk give each formula whole, once per record.
    std::vector<std::int32_t> walked;
    for (auto row = table->begin(Db::Table::primaryKey); row != table->constEnd(Db::Table::primaryKey); ++row) {
        const Rc::Pointer<Db::Formula> formula = *row;
        // The cast to unsigned turns an id below the first one into a huge number, so the single
        // check against the size catches ids on both sides before counts is indexed.
        const std::size_t i = static_cast<std::size_t>(formula->getId() - ids[0]);
        ASSERT_LT(i, counts.size());
        EXPECT_EQ(formula->getInstructions(), wordsOf(counts[i], static_cast<std::uint8_t>(i)));
        walked.push_back(formula->getId());
    }
    // One entry per record: 1 word gives one, 120 words give three, and the last formula gives two
    // because its third record was erased before the close.
    EXPECT_EQ(walked, (std::vector<std::int32_t>{2000000, 2000001, 2000001, 2000001, 2000002, 2000002}));
    // The counter continues after the three stored ids, so a formula added after a reopen cannot
    // take an id already in use.
    EXPECT_EQ(table->nextFormulaId(), 2000003);
}

} // namespace
