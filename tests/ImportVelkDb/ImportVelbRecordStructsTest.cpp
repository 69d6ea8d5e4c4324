/*
 * Checks the types that ImportVelb builds for the event, request and response log records, and the
 * rows they depend on. The conversion tests write the legacy files of vendorFiles, convert them in
 * a child process through ConvertedThere and open the output through Stored, which turns struct
 * fields and union members into lines that are compared as a whole. The last tests call the
 * importer's steps directly, so that types and rows can be set up or changed between them.
 * Expected type ids come from one running counter, so adding or dropping a payload type in the
 * fixture shifts the ids compared further down.
 */
#include "ImportVelkDb/ImportVelb.h"

#include "Bit/Buffer.h"
#include "Db/Schema/Field.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/Table.h"
#include "Db/Tables/TypeTable.h"
#include "Db/View/ContextFrame.h"
#include "Db/View/Record.h"
#include "Diag/Db/EntityRecord.h"
#include "Lang/BufferCast.h"
#include "Rc/Heap.h"
#include "Support/StoredIds.h"

#include "ConversionFixture.h"
#include "Support/ChildProcess.h"
#include "Support/PublishedMessages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ImportVelkDb::ImportVelb;
using Testing::LegacyDirectory;
using Testing::ScratchDirectory;
using Testing::textOf;

using Files = std::map<std::string, Testing::LegacyLines>;
using Lines = std::vector<std::string>;

using Testing::none;

// The tests search the child's standard output for this exact line, the number in brackets
// included, so it has to change together with the importer's trace.
const char* const eventTrace = "ImportVelb(1134) : ImportVelkDb::ImportVelb::createEventStruct\n";
// Each run of createDiagReqRspStruct prints this line, so a qualifying conversion shows it for the
// responses and again for the requests.
const char* const packetTrace = "ImportVelb(771) : ImportVelkDb::ImportVelb::createDiagReqRspStruct\n";

// A legacy database with the three log items of the record structs, events,
// requests and responses with and without payload, the dispatch request 75
// and request 19 (which gets the alias 62), subsystem items of 19, 62 and
// 18, one named without "/", and payload types named like the unions.
Files vendorFiles()
{
    // The key is the name of a legacy file and the value its rows. A test can replace one file by
    // assigning to its key and leave the others as they are.
    Files files;
    // Category 1 is a legacy root, with -1 as its parent, and 2 lies below it. The log items sit
    // in 2, so an untouched row shows the category 2000001 while a rewritten one shows the root
    // 1000001.
    files["LogCategory.txt"] = {"1^\"Logs\"^-1^-1", "2^\"Packets\"^-1^1"};
    // The codes are the log ids used below: 0x1FFB is 8187, 0x1FEA is 8170 and 0x1FF0 is 8176. The
    // marker "Internal - " sets flag 1 on 8187, so a row rewritten with flags 0 can be told from
    // the one the table records gave.
    files["LogItem.txt"] = {"0x1FFB^\"Internal - Event Log\"^\"2\"^0", "0x1FEA^\"Request Log\"^\"2\"^0",
                            "0x1FF0^\"Response Log\"^\"2\"^0"};
    files["Field.txt"] = {"1^\"Level\"^8^0^2^0^-1^0"};
    // One struct per entity, so that every payload type is named after its item.
    Testing::LegacyLines structs;
    // The ids 100 to 111 serve the twelve rows of Diag.txt. Their payload types use up 2000001 to
    // 2000012, which is why the Event type is expected at 2000013.
    for (int id = 100; id <= 111; ++id)
        structs.push_back(std::to_string(id) + "^0^0^1^\"level\"^-1^0^\"\"");
    files["Struct.txt"] = structs;
    // Event 301 has no row in Diag.txt and so stays without a type, the case of an item that must
    // not become a union member.
    files["EventID.txt"] = {"300^\"Power Up\"^\"9\"^-1", "301^\"No Payload\"^\"9\"^-1",
                            "302^\"EventPayload\"^\"9\"^-1"};
    // Request 13 has no row in Diag.txt either. Request 20 bears the name of the union it belongs
    // to, which checks that struct and union are told apart by kind and not by name.
    files["DiagRequest.txt"] = {"12^\"Status\"^\"9\"", "13^\"Typeless\"^\"9\"", "19^\"Nineteen\"^\"9\"",
                                "20^\"Diagnostic Request\"^\"9\"", "75^\"Dispatch\"^\"9\""};
    files["DiagResponse.txt"] = {"12^\"Status Reply\"^\"9\"", "75^\"Dispatch Reply\"^\"9\""};
    // The first two columns are the subsystem and the command. Row 62/3 belongs to the alias
    // subsystem and has to give way to the commands of 19, and 18/5 has no payload type.
    files["SubsysRequest.txt"] = {"19^1^\"Alpha/Read\"^\"9\"", "19^2^\"Alpha/Write\"^\"9\"",
                                  "62^3^\"Ghost/Read\"^\"9\"", "18^4^\"Sensor\"^\"9\"", "18^5^\"Sensor/Idle\"^\"9\""};
    files["SubsysResponse.txt"] = {"19^1^\"Alpha/Read Reply\"^\"9\""};
    // The first column is the kind of item: 4 an event, 0 a request, 1 a response, 2 a subsystem
    // request, 3 a subsystem response. The quoted key is the item's id, or "subsystem,command" for
    // kinds 2 and 3, and the number after the name is the struct of the payload.
    files["Diag.txt"] = {
        "4^\"300\"^\"Power Up\"^100^-1^0",        "4^\"302\"^\"EventPayload\"^101^-1^0",
        "0^\"12\"^\"Status\"^102^-1^0",           "0^\"19\"^\"Nineteen\"^103^-1^0",
        "0^\"20\"^\"Diagnostic Request\"^104^-1^0", "0^\"75\"^\"Dispatch\"^105^-1^0",
        "1^\"12\"^\"Status Reply\"^106^-1^0",     "2^\"19,1\"^\"Alpha/Read\"^107^-1^0",
        "2^\"19,2\"^\"Alpha/Write\"^108^-1^0",    "2^\"62,3\"^\"Ghost/Read\"^109^-1^0",
        "2^\"18,4\"^\"Sensor\"^110^-1^0",         "3^\"19,1\"^\"Alpha/Read Reply\"^111^-1^0",
    };
    return files;
}

