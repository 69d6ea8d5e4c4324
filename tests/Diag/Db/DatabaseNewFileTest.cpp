/*
 * Checks what a newly created diagnostic database leaves in its file: catalogue rows, id counters,
 * tables with their indexes, the State global, and records inserted afterwards. Each test creates
 * the file through the diagnostic database in mode 2, closes it, then opens it again in mode 3.
 * The second open mostly uses the plain engine, which has none of the diagnostic open steps, so
 * what it finds must come from the file. Expected rows come from the catalogue arrays, while ids,
 * sizes and bit offsets are written out as numbers.
 */
#include "Diag/Db/Catalogue.h"
#include "Diag/Db/CatalogueEnumerations.h"
#include "Diag/Db/Database.h"
#include "Diag/Db/EntityRecord.h"
#include "Diag/Db/LogInfoRecord.h"

#include "Db/Schema/Description.h"
#include "Db/Schema/Global.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/GlobalRecord.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/Index.h"
#include "Db/View/Record.h"

#include "DiagFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Testing::bytesOf;
using Testing::storedBytes;

// The helpers take the engine's base database or table, so they serve a diagnostic database and a
// plain engine one alike.
class DiagDatabaseNewFile : public Testing::DiagFiles {
protected:
    // Every row of rows is stored in table byte for byte.
    template <class Record, std::size_t count>
    static void expectStored(Db::Table& table, const Record (&rows)[count])
    {
        // A missing row yields empty bytes and so fails as a mismatch under its id. Rows in the
        // table beyond those listed go unnoticed here.
        for (const Record& row : rows)
            EXPECT_EQ(storedBytes(table, row.id), bytesOf(row)) << row.id;
    }

    // The application counters of the tables the catalogue and the
    // diagnostic tables fill.
    static std::vector<std::int32_t> nextApplicationIds(Db::Database& database)
    {
        // The order matters: types, enum values, fields, categories, tables, globals, matching the
        // expected vector position by position.
        return {database.getTypeTable()->getNextId(2),     database.getEnumValueTable()->getNextId(2),
                database.getFieldTable()->getNextId(2),    database.getCategoryTable()->getNextId(2),
                database.getTableTable()->getNextId(2),    database.getGlobalTable()->getNextId(2)};
    }

    // The stored row of the State global; id 0 when there is none.
    static Db::GlobalRecord stateRow(Db::Database& database)
    {
        const Rc::Pointer<Db::GlobalTable> globals = database.getGlobalTable();
        Db::GlobalTable::Iterator found = globals->find(Diag::Db::stateGlobalId);
        // The end iterator must belong to the same index that was searched, here the primary key.
        if (found == globals->end(Db::Table::primaryKey))
            return Db::GlobalRecord{};
        // The row is returned by value, so a caller may still compare it after closing the
        // database.
        return found->getRow();
    }
};

TEST_F(DiagDatabaseNewFile, StoresTheCatalogueRowsByteForByte)
{
    // Creating and closing is enough to bring the catalogue to disk; no explicit flush is needed.
    openDiag(2)->doClose();
    const Rc::Pointer<Db::Database> database = openEngine(3);
    expectStored(*database->getTypeTable(), Diag::Db::catalogueTypeRecords);
    expectStored(*database->getEnumValueTable(), Diag::Db::catalogueEnumValueRecords);
    expectStored(*database->getFieldTable(), Diag::Db::catalogueFieldRecords);
    expectStored(*database->getCategoryTable(), Diag::Db::catalogueCategoryRecords);
    database->doClose();
}

// The first four types name description 1000001, which no row stores.
TEST_F(DiagDatabaseNewFile, TheUnstoredDescriptionReadsAsNoText)
{
    openDiag(2)->doClose();
    const Rc::Pointer<Testing::StepDatabase> database = openDiag(3);
    for (std::int32_t id = 1000001; id <= 1000004; ++id) {
        SCOPED_TRACE(id);
        const Rc::Pointer<Db::Type> type = database->getTypeTable()->getType(id);
        ASSERT_TRUE(type);
        EXPECT_EQ(type->getRecord().descId, 1000001);
        // Declared outside the macro, because EXPECT_NO_THROW encloses its statement in a block
        // and a variable declared there would be gone by the next check.
        Rc::Pointer<Db::Description> description;
        EXPECT_NO_THROW(description = type->getDescription());
        // Either a null description or one with empty text is accepted; only an exception or
        // actual text fails.
        EXPECT_TRUE(!description || description->getText().empty());
    }
    database->doClose();
}

