/*
 * Checks the records that ImportVelb writes for events, log items, requests, responses, subsystem
 * commands, NV items and debug messages, and the category trees they sit in. The tests feed it
 * legacy text files or rows put straight into its model, then open the finished database again and
 * compare whole tables as lines sorted by id. Where the steps are run one by one, load,
 * importCategories and populateTables come first, then updateEntityRecord, which changes rows
 * already in place, and finish last. Category and type ids are counted apart, both from 2000001,
 * while the roots of the trees have fixed ids such as 1000001.
 */
#include "ImportVelkDb/ImportVelb.h"

#include "Db/Schema/Description.h"
#include "Db/Tables/CategoryTable.h"
#include "Db/Tables/DescriptionTable.h"
#include "Db/Tables/EnumValueTable.h"
#include "Db/Tables/Table.h"
#include "Db/View/Record.h"
#include "Diag/Db/Catalogue.h"
#include "Diag/Db/EntityRecord.h"
#include "Lang/BufferCast.h"
#include "Support/StoredIds.h"

#include "ConversionFixture.h"
#include "StoredOutput.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ImportVelkDb::ImportVelb;
using Testing::LegacyDirectory;
using Testing::ScratchDirectory;
using Testing::textOf;

using Testing::none;
using Testing::Stored::categoryRoots;
using Testing::Stored::enumValues;
using Testing::Stored::sampleCategoryRoots;
using Testing::Stored::sampleUserCategories;
using Testing::Stored::shownCategory;
using Testing::Stored::userCategories;

// A record as "id name category flags type description", none as "-".
std::string shown(const Diag::Db::EntityRecord& record)
{
    // A real 0 stays visible as "0" and apart from a missing id, which matters for the empty
    // records checked at the end of the file.
    const auto id = [](std::int32_t value) { return value == none ? std::string("-") : std::to_string(value); };
    return std::to_string(record.id) + " " + textOf(record.name) + " " + id(record.categoryId) + " " +
           std::to_string(record.flags) + " " + id(record.typeId) + " " + id(record.descId);
}

// Copies the rows out and orders them by id, so that expectations do not depend on the order of
// storage. A null table is reported as a failure and gives an empty list.
std::vector<Diag::Db::EntityRecord> recordsOf(const Rc::Pointer<Db::Table>& table)
{
    std::vector<Diag::Db::EntityRecord> records;
    if (!table) {
        ADD_FAILURE() << "no table";
        return records;
    }
    for (auto it = table->begin(); !(it == table->end()); ++it) {
        const unsigned char* bytes = it.getReadOnly();
        records.push_back(Lang::buffer_load<Diag::Db::EntityRecord>(bytes, it.getListIterator().getEntryLength()));
    }
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return records;
}

// The tests compare this list as a whole, so a row too many or too few fails just like a wrong
// one.
std::vector<std::string> shownRecords(const Rc::Pointer<Db::Table>& table)
{
    std::vector<std::string> lines;
    for (const Diag::Db::EntityRecord& record : recordsOf(table))
        lines.push_back(shown(record));
    return lines;
}

using Lines = std::vector<std::string>;

// -- The sample -------------------------------------------------------------