// A record as "id name category flags type description", none as "-".
std::string shown(const Diag::Db::EntityRecord& record)
{
    const auto id = [](std::int32_t value) { return value == none ? std::string("-") : std::to_string(value); };
    return std::to_string(record.id) + " " + textOf(record.name) + " " + id(record.categoryId) + " " +
           std::to_string(record.flags) + " " + id(record.typeId) + " " + id(record.descId);
}

// The record of id in table; one with id 0 when there is none.
Diag::Db::EntityRecord recordOf(const Rc::Pointer<Db::Table>& table, std::int32_t recordId)
{
    // Walks the rows in storage order and stops at the first one with the id.
    for (auto it = table->begin(); !(it == table->end()); ++it) {
        const unsigned char* bytes = it.getReadOnly();
        const auto record =
            Lang::buffer_load<Diag::Db::EntityRecord>(bytes, it.getListIterator().getEntryLength());
        if (record.id == recordId)
            return record;
    }
    // Printed through shown, this gives the id 0 in place of the one asked for, so a missing row
    // fails as a readable difference.
    return Diag::Db::EntityRecord{};
}

// The length is passed in bits, hence the factor 8. A failed ASSERT_TRUE leaves only this helper:
// the calling test is marked as failed but carries on.
void replaceRecord(const Rc::Pointer<Db::Table>& table, const Diag::Db::EntityRecord& record)
{
    ASSERT_TRUE(table->updateRecord(&record, sizeof record * 8));
}

// A stored database's view of the record structs.
struct Stored {
    // A Stored can look at the database of a running importer as it stands, or open a finished
    // file again and see what was written to it.
    explicit Stored(const Rc::Pointer<Diag::Db::Database>& opened) : database(opened) {}
    explicit Stored(const fs::path& file) : database(Testing::reopen(file)) {}

    Rc::Pointer<Db::Type> type(std::int32_t id) const { return database->getTypeTable()->getType(id); }

    // The type a log row names; null when none is stored.
    Rc::Pointer<Db::Type> logType(std::int32_t logId) const
    {
        return type(recordOf(database->getLogsTable(), logId).typeId);
    }

    // An id without a type becomes text such as "missing 2999999", so a dangling reference shows
    // up in the compared lines instead of ending the test on a null pointer.
    std::string typeName(std::int32_t id) const
    {
        const Rc::Pointer<Db::Type> found = type(id);
        return found ? textOf(found->getName()) : "missing " + std::to_string(id);
    }

    // A struct's fields as "name: type", a union-typed one with "/ its
    // discriminator".
    Lines fields(const Rc::Pointer<Db::Type>& owner) const
    {
        // A plain field gives "id: Uint16", a union "eventPayload: EventPayload / id", where the
        // part behind the slash is the field whose value picks the member. The lines follow the
        // order of the fields in the type, so a comparison checks that order too.
        Lines lines;
        for (auto it = owner->fieldsBegin(); it != owner->fieldsEnd(); ++it) {
            const Db::Field& field = **it;
            std::string line = textOf(field.getName()) + ": " + typeName(field.getTypeId());
            if (const Rc::Pointer<Db::Field> selector = field.getDescriminatorField())
                line += " / " + textOf(selector->getName());
            lines.push_back(line);
        }
        return lines;
    }