TEST_F(DiagDatabaseNewFile, NextApplicationIdsFollowTheCatalogue)
{
    // Ids start at 1000001, so each counter stands at that plus the rows added: 8 types give
    // 1000009, 33 enum values give 1000034. The globals counter is already at 1000002 before any
    // flush, although the State row itself is stored only then.
    const std::vector<std::int32_t> expected = {1000009, 1000034, 1000013, 1000013, 1000013, 1000002};
    const Rc::Pointer<Testing::StepDatabase> database = openDiag(2);
    // In the run that creates the file, where the converter draws its ids.
    EXPECT_EQ(nextApplicationIds(*database), expected);
    database->doClose();
    const Rc::Pointer<Db::Database> reopened = openEngine(3);
    EXPECT_EQ(nextApplicationIds(*reopened), expected);
    reopened->doClose();
}

TEST_F(DiagDatabaseNewFile, TablesHaveTheirIdsNamesRecordTypesAndIndexes)
{
    struct Case {
        const char* name;
        std::int32_t recordTypeId;
        // An entity record's last member starts at bit 2176 and takes 32, giving 2208. A log info
        // record is a 16-bit id and four 32-bit members, giving 144.
        std::uint32_t recordBits;
    };
    // Ids 1000001 on, in this order.
    const Case cases[] = {
        {"tblLogs", 1000002, 2208},
        {"tblEvents", 1000002, 2208},
        {"tblDebugMessages", 1000002, 2208},
        {"tblRequests", 1000002, 2208},
        {"tblResponses", 1000002, 2208},
        {"tblSubsystemRequests", 1000002, 2208},
        {"tblSubsystemResponses", 1000002, 2208},
        {"tblNvItems", 1000002, 2208},
        {"tblLogInfo", 1000007, 144},
        {"tblSubsystemV2Requests", 1000002, 2208},
        {"tblSubsystemV2ImmediateResponses", 1000002, 2208},
        {"tblSubsystemV2DelayedResponses", 1000002, 2208},
    };
    openDiag(2)->doClose();
    const Rc::Pointer<Db::Database> database = openEngine(3);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // The position gives the id, so reordering the cases breaks the test: tblLogInfo at index
        // 8 is table 1000009.
        const Rc::Pointer<Db::Table> table =
            database->getTableTable()->getTable(static_cast<std::int32_t>(1000001 + i));
        ASSERT_TRUE(table);
        const Db::TableRecord& row = table->getTableRecord();
        EXPECT_EQ(Testing::textOf(row.name), c.name);
        EXPECT_EQ(row.typeId, c.recordTypeId);
        EXPECT_EQ(row.recordSize, c.recordBits);
        EXPECT_EQ(row.blockSize, 4096u);
        EXPECT_EQ(row.nRecords, 0u);

        // Tables of entity records are keyed by field 1000001 and have a second index on field
        // 1000004; tblLogInfo has only its primary index, on field 1000007.
        const bool entity = c.recordTypeId == Diag::Db::entityRecordTypeId;
        const Rc::Pointer<Db::Index> primary = table->getIndex(Db::Table::primaryKey);
        ASSERT_TRUE(primary);
        EXPECT_EQ(primary->getKeyFieldId(), entity ? 1000001 : 1000007);
        EXPECT_TRUE(primary->isUnique());
        EXPECT_EQ(row.primaryIndex, primary->getId());
        const Rc::Pointer<Db::Index> category = table->getIndex(1000004);
        EXPECT_EQ(static_cast<bool>(category), entity);
        // The check above does not stop the test on failure, so the pointer is tested again before
        // use. The index is not unique because many entities may share one category.
        if (category) {
            EXPECT_EQ(category->getKeyFieldId(), 1000004);
            EXPECT_FALSE(category->isUnique());
        }
        // Foreign keys get no index.
        EXPECT_FALSE(table->getIndex(1000003));
        EXPECT_FALSE(table->getIndex(1000006));
    }
    // Twelve tables end at 1000012, so the next id must find nothing.
    EXPECT_FALSE(database->getTableTable()->getTable(1000013));
    database->doClose();
}

TEST_F(DiagDatabaseNewFile, TheStateRowComesWithTheFirstFlush)
{
    const Rc::Pointer<Testing::StepDatabase> database = openDiag(2);
    EXPECT_EQ(stateRow(*database).id, 0);
    ASSERT_TRUE(database->flush());
    const Db::GlobalRecord row = stateRow(*database);
    EXPECT_EQ(row.id, 1000001);
    EXPECT_EQ(Testing::textOf(row.name), "State");
    EXPECT_EQ(row.typeId, 1000008);
    // By the first flush the global must have a block for its value, not just a row.
    EXPECT_NE(row.blockId, Db::noUnsignedId);
    EXPECT_EQ(row.length, 64u);
    EXPECT_EQ(row.descId, Db::noId);
    database->doClose();

    const Rc::Pointer<Testing::StepDatabase> reopened = openDiag(3);
    // Opening an existing file must leave the State row as it was, including its block id.
    EXPECT_EQ(bytesOf(stateRow(*reopened)), bytesOf(row));
    const Rc::Pointer<Db::Global> state = reopened->getGlobalTable()->getGlobal(1000001);
    ASSERT_TRUE(state);
    const Bit::Buffer value = state->getValue();
    EXPECT_EQ(value.length(), 64u);
    // The length of 64 counts bits, hence eight zero bytes.
    EXPECT_EQ(value.toString8(0), "00 00 00 00 00 00 00 00");
    reopened->doClose();
}

