/*
 * Checks the importer from load to finish: what it reads, which messages it prints, when it
 * refuses a legacy folder, what it leaves on disk and how enums are stored. Whole conversions go
 * through convert() or importAll(), and several open the output again to read it. Other tests take
 * an importer with no database, or one on a database they made, load the legacy tables and call
 * single steps. Type ids tell the two ways of importing enums apart: the full conversion numbers
 * them from 2000001, importSingleEnum() from 1000009 in these fixtures.
 */
#include "ImportVelkDb/ImportVelb.h"

#include "App/MessagePublisher.h"
#include "Db/Tables/CategoryTable.h"
#include "Db/Schema/Description.h"
#include "Db/Tables/EnumValueTable.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Schema/Type.h"
#include "Db/Tables/TypeTable.h"
#include "Diag/Db/Database.h"
#include "ImportVelkDb/ConsoleMessages.h"
#include "Lang/Exception.h"
#include "Legacy/LegacyDirectory.h"
#include "Legacy/SampleDatabase.h"
#include "Platform/ErrorText.h"
#include "Rc/Heap.h"
#include "Support/StreamCapture.h"
#include "ConversionFixture.h"
#include "Support/Thrown.h"
#include "System/HostPath.h"

#include "Support/ThrowSite.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ImportVelkDb::ImportVelb;
using Testing::convert;
using Testing::Conversion;
using Testing::entriesOf;
using Testing::LegacyDirectory;
using Testing::pathOf;
using Testing::reopen;
using Testing::SampleCopy;
using Testing::ScratchDirectory;
using Testing::StreamCapture;
using Testing::textOf;

// The trace lines are compared in full, so the number in brackets is part of the expected text and
// has to match what the importer prints.
const char* const enumTrace = "ImportVelb(497) : ImportVelkDb::ImportVelb::importEnums\n";
const char* const entityTrace = "ImportVelb(3072) : ImportVelkDb::ImportVelb::importEntities\n";

// An enum type as the file holds it.
struct StoredEnum {
    std::string name;
    std::int32_t typeClass = 0;
    std::int32_t category = 0;
    std::int32_t length = 0;
    std::int64_t flags = 0;
    std::string description;
    std::vector<std::pair<std::int64_t, std::string>> values; // in id order
};

// A missing type is recorded as a failure and a default StoredEnum is returned, so the test goes
// on without reading through a null pointer. An enum without a description keeps the empty string.
StoredEnum storedEnum(Diag::Db::Database& database, std::int32_t typeId)
{
    StoredEnum stored;
    const Rc::Pointer<Db::Type> type = database.getTypeTable()->getType(typeId);
    if (!type) {
        ADD_FAILURE() << "no type " << typeId;
        return stored;
    }
    const Db::TypeRecord& record = type->getRecord();
    stored.name = textOf(record.name);
    stored.typeClass = record.typeClass;
    stored.category = record.categoryId;
    stored.length = record.length;
    stored.flags = record.flags;
    if (const Rc::Pointer<Db::Description> description = type->getDescription())
        stored.description = description->getText();

    // The entries of different enums lie in one table; the parent id picks out those of this type.
    Lang::Atom parent;
    parent.setInt32(typeId);
    const Rc::Pointer<Db::EnumValueTable> values = database.getEnumValueTable();
    std::vector<Db::EnumValueRecord> rows;
    for (auto [it, last] = values->equalRange(parent, Db::EnumValueTable::parentIdField); !(it == last); ++it)
        rows.push_back(it->getRecord());
    // Sorting by id, not by value, brings out the order in which the entries were numbered. The
    // tests expect ascending values there, so an import that numbered them in the order of the
    // legacy file would fail.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    for (const Db::EnumValueRecord& row : rows)
        stored.values.emplace_back(std::int64_t{row.value}, textOf(row.name));
    return stored;
}

// The published messages while it lives, as the console shows them.
class PublishedMessages {
public:
    PublishedMessages() { m_messages.subscribe(); }
    std::string text() const { return m_text.str(); }

private:
    // Must be declared before m_messages, which is built on it. Members are destroyed in reverse
    // order, so m_messages goes first, while its stream still exists.
    std::ostringstream m_text;                   // what was published
    ImportVelkDb::ConsoleMessages m_messages{m_text}; // the subscription
};

// On the console this comes out as "Warning: " and the title, followed by the details and the
// place, each on a line of its own indented by three spaces.
void publishWarning(const std::string& title)
{
    App::MessagePublisher::instance().publish(App::Message::Warning, "Here(1) : Somewhere", title, "Details");
}