    // A union's members as "condition name: type".
    Lines members(const Rc::Pointer<Db::Type>& unionType) const
    {
        Lines lines;
        // This is an EXPECT, so a struct passed in here is reported by its name and its fields are
        // still listed.
        EXPECT_EQ(unionType->getKind(), Db::TYPE_CLASS_UNION) << textOf(unionType->getName());
        // The condition is the discriminator value that selects the member: "12 Status: Status" is
        // the member for cmd 12.
        for (auto it = unionType->fieldsBegin(); it != unionType->fieldsEnd(); ++it)
            lines.push_back(std::to_string((*it)->getCondition()) + " " + textOf((*it)->getName()) + ": " +
                            typeName((*it)->getTypeId()));
        return lines;
    }

    // The value type of owner's field name.
    Rc::Pointer<Db::Type> fieldType(const Rc::Pointer<Db::Type>& owner, const char* name) const
    {
        // The first field of the name wins. Nested calls walk down the types, for instance from
        // the request record to its union and on to the dispatch struct.
        for (auto it = owner->fieldsBegin(); it != owner->fieldsEnd(); ++it)
            if (textOf((*it)->getName()) == name)
                return type((*it)->getTypeId());
        // The failure does not end the test; the null pointer tells the caller that there is no
        // type to go on with.
        ADD_FAILURE() << "no field " << name;
        return nullptr;
    }

    Rc::Pointer<Diag::Db::Database> database;
};

// A legacy database written below a working directory, converted there by
// importAll in a child process under a name relative to it or absolute.
struct ConvertedThere {
    ConvertedThere(const Files& files, const std::string& legacyName, bool absolute = false)
    {
        // The directory has to exist before the files are written into it. A name such as
        // "Vendor/Db" creates both levels.
        fs::create_directories(work.path() / legacyName);
        for (const auto& [name, lines] : files)
            work.write(legacyName + "/" + name, LegacyDirectory::bytesOf(lines, Testing::LegacyForm::narrowCrLf));
        // The importer decides by the text of the path it gets, so one and the same directory
        // qualifies or not depending on whether it is named relative to the working directory or
        // in full.
        const std::string named = absolute ? (work.path() / legacyName).string() : legacyName;
        const fs::path output = capture.path() / "out.db";
        child = Testing::runInChild(work.path(), [&] {
            ImportVelb importer(nullptr);
            const int result = importer.importAll(Testing::pathOf(named), Testing::pathOf(output));
            // A run that stopped before there was a database has nothing to finish. A failed
            // finish returns 99 to stand apart from the result of importAll, and the tests see
            // either one as the child's status.
            if (importer.hasDiagDatabase() && !importer.finish())
                return 99;
            return result;
        });
        output_ = output;
    }

    // The scratch directories belong to the run. A Stored declared after it in a test is destroyed
    // first, so the database is let go while the directories still exist.
    ScratchDirectory work;    // the working directory of the run
    ScratchDirectory capture; // the output
    Testing::ChildResult child;
    fs::path output_;
};

// -- The Vendor rule --------------------------------------------------------

