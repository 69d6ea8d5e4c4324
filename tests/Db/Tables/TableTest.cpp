/*
 * Drives Db::Table over a real database file with a row of three integers, one a unique primary
 * key and one a secondary key. The fixture builds the database, the record type and then the
 * table, in that order, because setting the type is what creates the indexes. Tests change rows
 * and read them back both in storage order and through the indexes, so that the record list and
 * the trees are held against each other. Later ones count dirty pages and allocations, and pin
 * down how iterators move, share row objects and choose the objects they hand out.
 */
#include "Db/Tables/Table.h"

#include "Db/Storage/Ids.h"
#include "Db/Storage/Index.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/TableIterator.h"
#include "Db/View/Record.h"
#include "Lang/Exception.h"
#include "Rc/Heap.h"
#include "System/Io/BlockFileCache.h"
#include "System/Io/CacheBlock.h"
#include "Variant/Atom.h"

#include "AllocationCount.h"
#include "DatabaseFixture.h"
#include "Db/Schema/Schema.h"
#include "Support/Int32Atom.h"
#include "Support/ScratchDirectory.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <numeric>
#include <vector>

using Testing::int32Of;

namespace {

using Testing::Builtin::Int32;
using Testing::thrown;

// These ids are written into the fields by the fixture and later name the index to search.
constexpr std::int32_t idField = 1;
constexpr std::int32_t parentField = 2;
// Table calls take record lengths in bits: three 32-bit members make 96.
constexpr std::uint32_t rowBits = 96;

// The fixture's record: id primary and unique, parent secondary, a payload.
struct Row {
    std::int32_t id;
    std::int32_t parent;
    std::int32_t payload;
    friend bool operator==(const Row&, const Row&) = default;
};
// Rules out padding, which would push the members away from the field offsets and make rowBits too
// small.
static_assert(sizeof(Row) == 12);

Row rowOf(const Db::Record& record)
{
    Row row;
    // Copying avoids any demand on the alignment of the record's buffer. The buffer must hold at
    // least 12 bytes; no length is checked here.
    std::memcpy(&row, record.getBuffer().data(), sizeof row);
    return row;
}

Row rowOf(const Rc::Pointer<Db::Record>& record)
{
    return rowOf(*record);
}

class TableTest : public ::testing::Test {
protected:
    // The initialisers run in declaration order: the scratch directory supplies the file path and
    // the database is what the schema works on. The page size of 1024 is relied on by the tests of
    // the longest record and of deleted pages.
    TableTest()
        : m_database(Testing::newDatabase(System::Path(m_scratch.file("t.db")), 1024)),
          m_schema(m_database.get())
    {
        // The fields have to be in the type before the table gets it, because setType reads the
        // record size and the key flags from them.
        m_type = m_schema.type(Db::TYPE_CLASS_STRUCT, "Row");
        addField("id", idField, Db::FIELD_KEY_PRIMARY | Db::FIELD_KEY_UNIQUE);
        addField("parent", parentField, Db::FIELD_KEY_SECONDARY);
        addField("payload", 3, 0);
        m_table = newTable(100);
    }

    Rc::Pointer<Db::Table> newTable(std::int32_t id)
    {
        Rc::Pointer<Db::Table> table = Rc::Heap<Db::Table>::create(m_database.get(), id, Testing::nameOf("rows"));
        table->setType(m_type);
        return table;
    }

    void addField(const char* name, std::int32_t id, std::int64_t flags)
    {
        Rc::Pointer<Db::Field> field = m_schema.field(name, Int32, 0, flags);
        // The id is set before the field joins the type, so the indexes made later are found under
        // the ids chosen here.
        field->editRecord().id = id;
        m_type->addField(field);
    }

    // The second part of the result says whether the record was stored. Passing any Row with the
    // same id again gives false.
    bool insert(const Row& row) { return m_table->insertRecord(&row, rowBits).second; }

    // The records in storage order, read by member access.
    std::vector<Row> walk()
    {
        std::vector<Row> rows;
        // Each row is copied out at once, because the walk may load the next record into the same
        // row object.
        for (auto it = m_table->begin(), end = m_table->end(); it != end; ++it)
            rows.push_back(rowOf(*it.operator->()));
        return rows;
    }

    // The records the field's index holds under key.
    std::vector<Row> withKey(std::int32_t fieldId, std::int32_t key)
    {
        std::vector<Row> rows;
        // The pair is the half-open range of entries with this key. A key without entries gives
        // two equal iterators and so an empty vector.
        auto [it, end] = m_table->equalRangeRecords(int32Of(key), fieldId);
        for (; it != end; ++it)
            rows.push_back(rowOf(**it));
        return rows;
    }

    // Commits the table and opens it again from its stored rows: the new
    // table is clean.
    Rc::Pointer<Db::Table> reopen()
    {
        // Committing comes first so that the rows copied next describe what is in the file, the
        // tree states included.
        m_table->commit();
        const Db::TableRecord stored = m_table->getTableRecord();
        const Db::IndexRecord primaryRow = m_table->getIndex(idField)->saveTreeState();
        const Db::IndexRecord parentRow = m_table->getIndex(parentField)->saveTreeState();
        // The old table object is let go before a new one is built from its rows. m_table stays
        // null afterwards, so callers work with the returned table and must not use insert, walk,
        // withKey or count until they set m_table again.
        m_table = nullptr;
        Rc::Pointer<Db::Table> table = Rc::Heap<Db::Table>::create(stored, m_database.get());
        // A table built from a stored row gets its indexes attached by hand here, as setType,
        // which would make new empty ones, is not called.
        table->attachIndex(Rc::Heap<Db::Index>::create(primaryRow, m_database.get()));
        table->attachIndex(Rc::Heap<Db::Index>::create(parentRow, m_database.get()));
        return table;
    }