// -- Loading ----------------------------------------------------------------

TEST(ImportVelbLoad, ReadsTheConverterTablesAndDescriptionsAlways)
{
    const SampleCopy sample;
    // load() works without a database, so a null one is enough for looking at the tables.
    ImportVelb importer(nullptr);
    importer.load(sample.legacyPath().c_str(), false);

    EXPECT_FALSE(importer.m_descriptions.empty());
    EXPECT_FALSE(importer.m_enums.empty());
    EXPECT_FALSE(importer.m_diagRows.empty());
    EXPECT_FALSE(importer.m_nvItems.empty());
    EXPECT_FALSE(importer.m_messageLevels.empty());
    EXPECT_TRUE(importer.m_otaTypes.empty());
    EXPECT_TRUE(importer.m_otaCategories.empty());
    EXPECT_TRUE(importer.m_displays.empty());
    EXPECT_TRUE(importer.m_displayCategories.empty());
    EXPECT_EQ(importer.m_path, "");
    // A loaded importer has one byte-order entry, 0, and not an empty stack.
    EXPECT_EQ(importer.getByteOrderStack(), std::deque<std::int32_t>{0});
    EXPECT_TRUE(importer.getEnumTypeIds().empty());
    EXPECT_FALSE(importer.hasDiagDatabase());
}

// The importer whose load finds a legacy file swapped after the folder's
// check passed, as a neighbour who may rename in the folder can swap it.
class SwappedAfterTheCheck : public ImportVelb {
public:
    explicit SwappedAfterTheCheck(std::function<void()> swap) : ImportVelb(nullptr), m_swap(std::move(swap)) {}
    bool loadTextFiles(const char* directory, bool withDescriptions) override
    {
        // importAll() gets here after its check of the folder, so the swap falls between that
        // check and the reading of the files.
        m_swap();
        return ImportVelb::loadTextFiles(directory, withDescriptions);
    }

private:
    std::function<void()> m_swap; // the neighbour's swap
};