TEST(ImportVelbRecordStructs, AVendorDirectoryGetsTheRecordStructs)
{
    const ConvertedThere run(vendorFiles(), "Vendor/Db");
    ASSERT_EQ(run.child.status, 0) << run.child.errors;
    EXPECT_EQ(run.child.errors, "");
    // The trace lines follow the entities' in the conversion's order.
    const std::string& out = run.child.out;
    // A line that is not found gives npos, the largest value, so a missing entity or event trace
    // makes one of the two comparisons below fail without a check of its own.
    const std::size_t entities = out.find("ImportVelkDb::ImportVelb::importEntities\n");
    const std::size_t event = out.find(eventTrace);
    const std::size_t responseTrace = out.find(packetTrace);
    // Looks for a second packet trace behind the first. If there is no first one, responseTrace is
    // npos, adding 1 wraps it to 0, and the search from the start fails as well.
    ASSERT_NE(out.find(packetTrace, responseTrace + 1), std::string::npos) << out;
    EXPECT_LT(entities, event);
    EXPECT_LT(event, responseTrace);

    const Stored stored(run.output_);
    const Rc::Pointer<Db::Table> logs = stored.database->getLogsTable();
    const Diag::Db::EntityRecord eventRow = recordOf(logs, 8187);
    // Twelve payload types come first; the unions and the dispatch types
    // draw their ids from the same counter when they are committed.
    const std::int32_t t = 2000013;
    // The table records had made this row "Event Log" with flag 1 in category 2000001. The event
    // step replaces its name, category and flags and adds the type.
    EXPECT_EQ(shown(eventRow), "8187 Event 1000001 0 2000013 -");
    // The response side comes before the request side and makes six types: the record, its union,
    // the dispatch struct, the dispatch union, Alpha Subsystem and its payload union. They take
    // 2000016 to 2000021, so the request starts at 2000022.
    EXPECT_EQ(shown(recordOf(logs, 8176)), "8176 Diagnostic Response 1000001 0 2000016 -");
    EXPECT_EQ(shown(recordOf(logs, 8170)), "8170 Diagnostic Request 1000001 0 2000022 -");
    EXPECT_EQ(textOf(stored.type(2000015)->getName()), "EventPayload");

    // The event record.
    const Rc::Pointer<Db::Type> eventType = stored.logType(8187);
    ASSERT_TRUE(eventType);
    EXPECT_EQ(eventType->getId(), t);
    EXPECT_EQ(textOf(eventType->getName()), "Event");
    EXPECT_EQ(eventType->getKind(), Db::TYPE_CLASS_STRUCT);
    // Compares the whole masked group, so apart from the two expected bits no other bit of the
    // mask may be set.
    EXPECT_EQ(eventType->getRecord().flags & 0x1F8, Db::TYPE_LENGTH_FORMULA | Db::TYPE_LENGTH_UNIT_BYTES);
    EXPECT_TRUE(eventType->getLengthFormula());
    EXPECT_EQ(stored.fields(eventType), (Lines{"length: Uint16", "record: EventRecord"}));

    const Rc::Pointer<Db::Type> record = stored.fieldType(eventType, "record");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->getId(), t + 1);
    EXPECT_EQ(stored.fields(record), (Lines{"id: Uint16", "reserved: Uint16", "payloadLengthFlag: Uint16",
                                            "timeLengthFlag: Uint16", "fullTime: Uint64", "shortTime: Uint16",
                                            "payloadLength: Uint8", "eventPayload: EventPayload / id"}));
    Lines bitFields;
    // The four fields fill one 16-bit word without a gap, each starting where the one before it
    // ends: 0, then 0 + 12 = 12, 12 + 1 = 13 and 13 + 2 = 15, with the last bit closing the word
    // at 16.
    for (std::size_t index = 0; index < 4; ++index) {
        const Rc::Pointer<Db::Field> field = record->getFieldAt(index);
        bitFields.push_back(textOf(field->getName()) + " @" + std::to_string(field->getFixedOffset()) + " " +
                            std::to_string(field->getFixedLength()));
        EXPECT_EQ(field->getRecord().flags & 0x1E00, 0);
    }
    EXPECT_EQ(bitFields, (Lines{"id @0 12", "reserved @12 1", "payloadLengthFlag @13 2", "timeLengthFlag @15 1"}));
    // These are fullTime, shortTime and payloadLength, whose presence is a count computed from the
    // flags. EventRecordsDecodeAsTheirFlagsSay checks the computed values.
    for (std::size_t index = 4; index < 7; ++index)
        EXPECT_TRUE(record->getFieldAt(index)->isCountFormula()) << index;

    // The event 301 has no payload; the struct named EventPayload is a
    // member, never the union.
    const Rc::Pointer<Db::Type> eventPayload = stored.fieldType(record, "eventPayload");
    ASSERT_TRUE(eventPayload);
    EXPECT_EQ(stored.members(eventPayload), (Lines{"300 Power Up: Power Up", "302 EventPayload: EventPayload"}));
    // Reaches the struct through the event's own row, since a lookup by name could just as well
    // meet the union of the same name.
    const Rc::Pointer<Db::Type> payloadStruct = stored.type(recordOf(stored.database->getEventsTable(), 302).typeId);
    EXPECT_EQ(payloadStruct->getKind(), Db::TYPE_CLASS_STRUCT);
    EXPECT_EQ(stored.fields(payloadStruct), Lines{"Level: Uint8"});

    // The packets: 13 and the alias 62 have no type, 75 is the dispatch
    // whatever it names; the request's payload named "Diagnostic Request"
    // is a member.
    const Rc::Pointer<Db::Type> request = stored.logType(8170);
    ASSERT_TRUE(request);
    EXPECT_EQ(stored.fields(request), (Lines{"cmd: Uint8", "Diagnostic Request: Diagnostic Request / cmd"}));
    const Rc::Pointer<Db::Type> requests = stored.fieldType(request, "Diagnostic Request");
    // Member 75 keeps the item's name, but its type is the dispatch struct and not the payload
    // that Diag.txt gives the item.
    EXPECT_EQ(stored.members(requests),
              (Lines{"12 Status: Status", "19 Nineteen: Nineteen", "20 Diagnostic Request: Diagnostic Request",
                     "75 Dispatch: Subsystem Request"}));
    EXPECT_EQ(stored.fields(stored.type(recordOf(stored.database->getRequestsTable(), 20).typeId)),
              Lines{"Level: Uint8"});

    const Rc::Pointer<Db::Type> response = stored.logType(8176);
    ASSERT_TRUE(response);
    EXPECT_EQ(stored.fields(response), (Lines{"cmd: Uint8", "Diagnostic Response: Diagnostic Response / cmd"}));
    const Rc::Pointer<Db::Type> responses = stored.fieldType(response, "Diagnostic Response");
    EXPECT_EQ(stored.members(responses),
              (Lines{"12 Status Reply: Status Reply", "75 Dispatch Reply: Subsystem Response"}));

    // The dispatch: 19 answers for 62, whose rows never appear; "Sensor"
    // has no "/"; "Sensor/Idle" has no type.
    const Rc::Pointer<Db::Type> requestDispatch = stored.fieldType(requests, "Dispatch");
    EXPECT_EQ(stored.fields(requestDispatch),
              (Lines{"id: Subsystems", "Subsystem Request: Subsystem Request / id"}));
    const Rc::Pointer<Db::Type> subsystems = stored.fieldType(requestDispatch, "Subsystem Request");
    // The subsystem's name is the text before the "/": "Alpha/Read" gives Alpha and the struct
    // Alpha Subsystem. Without a "/" the whole name serves both the subsystem and its command, as
    // with Sensor.
    EXPECT_EQ(stored.members(subsystems),
              (Lines{"18 Sensor: Sensor Subsystem", "19 Alpha: Alpha Subsystem", "62 Alpha: Alpha Subsystem"}));
    const Rc::Pointer<Db::Type> sensor = stored.fieldType(subsystems, "Sensor");
    EXPECT_EQ(stored.fields(sensor), (Lines{"cmd: Uint16", "Sensor: payload / cmd"}));
    EXPECT_EQ(stored.members(stored.fieldType(sensor, "Sensor")), Lines{"4 Sensor: Sensor"});
    const Rc::Pointer<Db::Type> alpha = stored.fieldType(subsystems, "Alpha");
    EXPECT_EQ(stored.fields(alpha), (Lines{"cmd: Uint16", "Alpha: payload / cmd"}));
    // The member is named after the text behind the "/" and has the command as its condition,
    // while the payload type keeps the full name of the item.
    EXPECT_EQ(stored.members(stored.fieldType(alpha, "Alpha")),
              (Lines{"1 Read: Alpha/Read", "2 Write: Alpha/Write"}));

    const Rc::Pointer<Db::Type> responseSubsystems =
        stored.fieldType(stored.fieldType(responses, "Dispatch Reply"), "Subsystem Response");
    // SubsysResponse.txt has a row for 19 only; the member 62 comes from the alias.
    EXPECT_EQ(stored.members(responseSubsystems), (Lines{"19 Alpha: Alpha Subsystem", "62 Alpha: Alpha Subsystem"}));
    EXPECT_EQ(stored.members(stored.fieldType(stored.fieldType(responseSubsystems, "Alpha"), "Alpha")),
              Lines{"1 Read Reply: Alpha/Read Reply"});
}