    std::uint32_t count() { return m_table->getTableRecord().nRecords; }

    Testing::ScratchDirectory m_scratch;               // the database files
    Rc::Pointer<Testing::OpenableDatabase> m_database; // open over the scratch file
    Testing::Schema m_schema;                          // owns the record type's members
    Rc::Pointer<Db::Type> m_type;                      // Row
    Rc::Pointer<Db::Table> m_table;                    // id 100, of Row
};

TEST_F(TableTest, SetTypeMakesOneIndexPerKeyField)
{
    EXPECT_EQ(m_table->getRecordSize(), rowBits);
    EXPECT_TRUE(m_table->isEmpty());
    // Setting the type alone is a change that has to be stored, even with no record inserted.
    EXPECT_TRUE(m_table->isDirty());
    const Rc::Pointer<Db::Index> primary = m_table->getIndex(Db::Table::primaryKey);
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary, m_table->getIndex(idField));
    // The index is usable before it has an id of its own; it is found by its key field.
    EXPECT_EQ(primary->getId(), Db::noId);
    EXPECT_TRUE(primary->isUnique());
    const Rc::Pointer<Db::Index> secondary = m_table->getIndex(parentField);
    ASSERT_TRUE(secondary);
    EXPECT_FALSE(secondary->isUnique());
    const Db::IndexRecord& row = secondary->saveTreeState();
    // The key starts at bit 32 because the 32-bit id field lies before it.
    EXPECT_EQ(row.keyOffset, 32u);
    EXPECT_EQ(row.keySize, 32u);
    EXPECT_EQ(row.keyTypeId, Int32);
    EXPECT_EQ(row.tableId, 100);
    // The payload field has no key flag, so it gets no index and the lookup gives null.
    EXPECT_FALSE(m_table->getIndex(3));
    EXPECT_EQ(m_table->getTableRecord().typeId, m_type->getId());
}

TEST_F(TableTest, SetTypeRefusesTypesNoTableHolds)
{
    // Returns the message and the place named by the exception, so that each refusal is told apart
    // from the others and not just seen to throw.
    const auto refused = [](Db::Table& table, const Rc::Pointer<Db::Type>& type) {
        return thrown<Lang::Exception>([&] { table.setType(type); });
    };
    Rc::Pointer<Db::Table> detached = Rc::Heap<Db::Table>::create(nullptr);
    EXPECT_EQ(refused(*detached, m_type), (Testing::Thrown{"pDb is NULL", "Db::Table::setType"}));
    Rc::Pointer<Db::Table> table = Rc::Heap<Db::Table>::create(m_database.get(), 101, Testing::nameOf("t"));
    EXPECT_EQ(refused(*table, nullptr), (Testing::Thrown{"pType is NULL", "Db::Table::setType"}));

    const Rc::Pointer<Db::Type> open = m_schema.type(Db::TYPE_CLASS_STRUCT, "Open");
    open->setLength(-1);
    open->editRecord().flags |= Db::TYPE_LENGTH_FORMULA;
    EXPECT_EQ(refused(*table, open), (Testing::Thrown{"Table record type has no fixed length", "Db::Table::setType"}));

    const Rc::Pointer<Db::Type> wide = m_schema.type(Db::TYPE_CLASS_STRUCT, "Wide");
    // One byte too many: 1024 - 12 - 8 = 1004 bytes is the limit, and this field takes 1005.
    wide->addField(m_schema.field("bytes", Testing::Builtin::Uint8, (1024 - 12 - 8 + 1) * 8));
    EXPECT_EQ(refused(*table, wide), (Testing::Thrown{"Table record is too long for a page", "Db::Table::setType"}));

    const Rc::Pointer<Db::Type> emptyKey = m_schema.type(Db::TYPE_CLASS_STRUCT, "EmptyKey");
    emptyKey->addField(m_schema.field("pad", Int32));
    Rc::Pointer<Db::Field> key = m_schema.field("key", Int32, 0, Db::FIELD_KEY_SECONDARY);
    key->editRecord().id = 7;
    emptyKey->addField(key);
    // Moved after addField, which places the field itself. The two fields make a record of 64
    // bits, and a 32-bit key at bit 48 would end at bit 80, beyond it.
    key->editRecord().offset = 48;
    EXPECT_EQ(refused(*table, emptyKey),
              (Testing::Thrown{"Key field has no fixed place in the record", "Db::Table::setType"}));
    // The same table went through all the refusals but the first, so this shows that each check
    // comes before the table is touched.
    EXPECT_FALSE(table->isDirty());
    EXPECT_FALSE(table->getType());
}

