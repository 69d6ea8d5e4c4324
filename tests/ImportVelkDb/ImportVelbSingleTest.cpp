/*
 * Tests the import of single items from a folder of legacy text files into a database file, and
 * what happens to that file on success, refusal and failure. Most tests write a fixture folder,
 * send a list of kind and identifier pairs through runItems, then reopen the output and compare
 * its tables, types and unions as lines of text. The helpers in the middle do that flattening, so
 * an expectation reads as name, type id and condition. An importer takes any number of items and
 * needs one finish at the end, before which an existing output stays unchanged. The last test
 * calls the member adders directly on rows it writes itself.
 */
#include "ImportVelkDb/ImportVelb.h"
#include "ImportVelkDb/ConsoleText.h"

#include "Db/Schema/Field.h"
#include "Db/Schema/Type.h"
#include "Db/Tables/CategoryTable.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/Table.h"
#include "Db/Tables/TypeTable.h"
#include "Db/View/Record.h"
#include "Diag/Db/EntityRecord.h"
#include "Lang/BufferCast.h"
#include "Rc/Heap.h"
#include "System/HostPath.h"
#include "Support/StoredIds.h"

#include "ConversionFixture.h"
#include "Support/ThrowSite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ImportVelkDb::ImportVelb;
using Testing::LegacyDirectory;
using Testing::ScratchDirectory;
using Testing::textOf;

using Lines = std::vector<std::string>;

using Testing::none;

// Entity kinds as the run flow passes them.
constexpr std::uint32_t request = 0;
// The values match the first column of the Diag.txt rows in the fixtures, so an item and its
// entity are paired by kind as well as by name.
constexpr std::uint32_t response = 1;
constexpr std::uint32_t subsysRequest = 2;
// Kind 3 is skipped here: the fixtures use it for subsystem responses, which come in only through
// the full conversion in these tests.
constexpr std::uint32_t event = 4;
constexpr std::uint32_t logItem = 5;

// Items of every kind: a log item in a three-level tree whose struct uses one
// enum in two fields, an event, a request and a response of one name, names
// that only one kind or no entity has, an entity without struct, the HULM
// response, and subsystem items of subsystems 18, 19 and 62.
const std::map<std::string, Testing::LegacyLines> fixtureFiles{
    {"Enum.txt", {"20^\"Mode\"^-1^0"}},
    {"EnumEntry.txt", {"20^0^\"Off\"", "20^1^\"On\""}},
    {"Field.txt",
     {"1^\"Mode\"^8^1^20^0^-1^0", "2^\"Count\"^16^0^4^0^-1^0", "3^\"Level\"^8^0^2^0^-1^0",
      "4^\"Backup Mode\"^8^1^20^0^-1^0"}},
    {"Struct.txt",
     {"100^0^0^1^\"\"^-1^0^\"\"", "100^1^0^2^\"\"^-1^0^\"\"", "100^2^0^4^\"\"^-1^0^\"\"", "101^0^0^2^\"\"^-1^0^\"\"",
      "102^0^0^3^\"\"^-1^0^\"\"", "103^0^0^2^\"\"^-1^0^\"\"", "104^0^0^3^\"\"^-1^0^\"\"",
      "105^0^0^3^\"\"^-1^0^\"\""}},
    {"Diag.txt",
     {"5^\"0x1098\"^\"Radio Report\"^100^-1^0", "5^\"0x1099\"^\"Bare\"^-1^-1^0",
      "4^\"300\"^\"Battery Low\"^102^-1^0", "0^\"5\"^\"Status\"^101^-1^0", "1^\"5\"^\"Status\"^102^-1^0",
      "0^\"7\"^\"Lonely\"^101^-1^0", "1^\"8\"^\"Status Snapshot Response\"^101^-1^0",
      "2^\"18,4\"^\"Sensor/Read\"^103^-1^0", "2^\"19,2\"^\"Radio/Tune\"^105^-1^0",
      "2^\"62,1\"^\"Alias/Thing\"^104^-1^0"}},
    {"LogCategory.txt", {"1^\"Logs\"^-1^-1", "2^\"Top\"^-1^1", "3^\"Middle\"^-1^2", "4^\"Leaf\"^-1^3"}},
    {"LogItem.txt",
     {"0x1098^\"Radio Report\"^\"4\"^-1", "0x1099^\"Bare\"^\"4\"^-1", "0x109A^\"Nameless\"^\"4\"^-1"}},
    {"EventCategory.txt", {"1^\"Events\"^-1^-1", "2^\"Power\"^-1^1"}},
    {"EventID.txt", {"300^\"Battery Low\"^\"2\"^-1"}},
    {"DiagReqCategory.txt", {"1^\"Requests\"^-1^-1"}},
    {"DiagRequest.txt", {"5^\"Status\"^\"1\"", "7^\"Lonely\"^\"1\""}},
    {"DiagRspCategory.txt", {"1^\"Responses\"^-1^-1"}},
    {"DiagResponse.txt",
     {"5^\"Status\"^\"1\"", "7^\"Lonely\"^\"1\"", "8^\"Get HULM State/Status Snapshot Response\"^\"1\""}},
    {"SubsysReqCategory.txt", {"1^\"Subsystem requests\"^-1^-1"}},
    {"SubsysRequest.txt", {"18^4^\"Sensor/Read\"^\"1\"", "19^2^\"Radio/Tune\"^\"1\"", "62^1^\"Alias/Thing\"^\"1\""}},
};

