/*
 * Checks how a database pairs its main block file with a companion, what it holds before and after
 * opening, and how its map of open tables follows the tables' lives. Tests that need files open an
 * OpenableDatabase inside a scratch directory; the others build a database that opens no file at
 * all. No test here sets up the system tables, and the two index tests count on that to make
 * commit throw. The table tests share one pattern: constructing a table with an id enters it in
 * the map, and its last release takes it out.
 */
#include "Db/Tables/Database.h"

#include "Db/Storage/Catalogue.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/Index.h"
#include "Db/Tables/Table.h"
#include "Lang/Exception.h"
#include "Lang/NullPointerException.h"
#include "Rc/Heap.h"
#include "System/Io/BlockFile.h"

#include "DatabaseFixture.h"
#include "Support/ScratchDirectory.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

using Testing::openDatabase;
using Testing::OpenableDatabase;

// A table whose row a test can read.
class RowTable : public Db::Table {
public:
    using Table::Table;
    // The reference points into the table's own record, so it is valid only while the table lives.
    const Db::TableRecord& row() const { return m_record; }
};

LANG_TYPE_NAME(RowTable, "class RowTable")

System::Path pathOf(const std::string& text)
{
    return System::Path(text);
}

TEST(Database, PageSizeAndPointerWidth)
{
    // 728 is the smallest page size accepted: the check after the loop asks for 727 and expects
    // the constructor to throw.
    for (const std::uint32_t pageSize : {728u, 4096u}) {
        const Rc::Pointer<Db::Database> database = Rc::Heap<Db::Database>::create(pageSize);
        EXPECT_EQ(database->getPageSize(), pageSize);
        EXPECT_EQ(database->getPointerWidth(), 32);
        EXPECT_FALSE(database->isOpen());
        EXPECT_FALSE(database->getBlockFile());
        EXPECT_FALSE(database->getCompanionBlockFile());
        EXPECT_TRUE(database->getPath().str().empty());
    }
    EXPECT_EQ(Testing::thrown<Lang::Exception>([] { Rc::Heap<Db::Database>::create(727u); }),
              (Testing::Thrown{"Database block size specified too small", "Db::Database::Database"}));
}

TEST(Database, RegistersTheBuiltinRecords)
{
    const Rc::Pointer<Db::Database> database = Rc::Heap<Db::Database>::create(4096u);
    struct Group {
        std::int32_t tableId;
        const void* records;
        std::size_t bytes;
    };
    const Group groups[] = {
        {3, Db::builtinTypeRecords, 13608}, {5, Db::builtinEnumValueRecords, 33796},
        {4, Db::builtinFieldRecords, 49776}, {11, Db::builtinUnitRecords, 288},
        {6, Db::builtinDescriptionRecords, 2880}, {7, Db::builtinCategoryRecords, 1072},
    };
    const Db::BuiltinRecordMap& registered = database->getBuiltinRecords();
    // Six entries in all, and each of the six ids below found once, so the map holds no table id
    // beyond those listed.
    EXPECT_EQ(registered.size(), 6u);
    for (const Group& group : groups) {
        SCOPED_TRACE(group.tableId);
        // ASSERT rather than EXPECT, because at() and runs[0] below need the entry and its one run
        // to exist.
        ASSERT_EQ(registered.count(group.tableId), 1u);
        const auto& runs = registered.at(group.tableId);
        ASSERT_EQ(runs.size(), 1u);
        // Compares addresses: the map refers to the builtin array itself, not to a copy of it.
        EXPECT_EQ(runs[0].records, group.records);
        EXPECT_EQ(runs[0].bytes, group.bytes);
    }
}

TEST(Database, CompanionIsTheMainFileUnderTheDefaultExtension)
{
    const Testing::ScratchDirectory scratch;
    // The upper-case name shows that the extension is matched without regard to case.
    for (const char* name : {"x.db", "y.DB"}) {
        const Rc::Pointer<OpenableDatabase> database = openDatabase(pathOf(scratch.file(name)));
        EXPECT_TRUE(database->isOpen());
        EXPECT_EQ(database->getBlockFile().get(), database->getCompanionBlockFile().get()) << name;
        EXPECT_EQ(System::Path::compare(database->getPath(), pathOf(scratch.file(name))), 0);
    }
    // Two names opened, two files present: neither database made a second file for its companion.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()), {}), 2);
}