TEST_F(TableTest, RefusedInsertsChangeNoRecordOrEntry)
{
    const Row row{1, 7, 70};
    // A reopened table starts out clean, which makes an unwanted dirty mark visible. A table fresh
    // from setType is already dirty.
    Rc::Pointer<Db::Table> clean = reopen();
    ASSERT_FALSE(clean->isDirty());
    // 95 bits is not the record size. The refusal gives back an iterator with neither a row object
    // nor a table.
    Db::Table::InsertResult shortWrite = clean->insertRecord(&row, rowBits - 1);
    EXPECT_FALSE(shortWrite.second);
    EXPECT_FALSE(shortWrite.first.getObject());
    EXPECT_FALSE(shortWrite.first.getTable());
    EXPECT_FALSE(clean->isDirty());
    EXPECT_EQ(clean->getTableRecord().nRecords, 0u);
    clean = nullptr;

    // reopen has cleared m_table, so the fixture helpers need a table again, under an id of its
    // own.
    m_table = newTable(101);
    ASSERT_TRUE(insert(row));
    // The same id but a new parent: if the secondary entry were added before the unique key was
    // checked, a stray entry would turn up under parent 8.
    const Row duplicate{1, 8, 80};
    Db::Table::InsertResult refused = m_table->insertRecord(&duplicate, rowBits);
    EXPECT_FALSE(refused.second);
    EXPECT_TRUE(refused.first.getObject());
    EXPECT_TRUE(refused.first.getTable());
    // A duplicate gives an iterator that knows its table and has a row object, but stands in no
    // index tree.
    EXPECT_EQ(refused.first.getTreeIterator().tree(), nullptr);
    EXPECT_EQ(count(), 1u);
    EXPECT_EQ(walk(), std::vector<Row>{row});
    EXPECT_TRUE(withKey(parentField, 8).empty());
    EXPECT_EQ(withKey(parentField, 7), std::vector<Row>{row});
}

TEST_F(TableTest, CommitOfACleanTableWritesNothing)
{
    // setType leaves the table dirty; a commit that finds no row of the
    // table in the catalogue fails and leaves it clean.
    EXPECT_TRUE(m_table->isDirty());
    EXPECT_FALSE(m_table->commit());
    EXPECT_FALSE(m_table->isDirty());
    Rc::Pointer<Db::Table> untyped = Rc::Heap<Db::Table>::create(m_database.get(), 104, Testing::nameOf("u"));
    // A table that was never given a type is clean, so its commit has nothing to write and
    // succeeds, although the catalogue has no row for it either.
    EXPECT_TRUE(untyped->commit());
    const Row row{1, 2, 3};
    EXPECT_FALSE(untyped->writeRecord(&row, rowBits).second);
    EXPECT_FALSE(untyped->isDirty());
}

TEST_F(TableTest, UpdatesMoveOnlyTheirOwnSecondaryEntry)
{
    const std::vector<Row> rows{{1, 7, 10}, {2, 7, 20}, {3, 9, 30}};
    for (const Row& row : rows)
        ASSERT_TRUE(insert(row));
    EXPECT_EQ(withKey(parentField, 7), (std::vector<Row>{rows[0], rows[1]}));

    struct Case {
        Row update;                  // the new record, by its primary key
        bool stored;                 // the result
        std::vector<Row> parent7;    // the entries under parent 7 afterwards
        std::vector<Row> parent8;    // and under parent 8
    };
    // The cases build on each other. The first changes only the payload of row 2, the second moves
    // it from parent 7 to parent 8, and the third names id 4, which doesn't exist, so everything
    // stays as the second left it.
    const Case cases[] = {
        {{2, 7, 21}, true, {{1, 7, 10}, {2, 7, 21}}, {}},
        {{2, 8, 22}, true, {{1, 7, 10}}, {{2, 8, 22}}},
        {{4, 8, 40}, false, {{1, 7, 10}}, {{2, 8, 22}}},
    };
    for (const Case& c : cases) {
        // Labels a failure with id and parent in one number, for example 208 for row 2 under
        // parent 8.
        SCOPED_TRACE(c.update.id * 100 + c.update.parent);
        const Db::RecordList::Location before = m_table->findRecordByValue(int32Of(2), idField).position();
        EXPECT_EQ(m_table->updateRecord(&c.update, rowBits), c.stored);
        EXPECT_EQ(withKey(parentField, 7), c.parent7);
        EXPECT_EQ(withKey(parentField, 8), c.parent8);
        // The record is rewritten where it stands. Its location must survive an update, because
        // the index entries point to it.
        EXPECT_EQ(m_table->findRecordByValue(int32Of(2), idField).position(), before);
    }
    EXPECT_EQ(count(), 3u);
    EXPECT_EQ(walk(), (std::vector<Row>{{1, 7, 10}, {2, 8, 22}, {3, 9, 30}}));

    const Row wrongSize{1, 7, 11};
    // 88 bits is refused although the key exists. The same row with its full length goes through
    // just below.
    EXPECT_FALSE(m_table->updateRecord(&wrongSize, rowBits - 8));
    // The result is true for an update as well as for an insert, so only the record count tells
    // them apart: id 1 is rewritten here and id 5 adds the fourth record.
    Db::Table::InsertResult upsert = m_table->insertOrUpdateRecord(&wrongSize, rowBits);
    EXPECT_TRUE(upsert.second);
    EXPECT_EQ(rowOf(**upsert.first), wrongSize);
    const Row fresh{5, 7, 50};
    EXPECT_TRUE(m_table->insertOrUpdateRecord(&fresh, rowBits).second);
    EXPECT_EQ(count(), 4u);
}

TEST_F(TableTest, UpdateToAKeyAUniqueSecondaryHoldsChangesNothing)
{
    const Rc::Pointer<Db::Type> type = m_schema.type(Db::TYPE_CLASS_STRUCT, "Unique");
    Rc::Pointer<Db::Field> id = m_schema.field("id", Int32, 0, Db::FIELD_KEY_PRIMARY | Db::FIELD_KEY_UNIQUE);
    id->editRecord().id = 1;
    Rc::Pointer<Db::Field> code =
        m_schema.field("code", Int32, 0, Db::FIELD_KEY_SECONDARY | Db::FIELD_KEY_UNIQUE);
    code->editRecord().id = 2;
    type->addField(id);
    type->addField(code);
    // Brings the record to 96 bits, so that Row can be used with this type too.
    type->addField(m_schema.field("payload", Int32));
    Rc::Pointer<Db::Table> table = Rc::Heap<Db::Table>::create(m_database.get(), 105, Testing::nameOf("u"));
    table->setType(type);
    const Row a{1, 10, 0};
    const Row b{2, 20, 0};
    ASSERT_TRUE(table->insertRecord(&a, rowBits).second);
    ASSERT_TRUE(table->insertRecord(&b, rowBits).second);
    // Row 2 asks for the code that row 1 holds. The clash must be noticed before anything is
    // written, or row 2 would be left with new bytes and its old index entry.
    const Row clash{2, 10, 99};
    EXPECT_FALSE(table->updateRecord(&clash, rowBits));
    EXPECT_EQ(rowOf(**table->findRecordByValue(int32Of(20), 2)), b);
    EXPECT_EQ(rowOf(**table->findRecordByValue(int32Of(10), 2)), a);
}