// What one run of selected items wrote and gave.
struct ItemRun {
    // 0 means imported, 1 means refused or failed; the order is that of the items passed in.
    std::vector<int> results; // one per item
    // Stays false as well when no database was opened, because runItems then skips finish.
    bool finished = false;    // finish ran and gave true
    std::string out;
    std::string errors;
};

using Items = std::vector<std::pair<std::uint32_t, std::uint32_t>>; // kind, identifier

// The items imported as the run flow imports them, with its one finish.
ItemRun runItems(const fs::path& legacy, const fs::path& output, const Items& items)
{
    // Plays the whole life of one importer: created without a database, given the items in order,
    // finished once, destroyed. Calling it twice on one output therefore tests reopening a file,
    // while two items in one call test the state kept within a run.
    ItemRun run;
    // Both captures are set up before the importer and outlive it, so whatever it prints from its
    // first item to its destructor is in the texts read below.
    Testing::StreamCapture out(std::cout);
    Testing::StreamCapture errors(std::cerr);
    {
        // With no database passed in, the importer has to set one up itself from the output path
        // given with the items.
        ImportVelb importer(nullptr);
        for (const auto& [kind, identifier] : items)
            run.results.push_back(
                importer.importVelbSingleEntity(Testing::pathOf(output), Testing::pathOf(legacy), kind, identifier));
        // A missing legacy folder leaves the importer without a database, so there is nothing to
        // finish. Failed items alone do not prevent finish: a run whose only item is unknown still
        // ends with finished set to true.
        if (importer.hasDiagDatabase())
            run.finished = importer.finish();
    }
    run.out = out.text();
    run.errors = errors.text();
    return run;
}

// A table's rows as "id name category type", in storage order.
Lines rowsOf(const Rc::Pointer<Db::Table>& table)
{
    Lines rows;
    // An absent reference prints as a dash, so a response that got no type reads "7 Lonely 1000006
    // -".
    const auto id = [](std::int32_t value) { return value == none ? std::string("-") : std::to_string(value); };
    for (auto at = table->begin(); !(at == table->end()); ++at) {
        const unsigned char* bytes = at.getReadOnly();
        // The raw bytes are read as an EntityRecord, so this helper fits only tables whose rows
        // have that layout, such as the request, response, log and event tables.
        const auto row = Lang::buffer_load<Diag::Db::EntityRecord>(bytes, at.getListIterator().getEntryLength());
        rows.push_back(std::to_string(row.id) + " " + textOf(row.name) + " " + id(row.categoryId) + " " +
                       id(row.typeId));
    }
    return rows;
}

// The types of a class with that name, in storage order.
std::vector<Rc::Pointer<Db::Type>> typesNamed(Diag::Db::Database& database, const std::string& name,
                                              std::int32_t typeClass)
{
    // Returns every match instead of the first, so that a test can tell from the size that a type
    // was stored once and not duplicated.
    std::vector<Rc::Pointer<Db::Type>> found;
    const Rc::Pointer<Db::TypeTable> types = database.getTypeTable();
    // The class is compared too, because a name alone does not tell a struct from a union or an
    // enum.
    for (auto at = types->begin(); !(at == types->end()); ++at)
        if (at->getKind() == typeClass && textOf(at->getName()) == name)
            found.push_back(types->getType(at->getId()));
    return found;
}

// A struct's or union's members as "name type condition" (fields as
// "name type" when the condition is not looked at).
Lines membersOf(const Rc::Pointer<Db::Type>& type, bool conditions = true)
{
    Lines members;
    // A null type is reported as a test failure and gives an empty list, so the caller's
    // comparison fails as well instead of the test crashing.
    if (!type) {
        ADD_FAILURE() << "no type";
        return members;
    }
    // No member count is asked for: the loop runs until getFieldAt gives null, which marks the end
    // of the members.
    for (std::size_t index = 0;; ++index) {
        const Rc::Pointer<Db::Field> field = type->getFieldAt(index);
        if (!field)
            break;
        // Names may contain spaces, as in "Battery Low 2000002 300", so callers that take a line
        // apart have to split it from the right or know that the name is one word.
        std::string line = textOf(field->getName()) + " " + std::to_string(field->getTypeId());
        if (conditions) {
            line += ' ';
            line += std::to_string(field->getCondition());
        }
        members.push_back(line);
    }
    return members;
}

std::string warning(const std::string& title, const std::string& detail, const std::string& location)
{
    // The layout is title, indented detail, indented location. The tests compare whole outputs, so
    // the three blanks and the line ends matter.
    return "Warning: " + title + "\n   " + detail + "\n   " + location + "\n";
}

// What a failed item writes to standard output, with why ("<folder>": the
// legacy folder).
std::string failedItem(const std::string& identifier, const std::string& why)
{
    // The identifier is passed as eight hexadecimal digits: event 301 is 0x12D and appears as
    // "0000012D". The text serves twice, first as the title of the warning and then as a line of
    // its own, and its own line end leaves an empty line inside the warning.
    const std::string text = "Error: Import 0x" + identifier + " failed.\n";
    return warning(text, why, "ImportVelb(4117) : ImportVelkDb::ImportVelb::importVelbSingleEntity") + text;
}

// Why an item of itemFile named name failed that Diag.txt has no entity for.
std::string noEntity(const std::string& itemFile, const std::string& name)
{
    // The item was found in its own file here, but the second lookup, by name and kind in
    // Diag.txt, gave nothing.
    return itemFile + " in <folder> holds it as \"" + name + "\", but Diag.txt there has no row named \"" + name +
           "\" of its kind, which its import needs";
}

