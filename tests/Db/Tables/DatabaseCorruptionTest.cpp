/*
 * Damages copies of a well-formed database file and checks that each one either opens, can be
 * walked and closes, or is refused with Lang::Exception. The fixture builds the sound file and
 * keeps its bytes in memory; the tests cut or flip them and hand each copy to one routine, which
 * opens it and walks the tables by storage order and by index. Other exceptions, endless walks and
 * indexes that are not attached count as failures, while a refusal does not.
 */
#include "Db/Tables/Database.h"

#include "Db/Storage/Index.h"
#include "Db/Tables/IndexTable.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/RecordList.h"
#include "Db/Tables/SystemTables.h"
#include "Db/Tables/Table.h"
#include "Lang/Exception.h"
#include "Rc/Heap.h"
#include "Variant/Atom.h"

#include "Db/Schema/Schema.h"
#include "Support/Int32Atom.h"
#include "Support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <random>
#include <string>
#include <vector>

using Testing::int32Of;

namespace {

constexpr std::uint32_t pageSize = 4096;
constexpr std::int32_t tableIds[] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 1000001};
// No walk of a sound file of this size takes more steps.
constexpr std::uint32_t stepLimit = 100000;

// Inserted as raw data, so the members must match the fields of the type in order and width: 64
// bits together.
struct Row {
    std::int32_t id;      // primary key
    std::int32_t payload; // anything
};

class DatabaseCorruptionTest : public ::testing::Test {
protected:
    DatabaseCorruptionTest()
    {
        // The system tables and one table of a few hundred records.
        const auto database = Rc::Heap<Db::Database>::create(pageSize);
        open(*database, "good.db");
        {
            Testing::Schema schema(database.get());
            const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "Row");
            type->editRecord().categoryId = 2;
            type->addField(schema.field("id", Testing::Builtin::Int32, 0, Db::FIELD_KEY_PRIMARY | Db::FIELD_KEY_UNIQUE));
            type->addField(schema.field("payload", Testing::Builtin::Int32, 0, Db::FIELD_KEY_SECONDARY));
            // Committed first, so that its key fields have ids and the
            // table two indexes.
            type->commit();
            const Rc::Pointer<Db::Table> table = database->createTable(Testing::nameOf("rows"), type, Db::noId);
            for (std::int32_t n = 0; n < 300; ++n) {
                // 7 and 300 share no factor, so the keys take each value from 0 to 299 once but
                // out of order: n = 42 gives 294 and n = 43 gives 1.
                const Row row{n * 7 % 300, n};
                table->insertRecord(&row, 64);
            }
            database->doClose();
        }
        good = dir.read("good.db");
    }

    void open(Db::Database& database, const std::string& name)
    {
        // The constructor is what opens good.db, and the file does not exist yet at that point;
        // bent.db has been written just before it is opened.
        std::uint32_t disposition = name == "good.db" ? 2 : 3, access = 3, share = 0;
        database.open(System::Path(dir.file(name)), disposition, access, share);
    }

    // Opens bytes as a database, walks every table in storage order and by
    // every index its rows in __tblIndices name, and closes it. Lang::Exception is a refusal; any
    // other exception fails the test. True when the copy opened and closed.
    bool tryFile(const std::string& bytes, const std::string& what)
    {
        dir.write("bent.db", bytes);
        const auto database = Rc::Heap<Db::Database>::create(pageSize);
        try {
            open(*database, "bent.db");
            for (const std::int32_t id : tableIds)
                walk(*database, id, what);
            database->doClose();
            return true;
        } catch (const Lang::Exception&) {
            database->close();
        } catch (const std::exception& e) {
            database->close();
            ADD_FAILURE() << what << ": " << e.what();
        }
        // Stands for a refusal as well as for a failure already reported. The check of the sound
        // file is the one caller that looks at the result.
        return false;
    }

    static void walk(Db::Database& database, std::int32_t id, const std::string& what)
    {
        const Rc::Pointer<Db::TableTable> tables = database.getTableTable();
        // A damaged copy may open without this table, which is accepted just as a refusal is.
        if (!tables)
            return;
        const Rc::Pointer<Db::Table> table = tables->getTable(id);
        if (!table)
            return;
        const Rc::Pointer<Db::RecordList> list = table->getRecordList();
        std::uint32_t steps = 0;
        const Db::RecordList::Iterator end = list->end();
        // Read-only access: the walk itself must leave the pages clean.
        for (Db::RecordList::const_Iterator at = list->begin(); !at.equals(end) && steps < stepLimit;
             at.advance(1), ++steps)
            at.get();
        // A damaged link can lead back to an earlier record. The limit ends such a walk, and
        // reaching it is the failure.
        EXPECT_LT(steps, stepLimit) << what << " list of " << id;
        // Every index the table's rows in __tblIndices name, each attached.
        const Rc::Pointer<Db::IndexTable> indexes = database.getIndexTable();
        if (!indexes)
            return walkIndex(*table, Db::Table::primaryKey, what);
        // By the table's own id: a bent row may stand under another key.
        const std::int32_t own = table->getTableRecord().id;
        for (const Db::IndexRecord& row : indexes->recordsWhere(int32Of(own), Db::IndexTable::tableIdField)) {
            // The primary index is asked for by a constant instead of its field id, the others by
            // the id of their key field.
            const std::int32_t field = row.id == table->getTableRecord().primaryIndex ? Db::Table::primaryKey
                                                                                       : row.keyFieldId;
            walkIndex(*table, field, what);
        }
    }

    static void walkIndex(Db::Table& table, std::int32_t field, const std::string& what)
    {
        const Rc::Pointer<Db::Index> index = table.getIndex(field);
        const std::int32_t id = table.getTableRecord().id;
        // A fatal assertion leaves this function only, so walk() goes on with the remaining
        // indexes and tables.
        ASSERT_TRUE(index) << what << ": index on " << field << " of " << id << " not attached";
        std::uint32_t steps = 0;
        for (Db::Index::Iterator at = index->begin(); !(at == index->end()) && steps < stepLimit; ++at, ++steps) {
            Db::Index::Location location;
            std::memcpy(&location, at.record(), sizeof location);
            const Db::RecordList::const_Iterator record = table.makeIterator(location);
            // The value is not used. Reading it makes an index entry whose location has no
            // readable record show up as an exception.
            record.get();
        }
        EXPECT_LT(steps, stepLimit) << what << " index on " << field << " of " << id;
    }

    Testing::ScratchDirectory dir;
    std::string good; // the sound file
};

