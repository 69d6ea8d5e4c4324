/*
 * Exercises a database file through its whole life: made anew, written, closed, reopened, bent
 * byte by byte and refused. The tests build a file through the database, read or alter its raw
 * bytes at fixed header offsets, and open it again to compare the outcome or the exact refusal
 * text. A small derived database stands in for a real one, so the tests can see the disposition
 * after the base open, count flushes and make a flush fail. Bytes are compared after a close or a
 * block file flush, and a database must be closed before the same object opens another file.
 */
#include "Db/Tables/Database.h"

#include "Db/Storage/CategoryRecord.h"
#include "Db/Storage/DatabaseHeader.h"
#include "Db/Storage/Index.h"
#include "Db/Storage/RecordList.h"
#include "Db/Tables/SystemTables.h"
#include "Db/Tables/Table.h"
#include "Lang/BufferCast.h"
#include "Lang/ErrnoException.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"
#include "Rc/Heap.h"
#include "System/Io/OpenRefused.h"

#include "Db/Schema/Schema.h"
#include "Support/FileWords.h"
#include "Support/ScratchDirectory.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Testing::thrown;
using Testing::wordAt;
using Testing::putWord;

// A database that records what a derived database sees: the disposition
// after the base open, and its own step before the base flush.
class DerivedDatabase : public Db::Database {
public:
    // 4096 is the page size. The header tests expect the same number in the word at offset 268 and
    // bend it to 512 to get a refusal.
    DerivedDatabase() : Database(4096) {}

    void open(const System::Path& path, std::uint32_t& disposition, std::uint32_t& access,
              std::uint32_t& share) override
    {
        // The base takes the disposition by reference and may change it, so it is recorded after
        // the call. When the base throws, seenDisposition keeps its earlier value.
        Database::open(path, disposition, access, share);
        seenDisposition = disposition;
    }

    bool flush() override
    {
        // Counted before any way out, so a flush that throws or answers false counts too; the
        // failed flush test relies on this to show that a second close does not flush again.
        ++flushes;
        // With both switches set the throw wins, because it is tested before failFlush.
        if (throwOnFlush)
            LANG_THROW("DerivedDatabase::flush", Lang::Exception("flush refused"));
        if (failFlush)
            return false;
        // Runs ahead of the base flush, so that records inserted here are part of what the base
        // then writes. Run after it, they would miss this commit.
        if (beforeFlush)
            beforeFlush();
        return Database::flush();
    }

    std::uint32_t seenDisposition = 0;  // the disposition after the base open
    int flushes = 0;                    // calls of flush
    bool failFlush = false;             // flush answers false
    bool throwOnFlush = false;          // flush throws
    std::function<void()> beforeFlush;  // the derived database's own commit
};

LANG_TYPE_NAME(DerivedDatabase, "class DerivedDatabase")

class DatabaseFileTest : public ::testing::Test {
protected:
    System::Path path(const std::string& name = "out.db") const { return System::Path(dir.file(name)); }

    Rc::Pointer<DerivedDatabase> make() { return Rc::Heap<DerivedDatabase>::create(); }

    // Opens database at path with disposition and access, share 0.
    static void open(Db::Database& database, const System::Path& at, std::uint32_t disposition,
                     std::uint32_t access = 3)
    {
        // Database::open takes its last three arguments by reference, so each needs a variable.
        // Whatever it writes back ends in this helper's own copies; a test that checks the values
        // handed back calls database.open itself.
        std::uint32_t share = 0;
        database.open(at, disposition, access, share);
    }

    // A new database at name, closed again.
    void createClosed(const std::string& name = "out.db")
    {
        // Closing with doClose runs the flush, so the file on disk is complete when a test reads
        // or bends its bytes.
        const auto database = make();
        open(*database, path(name), 2);
        database->doClose();
    }

    // The ending carries its own leading space, as in " is corrupt", because nothing is put
    // between the closing quote and it.
    std::string openFailure(const std::string& name, const std::string& ending) const
    {
        return "Failed to Open File: \"" + path(name).toString() + "\"" + ending;
    }

    Testing::ScratchDirectory dir;
};