// A row found through an index answers what the same row answers on a
// walk, its record's bytes and place included, before and after a read.
TEST_F(TableTest, ARowFoundThroughAnIndexAnswersAsOnAWalk)
{
    ASSERT_TRUE(insert({1, 7, 10}));
    ASSERT_TRUE(insert({2, 8, 20}));
    for (auto walked = m_table->begin(), end = m_table->end(); walked != end; ++walked) {
        const std::int32_t id = rowOf(**walked).id;
        const Db::Table::RecordIterator found = m_table->findRecordByValue(int32Of(id), idField);
        // Compared before the found iterator is dereferenced: its length and location must be
        // right without a read having filled them in.
        EXPECT_EQ(found.getListIterator().getEntryLength(), walked.getListIterator().getEntryLength()) << id;
        EXPECT_EQ(found.getListIterator().getLocation(), walked.getListIterator().getLocation()) << id;
        // A copy is read, so that the same comparison can be made after a dereference.
        Db::Table::RecordIterator read = found;
        EXPECT_EQ(rowOf(**read), rowOf(**walked)) << id;
        EXPECT_EQ(read.getListIterator().getEntryLength(), walked.getListIterator().getEntryLength()) << id;
    }
    EXPECT_FALSE(m_table->indexEnd(idField).getListIterator().atRecord());
}

TEST_F(TableTest, EraseChecksEverySecondaryEntryFirst)
{
    const Row row{1, 7, 10};
    ASSERT_TRUE(insert(row));
    ASSERT_TRUE(insert({2, 8, 20}));
    Db::Table::RecordIterator at = m_table->findRecordByValue(int32Of(1), idField);
    const Db::RecordList::Location location = at.position();
    const Bit::Buffer bits = (*at)->getBuffer();

    Db::RecordList::Location inMemory = location;
    // A location marked as in memory names no stored record, so the erase refuses it although the
    // rest of it is right.
    inMemory.inMemory = 1;
    EXPECT_FALSE(m_table->eraseRecord(inMemory, bits));
    Row wrongParent = row;
    // Parent 8 does have an entry, but it belongs to row 2. The erase has to look for the pair of
    // key and location, not just for the key.
    wrongParent.parent = 8;
    const Bit::Buffer wrong = Bit::Buffer::fromBits(reinterpret_cast<const std::uint8_t*>(&wrongParent), rowBits, 0);
    EXPECT_FALSE(m_table->eraseRecord(location, wrong));
    EXPECT_EQ(count(), 2u);

    // The correct call still works after the two refusals, so they left the record and all its
    // entries in place.
    EXPECT_TRUE(m_table->eraseRecord(location, bits));
    EXPECT_EQ(count(), 1u);
    EXPECT_EQ(walk(), (std::vector<Row>{{2, 8, 20}}));
    EXPECT_TRUE(withKey(parentField, 7).empty());
    EXPECT_EQ(m_table->findRecordByValue(int32Of(1), idField), m_table->indexEnd(idField));

    // Without a type the table has no primary index, and an erase throws instead of returning
    // false.
    Rc::Pointer<Db::Table> noPrimary = Rc::Heap<Db::Table>::create(m_database.get(), 106, Testing::nameOf("n"));
    EXPECT_THROW(noPrimary->eraseRecord(location, bits), Lang::NullPointerException);
}

TEST_F(TableTest, LookupsWithoutAnIndex)
{
    ASSERT_TRUE(insert({1, 7, 10}));
    // The index-level lookups throw for a field without an index. The record-level ones below
    // answer with an empty iterator or an empty range.
    EXPECT_EQ(thrown<Lang::Exception>([&] { m_table->findInIndex(int32Of(1), 3); }),
              (Testing::Thrown{"Field is not indexed", "Db::Table::findInIndex"}));
    EXPECT_EQ(thrown<Lang::Exception>([&] { m_table->equalRangeInIndex(int32Of(1), 3); }),
              (Testing::Thrown{"Field is not indexed", "Db::Table::equalRangeInIndex"}));
    Db::Table::RecordIterator none = m_table->findRecordByValue(int32Of(1), 3);
    EXPECT_FALSE(none.getObject());
    EXPECT_FALSE(none.getTable());
    auto [first, last] = m_table->equalRangeRecords(int32Of(1), 3);
    EXPECT_EQ(first, last);
    // A key of another kind is converted to the key's type.
    const std::int32_t key = 1;
    // This form takes the address of the key's raw bytes, so the variable must have the exact type
    // of the key field.
    EXPECT_EQ(rowOf(**m_table->findRecordByKey(&key, Db::Table::primaryKey)), (Row{1, 7, 10}));
    Lang::Atom text;
    text.setString8("1");
    EXPECT_EQ(rowOf(**m_table->findRecordByValue(text, idField)), (Row{1, 7, 10}));
}

