// Descriptions written to and read back from __tblDescriptions.

#include "Db/Schema/Description.h"
#include "Db/Storage/Ids.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/DescriptionTable.h"
#include "Lang/NullPointerException.h"
#include "Rc/Heap.h"
#include "Rc/Local.h"

#include "Db/Tables/DatabaseFixture.h"
#include "Support/ScratchDirectory.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Gives each test a new database file and its description table. The helpers read and build raw
// rows, so that a test can compare what Description writes with what the table holds, and feed it
// rows that no commit made. The member order matters: m_database is opened on a path from
// m_scratch and m_table comes from m_database, so they are built in that order and destroyed in
// reverse.
class DescriptionStorageTest : public ::testing::Test {
protected:
    DescriptionStorageTest()
        : m_database(Testing::newDatabase(System::Path(m_scratch.file("descriptions.db")))),
          m_table(m_database->getDescriptionTable())
    {
    }

    // The stored rows of description id, as the index on the id finds them.
    std::vector<Db::DescriptionRecord> storedRows(std::int32_t id)
    {
        std::vector<Db::DescriptionRecord> rows;
        // The pair is a half-open range of the id index: row is the first match and last is one
        // past the final match, so an id without rows gives an empty vector.
        auto [row, last] = m_table->equalRangeRecords(Lang::Atom(id), Db::DescriptionTable::idField);
        for (; row != last; ++row) {
            // The row is copied out as bytes, so the result does not depend on the iterator once
            // it moves on.
            Db::DescriptionRecord record;
            std::memcpy(static_cast<void*>(&record), row.getReadOnly(), sizeof record);
            rows.push_back(record);
        }
        return rows;
    }

    // The text lengths of the stored rows of id, in index order.
    std::vector<std::size_t> storedLengths(std::int32_t id)
    {
        std::vector<std::size_t> lengths;
        for (const Db::DescriptionRecord& row : storedRows(id))
            lengths.push_back(row.text.length());
        return lengths;
    }

    // A committed description holding text; its id.
    std::int32_t committed(const std::string& text)
    {
        Rc::Local<Db::Description> description(m_database);
        description.setText(text);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot
        // stand in a function that returns one. After a failed commit the id is still handed back.
        EXPECT_TRUE(description.commit());
        return description.getId();
    }

    // A raw row of description id.
    static Db::DescriptionRecord rawRow(std::int32_t blockId, std::int32_t id, const char* text)
    {
        // The text starts zeroed and assign then fills it, so the bytes of a row are the same from
        // call to call.
        Db::DescriptionRecord row{.blockId = blockId, .id = id, .text = {}};
        row.text.assign(text);
        return row;
    }

    Testing::ScratchDirectory m_scratch;               // the database file
    Rc::Pointer<Testing::OpenableDatabase> m_database; // a new database
    Rc::Pointer<Db::DescriptionTable> m_table;         // its __tblDescriptions
};

// Checks the cut from both sides: the lengths of the rows in the table, then the text and the row
// count of a description loaded by id.
TEST_F(DescriptionStorageTest, TextIsCutInto63BytePieces)
{
    struct Case {
        std::size_t bytes;                // text length
        std::vector<std::size_t> pieces;  // stored text lengths
    };
    // The lengths sit around the multiples of 63. Exactly 63 or 126 bytes fill their rows with no
    // empty row after them, 64 is the first length to need a second row, and 200 is 3 * 63 + 11.
    const Case cases[] = {{1, {1}}, {63, {63}}, {64, {63, 1}}, {126, {63, 63}}, {200, {63, 63, 63, 11}}};
    for (const Case& c : cases) {
        std::string text;
        for (std::size_t i = 0; i < c.bytes; ++i)
            text += static_cast<char>('a' + i % 26);
        const std::int32_t id = committed(text);
        EXPECT_EQ(storedLengths(id), c.pieces) << c.bytes;
        // A second object is loaded by id, so its text has to be joined from the stored rows and
        // cannot come from the object that was committed.
        const Rc::Pointer<Db::Description> loaded = Rc::Heap<Db::Description>::create(id, m_database);
        EXPECT_EQ(loaded->getText(), text) << c.bytes;
        EXPECT_EQ(loaded->getRecords().size(), c.pieces.size()) << c.bytes;
    }
}