// Checks the first 1024 bytes field by field. The name takes 256 bytes from offset 12 (8 compared
// as text, 248 as padding, which ends at 268), the row of the tables table starts at 280, the two
// index rows at 572 and 632, and the GUID fills 700 to 715.
TEST_F(DatabaseFileTest, ANewFileStartsWithItsHeaderPage)
{
    const auto database = make();
    std::uint32_t disposition = 2, access = 3, share = 0;
    database->open(path("My.Diag.db"), disposition, access, share);
    EXPECT_EQ(disposition, 2u);
    EXPECT_EQ(access, 3u);
    EXPECT_EQ(share, 0u);
    EXPECT_EQ(database->seenDisposition, 2u);
    EXPECT_TRUE(database->isOpen());
    // In a database of one file the main and the companion block file are one object, not two
    // handles on the same path.
    EXPECT_EQ(database->getBlockFile().get(), database->getCompanionBlockFile().get());
    // Just the last extension is dropped: My.Diag.db gives My.Diag, with its inner dot kept.
    EXPECT_EQ(Testing::textOf(database->getName()), "My.Diag");
    EXPECT_EQ(database->getPointerWidth(), 32);
    EXPECT_EQ(database->getGuidText().size(), 36u);
    // The database is still open here, so its block file is flushed before the bytes are read back
    // from the disk.
    database->getBlockFile()->flush();

    const std::string bytes = dir.read("My.Diag.db");
    // Fatal on purpose: the substr and word reads below reach up to offset 1024 and would run past
    // a shorter file.
    ASSERT_GE(bytes.size(), 1024u);
    // The length is given because the text holds zero bytes; without it the string would end at
    // the first of them, after five characters.
    EXPECT_EQ(bytes.substr(0, 12), std::string("\xFF\xFC\xFF\xEF\x05\0\0\0\0\0\0\0", 12));
    EXPECT_EQ(bytes.substr(12, 8), std::string("My.Diag\0", 8));
    EXPECT_EQ(bytes.substr(20, 248), std::string(248, '\0'));
    EXPECT_EQ(wordAt(bytes, 268), 4096u);
    EXPECT_EQ(bytes.substr(272, 8), std::string(8, '\0'));
    const Db::TableRecord tables = database->getTableTable()->getTableRecord();
    const Db::IndexRecord tablesIndex = database->getTableTable()->getPrimaryIndexRecord();
    const Db::IndexRecord indicesIndex = database->getIndexTable()->getPrimaryIndexRecord();
    // The header's copies must match the records held in memory byte for byte, so a change to the
    // layout of either record type shows up here.
    EXPECT_EQ(std::memcmp(bytes.data() + 280, &tables, sizeof tables), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 572, &tablesIndex, sizeof tablesIndex), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 632, &indicesIndex, sizeof indicesIndex), 0);
    EXPECT_EQ(wordAt(bytes, 692), 0x80000000u);
    EXPECT_EQ(wordAt(bytes, 696), 0xFFFFFFFFu);
    EXPECT_NE(bytes.substr(700, 16), std::string(16, '\0'));
    EXPECT_EQ(wordAt(bytes, 716), 0u);
    EXPECT_EQ(wordAt(bytes, 724), 0u);
    EXPECT_EQ(bytes.substr(728, 296), std::string(296, '\0'));
    database->doClose();
}

// The first database is closed and gone before the second opens, so what the second finds can come
// just from the file.
TEST_F(DatabaseFileTest, AReopenedFileHoldsEveryTableAndContinuesTheCounters)
{
    std::vector<Db::TableRecord> before;
    std::string guid;
    {
        const auto database = make();
        open(*database, path(), 2);
        // Thirteen categories, 1000001 to 1000013, so after the reopen the next id must be
        // 1000014. The type table got no such rows and must still offer 1000001.
        for (std::int32_t id = 1000001; id <= 1000013; ++id) {
            // Value-initialised, so that fields not set below go into the table as zeros rather
            // than as whatever the stack held.
            Db::CategoryRecord category{};
            category.id = id;
            category.parent = Db::noId;
            category.name.assign(std::string("c").append(std::to_string(id)).c_str());
            category.descId = Db::noId;
            ASSERT_TRUE(database->getCategoryTable()->insertRecord(category).second);
        }
        guid = database->getGuidText();
        database->doClose();
        EXPECT_FALSE(database->isOpen());
        EXPECT_FALSE(database->getTableTable());
        EXPECT_EQ(database->getGuidText(), guid); // kept after the close
    }
    const auto database = make();
    open(*database, path(), 3);
    EXPECT_EQ(database->seenDisposition, 3u);
    EXPECT_EQ(Testing::textOf(database->getName()), "out");
    EXPECT_EQ(database->getGuidText(), guid);
    for (const std::int32_t id : {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14})
        EXPECT_TRUE(database->findOpenTable(id)) << id;
    EXPECT_EQ(database->getEnumValueTable()->getNextId(1), 122);
    EXPECT_EQ(database->getCategoryTable()->getNextId(2), 1000014);
    EXPECT_EQ(database->getTypeTable()->getNextId(2), 1000001);
    EXPECT_TRUE(database->getTypeTable()->getType(22));
    database->doClose();
}