TEST(ImportVelbRecordStructs, OnlyADirectoryTextBeginningWithVendorQualifies)
{
    // The same files are converted under different names. The test is on the start of the path's
    // text and minds case: "VendorDb" passes although no directory is called just Vendor, while
    // "vendor/Db", "Db/Vendor" and the full path do not.
    const struct {
        const char* name;
        bool absolute;
        bool qualifies;
    } cases[] = {
        {"VendorDb", false, true},
        // The path drops the "." segment: its text is "Vendor\\Db".
        {"./Vendor/Db", false, true},
        {"Vendor/Db", true, false},
        {"vendor/Db", false, false},
        {"Db/Vendor", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.absolute ? " absolute" : ""));
        const ConvertedThere run(vendorFiles(), c.name, c.absolute);
        // A directory that does not qualify still converts with status 0; it merely goes without
        // the record structs.
        ASSERT_EQ(run.child.status, 0) << run.child.errors;
        const Stored stored(run.output_);
        const Rc::Pointer<Db::Table> logs = stored.database->getLogsTable();
        if (c.qualifies) {
            EXPECT_NE(run.child.out.find(eventTrace), std::string::npos);
            EXPECT_EQ(shown(recordOf(logs, 8187)), "8187 Event 1000001 0 2000013 -");
            continue;
        }
        // Searches for the bare function names, so a trace from any line of the two functions
        // would be noticed.
        EXPECT_EQ(run.child.out.find("createEventStruct"), std::string::npos);
        EXPECT_EQ(run.child.out.find("createDiagReqRspStruct"), std::string::npos);
        // The rows keep what the table records gave them.
        EXPECT_EQ(shown(recordOf(logs, 8187)), "8187 Event Log 2000001 1 - -");
        EXPECT_EQ(shown(recordOf(logs, 8170)), "8170 Request Log 2000001 0 - -");
        EXPECT_EQ(shown(recordOf(logs, 8176)), "8176 Response Log 2000001 0 - -");
        // Looks in the type table itself, since rows without a type id do not prove that no type
        // was stored.
        EXPECT_FALSE(stored.database->getTypeTable()->findByName(Db::NameText("EventRecord")));
    }
}