TEST(ImportVelbRecords, TheSampleFillsItsTablesAndCategoryTrees)
{
    const Testing::SampleCopy sample;
    const ScratchDirectory target;
    const Testing::Conversion conversion = Testing::convert(sample.path(), target.path() / "sample.db");
    ASSERT_EQ(conversion.result, 0);
    EXPECT_EQ(conversion.errors, "");

    const Rc::Pointer<Diag::Db::Database> database = Testing::reopen(target.path() / "sample.db");
    EXPECT_EQ(userCategories(*database), sampleUserCategories);
    EXPECT_EQ(categoryRoots(*database), sampleCategoryRoots);
    EXPECT_EQ(enumValues(*database, Diag::Db::messageSsidTypeId), Lines{"2 Radio messages"});
    EXPECT_EQ(enumValues(*database, Diag::Db::subsystemsTypeId), (Lines{"2 Sensor hub requests", "3 Power requests"}));

    // Payload types in entity order after the three enums: nested structs
    // and unions take the ids after their item's, a shared struct keeps its
    // first id.
    EXPECT_EQ(shownRecords(database->getEventsTable()), (Lines{
                                                            "256 Boot Complete 2000003 0 2000014 -",
                                                            "300 Battery Low 2000003 0 2000015 2000008",
                                                            "301 Charger Attached 2000003 0 - -",
                                                            "310 Link Lost 2000004 0 - -",
                                                        }));
    // Sensor Sample has a lower type id than Radio Signal Report because it shares its struct with
    // the Sensor Read Reply among the subsystem responses, which had already been given 2000012.
    EXPECT_EQ(shownRecords(database->getLogsTable()), (Lines{
                                                          "6699 Radio Signal Report 2000001 0 2000016 -",
                                                          "6704 Sensor Sample 2000002 0 2000012 -",
                                                          "8170 Request Packet 2000001 0 - -",
                                                          "8176 Response Packet 2000001 0 - -",
                                                          "8187 Event Packet 2000001 0 - -",
                                                      }));
    // A debug message takes the category of its ssid; there is no category 5.
    EXPECT_EQ(shownRecords(database->getDebugMessagesTable()), (Lines{
                                                                   "327682 Radio Debug - 0 - -",
                                                                   "327683 Radio Error - 0 - -",
                                                               }));
    // The alias 62 is a copy of the record as inserted: the update of item
    // 19 does not reach it.
    EXPECT_EQ(shownRecords(database->getRequestsTable()), (Lines{
                                                              "12 Version Query 2000006 0 - -",
                                                              "19 Clock Query 2000006 0 2000004 -",
                                                              "41 Lamp Control 2000007 0 2000005 -",
                                                              "62 Clock Query 2000006 0 - -",
                                                              "75 Subsystem Dispatch 2000006 0 - -",
                                                          }));
    // Lamp Control Reply has the same type 2000005 as the request Lamp Control, since both use one
    // struct.
    EXPECT_EQ(shownRecords(database->getResponsesTable()), (Lines{
                                                               "12 Version Reply 2000008 0 2000006 -",
                                                               "41 Lamp Control Reply 2000009 0 2000005 -",
                                                               "75 Subsystem Dispatch Reply 2000008 0 - -",
                                                           }));
    // Subsystem 19 command 2 gets the alias of subsystem 62; command 1 does
    // not, since subsystem 62 has a command 1 of its own.
    EXPECT_EQ(shownRecords(database->getSubsystemRequestsTable()), (Lines{
                                                                       "1179652 Sensor Read 2000010 0 2000007 -",
                                                                       "1179653 Sensor Reset 2000010 0 - -",
                                                                       "1245185 Power/Status 2000011 0 2000008 -",
                                                                       "1245186 Power/Sleep 2000011 0 - -",
                                                                       "4063233 Radio/Scan 2000010 0 - -",
                                                                       "4063234 Power/Sleep 2000011 0 - -",
                                                                   }));
    // A subsystem record's id is the subsystem << 16 | the command: 1179652 is 18/4, 1245185 is
    // 19/1 and 4063233 is 62/1. The last is a response of subsystem 62 itself, so 19/1 gets no
    // alias here.
    EXPECT_EQ(shownRecords(database->getSubsystemResponsesTable()), (Lines{
                                                                        "1179652 Sensor Read Reply 2000012 0 2000012 -",
                                                                        "1179653 Sensor Reset Reply 2000012 0 - -",
                                                                        "1245185 Power/Status Reply 2000012 0 - -",
                                                                        "4063233 Radio/Scan Reply 2000012 0 - -",
                                                                    }));
    // The last column is the description, whose ids are counted apart as well: item 100 has both
    // the category and the description 2000013.
    EXPECT_EQ(shownRecords(database->getNvItemsTable()), (Lines{
                                                             "100 Backlight Level 2000013 0 2000017 2000013",
                                                             "101 Device Label 2000013 0 - -",
                                                             "102 Mode Setting 2000013 0 2000018 -",
                                                             "103 Link Setting 2000013 0 2000020 -",
                                                             "104 Version Setting 2000013 0 2000023 -",
                                                         }));
}

// -- Fixtures ---------------------------------------------------------------