// The two counters start at the same number and drift apart as soon as a text needs more than one
// row, so an id of one kind must not be used as the other.
TEST_F(DescriptionStorageTest, DescriptionIdsAndBlockIdsComeFromTwoCounters)
{
    // 100 bytes make two rows, 63 and 37. They use block ids 2000001 and 2000002 but only one
    // description id, so the next description gets id 2000002 and block id 2000003.
    const std::int32_t first = committed(std::string(100, 'x'));
    const std::int32_t second = committed("y");
    EXPECT_EQ(first, 2000001);
    EXPECT_EQ(second, 2000002);
    const std::vector<Db::DescriptionRecord> firstRows = storedRows(first);
    ASSERT_EQ(firstRows.size(), 2u);
    EXPECT_EQ(firstRows[0].blockId, 2000001);
    EXPECT_EQ(firstRows[1].blockId, 2000002);
    ASSERT_EQ(storedRows(second).size(), 1u);
    EXPECT_EQ(storedRows(second)[0].blockId, 2000003);
    EXPECT_EQ(m_table->getNextDescriptionId(), 2000003);
    // Three rows have been written, so the next block id is 2000004, one ahead of the next
    // description id.
    EXPECT_EQ(m_table->getNextId(3), 2000004);
}

// An empty text is a successful commit: the description draws an id, but no row and no block id
// are used. Such an id therefore has nothing in the table to be loaded from.
TEST_F(DescriptionStorageTest, EmptyTextTakesAnIdAndWritesNothing)
{
    const std::uint32_t before = m_table->getTableRecord().nRecords;
    Rc::Local<Db::Description> description(m_database);
    EXPECT_TRUE(description.commit());
    EXPECT_EQ(description.getId(), 2000001);
    EXPECT_TRUE(description.getRecords().empty());
    EXPECT_EQ(description.getFirstBlockId(), Db::noId);
    EXPECT_EQ(m_table->getTableRecord().nRecords, before);
    // The block id counter still stands at its first value.
    EXPECT_EQ(m_table->getNextId(3), 2000001);
}

// Rows once written for a description stay its own. A shorter text blanks the surplus rows and a
// longer one fills them again, so the table grows only when the text needs more rows than the
// description has had so far.
TEST_F(DescriptionStorageTest, ShorteningKeepsEveryRowAndBlanksTheRest)
{
    Rc::Local<Db::Description> description(m_database);
    description.setText(std::string(200, 'd'));
    ASSERT_TRUE(description.commit());
    // Kept to show that the first row stays the same one when the text is replaced.
    const std::int32_t firstBlock = description.getFirstBlockId();
    const std::uint32_t rowsAfterLong = m_table->getTableRecord().nRecords;

    description.setText("0123456789");
    ASSERT_TRUE(description.commit());
    // 200 bytes had taken four rows. The ten characters go into the first and the other three stay
    // with empty text.
    EXPECT_EQ(storedLengths(description.getId()), (std::vector<std::size_t>{10, 0, 0, 0}));
    for (const Db::DescriptionRecord& row : storedRows(description.getId())) {
        // In the first row bytes 0 to 9 hold the text and byte 10 ends it, so the check for
        // leftovers of the old text starts at 11. The other rows must be zero from their first
        // byte.
        const std::size_t from = row.blockId == firstBlock ? 11 : 0;
        for (std::size_t i = from; i < sizeof row.text; ++i)
            EXPECT_EQ(row.text.data()[i], 0) << row.blockId << " byte " << i;
    }
    EXPECT_EQ(m_table->getTableRecord().nRecords, rowsAfterLong);
    EXPECT_EQ(description.getFirstBlockId(), firstBlock);
    EXPECT_EQ(Rc::Heap<Db::Description>::create(description.getId(), m_database)->getText(), "0123456789");

    // Growing again reuses the kept rows before taking new ones.
    description.setText(std::string(300, 'g'));
    ASSERT_TRUE(description.commit());
    // 300 is 4 * 63 + 48: the four kept rows are filled and one new row takes the last 48 bytes,
    // hence the single added row below.
    EXPECT_EQ(storedLengths(description.getId()), (std::vector<std::size_t>{63, 63, 63, 63, 48}));
    EXPECT_EQ(m_table->getTableRecord().nRecords, rowsAfterLong + 1);
}