// Printed once for each item that was imported with a struct, so two such items give it twice. An
// item whose entity has no struct returns 0 without it.
const char* const success = "\nDiag Struct Import Success.\n";

// What an item that its table holds already writes to standard output,
// with the line of its location as withoutLines gives it.
std::string presentItem(const std::string& table, const std::string& identifier)
{
    // A duplicate gives two messages: one from the inner step that met the existing row, then the
    // general failure of the item.
    return warning("Item already present", table + " already holds 0x" + identifier,
                   "src/ImportVelkDb/ImportVelbSingle.cpp(N) : ImportVelkDb::ImportVelb::importSingleEntity") +
           failedItem(identifier, "the output holds it already");
}

// -- Runs into a new file ---------------------------------------------------

TEST(ImportVelbSingle, TwoRunsAddALogItemAndThenAnEventToOneFile)
{
    // The second run uses a new importer on the file the first one wrote, so ids, categories and
    // types must continue from what is stored and not start again.
    const LegacyDirectory legacy(fixtureFiles);
    const ScratchDirectory target;
    const fs::path output = target.path() / "out.db";

    const ItemRun first = runItems(legacy.path(), output, {{logItem, 0x1098}});
    EXPECT_EQ(first.results, std::vector<int>{0});
    EXPECT_TRUE(first.finished);
    // The fixture lacks files the converter reads, which the load tells.
    EXPECT_EQ(Testing::withoutMessagesOf(first.out, "ImportVelkDb::ImportVelb::loadLegacyDirectory"), "\nDiag Struct Import Success.\n");
    EXPECT_EQ(first.errors, "");
    const ItemRun second = runItems(legacy.path(), output, {{event, 300}});
    EXPECT_EQ(second.results, std::vector<int>{0});
    EXPECT_TRUE(second.finished);
    EXPECT_EQ(Testing::withoutMessagesOf(second.out, "ImportVelkDb::ImportVelb::loadLegacyDirectory"), success);
    EXPECT_EQ(second.errors, "");
    // Nothing but the output may remain in the folder, so the staged file of either run must be
    // gone by now.
    EXPECT_EQ(Testing::entriesOf(target.path()), std::set<std::string>{"out.db"});

    const Rc::Pointer<Diag::Db::Database> database = Testing::reopen(output);
    // The record keeps the item's category chain, made on the way.
    EXPECT_EQ(rowsOf(database->getLogsTable()), Lines{"4248 Radio Report 2000003 2000001"});
    // The ids run on across the two runs: the first used categories 2000001 to 2000003 and type
    // 2000001, so the event gets category 2000004 and type 2000002.
    EXPECT_EQ(rowsOf(database->getEventsTable()), Lines{"300 Battery Low 2000004 2000002"});
    const Rc::Pointer<Db::CategoryTable> categories = database->getCategoryTable();
    Lines chain;
    // Each line is the parent id and the name. The parent of Top and of Power lies in the 1000000
    // range because the legacy roots Logs and Events are not made anew as 2000000 categories; only
    // the levels below them are.
    for (std::int32_t id = 2000001; id <= 2000004; ++id) {
        const Db::CategoryRecord record = categories->find(id)->getRecord();
        chain.push_back(std::to_string(record.parent) + " " + textOf(record.name));
    }
    EXPECT_EQ(chain, (Lines{"1000001 Top", "2000001 Middle", "2000002 Leaf", "1000002 Power"}));

    // The enum of two fields, once, in the application range.
    const std::vector<Rc::Pointer<Db::Type>> modes = typesNamed(*database, "Mode", Db::TYPE_CLASS_ENUM);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0]->getId(), 1000009);
    EXPECT_EQ(modes[0]->getRecord().categoryId, 2);

    const Rc::Pointer<Db::Type> log = database->getTypeTable()->getType(2000001);
    ASSERT_TRUE(log);
    EXPECT_EQ(textOf(log->getName()), "Radio Report");
    EXPECT_EQ(log->getKind(), Db::TYPE_CLASS_STRUCT);
    // Struct 100 lists fields 1, 2 and 4 in that order. Fields 1 and 4 both refer to enum 20, so
    // both must carry the one id checked above.
    EXPECT_EQ(membersOf(log, false), (Lines{"Mode 1000009", "Count 6", "Backup Mode 1000009"}));
    const Rc::Pointer<Db::Type> battery = database->getTypeTable()->getType(2000002);
    ASSERT_TRUE(battery);
    EXPECT_EQ(textOf(battery->getName()), "Battery Low");
    EXPECT_EQ(membersOf(battery, false), Lines{"Level 5"});

    // The event joined a union of its own: no struct refers to it.
    const std::vector<Rc::Pointer<Db::Type>> payloads = typesNamed(*database, "EventPayload", Db::TYPE_CLASS_UNION);
    ASSERT_EQ(payloads.size(), 1u);
    // The condition of a union member is the identifier of the item, here event 300, and its type
    // is the struct checked just before.
    EXPECT_EQ(membersOf(payloads[0]), Lines{"Battery Low 2000002 300"});
    EXPECT_TRUE(typesNamed(*database, "EventRecord", Db::TYPE_CLASS_STRUCT).empty());
}