TEST(ImportVelbRecords, FixturesGiveTheirRecordsAndCategories)
{
    using Files = std::map<std::string, Testing::LegacyLines>;
    using Table = Rc::Pointer<Db::Table> (Diag::Db::Database::*)() const;
    // Each case is a small legacy directory that goes through a full conversion. Items that name
    // category 9, which none of these directories has, are stored without a category and without
    // an error.
    const struct {
        const char* what;
        // In the alias cases, request 19 is stored again as 62, and subsystem command 19/5
        // (1245189) again as 62/5 (4063237). A legacy request 62 of its own keeps its place, and
        // the alias is then left out.
        Files files;
        // Points to the getter of the one table the case looks at; it is called on the database
        // opened after the conversion.
        Table table;
        // A marker at the start of a name sets a flag, Internal 1, Obsolete 2 and Reserved 4, and
        // the first one is cut off: "Obsolete - Internal - Foo" becomes "Internal - Foo" with 2 +
        // 1 = 3. "(Reserved)" at the end sets its flag but stays in the name, and "internal" in
        // lower case sets none. Debug messages keep their marker in the name and still get the
        // flag.
        Lines records;
        // Legacy roots are not listed here, as they fold into the fixed root of their tree: two
        // roots both become 1000001, which ends up with the name of the second. An item placed
        // directly in a legacy root has no category. A debug message goes by its ssid, so the row
        // of ssid 5 lands in Five although it names category 6.
        Lines categories; // the user categories
        const char* root; // the root of the tree, as shownCategory gives it; "" when not looked at
    } cases[] = {
        {"two roots in one tree",
         {{"LogCategory.txt",
           {"1^\"First\"^-1^-1", "2^\"Second\"^-1^-1", "3^\"Below first\"^-1^1", "4^\"Below second\"^-1^2"}},
          {"LogItem.txt", {"0x10^\"In first\"^\"1\"^0", "0x11^\"Below\"^\"4\"^0"}}},
         &Diag::Db::Database::getLogsTable,
         {"16 In first - 0 - -", "17 Below 2000002 0 - -"},
         {"2000001 1000001 Below first", "2000002 1000001 Below second"},
         "1000001 2 Second"},
        {"request 19 and its alias 62",
         {{"DiagReqCategory.txt", {"1^\"Requests\"^-1^-1", "2^\"Mine\"^-1^1"}},
          {"DiagRequest.txt", {"19^\"Internal - Nineteen\"^\"2\""}}},
         &Diag::Db::Database::getRequestsTable,
         {"19 Nineteen 2000001 1 - -", "62 Nineteen 2000001 1 - -"},
         {"2000001 1000005 Mine"},
         ""},
        {"subsystem 19 and its alias",
         {{"SubsysRequest.txt", {"19^5^\"Sub\"^\"9\"", "18^5^\"Other\"^\"9\""}}},
         &Diag::Db::Database::getSubsystemRequestsTable,
         {"1179653 Other - 0 - -", "1245189 Sub - 0 - -", "4063237 Sub - 0 - -"},
         {},
         ""},
        {"request 19 beside a real request 62",
         {{"DiagRequest.txt", {"19^\"Nineteen\"^\"9\"", "62^\"Sixty-two\"^\"9\""}}},
         &Diag::Db::Database::getRequestsTable,
         {"19 Nineteen - 0 - -", "62 Sixty-two - 0 - -"},
         {},
         ""},
        {"markers and flags",
         {{"EventID.txt",
           {"1^\"Internal - Foo\"^\"9\"^-1", "2^\"Foo (Reserved)\"^\"9\"^-1", "3^\"Obsolete - Internal - Foo\"^\"9\"^-1",
            "4^\"internal\"^\"9\"^-1", "5^\"Reserved - Obsolete\"^\"9\"^-1"}}},
         &Diag::Db::Database::getEventsTable,
         {"1 Foo - 1 - -", "2 Foo (Reserved) - 4 - -", "3 Internal - Foo - 3 - -", "4 internal - 0 - -",
          "5 Obsolete - 6 - -"},
         {},
         ""},
        {"a debug message in the category of its ssid",
         {{"MessageCategory.txt", {"1^\"Messages\"^-1^-1", "5^\"Five\"^-1^1", "6^\"Six\"^-1^1"}},
          {"MessageLevel.txt", {"5^1^\"Internal - Debug\"^\"6\""}}},
         &Diag::Db::Database::getDebugMessagesTable,
         {"327681 Internal - Debug 2000001 1 - -"},
         {"2000001 1000003 Five", "2000002 1000003 Six"},
         "1000003 2 Messages"},
        {"items in a legacy root and in the root itself",
         {{"EventCategory.txt", {"1^\"Events\"^-1^-1", "2^\"Child\"^-1^1"}},
          {"EventID.txt", {"1^\"In the legacy root\"^\"1\"^-1", "2^\"Child and root\"^\"2,1\"^-1"}}},
         &Diag::Db::Database::getEventsTable,
         {"1 In the legacy root - 0 - -", "2 Child and root - 0 - -"},
         {"2000001 1000002 Child"},
         "1000002 2 Events"},
        {"non-ASCII names",
         {{"NVCategory.txt", {"1^\"R\xE9glages\"^-1^-1", "2^\"&#x4E2D;\"^-1^1"}},
          {"NVItem.txt", {"7^\"Caf\xE9\"^\"2\"^-1"}}},
         &Diag::Db::Database::getNvItemsTable,
         {"7 Caf\xC3\xA9 2000001 0 - -"},
         {"2000001 1000009 \xE4\xB8\xAD"},
         "1000009 2 R\xC3\xA9glages"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Names are written in the legacy form, so the last case checks the conversion to UTF-8:
        // the byte E9 comes back as C3 A9 and the character reference for U+4E2D as E4 B8 AD.
        const LegacyDirectory legacy(c.files);
        const ScratchDirectory target;
        const Testing::Conversion conversion = Testing::convert(legacy.path(), target.path() / "out.db");
        ASSERT_EQ(conversion.result, 0);
        EXPECT_EQ(conversion.errors, "");
        const Rc::Pointer<Diag::Db::Database> database = Testing::reopen(target.path() / "out.db");
        EXPECT_EQ(shownRecords(((*database).*c.table)()), c.records);
        EXPECT_EQ(userCategories(*database), c.categories);
        if (*c.root != '\0') {
            // stoi stops at the first space, so "1000001 2 Second" gives 1000001, the id whose
            // category is then read back and compared with the full text.
            const std::int32_t rootId = std::stoi(c.root);
            EXPECT_EQ(shownCategory(*database, rootId), c.root);
        }
    }
}

TEST(ImportVelbRecords, AMissingParentIsAWarningAndTheRoot)
{
    ::CategoryTable categories;
    // Category 3 names the parent 9, which the table does not hold.
    categories[3].name = Lang::String("Orphan");
    categories[3].parentId = 9;
    const ScratchDirectory target;
    // A local subclass opens importCategory and its map type to the test.
    struct Opened : ImportVelb {
        using ImportVelb::ImportVelb;
        using ImportVelb::importCategory;
        using ImportVelb::CategoryIds;
    };
    Opened opened(Testing::created(target.path() / "out.db"));
    Testing::StreamCapture out(std::cout);
    // The published messages end up in this stream from subscribe on, so the subscription has to
    // be in place before the import.
    std::ostringstream published;
    ImportVelkDb::ConsoleMessages messages(published);
    messages.subscribe();
    // Maps legacy ids to stored ids. The entry for -1 makes the stored root the parent of every
    // legacy category that has none.
    Opened::CategoryIds ids{{-1, 1000001}};
    const std::int32_t orphan = opened.importCategory(1000001, ids, categories, 3);
    EXPECT_EQ(published.str(), "Warning: Import Diag Category\n   9 - this category id is invalid.\n"
                               "   ImportVelb(3330) : ImportVelkDb::ImportVelb::importCategory\n");
    EXPECT_EQ(orphan, 2000001);
    // The new category is entered under its legacy id, while the missing parent 9 gets no entry.
    EXPECT_EQ(ids, (Opened::CategoryIds{{-1, 1000001}, {3, 2000001}}));
    // Asking for a category that the table lacks gives back the root.
    EXPECT_EQ(opened.importCategory(1000001, ids, categories, 7), 1000001);
    EXPECT_TRUE(opened.finish());
    const Rc::Pointer<Diag::Db::Database> database = Testing::reopen(target.path() / "out.db");
    EXPECT_EQ(shownCategory(*database, 2000001), "2000001 1000001 Orphan");
}

// A chain as deep as a legacy file allows: each category the child of the
// next, the last a root. Parents are made before their children all the
// same, and every level reads back below the one above it.
TEST(ImportVelbRecords, ADeepCategoryChainConvertsAndReadsBack)
{
    constexpr std::int32_t depth = 45000;
    Testing::LegacyLines categories;
    // Category 1 has the parent 2, 2 the parent 3, and so on up to 45000 with the parent -1. Going
    // by id, each child is met before its parent, the reverse of the order in which they have to
    // be created.
    for (std::int32_t id = 1; id <= depth; ++id)
        categories.push_back(std::to_string(id) + "^\"Level " + std::to_string(id) + "\"^-1^" +
                             std::to_string(id == depth ? -1 : id + 1));
    const LegacyDirectory legacy({{"LogCategory.txt", categories}, {"LogItem.txt", {"0x10^\"Deep\"^\"1\"^0"}}});
    const ScratchDirectory target;
    {
        ImportVelb importer(Testing::created(target.path() / "out.db"));
        importer.load(legacy.legacyPath().c_str(), false);
        importer.importCategories();
        importer.populateTables();
        EXPECT_TRUE(importer.finish());
    }
    const Rc::Pointer<Diag::Db::Database> database = Testing::reopen(target.path() / "out.db");
    const std::vector<Diag::Db::EntityRecord> logs = recordsOf(database->getLogsTable());
    ASSERT_EQ(logs.size(), 1u);
    // The root takes the top level's name; below it the ids climb from the
    // top down.
    EXPECT_EQ(shownCategory(*database, 1000001), "1000001 2 Level 45000");
    EXPECT_EQ(shownCategory(*database, 2000001), "2000001 1000001 Level 44999");
    // The ids run against the levels: level 44999 has 2000001 and level 1 has 2000000 + 44999 =
    // 2044999. One is subtracted because level 45000 became the root and took no id of its own.
    EXPECT_EQ(logs.front().categoryId, 2000000 + depth - 1);
    const Rc::Pointer<Db::CategoryTable> table = database->getCategoryTable();
    // Starts at the item's category, the bottom of the chain, and follows the parent links up to
    // the root, comparing the stored name with the expected level on each step.
    std::int32_t at = logs.front().categoryId;
    std::int32_t level = 1;
    bool sound = true;
    for (; at != 1000001 && sound; ++level) {
        auto found = table->find(at);
        // The comparison with end comes first, as a row that was not found must not be read.
        sound = found != table->end(Db::Table::primaryKey) &&
                textOf(found->getRecord().name) == "Level " + std::to_string(level);
        // On a mismatch at keeps its value, so the failure message below names the category where
        // the chain broke.
        at = sound ? found->getRecord().parent : at;
    }
    EXPECT_TRUE(sound) << "at category " << at << ", level " << level;
    // Counting from 1, the 44999 steps to the root end at 45000, so a chain that is too short or
    // too long fails here even if each name was right.
    EXPECT_EQ(level, depth);
}

TEST(ImportVelbRecords, KnownLogItemsNameTheRecordsOfEveryItemKind)
{
    // The first entry can be used; the second is passed over as unsupported, so code 0x11 keeps
    // its legacy names. The array stands outside the importer's block because the view only points
    // into it and has to stay valid while the importer reads it.
    ImportVelkDb::LogItemEntry entries[] = {
        {0x10, 0, 0xFFFFFFFF, "Known Ten", 0, 0, 0},
        {0x11, 0, 0xFFFFFFFF, "Unsupported Eleven", 0, 0x80000000, 0},
    };
    const ImportVelkDb::LogItemView view{entries, entries + 2};
    ImportVelkDb::prepareLogItems(view);

    // The low 16 bits of a record id are the code looked up; debug messages
    // keep their names.
    const LegacyDirectory legacy({{"LogItem.txt", {"0x10^\"Ten\"^\"9\"^0", "0x11^\"Eleven\"^\"9\"^0"}},
                                  {"EventID.txt", {"16^\"Event sixteen\"^\"9\"^-1", "65553^\"Event 65553\"^\"9\"^-1"}},
                                  {"NVItem.txt", {"16^\"Setting sixteen\"^\"9\"^-1", "17^\"Setting 17\"^\"9\"^-1"}},
                                  {"DiagRequest.txt", {"16^\"Internal - Request\"^\"9\""}},
                                  {"SubsysRequest.txt", {"1^16^\"Subsystem\"^\"9\""}},
                                  {"MessageLevel.txt", {"0^16^\"Message\"^\"9\""}}});
    const ScratchDirectory target;
    {
        ImportVelb importer(Testing::created(target.path() / "out.db"));
        // Has to come before populateTables, which puts the known names into the records.
        importer.setLogItemView(view);
        importer.load(legacy.legacyPath().c_str(), false);
        importer.importCategories();
        importer.populateTables();
        EXPECT_TRUE(importer.finish());
    }
    const Rc::Pointer<Diag::Db::Database> database = Testing::reopen(target.path() / "out.db");
    EXPECT_EQ(shownRecords(database->getLogsTable()), (Lines{"16 Known Ten - 0 - -", "17 Eleven - 0 - -"}));
    // The id 65553 is 0x10011, whose low 16 bits are 0x11. That leads to the unsupported entry, so
    // the event keeps its own name.
    EXPECT_EQ(shownRecords(database->getEventsTable()), (Lines{"16 Known Ten - 0 - -", "65553 Event 65553 - 0 - -"}));
    EXPECT_EQ(shownRecords(database->getNvItemsTable()), (Lines{"16 Known Ten - 0 - -", "17 Setting 17 - 0 - -"}));
    // The name is replaced, but flag 1, which comes from the marker in the legacy name, remains.
    EXPECT_EQ(shownRecords(database->getRequestsTable()), Lines{"16 Known Ten - 1 - -"});
    // The id is 1 << 16 | 16 = 65552. Its low 16 bits are the command code 16, so the command is
    // named after the log item 0x10.
    EXPECT_EQ(shownRecords(database->getSubsystemRequestsTable()), Lines{"65552 Known Ten - 0 - -"});
    EXPECT_EQ(shownRecords(database->getDebugMessagesTable()), Lines{"16 Message - 0 - -"});
}

TEST(ImportVelbRecords, ARefusedRecordIsReportedAndTheFirstKept)
{
    const ScratchDirectory target;
    {
        ImportVelb importer(Testing::created(target.path() / "out.db"));
        // 17 << 16 | 0x10005 is 17 << 16 | 5; the legacy reader takes no
        // such command code, a changed model may hold one.
        for (const auto& [code, name] : {std::pair{5u, "First"}, std::pair{0x10005u, "Second"}}) {
            // The rows have different keys in the model but the same record id. As 17 is odd, 17
            // << 16 already has the bit 0x10000 that the second code adds, and both come to
            // 0x110005, or 1114117.
            SubsysRequestRow& row = importer.m_subsysRequests[{17, code}];
            row.subsystemId = 17;
            row.commandCode = code;
            row.name = Lang::String(name);
        }
        // Standard error is captured right before populateTables, so the text compared is the
        // report of the refused insert and nothing earlier.
        Testing::StreamCapture errors(std::cerr);
        importer.populateTables();
        EXPECT_EQ(errors.text(), "pTable->insertRecord(&entity, "
                                 "(Lang::BITS_PER_BYTE*(static_cast<Lang::Platform::Size>(sizeof(entity))))).second"
                                 " failed.\nImportVelb(3425) : ImportVelkDb::ImportVelb::populateEntityTable\n");
        // The refused row does not stop the conversion: finish still succeeds and the first row is
        // stored.
        EXPECT_TRUE(importer.finish());
    }
    const Rc::Pointer<Diag::Db::Database> database = Testing::reopen(target.path() / "out.db");
    EXPECT_EQ(shownRecords(database->getSubsystemRequestsTable()), Lines{"1114117 First - 0 - -"});
}

// -- The record update ------------------------------------------------------

// An importer whose shared struct types a test sets.
class UpdatingImporter : public ImportVelb {
public:
    using ImportVelb::ImportVelb;
    // Enters a type as though the struct had been built before, so an entity with this structId
    // takes it over instead of getting a new one.
    void shareType(std::uint32_t structId, const Rc::Pointer<Db::Type>& type) { m_structTypes[structId] = type; }
};

// keyIds starts with the kind again, followed by the item's id, or by subsystem and command for a
// subsystem item: {2, 18, 4} is the request for command 4 of subsystem 18. A structId of -1 stands
// for no struct.
DiagRow entity(std::int32_t kind, IdList keyIds, std::int32_t structId, bool internal = false)
{
    DiagRow row;
    row.type = kind;
    row.keyIds = std::move(keyIds);
    row.structId = structId;
    row.internalFlag = internal;
    return row;
}

TEST(ImportVelbRecords, UpdateGivesTheRecordItsTypeAndDescription)
{
    // Event 300 refers to description 1, which the update has to attach. The NV items 8000 and 100
    // lie on either side of 7232, the number up to which an item keeps its name.
    const LegacyDirectory legacy({{"DiagRequest.txt", {"12^\"Internal - Query\"^\"9\""}},
                                  {"EventID.txt", {"300^\"Battery Low\"^\"9\"^1"}},
                                  {"Description.txt", {"1^\"The battery is low.\""}},
                                  {"NVItem.txt", {"8000^\"Old name\"^\"9\"^-1", "100^\"Level\"^\"9\"^-1"}},
                                  {"SubsysRequest.txt", {"18^4^\"Read\"^\"9\""}}});
    const ScratchDirectory target;
    {
        UpdatingImporter importer(Testing::created(target.path() / "out.db"));
        importer.load(legacy.legacyPath().c_str(), false);
        importer.importCategories();
        importer.populateTables();

        // The type belongs to no database, so it gets its id by hand. The ids made in this test
        // start at 2000001, so a result of 2000100 can only be the shared type.
        const Rc::Pointer<Db::Type> shared = Rc::Heap<Db::Type>::create(nullptr);
        shared->setId(2000100);
        importer.shareType(7, shared);

        Testing::StreamCapture errors(std::cerr);
        // The cases run in order on one importer, and new types are numbered as they come: 2000001
        // and 2000002 for the request, 2000003 for the subsystem item. The second case returns its
        // new id although the record keeps the type it already has.
        const struct {
            const char* what;
            DiagRow row;
            // Passed by reference. Where an item is found its legacy name replaces the entity's,
            // marker included, but for NV items the entity's own name stands.
            const char* nameIn;
            // The type id for the entity, or none when it has no struct, no matching item, no
            // table for its kind or, for a subsystem kind, too few key ids.
            std::int32_t result;
            const char* nameOut;
        } cases[] = {
            {"a struct of its own", entity(0, {0, 12}, 5), "entity", 2000001, "Internal - Query"},
            {"a typeId already set stays", entity(0, {0, 12}, 5), "entity", 2000002, "Internal - Query"},
            {"a shared parentless type, internal", entity(4, {4, 300}, 7, true), "entity", 2000100, "Battery Low"},
            {"an NV item past 7232 renamed", entity(6, {6, 8000}, -1), "New name", none, "New name"},
            {"an NV item keeps its name", entity(7, {7, 100}, -1), "Kept", none, "Kept"},
            {"subsystem item", entity(2, {2, 18, 4}, 9), "entity", 2000003, "Read"},
            {"subsystem entity with two key ids", entity(2, {2, 18}, 9), "entity", none, "entity"},
            {"missing item", entity(0, {0, 13}, 5), "entity", none, "entity"},
            {"kind without table", entity(9, {9, 12}, 5), "entity", none, "entity"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            Lang::String name = c.nameIn;
            EXPECT_EQ(importer.updateEntityRecord(c.row, name), c.result);
            EXPECT_EQ(name, c.nameOut);
        }
        // Entities that match no record are passed over in silence.
        EXPECT_EQ(errors.text(), "");
        EXPECT_TRUE(importer.finish());
    }
    const Rc::Pointer<Diag::Db::Database> database = Testing::reopen(target.path() / "out.db");
    // Making the record had already cut the marker from the name and set flag 1; the update adds
    // the type of the first case and leaves the rest alone.
    EXPECT_EQ(shownRecords(database->getRequestsTable()), Lines{"12 Query - 1 2000001 -"});
    const std::vector<Diag::Db::EntityRecord> events = recordsOf(database->getEventsTable());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].typeId, 2000100);
    // "Battery Low" has no marker in the legacy file, so this flag comes from the internalFlag of
    // the entity.
    EXPECT_EQ(events[0].flags, 1u);
    // The event holds only the id of its description, so the text is fetched through the
    // description table.
    const Rc::Pointer<Db::Description> description =
        database->getDescriptionTable()->getDescription(events[0].descId);
    ASSERT_TRUE(description);
    EXPECT_EQ(description->getText(), "The battery is low.");
    // Item 8000 takes the name of its entity, while 100 is still called Level although its entity
    // was named Kept.
    EXPECT_EQ(shownRecords(database->getNvItemsTable()), (Lines{"100 Level - 0 - -", "8000 New name - 0 - -"}));
    EXPECT_EQ(shownRecords(database->getSubsystemRequestsTable()), Lines{"1179652 Read - 0 2000003 -"});
}