TEST_F(TableTest, CommittedRecordsAreFoundThroughTheStoredRows)
{
    std::vector<Row> rows;
    for (std::int32_t i = 0; i < 200; ++i) {
        rows.push_back({i, i % 5, i * 3});
        ASSERT_TRUE(insert(rows.back()));
    }
    // From here on the records are reached only through the row and tree states that were saved,
    // so a root or counter left out of the commit shows as a missing record.
    Rc::Pointer<Db::Table> reopened = reopen();
    for (const Row& row : rows) {
        Db::Table::RecordIterator found = reopened->findRecordByValue(int32Of(row.id), idField);
        ASSERT_NE(found, reopened->indexEnd(idField));
        // get gives the address of the stored bytes themselves, without a row object in between.
        EXPECT_EQ(reinterpret_cast<const Row*>(found.get())->payload, row.payload);
    }
    EXPECT_EQ(reopened->getTableRecord().nRecords, 200u);
}

// Dirty pages in cache, counted through its buckets.
std::size_t dirtyPages(const System::Io::BlockFileCache* cache)
{
    std::size_t dirty = 0;
    // A null cache counts as having no dirty pages, so callers that must tell the two apart check
    // for that themselves.
    for (std::uint32_t bucket = 0; cache != nullptr && bucket < cache->getBucketCount(); ++bucket)
        for (const System::Io::CacheBlock* page : cache->bucketPages(bucket))
            dirty += page->isDirty() ? 1 : 0;
    return dirty;
}

TEST_F(TableTest, ReadsOfACommittedTableLeaveEveryPageClean)
{
    for (std::int32_t i = 0; i < 400; ++i)
        ASSERT_TRUE(insert({i, i % 7, i * 3}));
    // The inserts dirtied the pages. They are written out first so that any page found dirty later
    // was marked by a read.
    ASSERT_TRUE(m_table->flushPages());
    const Rc::Pointer<Db::Table> table = m_table;
    ASSERT_EQ(dirtyPages(table->getRecordList()->getCache()), 0u);
    std::int64_t sum = 0;
    for (std::int32_t i = 0; i < 400; i += 3) {
        Db::Table::RecordIterator found = table->findRecordByValue(int32Of(i), idField);
        ASSERT_NE(found, table->indexEnd(idField));
        // getReadOnly and the row object are both tried, since each reaches the page in its own
        // way and neither may mark it.
        sum += reinterpret_cast<const Row*>(found.getReadOnly())->payload;
        sum += rowOf(*found).payload;
    }
    for (std::int32_t parent = 0; parent < 7; ++parent) {
        auto [it, end] = table->equalRangeRecords(int32Of(parent), parentField);
        for (; it != end; ++it)
            sum += rowOf(**it).id;
    }
    for (auto it = table->begin(), end = table->end(); it != end; ++it)
        sum += rowOf(*it).id + reinterpret_cast<const Row*>(it.getReadOnly())->parent;
    EXPECT_GT(sum, 0);

    EXPECT_EQ(dirtyPages(table->getRecordList()->getCache()), 0u);
    for (const std::int32_t field : {idField, parentField}) {
        const Db::BPlusTree* tree = table->getIndex(field)->getTree();
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(dirtyPages(tree->getCache()), 0u) << "index of field " << field;
    }
    // The writable form still marks its page.
    table->begin().get();
    EXPECT_EQ(dirtyPages(table->getRecordList()->getCache()), 1u);
}

TEST_F(TableTest, ARewriteOfTheStoredBytesMarksNoPageAndAChangedOneItsOwn)
{
    for (std::int32_t i = 0; i < 400; ++i)
        ASSERT_TRUE(insert({i, i % 7, i * 3}));
    // A missing row gives -1 in each member, which equals none of the expected rows, so the
    // comparison fails without the end being dereferenced.
    const auto stored = [&](std::int32_t id) {
        Db::Table::RecordIterator found = m_table->findRecordByValue(int32Of(id), idField);
        return found == m_table->indexEnd(idField) ? Row{-1, -1, -1} : rowOf(*found);
    };
    const struct {
        const char* what;
        Row row;
        bool dirty;       // the table and one list page marked
        bool parentMoved; // the secondary entry follows the new parent
    } cases[] = {
        {"the same bytes", {10, 3, 30}, false, false},
        {"a new payload", {11, 4, 99}, true, false},
        {"a new parent", {12, 6, 36}, true, true},
    };
    for (const auto& c : cases) {
        // Written out (the fixture's catalogue has no row of the table, so
        // the commit says false): the table and its pages are clean.
        m_table->commit();
        ASSERT_TRUE(m_table->flushPages()) << c.what;
        ASSERT_FALSE(m_table->isDirty()) << c.what;
        ASSERT_EQ(dirtyPages(m_table->getRecordList()->getCache()), 0u) << c.what;
        // Read before the update, because the old parent is needed to check that its entry is
        // gone.
        const Row before = stored(c.row.id);
        EXPECT_TRUE(m_table->updateRecord(&c.row, rowBits)) << c.what;
        EXPECT_EQ(stored(c.row.id), c.row) << c.what;
        EXPECT_EQ(m_table->isDirty(), c.dirty) << c.what;
        // Only the record list's cache is counted. The pages of the secondary index, which a new
        // parent also changes, are not part of this number.
        EXPECT_EQ(dirtyPages(m_table->getRecordList()->getCache()), c.dirty ? 1u : 0u) << c.what;
        const std::vector<Row> underOldParent = withKey(parentField, before.parent);
        EXPECT_EQ(std::count(underOldParent.begin(), underOldParent.end(), c.row), c.parentMoved ? 0 : 1) << c.what;
        // 400 rows over 7 parents is 57 each with one over, which goes to parent 0. Parents 3 and
        // 4 keep their 57, and parent 6 gains row 12 and has 58.
        EXPECT_EQ(withKey(parentField, c.row.parent).size(), c.parentMoved ? 58u : 57u) << c.what;
    }
}