// Runs each case against its own fixture folder and an output that does not exist yet, and
// compares the results and the complete text on both streams. Cases with two items show what the
// first leaves behind for the second within one importer.
TEST(ImportVelbSingle, OutcomesOfSingleItems)
{
    const struct {
        const char* what;
        Items items;
        std::vector<int> results;
        std::string out;
        std::string errors;
    } cases[] = {
        {"an unknown identifier", {{logItem, 0x2000}}, {1},
         failedItem("00002000", "<folder> does not hold it: LogItem.txt has no row of that id"), ""},
        {"an unknown event", {{event, 301}}, {1},
         failedItem("0000012D", "<folder> does not hold it: EventID.txt has no row of that id"), ""},
        {"an item whose name no entity has", {{logItem, 0x109A}}, {1},
         failedItem("0000109A", noEntity("LogItem.txt", "Nameless")), ""},
        {"a response whose name only a request entity has", {{response, 7}}, {1},
         failedItem("00000007", noEntity("DiagResponse.txt", "Lonely")), ""},
        {"an entity without struct", {{logItem, 0x1099}}, {0}, "", ""},
        {"the HULM response", {{response, 8}}, {0}, success, ""},
        {"one request twice", {{request, 5}, {request, 5}}, {0, 1},
         success + presentItem("tblRequests", "00000005"), ""},
        {"a subsystem-62 item", {{subsysRequest, 62 << 16 | 1}}, {0}, success, ""},
        {"a response and the request of its name", {{response, 5}, {request, 5}}, {0, 0},
         std::string(success) + success, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LegacyDirectory legacy(fixtureFiles);
        const ScratchDirectory target;
        const ItemRun run = runItems(legacy.path(), target.path() / "out.db", c.items);
        EXPECT_EQ(run.results, c.results);
        // The expected texts are written before the legacy folder exists, so they hold a
        // placeholder. It is replaced, over its length of 8 characters, by the folder's name as
        // the importer shows it.
        std::string out = c.out;
        const std::string folder = ImportVelkDb::shownPath(Testing::pathOf(legacy.path()));
        for (std::size_t at = out.find("<folder>"); at != std::string::npos; at = out.find("<folder>", at))
            out.replace(at, 8, folder);
        // Two things are taken out before comparing: the messages about files the fixture lacks,
        // and the source line numbers in locations of ImportVelbSingle.cpp, which would otherwise
        // break the test with any edit there.
        EXPECT_EQ(Testing::withoutLines(Testing::withoutMessagesOf(run.out, "ImportVelkDb::ImportVelb::loadLegacyDirectory"),
                                        "src/ImportVelkDb/ImportVelbSingle.cpp"),
                  out);
        EXPECT_EQ(run.errors, c.errors);
        // Holds for the failing cases too, since a refused item does not spoil the run.
        EXPECT_TRUE(run.finished);
    }
}

// Looks at what mixed successes and failures leave in the file: rows, type references and union
// members. The order of the items matters, because the rows are read back in storage order and the
// checks below pick them by index.
TEST(ImportVelbSingle, TheRecordsAndUnionsOfTheOutcomes)
{
    const LegacyDirectory legacy(fixtureFiles);
    const ScratchDirectory target;
    // A subsystem identifier holds the subsystem in the bits from 16 up and the command below
    // them: 18 << 16 | 4 is 1179652 and stands for the fixture key "18,4".
    const ItemRun run = runItems(legacy.path(), target.path() / "out.db",
                                 {{response, 8}, {request, 5}, {request, 5}, {response, 5}, {response, 7},
                                  {subsysRequest, 62 << 16 | 1}, {subsysRequest, 18 << 16 | 4}});
    // The two failures are the repeated request 5 and response 7, whose name has an entity only as
    // a request.
    EXPECT_EQ(run.results, (std::vector<int>{0, 0, 1, 0, 1, 0, 0}));
    const Rc::Pointer<Diag::Db::Database> database = Testing::reopen(target.path() / "out.db");

    // The HULM response keeps its own name; the request and the response
    // of one name each have their own type; the lonely response has none.
    const Lines responses = rowsOf(database->getResponsesTable());
    // Three rows, although one of the three response imports failed: response 7 was stored before
    // its entity was looked for, and its row stays without a type.
    ASSERT_EQ(responses.size(), 3u);
    EXPECT_EQ(responses[0].substr(0, responses[0].rfind(' ')), "8 Get HULM State/Status Snapshot Response 1000006");
    const Lines requests = rowsOf(database->getRequestsTable());
    ASSERT_EQ(requests.size(), 1u);
    // The text from the last blank on is the type id. Request 5 and response 5 are both named
    // Status but have different structs, 101 and 102, so a lookup by name alone would wrongly give
    // them one type.
    EXPECT_NE(requests[0].substr(requests[0].rfind(' ')), responses[1].substr(responses[1].rfind(' ')));
    EXPECT_EQ(responses[2], "7 Lonely 1000006 -");

    // One member per item, twice imported or not.
    const std::vector<Rc::Pointer<Db::Type>> requestUnion =
        typesNamed(*database, "Diagnostic Request", Db::TYPE_CLASS_UNION);
    ASSERT_EQ(requestUnion.size(), 1u);
    // The member's type id is taken from the request row itself, so this also checks that row and
    // union point to the same struct. The condition is the request's identifier, 5.
    EXPECT_EQ(membersOf(requestUnion[0]), Lines{"Status " + requests[0].substr(requests[0].rfind(' ') + 1) + " 5"});
    const std::vector<Rc::Pointer<Db::Type>> responseUnion =
        typesNamed(*database, "Diagnostic Response", Db::TYPE_CLASS_UNION);
    ASSERT_EQ(responseUnion.size(), 1u);
    // Responses 8 and 5 are members; response 7 has no type and so nothing to add.
    EXPECT_EQ(membersOf(responseUnion[0]).size(), 2u);

    // Subsystem 62 joined nothing; 18 got a struct of its own.
    const std::vector<Rc::Pointer<Db::Type>> dispatch =
        typesNamed(*database, "Subsystem Request", Db::TYPE_CLASS_UNION);
    ASSERT_EQ(dispatch.size(), 1u);
    const Lines dispatchMembers = membersOf(dispatch[0]);
    ASSERT_EQ(dispatchMembers.size(), 1u);
    // The name "Sensor/Read" is split at the slash: the first part names the dispatch member,
    // under condition 18, and the second part names the payload member, under condition 4.
    EXPECT_EQ(dispatchMembers[0].substr(0, 7), "Sensor ");
    EXPECT_EQ(dispatchMembers[0].substr(dispatchMembers[0].rfind(' ')), " 18");
    const Rc::Pointer<Db::Type> sensor = dispatch[0]->getFieldAt(0)->getType();
    ASSERT_TRUE(sensor);
    EXPECT_EQ(textOf(sensor->getName()), "Sensor Subsystem");
    // A subsystem struct has two fields: the command first, then a union that the command selects
    // from. The tests reach the payload as field 1 for that reason.
    EXPECT_EQ(membersOf(sensor, false), (Lines{"cmd 6", "Sensor " + std::to_string(sensor->getFieldAt(1)->getTypeId())}));
    const Lines payload = membersOf(sensor->getFieldAt(1)->getType());
    ASSERT_EQ(payload.size(), 1u);
    EXPECT_EQ(payload[0].substr(0, 5), "Read ");
    EXPECT_EQ(payload[0].substr(payload[0].rfind(' ')), " 4");
}

// A legacy folder that does not exist makes each item fail with 1 and leaves no output file. The
// error is expected once for the two items, not once per item.
TEST(ImportVelbSingle, AMissingLegacyDirectoryImportsNothing)
{
    const ScratchDirectory scratch;
    const ScratchDirectory target;
    const ItemRun run =
        runItems(scratch.path() / "absent", target.path() / "out.db", {{logItem, 0x1098}, {event, 300}});
    EXPECT_EQ(run.results, (std::vector<int>{1, 1}));
    EXPECT_FALSE(run.finished);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.errors, "Legacy database directory not found: " + scratch.file("absent") + "\n");
    EXPECT_TRUE(fs::is_empty(target.path()));
}