// -- The single-item record ---------------------------------------------------

// An importer that lets a test write categories and insert single records.
class SingleRecords : public ImportVelb {
public:
    using ImportVelb::ImportVelb;
    using ImportVelb::createCategory;
};

// A legacy log tree of three levels below its root, and items in it.
void addLogTree(ImportVelb& importer)
{
    // Category 1 is the legacy root, 2, 3 and 4 hang below it one under the other, and 5 stands
    // beside 2 with a name outside ASCII.
    const struct {
        std::uint32_t id;
        std::int32_t parent;
        const char* name;
    } categories[] = {{1, -1, "Logs"}, {2, 1, "Top"}, {3, 2, "Middle"}, {4, 3, "Leaf"}, {5, 1, "Caf\xE9"}};
    for (const auto& c : categories) {
        // Indexing creates the row in the importer's model, so these tests need neither legacy
        // files nor load.
        CategoryRow& row = importer.m_logCategories[c.id];
        row.id = c.id;
        row.parentId = c.parent;
        row.name = Lang::String(c.name);
    }
    // Besides the two items in the leaf there is one without a category, one in category 9, which
    // the tree lacks, one in the root itself and one in the category with the non-ASCII name.
    const struct {
        std::uint32_t code;
        const char* name;
        IdSet categoryIds;
    } items[] = {
        {0x10, "Internal - In leaf", {4, 5}}, {0x11, "Also in leaf", {4}}, {0x12, "Nowhere", {}},
        {0x13, "Lost", {9}},                 {0x14, "In the root", {1}},  {0x15, "Caf\xE9 item", {5}},
    };
    for (const auto& item : items) {
        LogItemRow& row = importer.m_logItems[item.code];
        row.code = item.code;
        row.name = Lang::String(item.name);
        row.categoryIds = item.categoryIds;
    }
}