TEST(Database, OtherExtensionsKeepTheIndexPagesBeside)
{
    const Testing::ScratchDirectory scratch;
    {
        const Rc::Pointer<OpenableDatabase> database = openDatabase(pathOf(scratch.file("x.bin")));
        ASSERT_NE(database->getBlockFile().get(), database->getCompanionBlockFile().get());
        EXPECT_EQ(System::Path::compare(database->getCompanionBlockFile()->getFileName(),
                                        pathOf(scratch.file("x.db"))),
                  0);
        // Only the fields set below differ from zero. The block size equals the page size of the
        // database, which is what makes the final size of x.db exactly one page.
        Db::IndexRecord row{};
        row.keyTypeId = 9;
        row.blockSize = 4096;
        row.recordSize = 32;
        row.keySize = 32;
        row.comparison = 9;
        const Rc::Pointer<Db::Index> index = Rc::Heap<Db::Index>::create(row, database.get());
        const unsigned char record[4] = {1, 0, 0, 0};
        ASSERT_TRUE(index->insert(record, {0, 0, 4}).second);
        // The pages are written before the row would go to __tblIndices,
        // which this database has not.
        EXPECT_THROW(index->commit(), Lang::NullPointerException);
        database->closeBlockFiles();
        EXPECT_FALSE(database->isOpen());
        EXPECT_FALSE(database->getCompanionBlockFile());
    }
    // The main file was created but nothing was written to it; the index's single 4096-byte page
    // went to the companion, even though commit threw afterwards.
    EXPECT_EQ(std::filesystem::file_size(scratch.file("x.bin")), 0u);
    EXPECT_EQ(std::filesystem::file_size(scratch.file("x.db")), 4096u);
}

TEST(Database, CompanionPathFollowsTheDefaultExtension)
{
    // Only the last extension is replaced, so a.b.bin gives a.b.db, and a name without one gets it
    // appended. An empty result means that the main file serves as its own companion, as it does
    // for an empty main path.
    const struct {
        const char16_t* main;      // the main file
        const char16_t* companion; // its companion; empty when it is its own
    } cases[] = {
        {u"x.db", u""},           {u"dir\\y.DB", u""},     {u"x.bin", u"x.db"},
        {u"dir\\x", u"dir\\x.db"}, {u"a.b.bin", u"a.b.db"}, {u"", u""},
    };
    for (const auto& c : cases) {
        const System::Path companion = Db::Database::companionPath(System::Path(c.main));
        EXPECT_EQ(companion.str(), System::Path(c.companion).str()) << System::Path(c.main).toString();
    }
}