// The legacy data is loaded with the first item and kept for the rest of the importer's life. The
// second call names a folder that does not exist, and event 300 is still found in the data of the
// first.
TEST(ImportVelbSingle, TheSecondIdentifiersDirectoryIsNotRead)
{
    const LegacyDirectory legacy(fixtureFiles);
    const ScratchDirectory other;
    const ScratchDirectory target;
    Testing::StreamCapture out(std::cout);
    Testing::StreamCapture errors(std::cerr);
    ImportVelb importer(nullptr);
    const System::Path output = Testing::pathOf(target.path() / "out.db");
    EXPECT_EQ(importer.importVelbSingleEntity(output, Testing::pathOf(legacy.path()), logItem, 0x1098), 0);
    EXPECT_EQ(importer.importVelbSingleEntity(output, Testing::pathOf(other.path() / "absent"), event, 300), 0);
    EXPECT_TRUE(importer.finish());
    EXPECT_EQ(errors.text(), "");
}

// -- The copy of an existing output -------------------------------------------

// An importer that shows where it stages its output.
class StagingImporter : public ImportVelb {
public:
    StagingImporter() : ImportVelb(nullptr) {}
    // The pointer stays owned by the importer, so it may be used only while the importer lives and
    // still holds its staged output. Without one it is null.
    const FilePublish::StagedOutput* staged() const { return m_pStagedOutput.get(); }
};

// Compares the bytes of the output before the import, after the item and after finish: the change
// must show only after finish. The rows at the end prove that the log item of the earlier run was
// carried over into the new file.
TEST(ImportVelbSingle, AnExistingOutputChangesOnlyWhenFinished)
{
    const LegacyDirectory legacy(fixtureFiles);
    const ScratchDirectory target;
    const fs::path output = target.path() / "out.db";
    ASSERT_EQ(runItems(legacy.path(), output, {{logItem, 0x1098}}).results, std::vector<int>{0});
    const std::string before = target.read("out.db");

    Testing::StreamCapture out(std::cout);
    {
        StagingImporter importer;
        ASSERT_EQ(importer.importVelbSingleEntity(Testing::pathOf(output), Testing::pathOf(legacy.path()), event, 300),
                  0);
        // The item has been imported at this point, but only into the staged copy.
        EXPECT_EQ(target.read("out.db"), before);
        ASSERT_TRUE(importer.finish());
    }
    EXPECT_NE(target.read("out.db"), before);
    EXPECT_EQ(Testing::entriesOf(target.path()), std::set<std::string>{"out.db"});
    const Rc::Pointer<Diag::Db::Database> database = Testing::reopen(output);
    EXPECT_EQ(rowsOf(database->getLogsTable()).size(), 1u);
    EXPECT_EQ(rowsOf(database->getEventsTable()).size(), 1u);
}