TEST(ImportVelbRecordStructs, WithoutTheEventLogItemTheEventIsStillMade)
{
    Files files = vendorFiles();
    // Leaves 8170 as the only log item, so 8187 and 8176 have no row when their types are made.
    files["LogItem.txt"] = {"0x1FEA^\"Request Log\"^\"2\"^0"};
    const ConvertedThere run(files, "Vendor");
    ASSERT_EQ(run.child.status, 0) << run.child.errors;
    // The response's missing row goes without a word.
    EXPECT_EQ(run.child.errors, "m_pDiagDb->getLogsTable()->updateRecord(&entity, "
                                "(Lang::BITS_PER_BYTE*(static_cast<Lang::Platform::Size>(sizeof(entity))))) failed.\n"
                                "ImportVelb(1144) : ImportVelkDb::ImportVelb::createEventStruct\n");
    const Stored stored(run.output_);
    // Looked up by id, as no log row names this type. The ids are the same as with the full
    // fixture, so a missing row does not keep the types from being committed.
    const Rc::Pointer<Db::Type> event = stored.type(2000013);
    ASSERT_TRUE(event);
    EXPECT_EQ(textOf(event->getName()), "Event");
    EXPECT_EQ(stored.typeName(2000016), "Diagnostic Response");
    EXPECT_EQ(shown(recordOf(stored.database->getLogsTable(), 8170)),
              "8170 Diagnostic Request 1000001 0 2000022 -");
}

// -- Records read through the event type -------------------------------------

// The top frame of a record of type over bytes.
Rc::Pointer<Db::ContextFrame> frameOf(const Rc::Pointer<Db::Type>& type, const std::vector<std::uint8_t>& bytes)
{
    // fromBits takes its length in bits, so the 12 bytes used below become 96.
    const Bit::Buffer buffer =
        Bit::Buffer::fromBits(bytes.data(), static_cast<std::uint32_t>(bytes.size() * 8), 0);
    return Rc::Heap<Db::Record>::create(type, buffer)->getFrame();
}

Rc::Pointer<Db::ContextFrame> member(const Rc::Pointer<Db::ContextFrame>& frame, const char* name)
{
    // A frame hands out its members by Field object, so the name is first resolved through the
    // frame's own type.
    for (auto it = frame->getType()->fieldsBegin(); it != frame->getType()->fieldsEnd(); ++it)
        if (textOf((*it)->getName()) == name)
            return frame->getField(*it);
    ADD_FAILURE() << "no member " << name;
    return nullptr;
}