// Each bend changes a sound file at a header offset and names the refusal it must meet. The first
// breaks both the magic and the version and expects the magic's message, which proves that the
// magic is tested first; the second breaks the version alone. Offsets written as 280 + n lie in
// the row of the tables table, and 632 + 40 in the index row of the indices table.
TEST_F(DatabaseFileTest, HeaderChecksRunInTheirOrder)
{
    createClosed();
    const std::string good = dir.read("out.db");
    struct Case {
        const char* what;
        std::function<void(std::string&)> bend;
        const char* ending;
    };
    // The sound magic reads as the little-endian word 0xEFFFFCFF, so 0xEFFFFCFE is off by a single
    // bit. A head of 1 points at the second 512-byte block, which still belongs to the 1024-byte
    // header.
    const Case cases[] = {
        {"magic and version", [](std::string& b) { putWord(b, 0, 0xEFFFFCFE); putWord(b, 4, 4); },
         " was not created by this application"},
        {"version", [](std::string& b) { putWord(b, 4, 4); }, " was created by a different application version"},
        {"character set", [](std::string& b) { putWord(b, 8, 1); }, " uses an incompatible character set"},
        {"tables id", [](std::string& b) { putWord(b, 280, 2); }, " unexpected __tblTable ID"},
        {"tables count", [](std::string& b) { putWord(b, 280 + 272, 0); }, " empty __tblTable"},
        {"page size", [](std::string& b) { putWord(b, 268, 512); }, " is corrupt"},
        {"tables page size", [](std::string& b) { putWord(b, 280 + 264, 8192); }, " is corrupt"},
        {"tables head in the header", [](std::string& b) { putWord(b, 280 + 276, 1); }, " is corrupt"},
        {"indices root past the end", [](std::string& b) { putWord(b, 632 + 40, 0x7FFFFFF0); }, " is corrupt"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so bends do not pile up and each message has one cause.
        std::string bytes = good;
        c.bend(bytes);
        dir.write("bent.db", bytes);
        const auto database = make();
        EXPECT_EQ(thrown<Lang::Exception>([&] { open(*database, path("bent.db"), 3); }).first,
                  openFailure("bent.db", c.ending))
            << c.what;
        EXPECT_FALSE(database->isOpen()) << c.what;
        // A refused open must leave the file as it was, byte for byte.
        EXPECT_EQ(dir.read("bent.db"), bytes) << c.what;
    }
}

// A pair opened where the user did not name it (a staged copy) is told by the
// names it was given, in the header's checks, the row checks and the
// companion's own refusal.
TEST_F(DatabaseFileTest, ShownNamesTakeThePathsPlaceInItsMessages)
{
    createClosed("out.bin");
    const std::string good = dir.read("out.bin");
    const struct {
        const char* what;
        std::function<void(std::string&)> bend;
        const char* ending;
    } cases[] = {
        {"version", [](std::string& b) { putWord(b, 4, 4); }, " was created by a different application version"},
        {"tables head in the header", [](std::string& b) { putWord(b, 280 + 276, 1); }, " is corrupt"},
        {"short", [](std::string& b) { b.resize(600); }, " is too short for a database"},
    };
    for (const auto& c : cases) {
        std::string bytes = good;
        c.bend(bytes);
        dir.write("out.bin", bytes);
        const auto database = make();
        // Set before the open, since the messages under test are made during it.
        database->setShownNames("./typed/out.bin", "./typed/out.db");
        EXPECT_EQ(thrown<Lang::Exception>([&] { open(*database, path("out.bin"), 3); }).first,
                  std::string("Failed to Open File: \"./typed/out.bin\"") + c.ending)
            << c.what;
    }

    // The main file is made sound again, so that the companion is the one thing left to refuse.
    dir.write("out.bin", good);
    // The companion of out.bin is out.db. The file must go first, because a directory cannot be
    // created on a path that a file holds; opening the directory then fails with EISDIR.
    std::filesystem::remove(dir.path() / "out.db");
    std::filesystem::create_directory(dir.path() / "out.db");
    const auto database = make();
    database->setShownNames("./typed/out.bin", "./typed/out.db");
    // Caught by hand rather than with thrown, because the exception's path is checked as well as
    // its text.
    try {
        open(*database, path("out.bin"), 4);
        ADD_FAILURE() << "a directory was opened as the companion";
    } catch (const System::Io::OpenRefused& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Failed to Open File \"./typed/out.db\": " + Lang::ErrnoException::errorText(EISDIR));
        // The shown name replaces the path in the message alone; the exception still carries the
        // real path for code that has to act on it.
        EXPECT_EQ(e.path().str(), path("out.db").str());
    }
    EXPECT_FALSE(database->isOpen());
}