// Makes publishing fail by deleting the staged file and expects finish to throw, with the old
// output still there byte for byte and no other file beside it.
TEST(ImportVelbSingle, AFailedFinishLeavesTheOutputAsItWas)
{
    const LegacyDirectory legacy(fixtureFiles);
    const ScratchDirectory target;
    const fs::path output = target.path() / "out.db";
    ASSERT_EQ(runItems(legacy.path(), output, {{logItem, 0x1098}}).results, std::vector<int>{0});
    const std::string before = target.read("out.db");

    Testing::StreamCapture out(std::cout);
    {
        StagingImporter importer;
        ASSERT_EQ(importer.importVelbSingleEntity(Testing::pathOf(output), Testing::pathOf(legacy.path()), event, 300),
                  0);
        // The staged file cannot be published once its name is gone.
        ASSERT_TRUE(fs::remove(System::hostFileName(importer.staged()->path())));
        // The failure comes as an exception and not as a false result, so a caller that only tests
        // the return value would miss it.
        EXPECT_ANY_THROW(importer.finish());
    }
    EXPECT_EQ(target.read("out.db"), before);
    EXPECT_EQ(Testing::entriesOf(target.path()), std::set<std::string>{"out.db"});
}

// -- Adding to a file of a full conversion ------------------------------------

// Runs in another working directory and goes back, whatever happens.
class WorkingDirectory {
public:
    // The previous directory is recorded before the change. If the change throws, the object never
    // comes to exist and the process is still where it was.
    explicit WorkingDirectory(const fs::path& directory) : m_previous(fs::current_path())
    {
        fs::current_path(directory);
    }
    ~WorkingDirectory() { fs::current_path(m_previous); }
    // A copy would go back to the old directory when it is destroyed, while the original is still
    // meant to hold the new one.
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    fs::path m_previous; // where the test ran before
};

// A database that record structs bind, without subsystem 19.
std::map<std::string, Testing::LegacyLines> vendorFiles()
{
    // Request 75 and response 75 have no row in Diag.txt, yet the full conversion makes them
    // members of the two diagnostic unions, where the test expects them as "Subsystem 75" and
    // "Subsystem Reply 75".
    return {
        {"Field.txt", {"1^\"Count\"^16^0^4^0^-1^0", "2^\"Level\"^8^0^2^0^-1^0"}},
        {"Struct.txt",
         {"100^0^0^1^\"\"^-1^0^\"\"", "101^0^0^2^\"\"^-1^0^\"\"", "102^0^0^1^\"\"^-1^0^\"\"",
          "103^0^0^2^\"\"^-1^0^\"\"", "104^0^0^1^\"\"^-1^0^\"\""}},
        {"Diag.txt",
         {"0^\"5\"^\"Status\"^100^-1^0", "1^\"5\"^\"Status Reply\"^101^-1^0", "4^\"300\"^\"Battery Low\"^102^-1^0",
          "2^\"18,4\"^\"Sensor/Read\"^103^-1^0", "3^\"18,4\"^\"Sensor/Read Reply\"^104^-1^0"}},
        {"LogItem.txt", {"0x1FFB^\"Event\"^\"1\"^-1", "0x1FEA^\"Request\"^\"1\"^-1", "0x1FF0^\"Response\"^\"1\"^-1"}},
        {"EventID.txt", {"300^\"Battery Low\"^\"1\"^-1"}},
        {"DiagRequest.txt", {"5^\"Status\"^\"1\"", "75^\"Subsystem\"^\"1\""}},
        {"DiagResponse.txt", {"5^\"Status Reply\"^\"1\"", "75^\"Subsystem Reply\"^\"1\""}},
        {"SubsysRequest.txt", {"18^4^\"Sensor/Read\"^\"1\""}},
        {"SubsysResponse.txt", {"18^4^\"Sensor/Read Reply\"^\"1\""}},
        {"LogCategory.txt", {"1^\"Logs\"^-1^-1"}},
        {"EventCategory.txt", {"1^\"Events\"^-1^-1"}},
        {"DiagReqCategory.txt", {"1^\"Requests\"^-1^-1"}},
        {"DiagRspCategory.txt", {"1^\"Responses\"^-1^-1"}},
        {"SubsysReqCategory.txt", {"1^\"Subsystem requests\"^-1^-1"}},
        {"SubsysRspCategory.txt", {"1^\"Subsystem responses\"^-1^-1"}},
    };
}

// The same with a request, a response, an event and two subsystem requests
// more: one of subsystem 18, one of subsystem 19.
std::map<std::string, Testing::LegacyLines> grownVendorFiles()
{
    // Starts from a copy of the smaller set and only appends, so the existing rows keep their ids
    // and order and the new structs take the unused ids 105 to 109.
    std::map<std::string, Testing::LegacyLines> files = vendorFiles();
    const auto add = [&files](const std::string& file, std::vector<std::string> lines) {
        files[file].insert(files[file].end(), lines.begin(), lines.end());
    };
    add("Struct.txt", {"105^0^0^2^\"\"^-1^0^\"\"", "106^0^0^1^\"\"^-1^0^\"\"", "107^0^0^2^\"\"^-1^0^\"\"",
                       "108^0^0^1^\"\"^-1^0^\"\"", "109^0^0^2^\"\"^-1^0^\"\""});
    add("Diag.txt", {"0^\"6\"^\"Reset\"^105^-1^0", "1^\"6\"^\"Reset Reply\"^106^-1^0", "4^\"301\"^\"Charger\"^107^-1^0",
                     "2^\"18,5\"^\"Sensor/Calibrate\"^108^-1^0", "2^\"19,2\"^\"Radio/Tune\"^109^-1^0"});
    add("EventID.txt", {"301^\"Charger\"^\"1\"^-1"});
    add("DiagRequest.txt", {"6^\"Reset\"^\"1\""});
    add("DiagResponse.txt", {"6^\"Reset Reply\"^\"1\""});
    add("SubsysRequest.txt", {"18^5^\"Sensor/Calibrate\"^\"1\"", "19^2^\"Radio/Tune\"^\"1\""});
    return files;
}