TEST(ImportVelbRecords, ASingleRecordFindsOrMakesItsCategoryChain)
{
    const struct {
        const char* what;
        // Existing categories are matched by name and parent and used again; missing levels are
        // made from the top down. With Top (2000001) and Elsewhere (2000002) in the file, Middle
        // is not found below Top, so it becomes 2000003 and Leaf 2000004.
        Lines before;      // categories already in the file, each below the one before it, the first below the root
        // The names keep "Internal - " although the flag is set. In the records made by
        // populateTables the marker is cut off.
        Lines records;     // of 0x10 and 0x11, in that order
        Lines categories;  // the user categories afterwards
        // If Top is already in the file, the import need not go up to the legacy root and the
        // stored root stays "Known Log Items". If the whole chain has to be made, the legacy root
        // is imported too and renames it to "Logs".
        const char* root;  // the log root afterwards
    } cases[] = {
        {"the whole chain in the file",
         {"Top", "Middle", "Leaf"},
         {"16 Internal - In leaf 2000003 1 - -", "17 Also in leaf 2000003 0 - -"},
         {"2000001 1000001 Top", "2000002 2000001 Middle", "2000003 2000002 Leaf"},
         "1000001 2 Known Log Items"},
        {"only the top level in the file",
         {"Top"},
         {"16 Internal - In leaf 2000003 1 - -", "17 Also in leaf 2000003 0 - -"},
         {"2000001 1000001 Top", "2000002 2000001 Middle", "2000003 2000002 Leaf"},
         "1000001 2 Known Log Items"},
        {"no ancestor in the file",
         {},
         {"16 Internal - In leaf 2000003 1 - -", "17 Also in leaf 2000003 0 - -"},
         {"2000001 1000001 Top", "2000002 2000001 Middle", "2000003 2000002 Leaf"},
         "1000001 2 Logs"},
        {"a middle level of another name",
         {"Top", "Elsewhere"},
         {"16 Internal - In leaf 2000004 1 - -", "17 Also in leaf 2000004 0 - -"},
         {"2000001 1000001 Top", "2000002 2000001 Elsewhere", "2000003 2000001 Middle", "2000004 2000003 Leaf"},
         "1000001 2 Known Log Items"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ScratchDirectory target;
        {
            SingleRecords importer(Testing::created(target.path() / "out.db"));
            addLogTree(importer);
            // createCategory returns the id of the category it made, which becomes the parent of
            // the next name.
            std::int32_t parent = Diag::Db::knownLogItemsCategoryId;
            for (const std::string& name : c.before)
                parent = importer.createCategory(parent, Lang::String(name), none);
            // Item 0x10 goes first and makes whatever is missing of the chain; 0x11 then finds the
            // leaf in place, so both records show one category. The 5 is the kind of the log
            // items.
            Lines records;
            for (const std::uint32_t code : {0x10u, 0x11u})
                records.push_back(shown(importer.addEntityRecordByKind(5, code)));
            EXPECT_EQ(records, c.records);
            EXPECT_TRUE(importer.finish());
        }
        const Rc::Pointer<Diag::Db::Database> database = Testing::reopen(target.path() / "out.db");
        // The stored rows have to match the records that were returned, so the same expected lines
        // serve for both.
        EXPECT_EQ(shownRecords(database->getLogsTable()), c.records);
        EXPECT_EQ(userCategories(*database), c.categories);
        EXPECT_EQ(shownCategory(*database, 1000001), c.root);
    }
}

TEST(ImportVelbRecords, ASingleRecordWithoutAUsableCategoryOrItem)
{
    const ScratchDirectory target;
    {
        SingleRecords importer(Testing::created(target.path() / "out.db"));
        addLogTree(importer);
        Testing::StreamCapture out(std::cout);
        std::ostringstream published;
        ImportVelkDb::ConsoleMessages messages(published);
        messages.subscribe();
        // No category; a category the legacy table lacks goes to the root,
        // as does a legacy root itself; a non-ASCII name is found as stored.
        EXPECT_EQ(shown(importer.addEntityRecordByKind(5, 0x12)), "18 Nowhere - 0 - -");
        // A full conversion handles these items differently: there an item in an unknown category
        // or directly in a legacy root is stored with no category, while here it goes to the root
        // 1000001.
        EXPECT_EQ(shown(importer.addEntityRecordByKind(5, 0x13)), "19 Lost 1000001 0 - -");
        EXPECT_EQ(published.str(), "Warning: Import Diag Category\n   9 - this category id is invalid.\n"
                                   "   ImportVelb(3330) : ImportVelkDb::ImportVelb::importCategory\n");
        EXPECT_EQ(shown(importer.addEntityRecordByKind(5, 0x14)), "20 In the root 1000001 0 - -");
        // The category is made beforehand from the same legacy bytes. The item below has to find
        // it as 2000001, although it is stored in UTF-8, and not make a second one.
        importer.createCategory(Diag::Db::knownLogItemsCategoryId, Lang::String("Caf\xE9"), none);
        EXPECT_EQ(shown(importer.addEntityRecordByKind(5, 0x15)), "21 Caf\xC3\xA9 item 2000001 0 - -");

        // No item, a kind without a table, the kind read as 16 bits.
        EXPECT_EQ(shown(importer.addEntityRecordByKind(5, 0x99)), "0  0 0 0 0");
        // The result is an empty record: no name between the two spaces, and zeros where a filled
        // record would have none. Cut to its low 16 bits, 0x10008 is 8 and fails like 8 itself,
        // while 0x10005 below comes to 5 and reaches the logs table.
        for (const std::uint32_t kind : {8u, 9u, 10u, 12u, 0x10008u})
            EXPECT_EQ(shown(importer.addEntityRecordByKind(kind, 0x10)), "0  0 0 0 0") << kind;

        // A second insert of one item is refused and reported.
        Testing::StreamCapture errors(std::cerr);
        // The record comes back as built even though the insert fails, so the return value alone
        // does not tell whether a row was added.
        EXPECT_EQ(shown(importer.addEntityRecordByKind(0x10005u, 0x14)), "20 In the root 1000001 0 - -");
        EXPECT_EQ(errors.text(), "pTable->insertRecord(&entity, "
                                 "(Lang::BITS_PER_BYTE*(static_cast<Lang::Platform::Size>(sizeof(entity))))).second"
                                 " failed.\nImportVelb(3792) : ImportVelkDb::ImportVelb::addEntityRecord\n");
        EXPECT_TRUE(importer.finish());
    }
    const Rc::Pointer<Diag::Db::Database> database = Testing::reopen(target.path() / "out.db");
    // Four rows remain: the calls without an item, those without a table and the refused second
    // insert have left nothing in the table.
    EXPECT_EQ(shownRecords(database->getLogsTable()),
              (Lines{"18 Nowhere - 0 - -", "19 Lost 1000001 0 - -", "20 In the root 1000001 0 - -",
                     "21 Caf\xC3\xA9 item 2000001 0 - -"}));
    // The legacy root renamed the root, as a full conversion does.
    EXPECT_EQ(shownCategory(*database, 1000001), "1000001 2 Logs");
}

} // namespace