TEST(ImportVelbLoad, ALegacyFileSwappedAfterTheCheckIsNeitherFollowedNorWaitedOn)
{
    // Opening a pipe for reading normally waits for a writer, so an importer that did this would
    // never return. Following the link would bring rows of Enum.txt into the log items. In all
    // three cases the conversion has to end with 0, an empty log item table and a warning that
    // names the file.
    const struct {
        const char* what;
        std::function<void(const fs::path& file)> swap;
    } rows[] = {
        {"a named pipe", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"a link", [](const fs::path& file) { fs::create_symlink(file.parent_path() / "Enum.txt", file); }},
        {"a directory", [](const fs::path& file) { fs::create_directory(file); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const SampleCopy sample;
        const ScratchDirectory target;
        const fs::path logItems = sample.path() / "LogItem.txt";
        SwappedAfterTheCheck importer([&] {
            // The file has to go first, since mkfifo() and the two filesystem calls fail when a
            // file already has that name.
            fs::remove(logItems);
            row.swap(logItems);
        });
        StreamCapture out(std::cout);
        StreamCapture errors(std::cerr);
        EXPECT_EQ(importer.importAll(pathOf(sample.path()), pathOf(target.file("out.db"))), 0);
        EXPECT_TRUE(importer.m_logItems.empty());
        EXPECT_NE(out.text().find("Warning: Legacy files not read\n   LogItem.txt in " + sample.path().string() +
                                  " could not be read: its table stays empty\n"),
                  std::string::npos)
            << out.text();
    }
}

// -- Messages ---------------------------------------------------------------

TEST(ImportVelbMessages, PrintsWhatIsPublishedFromTheConversionOnUntilItIsGone)
{
    const LegacyDirectory legacy;
    legacy.write("Enum.txt", "20^\"Lamp State\"^-1^0"); // a row, so that the conversion has nothing to warn of
    const ScratchDirectory target;
    StreamCapture out(std::cout);
    {
        ImportVelb importer(nullptr);
        // Nothing is printed yet, because the importer subscribes to the messages in the
        // conversion and not in its constructor.
        publishWarning("Before the conversion");
        EXPECT_EQ(out.text(), "");

        StreamCapture errors(std::cerr);
        ASSERT_EQ(importer.importAll(pathOf(legacy.path()), pathOf(target.file("out.db"))), 0);
        // Messages from the load carry this name. They are taken out so that the comparison covers
        // just the trace lines and the warnings published here.
        const std::string load = "ImportVelkDb::ImportVelb::loadLegacyDirectory";
        EXPECT_EQ(Testing::withoutMessagesOf(out.text(), load), std::string(enumTrace) + entityTrace);
        publishWarning("Still here");
        // The captured text adds up, so the expected text begins with the two trace lines again.
        EXPECT_EQ(Testing::withoutMessagesOf(out.text(), load),
                  std::string(enumTrace) + entityTrace + "Warning: Still here\n   Details\n   Here(1) : Somewhere\n");
    }
    // The importer went out of scope at the brace above, which ends its subscription, so the text
    // must not grow from here on.
    const std::string before = out.text();
    publishWarning("After the importer");
    EXPECT_EQ(out.text(), before);
}

// -- The legacy check -------------------------------------------------------

TEST(ImportVelbLegacyCheck, RefusesBeforeMakingOrTouchingAnything)
{
    // make() fills the scratch directory, and directory is the path handed to the converter:
    // "absent" is not created, and "Enum.txt" is a file. The folder field.TXT is refused because
    // legacy names are matched without regard to case. The expected error is the message and the
    // path, and in the last row also ": " and the cause.
    const struct {
        const char* what;
        std::function<void(const LegacyDirectory&)> make;
        const char* directory; // inside the scratch directory
        const char* message;
        const char* shown;     // the path the message names, inside the scratch directory
        std::string cause;     // what follows the path and ": "; "" for nothing
    } cases[] = {
        {"missing directory", [](const LegacyDirectory&) {}, "absent", "Legacy database directory not found: ",
         "absent", ""},
        {"a file as the directory", [](const LegacyDirectory& d) { d.write("Enum.txt", "1^\"A\"^-1^0"); }, "Enum.txt",
         "Legacy database path is not a directory: ", "Enum.txt", ""},
        {"a directory found without regard to case",
         [](const LegacyDirectory& d) { fs::create_directories(d.path() / "legacy" / "field.TXT"); }, "legacy",
         "Legacy database file names a directory: ", "legacy/field.TXT", ""},
        {"a file past the reader's limit",
         [](const LegacyDirectory& d) {
             fs::create_directory(d.path() / "legacy");
             std::ofstream(d.path() / "legacy" / "Struct.txt").close();
             // The limit is 8388608 bytes, so this is one byte past it. resize_file() needs an
             // existing file, which is why an empty one is made first, and it saves writing out
             // the contents.
             fs::resize_file(d.path() / "legacy" / "Struct.txt", 8388609);
         },
         "legacy", "Legacy database file cannot be read: ",
         "legacy/Struct.txt", "larger than the reader's limit of 8388608 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LegacyDirectory scratch;
        c.make(scratch);
        const ScratchDirectory target;
        // A file from before lets the test show that a refusal neither replaces the output nor
        // leaves another file beside it.
        target.write("out.db", "the former output");

        const Conversion conversion = convert(scratch.path() / c.directory, target.path() / "out.db");
        EXPECT_EQ(conversion.result, 1);
        EXPECT_FALSE(conversion.hadDatabase);
        EXPECT_EQ(conversion.errors,
                  std::string(c.message) + scratch.file(c.shown) + (c.cause.empty() ? "" : ": " + c.cause) + "\n");
        EXPECT_EQ(conversion.out, "");
        EXPECT_EQ(target.read("out.db"), "the former output");
        EXPECT_EQ(entriesOf(target.path()), std::set<std::string>{"out.db"});
    }
}

// -- The full conversion ----------------------------------------------------

TEST(ImportVelbConversion, ReplacesAnExistingOutputWithNothingLeftBeside)
{
    const SampleCopy sample;
    const ScratchDirectory target;
    target.write("sample.db", "the former output");

    const Conversion conversion = convert(sample.path(), target.path() / "sample.db");
    EXPECT_EQ(conversion.result, 0);
    EXPECT_EQ(conversion.errors, "");
    // A working file left over from the conversion would show up here as a second entry.
    EXPECT_EQ(entriesOf(target.path()), std::set<std::string>{"sample.db"});
    EXPECT_NE(target.read("sample.db"), "the former output");

    const Rc::Pointer<Diag::Db::Database> database = reopen(target.path() / "sample.db");
    EXPECT_TRUE(database->getLogsTable());
}

TEST(ImportVelbConversion, ACompanionFileIsPublishedBesideTheOutput)
{
    // The legacy folder is empty and still converts with result 0. An output named out.dat comes
    // with an out.db, while an output that already ends in .db stays alone, as the test above
    // shows.
    const LegacyDirectory legacy;
    const ScratchDirectory target;
    const Conversion conversion = convert(legacy.path(), target.path() / "out.dat");
    EXPECT_EQ(conversion.result, 0);
    EXPECT_EQ(entriesOf(target.path()), (std::set<std::string>{"out.dat", "out.db"}));
    reopen(target.path() / "out.dat");
}

TEST(ImportVelbFinish, ASecondFinishLeavesTheFileAsItWas)
{
    const SampleCopy sample;
    const ScratchDirectory target;
    StreamCapture out(std::cout);
    ImportVelb importer(nullptr);
    ASSERT_EQ(importer.importAll(pathOf(sample.path()), pathOf(target.file("out.db"))), 0);
    const std::string written = target.read("out.db");
    // importAll() has already written the output, so this call has nothing left to do and returns
    // true. The bytes read before and after it must be equal.
    EXPECT_TRUE(importer.finish());
    EXPECT_EQ(target.read("out.db"), written);
    EXPECT_EQ(entriesOf(target.path()), std::set<std::string>{"out.db"});
}

// -- Enums ------------------------------------------------------------------

// Enums whose commits fail: an importer without a database.
TEST(ImportVelbEnums, AFailedCommitIsAWarningAndNoEntry)
{
    const LegacyDirectory legacy({{"Enum.txt", {"1^\"Switch\"^-1^0", "2^\"Caf\xE9\"^-1^0"}},
                                  {"EnumEntry.txt", {"1^0^\"Off\"", "1^1^\"On\""}}});
    // Without a database there is nothing to commit to, so both ways of importing an enum fail,
    // although the legacy tables load as usual.
    ImportVelb importer(nullptr);
    importer.load(legacy.legacyPath().c_str(), false);

    PublishedMessages messages;
    StreamCapture out(std::cout);
    importer.importEnums();
    EXPECT_EQ(out.text(), enumTrace);
    // One failure does not end the loop, as the second enum gets a warning of its own. The legacy
    // byte E9 in its name is printed as the two UTF-8 bytes C3 A9.
    EXPECT_EQ(messages.text(), "Warning: Enum Import failed\n   Could not import Switch\n"
                               "   ImportVelb(550) : ImportVelkDb::ImportVelb::importEnums\n"
                               "Warning: Enum Import failed\n   Could not import Caf\xC3\xA9\n"
                               "   ImportVelb(550) : ImportVelkDb::ImportVelb::importEnums\n");

    // The text adds up over the test, so the single import is compared with this part in front.
    // That import tries the commit again, since the failed one left no entry behind.
    const std::string bulk = messages.text();
    EXPECT_EQ(importer.importSingleEnum(1), ImportVelb::noTypeId);
    EXPECT_EQ(messages.text(), bulk + "Warning: Enum Import failed\n   Could not import Switch\n"
                                      "   ImportVelb(619) : ImportVelkDb::ImportVelb::importSingleEnum\n");
    EXPECT_TRUE(importer.getEnumTypeIds().empty());
}

// Every sample enum, in enum id order from the first user id, each with its
// own entries in ascending value.
TEST(ImportVelbEnums, TheSampleEnumsBecomeUserTypes)
{
    const SampleCopy sample;
    const ScratchDirectory target;
    ASSERT_EQ(convert(sample.path(), target.path() / "sample.db").result, 0);

    // A second importer reads the same sample just for its tables, which are what the stored types
    // are compared with.
    ImportVelb legacy(nullptr);
    legacy.load(sample.legacyPath().c_str(), false);
    // With an empty enum table the loop below would pass without checking anything.
    ASSERT_GE(legacy.m_enums.size(), 3u);

    const Rc::Pointer<Diag::Db::Database> database = reopen(target.path() / "sample.db");
    // The id moves on by one with each enum of the loop, so an enum that was skipped or stored
    // twice would shift those after it and fail the comparisons.
    std::int32_t typeId = 2000001;
    for (const auto& [id, row] : legacy.m_enums) {
        SCOPED_TRACE(*row.name);
        const StoredEnum stored = storedEnum(*database, typeId++);
        EXPECT_EQ(stored.name, *row.name);
        EXPECT_EQ(stored.typeClass, Db::TYPE_CLASS_ENUM);
        EXPECT_EQ(stored.category, 3);
        EXPECT_EQ(stored.length, 64);
        EXPECT_EQ((stored.flags & Db::TYPE_INTERNAL) != 0, row.internalFlag);
        Lang::String description;
        ASSERT_TRUE(legacy.getDescriptionText(row.descriptionId, description));
        EXPECT_EQ(stored.description, description);
        std::vector<std::pair<std::int64_t, std::string>> entries;
        // The key begins with the enum id. Entries are gathered in the order of the table, and
        // this has to agree with the id order of stored.values.
        for (const auto& [key, entry] : legacy.m_enumEntries)
            if (key.first == id)
                entries.emplace_back(entry.value, *entry.name);
        EXPECT_EQ(stored.values, entries);
    }
    // The payload structs follow the enums.
    const Rc::Pointer<Db::Type> next = database->getTypeTable()->getType(typeId);
    // typeId is now one past the last enum. Finding nothing there, or a type of another kind,
    // shows that the enums ended where the legacy table did.
    EXPECT_TRUE(!next || next->getKind() != Db::TYPE_CLASS_ENUM);

    // Spelled out for two of them.
    const StoredEnum lamp = storedEnum(*database, 2000001);
    EXPECT_EQ(lamp.name, "Lamp State");
    EXPECT_EQ(lamp.values, (std::vector<std::pair<std::int64_t, std::string>>{
                               {0, "Off"}, {1, "On"}, {2, "Blinking"}}));
    EXPECT_EQ(storedEnum(*database, 2000002).description, "What a sensor measures.");
}

// Enums that bend the import: the flag, a negative value, no entries, a
// repeated name, non-ASCII names and one past the stored length.
const Testing::LegacyLines fixtureEnums{
    "1^\"Switch\"^1^1",
    "2^\"Signed\"^-1^0",
    "3^\"Empty\"^-1^0",
    "4^\"Colour\"^-1^0",
    "5^\"Colour\"^-1^0",
    "6^\"Caf\xE9 &#x4E2D;\"^-1^0",
    "7^\"" + std::string(300, '\xE9') + "\"^-1^0",
};
// Enums 1 and 2 list their larger value first, so keeping the order of the file would fail the
// test. Enums 3, 6 and 7 have no entries.
const Testing::LegacyLines fixtureEntries{
    "1^1^\"On\"", "1^0^\"Off\"", "2^5^\"Alpha\"", "2^-1^\"Beta\"", "4^0^\"Red\"", "4^1^\"Green\"", "5^7^\"Blue\"",
};

TEST(ImportVelbEnums, EachEnumTakesItsOwnEntriesInValueOrder)
{
    const LegacyDirectory legacy({{"Enum.txt", fixtureEnums},
                                  {"EnumEntry.txt", fixtureEntries},
                                  {"Description.txt", {"1^\"Turns it on or off.\""}}});
    const ScratchDirectory target;
    ASSERT_EQ(convert(legacy.path(), target.path() / "out.db").result, 0);

    using Values = std::vector<std::pair<std::int64_t, std::string>>;
    // The ids follow the legacy enum ids 1 to 7. Both enums named Colour are kept, one with Red
    // and Green and the other with Blue, so entries belong to an enum by its id and not by its
    // name. In enum 6 the byte E9 and the numeric character reference both come out as UTF-8, in
    // two bytes and in three.
    const struct {
        std::int32_t id;
        std::string name;
        bool internal;
        std::string description;
        Values values;
    } expected[] = {
        {2000001, "Switch", true, "Turns it on or off.", {{0, "Off"}, {1, "On"}}},
        {2000002, "Signed", false, "", {{-1, "Beta"}, {5, "Alpha"}}},
        {2000003, "Empty", false, "", {}},
        {2000004, "Colour", false, "", {{0, "Red"}, {1, "Green"}}},
        {2000005, "Colour", false, "", {{7, "Blue"}}},
        {2000006, "Caf\xC3\xA9 \xE4\xB8\xAD", false, "", {}},
        {2000007, [] {
             // The name has 300 characters in the legacy file, of which 128 are stored. Each takes
             // two bytes in UTF-8, so the expected string is 256 bytes long.
             std::string name;
             for (int i = 0; i < 128; ++i)
                 name += "\xC3\xA9";
             return name;
         }(),
         false, "", {}},
    };
    const Rc::Pointer<Diag::Db::Database> database = reopen(target.path() / "out.db");
    for (const auto& e : expected) {
        SCOPED_TRACE(e.id);
        const StoredEnum stored = storedEnum(*database, e.id);
        EXPECT_EQ(stored.name, e.name);
        EXPECT_EQ(stored.typeClass, Db::TYPE_CLASS_ENUM);
        EXPECT_EQ(stored.category, 3);
        EXPECT_EQ(stored.length, 64);
        // The other flag bits are masked out, so the comparison is about the internal bit, which
        // only Switch has set.
        EXPECT_EQ(stored.flags & Db::TYPE_INTERNAL, e.internal ? std::int64_t{Db::TYPE_INTERNAL} : 0);
        EXPECT_EQ(stored.description, e.description);
        EXPECT_EQ(stored.values, e.values);
    }
}

TEST(ImportVelbEnums, OnDemandTypesTakeApplicationIdsAfterTheCatalogue)
{
    const LegacyDirectory legacy({{"Enum.txt", fixtureEnums}, {"EnumEntry.txt", fixtureEntries}});
    const ScratchDirectory target;
    {
        // The inner scope ends the importer before the file is opened again below.
        ImportVelb importer(Testing::created(target.path() / "out.db"));
        importer.load(legacy.legacyPath().c_str(), false);
        PublishedMessages messages;
        StreamCapture out(std::cout);
        // Ids are handed out in call order, so enum 2 gets 1000009 and enum 1 gets 1000010. The
        // two calls between them, for an enum that is not there and for -1, use up no id and
        // publish no message.
        EXPECT_EQ(importer.importSingleEnum(2), 1000009);
        EXPECT_EQ(importer.importSingleEnum(99), ImportVelb::noTypeId);
        EXPECT_EQ(importer.importSingleEnum(-1), ImportVelb::noTypeId);
        EXPECT_EQ(importer.importSingleEnum(1), 1000010);
        EXPECT_EQ(out.text(), "");
        EXPECT_EQ(messages.text(), "");
        // This has to come before finish(), which empties the map. A std::map is sorted by key, so
        // enum 1 is listed first although it was imported second.
        EXPECT_EQ(importer.getEnumTypeIds(), (std::map<std::int32_t, std::int32_t>{{1, 1000010}, {2, 1000009}}));
        EXPECT_TRUE(importer.finish());
        EXPECT_TRUE(importer.getEnumTypeIds().empty());
    }
    const Rc::Pointer<Diag::Db::Database> database = reopen(target.path() / "out.db");
    const StoredEnum signedEnum = storedEnum(*database, 1000009);
    EXPECT_EQ(signedEnum.name, "Signed");
    // Enums imported on demand are stored in category 2, those of the full conversion in category
    // 3.
    EXPECT_EQ(signedEnum.category, 2);
    EXPECT_EQ(signedEnum.values, (std::vector<std::pair<std::int64_t, std::string>>{{-1, "Beta"}, {5, "Alpha"}}));
    EXPECT_EQ(storedEnum(*database, 1000010).category, 2);
}

// A database whose flush always fails.
class FailingFlushDatabase : public Diag::Db::Database {
public:
    // finish() acts on this result: false makes it throw "Failed to flush database".
    bool flush() override { return false; }
};

LANG_TYPE_NAME(FailingFlushDatabase, "class FailingFlushDatabase")

TEST(ImportVelbFinish, AFailedFlushThrowsAndStillEmptiesTheMaps)
{
    const LegacyDirectory legacy({{"Enum.txt", fixtureEnums}, {"EnumEntry.txt", fixtureEntries}});
    const ScratchDirectory target;
    const Rc::Pointer<FailingFlushDatabase> database = Testing::created<FailingFlushDatabase>(target.path() / "out.db");
    ImportVelb importer(database);
    importer.load(legacy.legacyPath().c_str(), false);
    // One enum is imported first, so that the map has an entry to lose when finish() fails.
    ASSERT_NE(importer.importSingleEnum(1), ImportVelb::noTypeId);
    ASSERT_FALSE(importer.getEnumTypeIds().empty());

    EXPECT_EQ(Testing::thrown<Lang::Exception>([&] { importer.finish(); }).first, "Failed to flush database");
    // The clean-up takes place although finish() threw: the map is empty and the database is
    // closed.
    EXPECT_TRUE(importer.getEnumTypeIds().empty());
    EXPECT_FALSE(database->isOpen());
    // A flush of this database would fail again, so the true here shows that a second finish() no
    // longer tries one.
    EXPECT_TRUE(importer.finish());
}

} // namespace