// The union of that name, its members as "name condition".
Lines unionMembers(Diag::Db::Database& database, const std::string& name)
{
    const std::vector<Rc::Pointer<Db::Type>> unions = typesNamed(database, name, Db::TYPE_CLASS_UNION);
    // Exactly one union must carry the name. None or a duplicate is reported with the number
    // found, and the empty list makes the caller's comparison fail too.
    if (unions.size() != 1u) {
        ADD_FAILURE() << unions.size() << " unions " << name;
        return {};
    }
    Lines members;
    for (const std::string& member : membersOf(unions[0])) {
        // Finds the blank in front of the type id by searching again from just before the last
        // blank. In "Battery Low 2000002 300" the blanks are at 19 and 11, so the first 11
        // characters and the rest from 19 on give "Battery Low 300".
        const std::size_t type = member.rfind(' ', member.rfind(' ') - 1);
        members.push_back(member.substr(0, type) + member.substr(member.rfind(' ')));
    }
    return members;
}

// The members of the payload union of a dispatch member's struct.
Lines payloadMembers(Diag::Db::Database& database, const std::string& dispatch, std::size_t index)
{
    const std::vector<Rc::Pointer<Db::Type>> unions = typesNamed(database, dispatch, Db::TYPE_CLASS_UNION);
    // Checks the member and its type before they are used, so an index past the end becomes a
    // reported failure instead of a null access.
    if (unions.size() != 1u || !unions[0]->getFieldAt(index) || !unions[0]->getFieldAt(index)->getType()) {
        ADD_FAILURE() << "no dispatch member " << index;
        return {};
    }
    const Rc::Pointer<Db::Type> subsystem = unions[0]->getFieldAt(index)->getType();
    // The struct's name comes first in the result, followed by the payload members. The type id is
    // cut out from the first blank to the last, which works because the payload names used here
    // are single words.
    Lines members{textOf(subsystem->getName())};
    for (const std::string& member : membersOf(subsystem->getFieldAt(1)->getType()))
        members.push_back(member.substr(0, member.find(' ')) + member.substr(member.rfind(' ')));
    return members;
}

