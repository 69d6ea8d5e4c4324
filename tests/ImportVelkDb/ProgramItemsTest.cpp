// The program's two other runs on the sample: a directory named Vendor...,
// which also gets the built-in record structs, and single items.

#include "Db/View/Frames.h"

#include "ProgramFixture.h"
#include "StoredOutput.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Testing::ChildResult;
using Testing::ScratchDirectory;
using Testing::textOf;
using namespace Testing::Stored;

// A copy of the sample named Vendor..., given as a relative path from its
// own working directory, also gets the built-in record structs.
TEST(ProgramVendorConversion, BuildsTheRecordStructsThatNameTheThreeLogRows)
{
    const ScratchDirectory scratch;
    Testing::copySample(scratch.path() / "VendorSample");
    Testing::ChildOptions options;
    options.workingDirectory = scratch.path();
    const fs::path output = scratch.path() / "vendor.db";
    const ChildResult run = Testing::runProgram({"-velb", "VendorSample", "-diag", output.string()}, options);
    EXPECT_EQ(run.out, Testing::conversionConsole("VendorSample", output.string(), "Done.",
                                                  Testing::conversionTrace() +
                                                      "ImportVelb(1134) : ImportVelkDb::ImportVelb::createEventStruct\n"
                                                      "ImportVelb(771) : ImportVelkDb::ImportVelb::createDiagReqRspStruct\n"
                                                      "ImportVelb(771) : ImportVelkDb::ImportVelb::createDiagReqRspStruct\n"));
    EXPECT_EQ(run.errors, "");
    ASSERT_EQ(run.status, 0);

    const Rc::Pointer<Diag::Db::Database> database = openForReading(output);
    Diag::Db::Database& db = *database;
    EXPECT_EQ(recordsOf(db, db.getLogsTable()), (Lines{
                                                    "6699 Radio Signal Report 2000001 0 Radio Signal Report -",
                                                    "6704 Sensor Sample 2000002 0 Sensor Read Reply -",
                                                    "8170 Diagnostic Request 1000001 0 Diagnostic Request -",
                                                    "8176 Diagnostic Response 1000001 0 Diagnostic Response -",
                                                    "8187 Event 1000001 0 Event -",
                                                }));

    // An event record of event 256 with the short time stamp: the length
    // word counts the bytes after it, the bit fields share the first
    // word, and the payload is Boot Complete's, 24 bits by its own field.
    const Rc::Pointer<Db::TypeTable> types = db.getTypeTable();
    const Rc::Pointer<Db::Type> event = types->getType(recordTypeId(db.getLogsTable(), 8187));
    ASSERT_TRUE(event);
    const std::vector<std::uint8_t> bytes{7, 0, 0x00, 0x81, 0x34, 0x12, 5, 24, 0};
    const Rc::Pointer<Db::ContextFrame> frame = Testing::recordFrame(event, bytes);
    EXPECT_EQ(frame->getLength(), 72u);
    EXPECT_EQ(memberPath(frame, {"record", "id"})->getValue().getUint32(), 256u);
    EXPECT_EQ(memberPath(frame, {"record", "fullTime"})->getCount(), 0u);
    EXPECT_EQ(memberPath(frame, {"record", "shortTime"})->getCount(), 1u);
    EXPECT_EQ(memberPath(frame, {"record", "shortTime"})->getValue().getUint32(), 0x1234u);
    EXPECT_EQ(memberPath(frame, {"record", "payloadLength"})->getCount(), 0u);
    const Rc::Pointer<Db::ContextFrame> payload = memberPath(frame, {"record", "eventPayload"})->getActiveField();
    ASSERT_TRUE(payload);
    EXPECT_EQ(textOf(payload->getFieldPointer()->getName()), "Boot Complete");
    EXPECT_EQ(payload->getLength(), 24u);
    EXPECT_EQ(memberPath(payload, {"Boot Reason"})->getValue().getUint32(), 5u);

    // A request packet: its command byte selects the request's payload.
    const Rc::Pointer<Db::Type> request = types->getType(recordTypeId(db.getLogsTable(), 8170));
    ASSERT_TRUE(request);
    const Rc::Pointer<Db::ContextFrame> packet =
        memberPath(Testing::recordFrame(request, {19, 3, 1, 4, 9, 9, 9}), {"Diagnostic Request"});
    ASSERT_TRUE(packet);
    const Rc::Pointer<Db::ContextFrame> command = packet->getActiveField();
    ASSERT_TRUE(command);
    EXPECT_EQ(textOf(command->getFieldPointer()->getName()), "Clock Query");
}

// Single items through the program, with the bundled sample as the default
// legacy directory: a log item, then an event, into one new file.
TEST(ProgramSingleItems, TwoRunsAddALogItemAndThenAnEventToOneFile)
{
    const ScratchDirectory scratch;
    const fs::path output = scratch.path() / "single.db";
    // The default directory, shown as a path without its trailing separator.
    const std::string legacy = Testing::sampleDirectory().string();
    const auto runText = [&](const std::string& item) {
        return "\nImporting " + item + "\nfrom VELB = " + legacy + " to " + output.string() +
               "\nPlease wait .........\n\nDiag Struct Import Success.\n\nDone.\n";
    };

    const ChildResult log = Testing::runProgram({"-log", "0x1A2B", "-diag", output.string()});
    EXPECT_EQ(log.out, runText("LogId = 0x1A2B"));
    EXPECT_EQ(log.errors, "");
    EXPECT_EQ(log.status, 0);
    const ChildResult event = Testing::runProgram({"-event", "256", "-diag", output.string()});
    EXPECT_EQ(event.out, runText("EventId = 256"));
    EXPECT_EQ(event.errors, "");
    EXPECT_EQ(event.status, 0);
    EXPECT_EQ(Testing::namesIn(scratch.path()), std::set<std::string>{"single.db"});

    // Each item with its category, made on the way, and its type; the
    // union of the events holds the one event.
    const Rc::Pointer<Diag::Db::Database> database = openForReading(output);
    Diag::Db::Database& db = *database;
    EXPECT_EQ(recordsOf(db, db.getLogsTable()), Lines{"6699 Radio Signal Report 2000001 0 Radio Signal Report -"});
    EXPECT_EQ(recordsOf(db, db.getEventsTable()), Lines{"256 Boot Complete 2000002 0 Boot Complete -"});
    EXPECT_EQ(shownCategory(db, 2000001), "2000001 1000001 Radio logs");
    EXPECT_EQ(shownCategory(db, 2000002), "2000002 1000002 Power events");
    EXPECT_EQ(typeLines(db, recordTypeId(db.getLogsTable(), 6699)), (Lines{
                                                                        "Radio Signal Report 9",
                                                                        "Signal Strength 2 0 180020 @0",
                                                                        "Radio Flags 6 0 180020 @16 hex16",
                                                                        "Link Id 7 0 190000 #f hex32",
                                                                    }));
    EXPECT_EQ(typeLines(db, recordTypeId(db.getEventsTable(), 256)),
              (Lines{"Boot Complete 9 10 Record Bits", "Boot Reason 5 0 0", "Record Bits 6 0 0"}));
    const Rc::Pointer<Db::Type> payload = db.getTypeTable()->findByName(Testing::nameOf("EventPayload"));
    ASSERT_TRUE(payload);
    EXPECT_EQ(typeLines(db, payload), (Lines{"EventPayload 11 default=-", "Boot Complete 'Boot Complete' 0 20 @0 =256"}));
}

} // namespace