TEST_F(DescriptionStorageTest, RowsJoinInBlockIdOrderWhateverTheirIndexOrder)
{
    // Inserted out of blockId order; the 64-byte text has no zero byte.
    const std::string full(64, 'F');
    // The rows of id 77 go in with block ids ending in 5, 1 and 3, and a row of id 78 between them
    // has to be left out. Joined by block id they read "one ", the 64 bytes, "three".
    ASSERT_TRUE(m_table->insertRecord(rawRow(3000005, 77, "three")).second);
    ASSERT_TRUE(m_table->insertRecord(rawRow(3000001, 77, "one ")).second);
    ASSERT_TRUE(m_table->insertRecord(rawRow(3000009, 78, "other")).second);
    ASSERT_TRUE(m_table->insertRecord(rawRow(3000003, 77, full.c_str())).second);
    const Rc::Pointer<Db::Description> loaded = Rc::Heap<Db::Description>::create(77, m_database);
    EXPECT_EQ(loaded->getText(), "one " + full + "three");
    EXPECT_EQ(loaded->getFirstBlockId(), 3000001);
    EXPECT_EQ(loaded->getRecords().size(), 3u);

    // From a row: the id of the row, every row of it.
    const Rc::Pointer<Db::Description> fromRow =
        Rc::Heap<Db::Description>::create(rawRow(3000005, 77, "three"), m_database);
    // The row passed in is the last piece of the text, yet the whole text comes back: only its id
    // is needed to find the others.
    EXPECT_EQ(fromRow->getId(), 77);
    EXPECT_EQ(fromRow->getText(), loaded->getText());
}

// The cut is made in the UTF-8 text and moves back when it would fall inside a character, so a row
// can hold fewer than 63 bytes even when more text follows.
TEST_F(DescriptionStorageTest, TwoByteCharacterAtThePieceBoundaryStaysWhole)
{
    Rc::Local<Db::Description> description(m_database);
    // After 62 letters the accented character takes UTF-8 bytes 62 and 63, and a cut at 63 would
    // split it. The first row therefore stops at 62 and the second holds its two bytes and the b.
    // The literal is in two parts because b is a hex digit and would be read as part of the
    // escape.
    description.setText(std::string(62, 'a') + "\xE9" "b");
    ASSERT_TRUE(description.commit());
    EXPECT_EQ(storedLengths(description.getId()), (std::vector<std::size_t>{62, 3}));
    const Rc::Pointer<Db::Description> loaded = Rc::Heap<Db::Description>::create(description.getId(), m_database);
    EXPECT_EQ(loaded->getText(), std::string(62, 'a') + "\xC3\xA9" "b");
}

// Walking the table yields descriptions and not rows, so a description of several rows comes up
// several times in a row, as the same object.
TEST_F(DescriptionStorageTest, ConsecutiveRowsOfOneDescriptionGiveOneObject)
{
    // 150 bytes make three rows of 63, 63 and 24, so the walk meets this description three times
    // before it comes to the shorter one.
    const std::int32_t longer = committed(std::string(150, 'l'));
    const std::int32_t shorter = committed("s");
    std::vector<Rc::Pointer<Db::Description>> seen;
    std::vector<std::int32_t> ids;
    for (Db::DescriptionTable::Iterator row = m_table->findInIndex(Lang::Atom(longer), Db::DescriptionTable::idField),
                                        end = m_table->end(Db::DescriptionTable::idField);
         row != end; ++row) {
        // The pointers are compared, not the ids: if a row gave a fresh object, the longer id
        // would be listed three times below.
        if (seen.empty() || seen.back() != *row) {
            seen.push_back(*row);
            ids.push_back(seen.back()->getId());
        }
    }
    EXPECT_EQ(ids, (std::vector<std::int32_t>{longer, shorter}));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0]->getText(), std::string(150, 'l'));
    EXPECT_EQ(seen[0]->getRecords().size(), 3u);
}

// The missing database is noticed at commit and not at setText, and the failed commit leaves the
// description without an id.
TEST(Description, CommitWithoutDatabaseThrows)
{
    Rc::Local<Db::Description> description(nullptr);
    description.setText("text");
    EXPECT_EQ(Testing::thrown<Lang::NullPointerException>([&] { description.commit(); }),
              (Testing::Thrown{"Db Pointer is NULL", "Db::Description::commit"}));
    EXPECT_EQ(description.getId(), Db::noId);
}

} // namespace