// Pages held by cache, counted through its buckets.
std::size_t pagesOf(const System::Io::BlockFileCache* cache)
{
    std::size_t pages = 0;
    // Counts clean and dirty pages alike, and gives zero for a null cache.
    for (std::uint32_t bucket = 0; cache != nullptr && bucket < cache->getBucketCount(); ++bucket)
        pages += cache->bucketPages(bucket).size();
    return pages;
}

TEST_F(TableTest, LookupsInsertsAndUpdatesOfAnOpenTableAllocateNothing)
{
    // Enough records that the trees have interior levels and every cache
    // bucket holds its pages.
    std::int32_t next = 0;
    for (; next < 3000; ++next)
        ASSERT_TRUE(insert({next, next % 11, next}));
    // Adds up the three caches an operation can touch: the record list's and those of the two
    // index trees.
    const auto cachePages = [&] {
        return pagesOf(m_table->getRecordList()->getCache()) +
               pagesOf(m_table->getIndex(idField)->getTree()->getCache()) +
               pagesOf(m_table->getIndex(parentField)->getTree()->getCache());
    };
    struct Case {
        const char* path;
        std::function<bool(std::int32_t)> run; // one operation, on round i
    };
    const Case cases[] = {
        {"point lookup",
         [&](std::int32_t i) {
             Db::Table::RecordIterator found = m_table->findRecordByValue(int32Of(i * 7 % 3000), idField);
             return reinterpret_cast<const Row*>(found.getReadOnly())->id == i * 7 % 3000;
         }},
        {"lookup by key bytes",
         [&](std::int32_t i) {
             const std::int32_t key = i * 13 % 3000;
             return reinterpret_cast<const Row*>(m_table->findRecordByKey(&key, idField).getReadOnly())->id == key;
         }},
        {"insert", [&](std::int32_t) { return insert({next, next % 11, next}) && ++next > 0; }},
        {"update",
         [&](std::int32_t i) {
             // The parent is worked out as it was at insertion, id % 11, so only the payload
             // changes. Round 5 writes row 55 with parent 0.
             const Row row{i * 11 % 3000, i * 11 % 3000 % 11, -i};
             return m_table->updateRecord(&row, rowBits);
         }},
        {"update of a secondary key",
         [&](std::int32_t i) {
             // The parent now follows the round and not the id, so secondary entries are taken out
             // and put in elsewhere. This case comes last because it breaks the rule that the
             // parent is id % 11.
             const Row row{i * 17 % 3000, i % 5, i};
             return m_table->updateRecord(&row, rowBits);
         }},
    };
    for (const Case& c : cases) {
        // The first round fills what is kept for the next ones.
        for (std::int32_t i = 0; i < 200; ++i)
            ASSERT_TRUE(c.run(i)) << c.path;
        // A cache may still add a page to a bucket whose pages are all
        // pinned (a page, its lock and a longer bucket): nothing else
        // allocates.
        for (std::int32_t i = 200; i < 700; ++i) {
            const std::size_t pagesBefore = cachePages();
            bool done = false;
            std::size_t allocations = 0;
            {
                // The counter lives in a block of its own around the single call, so that neither
                // the page counts nor the assertions, which may allocate for their messages, are
                // included.
                const Testing::AllocationCount count;
                done = c.run(i);
                allocations = count.count();
            }
            ASSERT_TRUE(done) << c.path << " round " << i;
            // Each page added during the round allows three allocations. With no new page the
            // limit is zero.
            ASSERT_LE(allocations, 3 * (cachePages() - pagesBefore)) << c.path << " round " << i;
        }
    }
}

TEST_F(TableTest, IteratorsStayAtTheEnds)
{
    EXPECT_EQ(m_table->begin(), m_table->end());
    Db::Table::RecordWalk empty = m_table->begin();
    // On an empty table the beginning is the end, and a step either way must stay there.
    ++empty;
    --empty;
    EXPECT_EQ(empty, m_table->end());

    for (std::int32_t i = 1; i <= 3; ++i)
        ASSERT_TRUE(insert({i, 0, i}));
    Db::Table::RecordWalk it = m_table->begin();
    // Steps past either end stop at that end instead of wrapping or failing.
    it.retreat(5);
    EXPECT_EQ(it, m_table->begin());
    it.advance(10);
    EXPECT_EQ(it, m_table->end());
    // A negative distance moves back, from the end to the last record, whose first byte is the low
    // byte of id 3.
    it.advance(-1);
    EXPECT_EQ(it->getBuffer().data()[0], 3);

    Db::Table::RecordIterator byKey = m_table->indexEnd(idField);
    byKey.advance(4);
    EXPECT_EQ(byKey, m_table->indexEnd(idField));
    // From the end, ten steps back over three entries stop at the smallest key.
    byKey.retreat(10);
    EXPECT_EQ(rowOf(**byKey).id, 1);
}