TEST_F(DatabaseCorruptionTest, TruncatedCopiesOpenOrAreRefused)
{
    ASSERT_GT(good.size(), 1024u + 4 * pageSize);
    // Without this, a database that refused every file would pass the tests.
    ASSERT_TRUE(tryFile(good, "the sound file"));
    std::vector<std::size_t> lengths = {1, 700, 1023, 1024};
    // Cuts each page in the middle and at its end: the first page gives 3072 and 5120. A length
    // that reaches the full size is left out below, as it would be the sound file again.
    for (std::size_t page = 1024; page < good.size(); page += pageSize) {
        lengths.push_back(page + pageSize / 2);
        lengths.push_back(page + pageSize);
    }
    for (const std::size_t length : lengths)
        if (length < good.size())
            tryFile(good.substr(0, length), "length " + std::to_string(length));
}

TEST_F(DatabaseCorruptionTest, CopiesWithFlippedBytesOpenOrAreRefused)
{
    // A byte of every header field, then the first words of every page.
    std::vector<std::size_t> offsets = {0, 4, 8, 12, 268, 271, 272, 280, 284, 544, 548, 552, 556, 560, 564, 568,
                                        572, 580, 588, 596, 600, 604, 608, 612, 616, 620, 624, 628, 632, 640, 648,
                                        656, 660, 664, 668, 672, 676, 680, 684, 688, 692, 700, 716, 720, 724};
    for (std::size_t page = 1024; page < good.size(); page += pageSize)
        for (const std::size_t word : {0u, 4u, 8u, 12u, 16u})
            offsets.push_back(page + word);
    for (const std::size_t at : offsets) {
        std::string bytes = good;
        // XOR with a value other than 0 changes the byte whatever it was. Each copy is taken anew
        // from the sound bytes, so damage does not add up.
        bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
        tryFile(bytes, "flip at " + std::to_string(at));
    }
}

TEST_F(DatabaseCorruptionTest, CopiesWithRandomDamageOpenOrAreRefused)
{
    // The fixed seed repeats the same damage on every run with the same standard library.
    std::mt19937 random(23);
    std::uniform_int_distribution<std::size_t> place(0, good.size() - 1);
    // Starts at 1, since XOR with 0 would leave the byte as it is.
    std::uniform_int_distribution<int> value(1, 255);
    for (int copy = 0; copy < 60; ++copy) {
        std::string bytes = good;
        // The first forty copies get one flip and the last twenty get eight, where a place may
        // come up twice.
        const int flips = copy < 40 ? 1 : 8;
        std::string what = "random";
        for (int n = 0; n < flips; ++n) {
            const std::size_t at = place(random);
            bytes[at] = static_cast<char>(bytes[at] ^ value(random));
            // Collects the offsets, so that a failure message names the damaged bytes.
            what += ' ';
            what += std::to_string(at);
        }
        tryFile(bytes, what);
    }
}

} // namespace