TEST_F(DatabaseFileTest, OnlyAnEmptyFileIsNewAndAShortOneIsLeftAlone)
{
    // Lengths on both sides of one 512-byte block, up to one byte below the full header of 1024.
    // Both dispositions must refuse them and leave the text in place, while a file of length 0 is
    // taken as new.
    for (const std::size_t length : {1u, 511u, 512u, 1023u}) {
        const std::string text(length, 'x');
        dir.write("short.db", text);
        for (const std::uint32_t disposition : {3u, 4u}) {
            const auto database = make();
            EXPECT_EQ(thrown<Lang::Exception>([&] { open(*database, path("short.db"), disposition); }),
                      Testing::Thrown(openFailure("short.db", " is too short for a database"), "Db::Database::open"))
                << length;
            EXPECT_FALSE(database->isOpen());
        }
        EXPECT_EQ(dir.read("short.db"), text) << length;
    }
    dir.write("empty.db", "");
    const auto database = make();
    open(*database, path("empty.db"), 4);
    EXPECT_TRUE(database->getTableTable());
    database->doClose();
}

TEST_F(DatabaseFileTest, AnOpenDatabaseRefusesEveryOtherOpen)
{
    const auto database = make();
    open(*database, path(), 2);
    const auto tables = database->getTableTable();
    // The refusal must not depend on the name: another file, the open file itself and the same
    // name in other letter case all get it.
    for (const char* name : {"other.db", "out.db", "OUT.DB"}) {
        EXPECT_EQ(thrown<Lang::Exception>([&] { open(*database, path(name), 4); }),
                  Testing::Thrown("Database is already open, close before opening a new file", "Db::Database::open"))
            << name;
        EXPECT_EQ(database->getTableTable().get(), tables.get());
        EXPECT_EQ(database->getPath().str(), path().str());
    }
    // The refusal comes before the file system is touched: disposition 4 would otherwise have left
    // a new other.db behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("other.db")));
    database->doClose();
    // A second close does nothing and does not throw. The name is emptied by the close, unlike the
    // GUID text, which stays.
    database->doClose();
    EXPECT_FALSE(database->isOpen());
    EXPECT_EQ(Testing::textOf(database->getName()), "");
}

// Erases the row of table id from __tblTables.
void eraseTableRow(Db::Database& database, std::int32_t id)
{
    const Rc::Pointer<Db::TableTable> tables = database.getTableTable();
    Db::Table::RecordIterator found = tables->findRecordByKey(&id, Db::Table::primaryKey);
    // A fatal assertion leaves just this helper; the calling test goes on and meets the failure in
    // its later checks.
    ASSERT_FALSE(found == tables->indexEnd(Db::Table::primaryKey)) << id;
    const Bit::Buffer record = (*found)->getBuffer();
    ASSERT_TRUE(tables->eraseRecord(found.position(), record)) << id;
}

// Tables 10, 12, 13 and 14 are made again when their rows are gone, but a file without the row of
// table 3 is refused. Three opens in turn: erase the four, find them restored and erase 3, then
// meet the refusal.
TEST_F(DatabaseFileTest, MissingRowsOfLaterTablesAreCreatedAndOthersRefuseTheFile)
{
    {
        const auto database = make();
        open(*database, path(), 2);
        for (const std::int32_t id : {12, 13, 10, 14})
            eraseTableRow(*database, id);
        database->close();
    }
    {
        const auto database = make();
        open(*database, path(), 3);
        for (const std::int32_t id : {12, 13, 10, 14})
            EXPECT_TRUE(database->getTableTable()->getTable(id)) << id;
        eraseTableRow(*database, 3);
        database->close();
    }
    const auto database = make();
    EXPECT_EQ(thrown<Lang::Exception>([&] { open(*database, path(), 3); }),
              Testing::Thrown("Failed to create/initialize tables", "Db::Database::open"));
    // The open fails after it has begun to set up tables, so the test also checks that no block
    // file is left held.
    EXPECT_FALSE(database->isOpen());
    EXPECT_FALSE(database->getBlockFile());
}