// Converts a whole legacy folder first, then imports five further items into the result from a
// folder that holds the old and the new rows. The items must extend the unions and structs the
// conversion made, at their end, and must not create a second set beside them.
TEST(ImportVelbSingle, ItemsJoinTheUnionsOfAFullConversion)
{
    const ScratchDirectory scratch;
    const LegacyDirectory grown(grownVendorFiles());
    const fs::path output = scratch.path() / "out.db";
    {
        // The conversion below names its source by the relative path VendorDb, so the test has to
        // run inside the scratch folder. The block ends that before the folder is removed at the
        // end of the test.
        const WorkingDirectory inScratch(scratch.path());
        const LegacyDirectory vendor(vendorFiles());
        fs::create_directory(scratch.path() / "VendorDb");
        for (const auto& entry : fs::directory_iterator(vendor.path()))
            fs::copy_file(entry.path(), scratch.path() / "VendorDb" / entry.path().filename());
        const Testing::Conversion conversion = Testing::convert("VendorDb", output);
        ASSERT_EQ(conversion.result, 0);
        ASSERT_EQ(conversion.errors, "");
    }
    // Kept to show later that the struct of subsystem 18 was extended in place: its dispatch
    // member must still have the same type id after the import.
    std::int32_t sensorBefore = 0;
    {
        const Rc::Pointer<Diag::Db::Database> database = Testing::reopen(output);
        EXPECT_EQ(unionMembers(*database, "Diagnostic Request"), (Lines{"Status 5", "Subsystem 75"}));
        EXPECT_EQ(unionMembers(*database, "Subsystem Request"), Lines{"Sensor 18"});
        sensorBefore = typesNamed(*database, "Subsystem Request", Db::TYPE_CLASS_UNION).at(0)->getFieldAt(0)->getTypeId();
    }

    const ItemRun run = runItems(grown.path(), output,
                                 {{request, 6}, {response, 6}, {event, 301}, {subsysRequest, 18 << 16 | 5},
                                  {subsysRequest, 19 << 16 | 2}});
    EXPECT_EQ(run.results, (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.errors, "");

    const Rc::Pointer<Diag::Db::Database> database = Testing::reopen(output);
    EXPECT_EQ(unionMembers(*database, "Diagnostic Request"), (Lines{"Status 5", "Subsystem 75", "Reset 6"}));
    EXPECT_EQ(unionMembers(*database, "Diagnostic Response"),
              (Lines{"Status Reply 5", "Subsystem Reply 75", "Reset Reply 6"}));
    EXPECT_EQ(unionMembers(*database, "EventPayload"), (Lines{"Battery Low 300", "Charger 301"}));
    // Subsystem 18 grew inside its struct; 19 got a struct of the full
    // conversion's shape, chosen by 19 and 62.
    EXPECT_EQ(unionMembers(*database, "Subsystem Request"), (Lines{"Sensor 18", "Radio 19", "Radio 62"}));
    // Calibrate follows Read in the payload of the existing struct, so the new command was added
    // there and the old one kept its place.
    EXPECT_EQ(payloadMembers(*database, "Subsystem Request", 0), (Lines{"Sensor Subsystem", "Read 4", "Calibrate 5"}));
    EXPECT_EQ(payloadMembers(*database, "Subsystem Request", 1), (Lines{"Radio Subsystem", "Tune 2"}));
    // The members for 19 and 62 lead to a struct of the same name and content, although the
    // imported item names only subsystem 19.
    EXPECT_EQ(payloadMembers(*database, "Subsystem Request", 2), (Lines{"Radio Subsystem", "Tune 2"}));
    const Rc::Pointer<Db::Type> radio = typesNamed(*database, "Radio Subsystem", Db::TYPE_CLASS_STRUCT).at(0);
    EXPECT_EQ(textOf(radio->getFieldAt(1)->getName()), "Radio");
    EXPECT_EQ(typesNamed(*database, "Subsystem Request", Db::TYPE_CLASS_UNION).at(0)->getFieldAt(0)->getTypeId(),
              sensorBefore);
    // No subsystem response was imported, so this union must look just as the conversion left it.
    EXPECT_EQ(unionMembers(*database, "Subsystem Response"), Lines{"Sensor 18"});
}

// -- The member adders --------------------------------------------------------

// An importer whose adders a test calls on rows it writes itself.
class MemberAdding : public ImportVelb {
public:
    using ImportVelb::addSubsystemReqRspMember;
    using ImportVelb::addTableUnionMember;
    using ImportVelb::ImportVelb;

    // A committed struct of that name; its id.
    std::int32_t committedStruct(const std::string& name)
    {
        // Needs an importer that already has its database, since the type is created in it. The id
        // is read after the commit, when the struct is stored and the adders can find it by that
        // id.
        const Rc::Pointer<Db::Type> type = Rc::Heap<Db::Type>::create(Rc::Pointer<Db::Database>(m_pDiagDb));
        type->setKind(Db::TYPE_CLASS_STRUCT);
        type->setName(ImportVelkDb::storedNameUtf8(name));
        type->addField(Db::Field::create(ImportVelkDb::storedNameUtf8("x"), 5));
        EXPECT_TRUE(type->commit());
        return type->getId();
    }

    // Writes a row straight into a table, bypassing the import, so a test can set up states such
    // as a row whose type id is not stored. The type id is not checked here.
    void insertRow(const Rc::Pointer<Db::Table>& table, std::int32_t id, const std::string& name, std::int32_t typeId)
    {
        // The braces zero the fields that are not set below; category and description are set to
        // none explicitly, as the row refers to neither.
        Diag::Db::EntityRecord record{};
        record.id = id;
        record.name = ImportVelkDb::storedNameUtf8(name);
        record.typeId = typeId;
        record.categoryId = none;
        record.descId = none;
        EXPECT_TRUE(table->insertRecord(&record, 2208).second);
    }
};

// Calls the adders with rows that are wrong in one way at a time. A refusal must return false and
// leave no empty union behind, while adding a member that is already there counts as success and
// changes nothing.
TEST(ImportVelbSingle, TheAddersRefuseWhatTheyCannotAddAndAddNothingTwice)
{
    const ScratchDirectory target;
    MemberAdding importer(Testing::created(target.path() / "out.db"));
    const Diag::Db::Database& database = *importer.getDiagDatabase();
    const ImportVelkDb::StoredNameText unionName = ImportVelkDb::storedNameUtf8("Diagnostic Request");

    const std::int32_t first = importer.committedStruct("First");
    const std::int32_t second = importer.committedStruct("Second");
    importer.insertRow(database.getRequestsTable(), 5, "First", first);
    // Row 6 refers to a type id that is not in the type table, which sets up the second refusal
    // below.
    importer.insertRow(database.getRequestsTable(), 6, "Unstored", 2000999);
    // No row names the type, or the type is not stored: no union is made.
    EXPECT_FALSE(importer.addTableUnionMember(database.getRequestsTable(), unionName, second));
    EXPECT_FALSE(importer.addTableUnionMember(database.getRequestsTable(), unionName, 2000999));
    EXPECT_FALSE(importer.findUnionByName(unionName));

    EXPECT_TRUE(importer.addTableUnionMember(database.getRequestsTable(), unionName, first));
    // The repeat returns true as well; that it added nothing shows in the member list below, which
    // has a single entry.
    EXPECT_TRUE(importer.addTableUnionMember(database.getRequestsTable(), unionName, first));
    // Another type under the taken condition stays out.
    importer.insertRow(database.getResponsesTable(), 5, "Second", second);
    // Request 5 already holds condition 5 in this union, and response 5 would bring the struct
    // Second under the same condition. The adder refuses, because one condition can select only
    // one member.
    EXPECT_FALSE(importer.addTableUnionMember(database.getResponsesTable(), unionName, second));
    EXPECT_EQ(membersOf(importer.findUnionByName(unionName)), Lines{"First " + std::to_string(first) + " 5"});

    // Subsystem items: no row of the type's name, a row without a type.
    const ImportVelkDb::StoredNameText dispatchName = ImportVelkDb::storedNameUtf8("Subsystem Request");
    const Rc::Pointer<Db::Type> plain = database.getTypeTable()->getType(first);
    EXPECT_FALSE(importer.addSubsystemReqRspMember(dispatchName, database.getSubsystemRequestsTable(), plain));
    importer.insertRow(database.getSubsystemRequestsTable(), 18 << 16 | 4, "First", none);
    EXPECT_FALSE(importer.addSubsystemReqRspMember(dispatchName, database.getSubsystemRequestsTable(), plain));
    // Both refusals came before the dispatch union was created, so there is still none of that
    // name.
    EXPECT_FALSE(importer.findUnionByName(dispatchName));
    EXPECT_TRUE(importer.finish());
}

} // namespace