TEST_F(DiagDatabaseNewFile, RecordsReadBackThroughTheRecordView)
{
    const Diag::Db::EntityRecord entity = Testing::sampleEntity();
    Diag::Db::LogInfoRecord logInfo{};
    logInfo.id = 0x1C2B;
    logInfo.minSize = 12;
    // Wider than 16 bits on purpose: a field cut to 16 bits would read back as 3.
    logInfo.maxSize = 0x10003;
    logInfo.filter = Diag::Db::UNSUPPORTED | Diag::Db::LTE;
    logInfo.state = Diag::Db::MODE | Diag::Db::G3PP_REV;
    {
        const Rc::Pointer<Testing::StepDatabase> database = openDiag(2);
        ASSERT_TRUE(database->getLogsTable()->insertRecord(&entity, sizeof entity * 8).second);
        const Rc::Pointer<Db::Table> logInfoTable = database->findOpenTable(Diag::Db::logInfoTableId);
        ASSERT_TRUE(logInfoTable);
        // Record lengths are passed in bits. The structure must have no padding: 18 bytes make the
        // 144 bits of the table's record size.
        ASSERT_TRUE(logInfoTable->insertRecord(&logInfo, sizeof logInfo * 8).second);
        database->doClose();
    }

    struct Member {
        std::uint32_t offset;   // bits
        std::int64_t value;     // as a signed 64-bit number; names apart
    };
    const Rc::Pointer<Testing::StepDatabase> database = openDiag(3);
    // Lays the type stored in the file over raw bytes, so the offsets checked below come from the
    // catalogue's field rows and not from the C++ structure. It uses EXPECT_TRUE because a fatal
    // assertion cannot return from a lambda that yields a value.
    const auto view = [&](std::int32_t typeId, const std::string& bytes) {
        const Rc::Pointer<Db::Type> type = database->getTypeTable()->getType(typeId);
        EXPECT_TRUE(type);
        Bit::Buffer buffer = Bit::Buffer::fromBits(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                   static_cast<std::uint32_t>(bytes.size() * 8), 0);
        return Rc::Heap<Db::Record>::create(type, buffer);
    };

    const std::string entityBytes = storedBytes(*database->getLogsTable(), entity.id);
    // Comparing the raw bytes first means a later failure points to the type's description, not to
    // storage.
    ASSERT_EQ(entityBytes, bytesOf(entity));
    const Rc::Pointer<Db::Record> entityView = view(Diag::Db::entityRecordTypeId, entityBytes);
    // The name fills bits 32 to 2080, 256 bytes. Its value of 0 is a filler that is never
    // compared, and 9 is the two sample flags combined.
    const Member entityMembers[] = {
        {0, entity.id}, {32, 0}, {2080, entity.typeId}, {2112, entity.categoryId}, {2144, 9}, {2176, entity.descId},
    };
    for (std::uint32_t i = 0; i < std::size(entityMembers); ++i) {
        SCOPED_TRACE(i);
        const Rc::Pointer<Db::ContextFrame> member = entityView->getFrame()->getFieldAt(i, false);
        ASSERT_TRUE(member);
        EXPECT_EQ(member->getOffset(), entityMembers[i].offset);
        if (i == 1)
            EXPECT_EQ(member->getValue().toString8(), "LOG_SAMPLE_ITEM");
        else
            EXPECT_EQ(member->getValue().getInt64(), entityMembers[i].value);
    }

    // The key is looked up through the address of a 32-bit integer, so the 16-bit id has to be
    // widened first.
    const std::string logInfoBytes =
        storedBytes(*database->findOpenTable(Diag::Db::logInfoTableId), std::int32_t{logInfo.id});
    ASSERT_EQ(logInfoBytes, bytesOf(logInfo));
    const Rc::Pointer<Db::Record> logInfoView = view(Diag::Db::logInfoRecordTypeId, logInfoBytes);
    const Member logInfoMembers[] = {
        {0, 0x1C2B}, {16, 12}, {48, 0x10003}, {80, 0x80004000}, {112, 0x11},
    };
    for (std::uint32_t i = 0; i < std::size(logInfoMembers); ++i) {
        SCOPED_TRACE(i);
        const Rc::Pointer<Db::ContextFrame> member = logInfoView->getFrame()->getFieldAt(i, false);
        ASSERT_TRUE(member);
        EXPECT_EQ(member->getOffset(), logInfoMembers[i].offset);
        // Read as unsigned because the filter, 0x80004000, has its top bit set and would be
        // negative as a signed 32-bit number.
        EXPECT_EQ(member->getValue().getUint32(), static_cast<std::uint32_t>(logInfoMembers[i].value));
    }
    database->doClose();
}

} // namespace