TEST_F(TableTest, RowObjectsAreReusedUntilSomebodyHoldsThem)
{
    for (std::int32_t i = 1; i <= 3; ++i)
        ASSERT_TRUE(insert({i, 0, i * 10}));
    Db::Table::RecordWalk it = m_table->begin();
    Db::Record* first = it.operator->();
    const std::uint8_t* bits = first->getBuffer().data();
    EXPECT_EQ(it.operator->(), first);
    EXPECT_EQ(first->getBuffer().data(), bits);
    ++it;
    // Nobody but the walk holds the row object, so the second record is loaded into it. The raw
    // pointer taken earlier doesn't count as a holder and now shows row 2.
    EXPECT_EQ(it.operator->(), first);
    EXPECT_EQ(rowOf(*first).id, 2);

    // A counted pointer makes a second holder. The walk must then use another object for row 3, or
    // the kept row would change under its owner.
    const Rc::Pointer<Db::Record> kept = *it;
    ++it;
    EXPECT_NE(it.operator->(), kept.get());
    EXPECT_EQ(rowOf(*kept).id, 2);
    EXPECT_EQ(rowOf(*it).id, 3);

    Db::Table::RecordWalk copy = it;
    // Copying an iterator shares the row object without loading anything. The first dereference of
    // the copy gives it an object of its own.
    EXPECT_EQ(copy.getObject(), it.getObject());
    EXPECT_NE(copy.operator->(), it.getObject().get());
    EXPECT_EQ(rowOf(*copy).id, 3);

    // Advancing by nothing reloads the same record afresh.
    Db::Table::RecordWalk alone = m_table->begin();
    Db::Record* record = alone.operator->();
    // Keeping the earlier buffer means its memory can't be used again at once, which would make
    // the two addresses equal by chance.
    const Bit::Buffer before = record->getBuffer();
    alone.advance(0);
    EXPECT_EQ(alone.operator->(), record);
    EXPECT_NE(record->getBuffer().data(), before.data());
    EXPECT_EQ(rowOf(*record).id, 1);

    // A conversion at a record loads the source's own row object.
    Db::Table::RecordWalk source = m_table->begin();
    const Db::const_DirectTableIterator<Db::Record> converted = source;
    EXPECT_EQ(converted.getObject(), source.getObject());
    EXPECT_EQ(rowOf(source.getObject()).id, 1);

    // A whole walk, end included, converts to the read-only kind.
    Db::const_DirectTableIterator<Db::Record> end = m_table->end();
    std::int32_t seen = 0;
    for (Db::const_DirectTableIterator<Db::Record> at = m_table->begin(); at != end; ++at)
        seen += rowOf(*at.operator->()).id;
    // The ids 1, 2 and 3 add up to 6, so no row was skipped or met twice.
    EXPECT_EQ(seen, 6);
}

TEST_F(TableTest, DeletedRecordsNeverAppearInAWalk)
{
    // 1024-byte pages hold 50 records of 20 bytes with their overhead.
    std::vector<Row> rows;
    for (std::int32_t i = 0; i < 160; ++i) {
        rows.push_back({i, 0, i});
        ASSERT_TRUE(insert(rows.back()));
    }
    const auto erase = [&](std::int32_t id) {
        Db::Table::RecordIterator at = m_table->findRecordByValue(int32Of(id), idField);
        // The assertion returns from the lambda only. A failed erase is reported, and the test
        // goes on to compare the walks.
        ASSERT_TRUE(m_table->eraseRecord(at.position(), (*at)->getBuffer()));
    };
    std::vector<Row> kept;
    for (const Row& row : rows) {
        // Takes the first and the last record and, at 50 rows a page, the whole second page, so
        // the walk has to step over a gap at each end and over a page with nothing left.
        const bool gone = row.id == 0 || row.id == 159 || (row.id >= 50 && row.id < 100);
        if (gone)
            erase(row.id);
        else
            kept.push_back(row);
    }
    EXPECT_EQ(walk(), kept);
    std::vector<Row> backward;
    Db::Table::RecordWalk it = m_table->end();
    const Db::Table::RecordWalk begin = m_table->begin();
    while (it != begin) {
        // The walk starts past the last record, so it steps back before it reads. Inserting at the
        // front puts the rows in forward order for the comparison.
        --it;
        backward.insert(backward.begin(), rowOf(*it.operator->()));
    }
    EXPECT_EQ(backward, kept);
}

TEST_F(TableTest, AnIndexWalkGoesOnWhileItErasesTheRecordsItMeets)
{
    // Every even record goes as the walk meets it, the walker's index leaves
    // merging away under it; the unique index and the multi one (one key for
    // all) alike meet every record once, in order.
    for (const std::int32_t fieldId : {idField, parentField}) {
        // A new table for each index, under id 101 or 102, so that the second round starts with
        // all 160 records.
        m_table = newTable(100 + fieldId);
        std::vector<Row> odd;
        for (std::int32_t i = 0; i < 160; ++i) {
            ASSERT_TRUE(insert({i, 0, i}));
            if (i % 2 != 0)
                odd.push_back({i, 0, i});
        }
        // The unique index is walked from key 0 to its end. In the other one all the rows share
        // parent 0, so the walk is a single equal range.
        auto [it, end] = fieldId == idField
                             ? std::make_pair(m_table->findRecordByValue(int32Of(0), idField), m_table->indexEnd(idField))
                             : m_table->equalRangeRecords(int32Of(0), parentField);
        std::vector<std::int32_t> met;
        // The limit of 200 stops a walk that loses its place and goes round, since only 160 rows
        // exist.
        for (; it != end && met.size() < 200; ++it) {
            // Copied before the erase, as the record's id is still needed once the record is gone.
            const Row row = rowOf(**it);
            met.push_back(row.id);
            if (row.id % 2 == 0) {
                ASSERT_TRUE(m_table->eraseRecord(it.position(), (*it)->getBuffer())) << row.id;
            }
        }
        std::vector<std::int32_t> all(160);
        std::iota(all.begin(), all.end(), 0);
        EXPECT_EQ(met, all) << fieldId;
        EXPECT_EQ(walk(), odd) << fieldId;
        EXPECT_EQ(withKey(parentField, 0), odd) << fieldId;
    }
}