// Works in two stages. The open alone replaces a GUID of zeros (700 to 715) and leaves the 700
// bytes before it untouched; the later flush turns the description id at 720 from 0 into
// 0x80000000. The word at 716 gets a recognisable value to show that it is carried through and not
// reset.
TEST_F(DatabaseFileTest, AWeakGuidIsReplacedAndADescriptionIdOfZeroIsNone)
{
    createClosed();
    std::string bytes = dir.read("out.db");
    std::memset(bytes.data() + 700, 0, 16);
    putWord(bytes, 720, 0);
    putWord(bytes, 716, 0x01020304);
    dir.write("out.db", bytes);

    const auto database = make();
    open(*database, path(), 3);
    EXPECT_FALSE(database->getDescription());
    database->getBlockFile()->flush();
    const std::string rewritten = dir.read("out.db");
    EXPECT_NE(rewritten.substr(700, 16), std::string(16, '\0'));
    EXPECT_EQ(rewritten.substr(0, 700), bytes.substr(0, 700));
    // The text must hold some character other than 0 and the dash, so the new GUID is in use in
    // memory as well as in the file.
    EXPECT_NE(database->getGuidText().find_first_not_of("0-"), std::string::npos);
    // The database's flush comes first and the block file's second, so that the header it writes
    // has reached the disk before the read.
    ASSERT_TRUE(database->flush());
    database->getBlockFile()->flush();
    const std::string flushed = dir.read("out.db");
    EXPECT_EQ(wordAt(flushed, 720), 0x80000000u);
    EXPECT_EQ(wordAt(flushed, 716), 0x01020304u); // carried
    EXPECT_EQ(flushed.substr(700, 16), rewritten.substr(700, 16));
    database->doClose();
}

TEST_F(DatabaseFileTest, AReadOnlyCloseWritesNothing)
{
    createClosed();
    const std::string bytes = dir.read("out.db");
    const auto database = make();
    // Access 1 in place of the helper's default 3 opens the file for reading; doClose must then
    // skip flush altogether, which the count of 0 shows.
    open(*database, path(), 3, 1);
    database->doClose();
    EXPECT_EQ(database->flushes, 0);
    EXPECT_EQ(dir.read("out.db"), bytes);
}

// A flush that answers false makes doClose throw an error of its own, while an exception from
// flush comes out with its own text and origin. In both cases everything is released before the
// caller hears of it.
TEST_F(DatabaseFileTest, AFailedFlushClosesEverythingAndThenThrows)
{
    struct Case {
        bool fail;
        bool throws;
        Testing::Thrown expected;
    };
    const Case cases[] = {
        {true, false, {"Failed to flush database", "Db::Database::doClose"}},
        {false, true, {"flush refused", "DerivedDatabase::flush"}},
    };
    for (const Case& c : cases) {
        const auto database = make();
        open(*database, path(), 2);
        database->failFlush = c.fail;
        database->throwOnFlush = c.throws;
        EXPECT_EQ(thrown<Lang::Exception>([&] { database->doClose(); }), c.expected);
        EXPECT_FALSE(database->isOpen());
        EXPECT_FALSE(database->getTableTable());
        EXPECT_FALSE(database->getBlockFile());
        database->doClose(); // closed: nothing more
        // Still 1 after two calls of doClose: the failed flush is not tried again.
        EXPECT_EQ(database->flushes, 1);
    }
}