TEST(Database, TemporaryMainFileIsItsOwnCompanion)
{
    const Testing::ScratchDirectory scratch;
    // A file made from an empty path could land in the working directory. Moving that into the
    // scratch directory lets the last check see anything left behind. The setting belongs to the
    // whole process, so it is put back for the tests that follow.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(scratch.path());
    {
        const Rc::Pointer<OpenableDatabase> database = openDatabase(System::Path());
        EXPECT_TRUE(database->isOpen());
        EXPECT_EQ(database->getBlockFile().get(), database->getCompanionBlockFile().get());
        EXPECT_TRUE(database->getPath().str().empty());
    }
    std::filesystem::current_path(before);
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

TEST(Database, FailedOpenHoldsNoFile)
{
    const Testing::ScratchDirectory scratch;
    // x.bin does not exist, so creating it can succeed and the open fails at the companion. The
    // checks at the end then show that the main file is not kept open on its own.
    scratch.write("x.db", "");
    const Rc::Pointer<OpenableDatabase> database = Rc::Heap<OpenableDatabase>::create(4096u);
    // Disposition 1 creates a new file only: the companion x.db exists.
    EXPECT_THROW(database->openBlockFiles(pathOf(scratch.file("x.bin")), 1, 3, 0), Lang::Exception);
    EXPECT_FALSE(database->isOpen());
    EXPECT_FALSE(database->getCompanionBlockFile());
}

TEST(Database, IndexOfAClosedDatabaseHasNowhereToCommitItsRow)
{
    const Rc::Pointer<OpenableDatabase> closed = Rc::Heap<OpenableDatabase>::create(4096u);
    Db::IndexRecord row{};
    row.id = 7;
    row.keyFieldId = 7;
    row.keyTypeId = 9;
    row.tableId = 100;
    row.blockSize = 512;
    row.recordSize = 64;
    row.keySize = 32;
    row.rootId = row.leftId = row.rightId = Db::noUnsignedId;
    row.comparison = 9;
    // Nothing is inserted, so commit gets as far as the missing index table although this database
    // has no block file either. The expected text names that pointer, which tells this failure
    // from one on a block file.
    const Rc::Pointer<Db::Index> index = Rc::Heap<Db::Index>::create(row, closed.get());
    // Without __tblIndices the row has nowhere to go.
    EXPECT_EQ(Testing::thrown<Lang::NullPointerException>([&] { index->commit(); }),
              (Testing::Thrown{"NULL class Db::IndexTable pointer", "Rc::Pointer<class Db::IndexTable>::operator ->"}));
}

TEST(Table, NewTableRowDefaults)
{
    // A size other than the 4096 used elsewhere, so that the blockSize check below shows the value
    // comes from this database.
    const Rc::Pointer<Db::Database> database = Rc::Heap<Db::Database>::create(1024u);
    const Rc::Pointer<RowTable> table = Rc::Heap<RowTable>::create(database.get(), 42, Db::NameText("Parts"));
    const Db::TableRecord& row = table->row();
    EXPECT_EQ(row.id, 42);
    EXPECT_EQ(row.typeId, Db::noId);
    EXPECT_EQ(std::strcmp(reinterpret_cast<const char*>(&row.name), "Parts"), 0);
    EXPECT_EQ(row.blockSize, 1024u);
    EXPECT_EQ(row.recordSize, 0u);
    EXPECT_EQ(row.nRecords, 0u);
    EXPECT_EQ(row.headId, 0xFFFFFFFFu);
    EXPECT_EQ(row.tailId, 0xFFFFFFFFu);
    EXPECT_EQ(row.primaryIndex, Db::noId);
    EXPECT_EQ(row.descId, Db::noId);
    EXPECT_EQ(table->getDatabase().get(), database.get());

    // Without an id or name the table keeps noId and an all-zero name, and it is not entered in
    // the map: a lookup of noId finds nothing.
    const Rc::Pointer<RowTable> bare = Rc::Heap<RowTable>::create(database.get());
    EXPECT_EQ(bare->getId(), Db::noId);
    const Db::NameText zero;
    EXPECT_EQ(std::memcmp(&bare->row().name, &zero, sizeof zero), 0);
    EXPECT_FALSE(database->findOpenTable(Db::noId));

    // Id 43 avoids the entry that the first table still holds for 42. The count of 9 is no
    // default, so the byte comparison shows that the record is taken over whole instead of being
    // filled in afresh.
    Db::TableRecord stored = row;
    stored.id = 43;
    stored.nRecords = 9;
    const Rc::Pointer<RowTable> opened = Rc::Heap<RowTable>::create(stored, database.get());
    EXPECT_EQ(std::memcmp(&opened->row(), &stored, sizeof stored), 0);
    EXPECT_EQ(database->findOpenTable(43).get(), opened.get());
}

TEST(Table, OpenTablesEnterAndLeaveTheMap)
{
    const Rc::Pointer<Db::Database> database = Rc::Heap<Db::Database>::create(4096u);
    Rc::Pointer<Db::Table> first = Rc::Heap<Db::Table>::create(database.get(), 5, Db::NameText("a"));
    EXPECT_EQ(database->findOpenTable(5).get(), first.get());
    EXPECT_FALSE(database->registerOpenTable(nullptr));
    EXPECT_FALSE(database->findOpenTable(6));

    // A second object for id 5 neither replaces nor removes the entry.
    Rc::Pointer<Db::Table> second = Rc::Heap<Db::Table>::create(database.get(), 5, Db::NameText("b"));
    // Id 5 is taken, so registering fails. Releasing the same object still returns true but leaves
    // the entry alone, because the entry belongs to another object.
    EXPECT_FALSE(database->registerOpenTable(second.get()));
    EXPECT_TRUE(database->releaseTable(second.get()));
    EXPECT_EQ(database->findOpenTable(5).get(), first.get());
    // Destroying the second table must not clear the entry by id alone, or the first one would no
    // longer be found.
    second.reset();
    EXPECT_EQ(database->findOpenTable(5).get(), first.get());
    EXPECT_TRUE(database->releaseTable(nullptr));

    // This was the last reference. The entry goes with it, so the map does not keep a table alive.
    first.reset();
    EXPECT_FALSE(database->findOpenTable(5));
}

TEST(Table, TablesOutliveTheirDatabase)
{
    Rc::Pointer<Db::Database> database = Rc::Heap<Db::Database>::create(4096u);
    const Rc::Pointer<Db::Table> kept = Rc::Heap<Db::Table>::create(database.get(), 5, Db::NameText("a"));
    const Rc::Pointer<Db::Table> other = Rc::Heap<Db::Table>::create(database.get(), 9, Db::NameText("b"));
    // Detaching clears each table's link to the database and empties the map, while the tables
    // themselves live on through their own pointers.
    database->detachOpenTables();
    EXPECT_FALSE(other->getDatabase());
    EXPECT_FALSE(database->findOpenTable(9));

    // Registered after the detach, so this table is still linked when the database goes. It does
    // not count as an owner: the reset below is the final release even though the table exists.
    const Rc::Pointer<Db::Table> late = Rc::Heap<Db::Table>::create(database.get(), 7, Db::NameText("c"));
    database.reset(); // its final release detaches the late table
    EXPECT_FALSE(late->getDatabase());
    EXPECT_FALSE(kept->getDatabase());
}

} // namespace

namespace {

// The class or struct keyword and the full scope are part of the name. Exception texts carry names
// of this form, as in "NULL class Db::IndexTable pointer" above, so a changed name changes those
// messages too.
TEST(Database, TypeNames)
{
    EXPECT_EQ(Lang::typeName<Db::Database>(), "class Db::Database");
    EXPECT_EQ(Lang::typeName<Db::Table>(), "class Db::Table");
    EXPECT_EQ(Lang::typeName<Db::Index>(), "class Db::Index");
    EXPECT_EQ(Lang::typeName<Db::Index::Entry>(), "struct Db::Index::Entry");
}

} // namespace