TEST_F(TableTest, VariableLengthTypeFailsAtEveryDereference)
{
    ASSERT_TRUE(insert({1, 0, 1}));
    Db::Table::RecordWalk it = m_table->begin();
    // The type is changed under a live iterator, so the length has to be checked when a row is
    // loaded and not only when the table is set up.
    m_type->setLength(-1);
    m_type->editRecord().flags |= Db::TYPE_LENGTH_FORMULA;
    ASSERT_EQ(m_type->getLengthInBits(), -1);
    // Two attempts, because a failed load must not leave a row object behind that a second
    // dereference would hand out.
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_EQ(thrown<Lang::Exception>([&] { *it; }),
                  (Testing::Thrown{"Variable Length table records are not supported",
                                   "Db::TableIteratorTraits<class Db::Record>::attach"}));
    // With a copy sharing the row object, the same dereference fails in recreate and no longer in
    // attach.
    Db::Table::RecordWalk copy = it;
    EXPECT_EQ(copy, it);
    EXPECT_EQ(thrown<Lang::Exception>([&] { *it; }),
              (Testing::Thrown{"Variable Length table records are not supported",
                               "Db::TableIteratorTraits<class Db::Record>::recreate"}));
    // Moving on doesn't load a row, so the walk can still leave a record it can't read.
    ++it;
    EXPECT_EQ(it, m_table->end());
}

TEST_F(TableTest, RowTraitsHandOutTheObjectsInUse)
{
    using TableTraits = Db::TableIteratorTraits<Db::Table>;
    Db::TableRecord row = m_table->getTableRecord();
    const auto bytes = [](const auto& record) { return reinterpret_cast<const unsigned char*>(&record); };
    // The row's id decides what comes back. A row naming the given table returns that same object,
    // and an id of another open table returns that table.
    EXPECT_EQ(TableTraits::recreate(m_table, bytes(row), sizeof row), m_table);
    const Rc::Pointer<Db::Table> other = newTable(107);
    row.id = 107;
    EXPECT_EQ(TableTraits::attach(m_table, bytes(row), sizeof row), other);
    // No open table has id 300, so a new object is made from the row.
    row.id = 300;
    const Rc::Pointer<Db::Table> made = TableTraits::recreate(m_table, bytes(row), sizeof row);
    EXPECT_NE(made, m_table);
    EXPECT_EQ(made->getId(), 300);
    // One byte less than a full row must throw, as reading it would run past the stored record.
    EXPECT_EQ(thrown<Lang::Exception>([&] { TableTraits::recreate(m_table, bytes(row), sizeof row - 1); }),
              (Testing::Thrown{"Record type is longer than the stored record",
                               "Db::TableIteratorTraits<class Db::Table>::recreate"}));

    using IndexTraits = Db::TableIteratorTraits<Db::Index>;
    const Rc::Pointer<Db::Index> parent = m_table->getIndex(parentField);
    Db::IndexRecord indexRow = parent->saveTreeState();
    // The id no longer agrees, yet the open index is found: the match goes by the row's table and
    // key field.
    indexRow.id = 55;
    const Rc::Pointer<Db::Index> blank = Rc::Heap<Db::Index>::create(m_database.get());
    EXPECT_EQ(IndexTraits::recreate(blank, bytes(indexRow), sizeof indexRow), parent);
    // With no open table 301 to ask, an index is built from the row and takes its id 55. Given
    // that index again, recreate returns it unchanged.
    indexRow.tableId = 301;
    const Rc::Pointer<Db::Index> fresh = IndexTraits::recreate(blank, bytes(indexRow), sizeof indexRow);
    EXPECT_NE(fresh, parent);
    EXPECT_EQ(fresh->getId(), 55);
    EXPECT_EQ(IndexTraits::recreate(fresh, bytes(indexRow), sizeof indexRow), fresh);

    // A record type longer than the stored record is never read past its end.
    const Rc::Pointer<Db::Record> record = Rc::Heap<Db::Record>::create(m_type);
    const Row stored{1, 2, 3};
    EXPECT_EQ(thrown<Lang::Exception>(
                  [&] { Db::TableIteratorTraits<Db::Record>::attach(record, bytes(stored), sizeof stored - 1); }),
              (Testing::Thrown{"Record type is longer than the stored record",
                               "Db::TableIteratorTraits<class Db::Record>::attach"}));
}

TEST(Record, RecordsOverOneBufferShareTheirBits)
{
    Testing::Schema schema;
    const Rc::Pointer<Db::Type> type = schema.builtin(Int32);
    const Rc::Pointer<Db::Record> empty = Rc::Heap<Db::Record>::create(type);
    // A record made without a buffer has a type and a frame but no bits, so its bytes must not be
    // read.
    EXPECT_EQ(empty->getBuffer().length(), 0u);
    EXPECT_EQ(Testing::textOf(empty->getFrame()->getFieldPointer()->getName()), Testing::textOf(type->getName()));
    EXPECT_EQ(empty->getType(), type);

    const std::int32_t value = 5;
    const Bit::Buffer bits = Bit::Buffer::fromBits(reinterpret_cast<const std::uint8_t*>(&value), 32, 0);
    const Rc::Pointer<Db::Record> a = Rc::Heap<Db::Record>::create(type, bits);
    const Rc::Pointer<Db::Record> b = Rc::Heap<Db::Record>::create(type, bits);
    // Written through one record and read through the other: the buffer handed to both is shared,
    // not copied, so a change in either shows in both.
    a->getBuffer().setUint32(77, 0, 32, 0, 32);
    std::uint32_t read = 0;
    b->getBuffer().getUint32(read, 0, 32, 0);
    EXPECT_EQ(read, 77u);
}

} // namespace