TEST(ImportVelbRecordStructs, EventRecordsDecodeAsTheirFlagsSay)
{
    const ConvertedThere run(vendorFiles(), "Vendor/Db");
    ASSERT_EQ(run.child.status, 0) << run.child.errors;
    const Stored stored(run.output_);
    const Rc::Pointer<Db::Type> event = stored.logType(8187);
    ASSERT_TRUE(event);

    // The record's first word: id, reserved, payloadLengthFlag, timeLengthFlag.
    const auto word = [](std::uint32_t id, std::uint32_t payloadFlag, std::uint32_t timeFlag) {
        // For id 300 with payloadFlag 3 and timeFlag 1 this is 0x012C | 0x6000 | 0x8000 = 0xE12C,
        // stored low byte first as 2C E1. The reserved bit 12 stays 0 as long as the id is below
        // 4096.
        const std::uint32_t value = id | payloadFlag << 13 | timeFlag << 15;
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    };
    // A timeFlag of 0 gives a fullTime and no shortTime, 1 the reverse. A payloadLength is present
    // with payloadFlag 3 and absent with 0 and 2. The payload member follows from the id alone.
    const struct {
        const char* what;
        std::uint32_t id, payloadFlag, timeFlag;
        std::uint32_t fullTime, shortTime, payloadLength; // counts
        const char* active;                                // the payload member chosen
    } cases[] = {
        {"full time", 300, 0, 0, 1, 0, 0, "Power Up"},
        {"short time", 302, 0, 1, 0, 1, 0, "EventPayload"},
        {"payload length", 300, 3, 1, 0, 1, 1, "Power Up"},
        {"flag 2 gives no length", 300, 2, 0, 1, 0, 0, "Power Up"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The Uint16 length, low byte first. Its 10 matches the bytes that follow it, and with its
        // own two bytes the record comes to 12 bytes, or 96 bits.
        std::vector<std::uint8_t> bytes{10, 0};
        for (std::uint8_t byte : word(c.id, c.payloadFlag, c.timeFlag))
            bytes.push_back(byte);
        // Pads with zeros. With a full time, 2 + 2 + 8 bytes are used up before the payload
        // begins, which suffices here because the test looks at which member is chosen and not at
        // its value.
        bytes.resize(12, 0);
        const Rc::Pointer<Db::ContextFrame> top = frameOf(event, bytes);
        EXPECT_EQ(top->getLength(), 96u);
        const Rc::Pointer<Db::ContextFrame> record = member(top, "record");
        EXPECT_EQ(member(record, "id")->getValue().toString8(), std::to_string(c.id));
        EXPECT_EQ(member(record, "fullTime")->getCount(), c.fullTime);
        EXPECT_EQ(member(record, "shortTime")->getCount(), c.shortTime);
        EXPECT_EQ(member(record, "payloadLength")->getCount(), c.payloadLength);
        const Rc::Pointer<Db::ContextFrame> active = member(record, "eventPayload")->getActiveField();
        ASSERT_TRUE(active);
        EXPECT_EQ(textOf(active->getFieldPointer()->getName()), c.active);
    }
}

// -- The union lookup -------------------------------------------------------

Rc::Pointer<Db::Type> committedType(const Rc::Pointer<Diag::Db::Database>& database, std::int32_t typeClass,
                                    const char* name)
{
    // The commit gives the type its id, so types made one after the other get rising ids. The
    // union lookup test builds on that order.
    const Rc::Pointer<Db::Type> type = Rc::Heap<Db::Type>::create(Rc::Pointer<Db::Database>(database));
    type->setKind(typeClass);
    Db::NameText text;
    text.assignUtf8(name, std::char_traits<char>::length(name));
    type->setName(text);
    // A union member carries the condition that selects it; the plain field of a struct has none.
    if (typeClass == Db::TYPE_CLASS_UNION) {
        const Rc::Pointer<Db::Field> member = Db::Field::create(Db::NameText("m"), 5);
        member->setCondition(1);
        type->addField(member);
    } else {
        type->addField(Db::Field::create(Db::NameText("x"), 5));
    }
    EXPECT_TRUE(type->commit());
    return type;
}

TEST(ImportVelbRecordStructs, TheUnionLookupPassesOverStructsOfTheName)
{
    const ScratchDirectory target;
    // Declared outside the block so that the id can still be compared after the database has been
    // closed and opened again.
    std::int32_t unionId = none;
    {
        const Rc::Pointer<Diag::Db::Database> database = Testing::created(target.path() / "out.db");
        ImportVelb importer(database);
        // With the struct committed first, a plain lookup by name meets it before the union, and
        // findUnionByName has to pass over it.
        const Rc::Pointer<Db::Type> bothStruct = committedType(database, Db::TYPE_CLASS_STRUCT, "Both");
        const Rc::Pointer<Db::Type> both = committedType(database, Db::TYPE_CLASS_UNION, "Both");
        unionId = both->getId();
        committedType(database, Db::TYPE_CLASS_STRUCT, "Struct only");
        committedType(database, Db::TYPE_CLASS_UNION, "Union only");
        // The cached struct comes first by id.
        ASSERT_EQ(database->getTypeTable()->findByName(Db::NameText("Both"))->getKind(), Db::TYPE_CLASS_STRUCT);
        EXPECT_EQ(importer.findUnionByName(Db::NameText("Both")), both);

        // Never committed, so never found: a new one is made.
        const Rc::Pointer<Db::Type> fresh = importer.unionNamed(Db::NameText("Fresh"));
        EXPECT_EQ(fresh->getKind(), Db::TYPE_CLASS_UNION);
        EXPECT_EQ(fresh->getId(), none);
        EXPECT_FALSE(importer.findUnionByName(Db::NameText("Fresh")));
        EXPECT_TRUE(importer.finish());
    }
    // Opened again, from the rows alone.
    ImportVelb importer(Testing::reopen(target.path() / "out.db"));
    const struct {
        const char* name;
        bool found;
    } cases[] = {{"Both", true}, {"Struct only", false}, {"Union only", true}, {"Neither", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Db::NameText name;
        name.assignUtf8(c.name, std::char_traits<char>::length(c.name));
        const Rc::Pointer<Db::Type> found = importer.findUnionByName(name);
        ASSERT_EQ(static_cast<bool>(found), c.found);
        if (found) {
            EXPECT_EQ(found->getKind(), Db::TYPE_CLASS_UNION);
            EXPECT_EQ(textOf(found->getName()), c.name);
        }
        // A union comes back whether or not the lookup found one, so a struct of the same name
        // does not stand in the way of a new union.
        EXPECT_EQ(importer.unionNamed(name)->getKind(), Db::TYPE_CLASS_UNION);
    }
    EXPECT_EQ(importer.findUnionByName(Db::NameText("Both"))->getId(), unionId);
}

// -- Rows the conversion does not make ---------------------------------------

// An importer on a fresh database.
class RecordImporter : public ImportVelb {
public:
    using ImportVelb::ImportVelb;
};

TEST(ImportVelbRecordStructs, ASubsystemRowOfAnUnknownTypeIsNoMember)
{
    const LegacyDirectory legacy(vendorFiles());
    const ScratchDirectory target;
    {
        RecordImporter importer(Testing::created(target.path() / "out.db"));
        Testing::StreamCapture out(std::cout);
        // The steps build on each other: categories exist before the records that refer to them,
        // and importEntities gives type ids to the records that populateTables has inserted.
        importer.load(legacy.legacyPath().c_str(), false);
        importer.importCategories();
        importer.populateTables();
        importer.importEntities();
        // Subsystem 18's one typed row now names no type.
        const Rc::Pointer<Db::Table> table = importer.getDiagDatabase()->getSubsystemRequestsTable();
        // The id of a subsystem record has the subsystem in the upper 16 bits and the command in
        // the lower: 18 << 16 | 4 is 1179652.
        Diag::Db::EntityRecord row = recordOf(table, 18 << 16 | 4);
        // Without a type the row would be left out in any case, and the test would show nothing
        // about unknown types.
        ASSERT_NE(row.typeId, none);
        // The few types made here are numbered from 2000001 on, so no type has this id.
        row.typeId = 2999999;
        replaceRecord(table, row);
        // Builds the request side on its own, now that the row has changed. An unknown type id is
        // passed over and not treated as an error, so the call succeeds.
        EXPECT_TRUE(importer.createDiagReqRspStruct(importer.getDiagDatabase()->getRequestsTable(), 8170));
        EXPECT_TRUE(importer.finish());
    }
    const Stored stored(target.path() / "out.db");
    const Rc::Pointer<Db::Type> requests = stored.fieldType(stored.logType(8170), "Diagnostic Request");
    const Rc::Pointer<Db::Type> subsystems =
        stored.fieldType(stored.fieldType(requests, "Dispatch"), "Subsystem Request");
    EXPECT_EQ(stored.members(subsystems), (Lines{"19 Alpha: Alpha Subsystem", "62 Alpha: Alpha Subsystem"}));
    // The struct of subsystem 18 is not stored either, so no type is left behind that nothing
    // refers to.
    EXPECT_FALSE(stored.database->getTypeTable()->findByName(Db::NameText("Sensor Subsystem")));
}

TEST(ImportVelbRecordStructs, ASubsystemMetAgainJoinsItsFirstStruct)
{
    const ScratchDirectory target;
    {
        RecordImporter importer(Testing::created(target.path() / "out.db"));
        const Rc::Pointer<Diag::Db::Database>& database = importer.getDiagDatabase();
        std::vector<std::int32_t> typeIds;
        for (const char* name : {"A", "B", "C"}) {
            const Rc::Pointer<Db::Type> type = Rc::Heap<Db::Type>::create(Rc::Pointer<Db::Database>(database));
            type->setKind(Db::TYPE_CLASS_STRUCT);
            Db::NameText typeName;
            typeName.assignUtf8(name, 1);
            type->setName(typeName);
            type->addField(Db::Field::create(Db::NameText("x"), 5));
            ASSERT_TRUE(type->commit());
            typeIds.push_back(type->getId());
        }
        // Storage order 19/1, 18/4, 19/2, which no conversion writes.
        const Rc::Pointer<Db::Table> table = database->getSubsystemRequestsTable();
        // The subsystems run 19, 18, 19, so the builder meets 19 again after it has gone on to 18.
        const struct {
            std::int32_t id;
            const char* name;
        } rows[] = {{19 << 16 | 1, "Alpha/Read"}, {18 << 16 | 4, "Sensor/Get"}, {19 << 16 | 2, "Alpha/Write"}};
        for (std::size_t i = 0; i < 3; ++i) {
            // The braces start the record off without leftover values; category and flags are not
            // set below.
            Diag::Db::EntityRecord record{};
            record.id = rows[i].id;
            record.name.assignUtf8(rows[i].name, std::char_traits<char>::length(rows[i].name));
            record.typeId = typeIds[i];
            record.descId = none;
            ASSERT_TRUE(table->insertRecord(&record, sizeof record * 8).second);
        }
        // Confirms the premise of the test: the walk goes in order of insertion and not by id,
        // which would put 1179652 before 1245185.
        Lines order;
        for (auto it = table->begin(); !(it == table->end()); ++it)
            order.push_back(textOf(
                Lang::buffer_load<Diag::Db::EntityRecord>(it.getReadOnly(), it.getListIterator().getEntryLength())
                    .name));
        ASSERT_EQ(order, (Lines{"Alpha/Read", "Sensor/Get", "Alpha/Write"}));

        // The returned struct still needs its own commit; committed reports on the work done
        // within the call. With 8170 the request side is built, as the field name Subsystem
        // Request shows.
        const ImportVelb::BuiltType dispatch = importer.createSubsystemReqRspStruct(8170);
        EXPECT_TRUE(dispatch.committed);
        ASSERT_TRUE(dispatch.type->commit());
        const Stored live(database);
        const Rc::Pointer<Db::Type> subsystems = live.fieldType(dispatch.type, "Subsystem Request");
        // The subsystems stand in the order in which they were met, with the alias 62 right behind
        // 19, so 18 comes last.
        EXPECT_EQ(live.members(subsystems), (Lines{"19 Alpha: Alpha Subsystem", "62 Alpha: Alpha Subsystem",
                                                   "18 Sensor: Sensor Subsystem"}));
        // Write has the type C of the third row: it joined the payload union that Read had begun,
        // and no second Alpha was made.
        EXPECT_EQ(live.members(live.fieldType(live.fieldType(subsystems, "Alpha"), "Alpha")),
                  (Lines{"1 Read: A", "2 Write: C"}));
        EXPECT_TRUE(importer.finish());
    }
}

} // namespace