TEST_F(DatabaseFileTest, CreatedTablesTakeIdsOfTheirCategoryAndSurviveAReopen)
{
    const auto database = make();
    open(*database, path(), 2);
    {
        Testing::Schema schema(database.get());
        const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "Row");
        type->editRecord().categoryId = 2;
        const Rc::Pointer<Db::Field> id = schema.field("id", Testing::Builtin::Int32, 0,
                                                        Db::FIELD_KEY_PRIMARY | Db::FIELD_KEY_UNIQUE);
        type->addField(id);
        // An empty name and a null type each give a null table and use up no id, since the first
        // table created below still gets 1000001.
        EXPECT_FALSE(database->createTable(Db::NameText(), type, Db::noId));
        EXPECT_FALSE(database->createTable(Testing::nameOf("a"), nullptr, Db::noId));
        const Rc::Pointer<Db::Table> first = database->createTable(Testing::nameOf("first"), type, Db::noId);
        const Rc::Pointer<Db::Table> second = database->createTable(Testing::nameOf("second"), type, Db::noId);
        ASSERT_TRUE(first);
        ASSERT_TRUE(second);
        EXPECT_EQ(first->getId(), 1000001);
        EXPECT_EQ(second->getId(), 1000002);
        EXPECT_EQ(database->findOpenTable(1000001).get(), first.get());
        EXPECT_EQ(database->findOpenTable(1000002).get(), second.get());
        // The derived database commits a record of its own before the base flush.
        database->beforeFlush = [&] {
            const std::int32_t row = 7;
            // The length is in bits: 32 for the one four-byte key that makes up this row.
            first->insertRecord(&row, 32);
        };
        // Called while first is still in scope, because beforeFlush holds it by reference and runs
        // inside this close.
        database->doClose();
    }
    open(*database, path(), 3);
    const Rc::Pointer<Db::Table> first = database->getTableTable()->getTable(1000001);
    ASSERT_TRUE(first);
    EXPECT_EQ(Testing::textOf(first->getTableRecord().name), "first");
    // The row inserted during the flush is counted in the reopened file, so the base flush did
    // write what the derived step added.
    EXPECT_EQ(first->getTableRecord().nRecords, 1u);
    EXPECT_TRUE(database->getTableTable()->getTable(1000002));
    // The callback refers to the first of the closed scope above, which no longer exists. It must
    // be cleared before this close, or the flush would call into a dead variable.
    database->beforeFlush = nullptr;
    database->doClose();
}

// Hears the final release of a system table and asks the database for its
// tables meanwhile.
struct GetterProbe {
    Db::Database* database = nullptr; // asked at the release
    int releases = 0;                 // final releases heard
    bool sawTable = false;            // a getter answered during the release

    void heard(const void*, std::int32_t count)
    {
        // The monitor passes the count left after a release; just the drop to 0 is the final one.
        if (count != 0)
            return;
        ++releases;
        // Once true it stays true, so one getter that answers during any final release is enough
        // to fail the test.
        sawTable = sawTable || database->getTableTable() || database->getIndexTable() || database->getFormulaTable();
    }
};

TEST_F(DatabaseFileTest, GettersAreNullWhileTheSystemTablesAreReleased)
{
    const auto database = make();
    open(*database, path(), 2);
    GetterProbe probe;
    probe.database = database.get();
    // The monitor keeps a reference to probe, which therefore has to live until doClose has
    // released the table.
    database->getGlobalTable()->setReleaseMonitor(Rc::ReleaseMonitor::of<&GetterProbe::heard>(probe));
    database->doClose();
    // Without this count the next check would also pass if the monitor had not been called at all.
    EXPECT_EQ(probe.releases, 1);
    EXPECT_FALSE(probe.sawTable);
}

// The bent index row is accepted as plain data and refused later, when creating table 500 builds
// an index from it. The constructor then throws partway, and the list of open tables must hold no
// entry for the table that was not finished.
TEST_F(DatabaseFileTest, ATableWhoseIndexRowIsRefusedLeavesNoOpenEntry)
{
    const auto database = make();
    open(*database, path(), 2);
    Db::IndexRecord bent{};
    bent.id = 1000500;
    bent.keyFieldId = 1000500;
    bent.keyTypeId = 99; // no storage type
    // Ties the row to table 500, the id created below; with another id its key type would not be
    // looked at there.
    bent.tableId = 500;
    bent.blockSize = 4096;
    ASSERT_TRUE(database->getIndexTable()->insertRecord(bent).second);
    EXPECT_EQ(thrown<Lang::Exception>([&] { Rc::Heap<Db::Table>::create(database.get(), 500, Testing::nameOf("t")); }),
              Testing::Thrown("Key Field must be of a valid storage type", "Db::Index::Index"));
    EXPECT_FALSE(database->findOpenTable(500));
    database->close();
}

} // namespace
