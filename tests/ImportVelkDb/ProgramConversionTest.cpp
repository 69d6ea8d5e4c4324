// The program converts the bundled sample: its run text, and the file read
// back by the library against what the sample's rows must become.

#include "Db/Schema/Description.h"
#include "Db/Schema/Field.h"
#include "Db/Schema/Format.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/CategoryTable.h"
#include "Db/Tables/DescriptionTable.h"
#include "Db/Tables/EnumValueTable.h"
#include "Db/Tables/Table.h"
#include "Db/Tables/TypeTable.h"
#include "Db/View/Frames.h"
#include "Db/View/Record.h"
#include "Diag/Db/Catalogue.h"
#include "Diag/Db/Database.h"
#include "Diag/Db/EntityRecord.h"
#include "Lang/BufferCast.h"
#include "Rc/Heap.h"
#include "System/HostPath.h"

#include "ProgramFixture.h"
#include "StoredOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Testing::ChildResult;
using Testing::ScratchDirectory;
using Testing::textOf;
using Lines = std::vector<std::string>;
using namespace Testing::Stored;

// One full conversion of the sample by the program for every test here.
class ProgramConversion : public ::testing::Test {
protected:
    // GoogleTest calls this once before the first test of the suite, so a single run of the
    // program serves them all. It makes no assertion itself: a failed run leaves s_database null,
    // and SetUp reports that for each test. The tests share the opened file and must leave it
    // unchanged.
    static void SetUpTestSuite()
    {
        // The scratch directory must exist before the output path can be formed below it, and it
        // has to outlive the database opened from that path.
        s_scratch = std::make_unique<ScratchDirectory>();
        s_output = s_scratch->path() / "sample.db";
        // The result is kept whatever the outcome, because SetUp prints both streams after a
        // failure and the banner test compares them after a success.
        s_run = Testing::runConversion(Testing::sampleDirectory(), s_output);
        // Only an exit status of 0 leads to an open, so a file left by a failed run is never read
        // as if it were a result.
        if (s_run.status == 0)
            s_database = openForReading(s_output);
    }
    static void TearDownTestSuite()
    {
        // The database goes first because its file lies inside the scratch directory. Releasing
        // them the other way round would take the directory away from under an open file.
        s_database.reset();
        s_scratch.reset();
    }
    // Runs before each test body. FAIL() is a fatal failure, and after one in SetUp GoogleTest
    // skips the body, so no test gets as far as dereferencing a null database.
    void SetUp() override
    {
        if (!s_database)
            FAIL() << "the conversion failed: " << s_run.out << s_run.errors;
    }

    // Requires a non-null s_database, which SetUp has established by the time a test body runs. It
    // must not be called from the suite's set-up or tear-down.
    static Diag::Db::Database& database() { return *s_database; }

    static std::unique_ptr<ScratchDirectory> s_scratch;     // holds the output
    static fs::path s_output;                              // the output file
    static ChildResult s_run;                              // what the program did
    static Rc::Pointer<Diag::Db::Database> s_database;     // the output reopened
};

// Static members that are not inline need these definitions outside the class. The two pointers
// start out null and are filled by SetUpTestSuite.
std::unique_ptr<ScratchDirectory> ProgramConversion::s_scratch;
fs::path ProgramConversion::s_output;
ChildResult ProgramConversion::s_run;
Rc::Pointer<Diag::Db::Database> ProgramConversion::s_database;

TEST_F(ProgramConversion, WritesTheBannerTheTraceAndDoneInOrderAndNothingOnStandardError)
{
    // The whole console text is compared, not just its ending. The expected text is built from the
    // same input and output paths that the run was given, so the paths must be passed here in the
    // same form.
    EXPECT_EQ(s_run.out, Testing::conversionConsole(Testing::sampleDirectory().string(), s_output.string(), "Done."));
    EXPECT_EQ(s_run.errors, "");
    EXPECT_EQ(s_run.status, 0);
    // The output is alone in its directory, so a temporary or companion file left behind by the
    // run fails here even though the database itself is good.
    EXPECT_EQ(Testing::namesIn(s_scratch->path()), std::set<std::string>{"sample.db"});
}

// Every item of the sample in its table; the type is named after the item
// whose entity made it first, so a shared struct keeps that name.
TEST_F(ProgramConversion, EveryItemIsARecordOfItsTable)
{
    Diag::Db::Database& db = database();
    // A line gives the id and name, two numbers, then the payload type's name and the description,
    // with "-" where there is none. The vectors are compared in order, so a missing, extra or
    // moved record fails. The parentheses around Lines{...} are needed: the preprocessor does not
    // treat braces as grouping and would split the macro's arguments at the commas.
    EXPECT_EQ(recordsOf(db, db.getEventsTable()),
              (Lines{
                  "256 Boot Complete 2000003 0 Boot Complete -",
                  "300 Battery Low 2000003 0 Battery Low The battery charge fell below its warning level.",
                  "301 Charger Attached 2000003 0 - -",
                  "310 Link Lost 2000004 0 - -",
              }));
    // Sensor Sample shows the sharing of a struct: its type is called Sensor Read Reply. The
    // number after the name is not the type's id, since this row has 2000002 while the type Sensor
    // Read Reply is 2000012.
    EXPECT_EQ(recordsOf(db, db.getLogsTable()), (Lines{
                                                    "6699 Radio Signal Report 2000001 0 Radio Signal Report -",
                                                    "6704 Sensor Sample 2000002 0 Sensor Read Reply -",
                                                    "8170 Request Packet 2000001 0 - -",
                                                    "8176 Response Packet 2000001 0 - -",
                                                    "8187 Event Packet 2000001 0 - -",
                                                }));
    // These rows have "-" in the place where the other tables show a number in the 2000000 range.
    EXPECT_EQ(recordsOf(db, db.getDebugMessagesTable()), (Lines{
                                                             "327682 Radio Debug - 0 - -",
                                                             "327683 Radio Error - 0 - -",
                                                         }));
    // Names need not be unique within a table: 19 and 62 are both Clock Query, and only 19 has a
    // payload type. The id alone tells such rows apart.
    EXPECT_EQ(recordsOf(db, db.getRequestsTable()), (Lines{
                                                        "12 Version Query 2000006 0 - -",
                                                        "19 Clock Query 2000006 0 Clock Query -",
                                                        "41 Lamp Control 2000007 0 Lamp Control -",
                                                        "62 Clock Query 2000006 0 - -",
                                                        "75 Subsystem Dispatch 2000006 0 - -",
                                                    }));
    // A response has the id of its request, and a request may lack one: 19 and 62 have no row
    // here. Response 41 uses the type named Lamp Control, as request 41 does, because the request
    // made it first.
    EXPECT_EQ(recordsOf(db, db.getResponsesTable()), (Lines{
                                                         "12 Version Reply 2000008 0 Version Reply -",
                                                         "41 Lamp Control Reply 2000009 0 Lamp Control -",
                                                         "75 Subsystem Dispatch Reply 2000008 0 - -",
                                                     }));
    // Power/Sleep occurs under two ids, 1245186 and 4063234, and both rows must survive the
    // conversion.
    EXPECT_EQ(recordsOf(db, db.getSubsystemRequestsTable()), (Lines{
                                                                 "1179652 Sensor Read 2000010 0 Sensor Read -",
                                                                 "1179653 Sensor Reset 2000010 0 - -",
                                                                 "1245185 Power/Status 2000011 0 Power/Status -",
                                                                 "1245186 Power/Sleep 2000011 0 - -",
                                                                 "4063233 Radio/Scan 2000010 0 - -",
                                                                 "4063234 Power/Sleep 2000011 0 - -",
                                                             }));
    // The ids again match those of the requests, for example 1179652 for Sensor Read and Sensor
    // Read Reply. The two Power/Sleep requests have no response row.
    EXPECT_EQ(recordsOf(db, db.getSubsystemResponsesTable()),
              (Lines{
                  "1179652 Sensor Read Reply 2000012 0 Sensor Read Reply -",
                  "1179653 Sensor Reset Reply 2000012 0 - -",
                  "1245185 Power/Status Reply 2000012 0 - -",
                  "4063233 Radio/Scan Reply 2000012 0 - -",
              }));
    EXPECT_EQ(recordsOf(db, db.getNvItemsTable()),
              (Lines{
                  "100 Backlight Level 2000013 0 Backlight Level How bright the display backlight is, from 0 to 10.",
                  "101 Device Label 2000013 0 - -",
                  "102 Mode Setting 2000013 0 Mode Setting -",
                  "103 Link Setting 2000013 0 Link Setting -",
                  "104 Version Setting 2000013 0 Version Setting -",
              }));
}

TEST_F(ProgramConversion, CategoryTreesHangBelowTheirRootsAndFillTheTwoEnumerations)
{
    Diag::Db::Database& db = database();
    EXPECT_EQ(userCategories(db), sampleUserCategories);
    EXPECT_EQ(categoryRoots(db), sampleCategoryRoots);
    // A single value needs no parentheses around the list, because it has no comma for the macro
    // to split at.
    EXPECT_EQ(enumValues(db, Diag::Db::messageSsidTypeId), Lines{"2 Radio messages"});
    EXPECT_EQ(enumValues(db, Diag::Db::subsystemsTypeId), (Lines{"2 Sensor hub requests", "3 Power requests"}));
}

TEST_F(ProgramConversion, EveryLegacyEnumIsAnEnumTypeWithItsValues)
{
    Diag::Db::Database& db = database();
    // The three enums take the first type ids, 2000001 to 2000003, which is why the payload types
    // begin at 2000004. A further enum in the sample would move the ids that the later tests look
    // up.
    const struct {
        std::int32_t id;
        const char* name;
        const char* description;
        Lines values;
    } enums[] = {
        {2000001, "Lamp State", "", {"0 Off", "1 On", "2 Blinking"}},
        {2000002, "Sensor Kind", "What a sensor measures.", {"16 Thermal", "32 Motion"}},
        {2000003,
         "Entity Kind",
         "",
         {"0 Request", "1 Response", "2 Subsystem Request", "3 Subsystem Response", "4 Event", "5 Log Item",
          "6 NV Item"}},
    };
    for (const auto& expected : enums) {
        SCOPED_TRACE(expected.name);
        const Rc::Pointer<Db::Type> type = db.getTypeTable()->getType(expected.id);
        // Fatal because the next lines dereference the type. It ends the whole test, so the enums
        // after a missing one are not checked.
        ASSERT_TRUE(type);
        EXPECT_EQ(textOf(type->getName()), expected.name);
        EXPECT_EQ(type->getKind(), Db::TYPE_CLASS_ENUM);
        EXPECT_EQ(type->getRecord().categoryId, 3);
        // The flags are masked so that only the internal bit is tested; other bits may be set
        // without failing here.
        EXPECT_EQ(type->getRecord().flags & Db::TYPE_INTERNAL, 0);
        const Rc::Pointer<Db::Description> description = type->getDescription();
        // A type may have no description record at all. That case is read as empty text, so the ""
        // in the table accepts both a missing description and an empty one.
        EXPECT_EQ(description ? description->getText() : std::string(), expected.description);
        EXPECT_EQ(enumValues(db, expected.id), expected.values);
    }
}

// The payload types in entity order after the enums, each laid out by its
// legacy struct's fragments.
TEST_F(ProgramConversion, EveryPayloadTypeHoldsItsFieldsInFragmentOrder)
{
    Diag::Db::Database& db = database();
    // The first line is the type's heading and the others are its fields. "#3" is a fixed count
    // and "#f" a count worked out by a formula; an "f" in the place of a string's length means
    // that a formula gives the length.
    EXPECT_EQ(typeLines(db, 2000004), (Lines{
                                          "Clock Query 9",
                                          "Tag 5 0 0 #3",
                                          "First Index 5 0 0",
                                          "Last Index 5 0 0",
                                          "Entry 5 0 10000 #f",
                                          "- 15 8 40001000",
                                          "Reserved Bits 5 0 40000000",
                                          "Debug Word 6 0 20000000",
                                          "Name Bytes 5 0 0",
                                          "Device Name 13 f 2400",
                                          "Wide Length 5 0 0",
                                          "Wide Name 14 f 4400",
                                      }));
    // The quoted text after a field's name is the name of the field's own type, here the enum Lamp
    // State. Plain integer fields have no quoted part.
    EXPECT_EQ(typeLines(db, 2000005), (Lines{"Lamp Control 9", "Lamp State 'Lamp State' 8 0"}));
    EXPECT_EQ(typeLines(db, 2000006), (Lines{"Version Reply 9", "Version Major 5 0 0", "Version Minor 5 0 0"}));
    EXPECT_EQ(typeLines(db, 2000007), (Lines{"Sensor Read 9", "Sensor Kind 'Sensor Kind' 8 0 hex8"}));

    // A nameless nested struct is shown inline under its field's id (the
    // padding field of the first type drew an id when it was committed);
    // the last fragment fixes the length.
    const Rc::Pointer<Db::Type> power = db.getTypeTable()->getType(2000008);
    // The empty quotes belong to the nameless nested struct. The field called inner has a formula
    // count, so it appears in a record only when its conditions hold.
    EXPECT_EQ(typeLines(db, power), (Lines{
                                        "Power/Status 9 8 256",
                                        "Sample Count 5 0 0",
                                        "id: 2000018 '' 0 0 inline",
                                        "Has Extra 5 0 0",
                                        "inner 'inner' 0 10000 #f",
                                    }));
    // The heading starts with a space because the name is empty, and "^Power/Status" names the
    // enclosing type. The entry count needs that link, since Sample Count lies in the enclosing
    // struct and not in this one.
    EXPECT_EQ(typeLines(db, 2000009), (Lines{" 9 ^Power/Status", "Entry 5 0 10000 #f"}));
    EXPECT_EQ(typeLines(db, 2000011), (Lines{"inner 9", "Extra Value 6 0 0"}));

    EXPECT_EQ(typeLines(db, 2000012), (Lines{
                                          "Sensor Read Reply 9",
                                          "Sample Count 5 0 0",
                                          "Sample Value 2 0 10000 #f",
                                          "Sensor Kind 'Sensor Kind' 8 0 hex8",
                                          "Temperature 11 0 10000 #f",
                                          "label 'label' 0 0",
                                      }));
    EXPECT_EQ(typeLines(db, 2000013), (Lines{"label 9", "Label Length 5 0 0", "Label Text 13 f 400"}));
    // Here the heading names a field, Record Bits, that gives the record's length in bits.
    // Power/Status above has the fixed length 256 in that place instead.
    EXPECT_EQ(typeLines(db, 2000014), (Lines{"Boot Complete 9 10 Record Bits", "Boot Reason 5 0 0", "Record Bits 6 0 0"}));
    EXPECT_EQ(typeLines(db, 2000015), (Lines{"Battery Low 9", "Battery Percent 5 0 0"}));
    // Big-endian with high-to-low packing after the switch.
    EXPECT_EQ(typeLines(db, 2000016), (Lines{
                                          "Radio Signal Report 9",
                                          "Signal Strength 2 0 180020 @0",
                                          "Radio Flags 6 0 180020 @16 hex16",
                                          "Link Id 7 0 190000 #f hex32",
                                      }));
    // The description is expected on the field as well as on the item's own record, where the NV
    // item table shows the same sentence.
    EXPECT_EQ(typeLines(db, 2000017),
              (Lines{"Backlight Level 9",
                     "Backlight Level 5 0 0 desc=How bright the display backlight is, from 0 to 10."}));
    // Three "==" on one field: a union selected by that field itself, with
    // a default member past the highest value.
    EXPECT_EQ(typeLines(db, 2000018), (Lines{
                                          "Mode Setting 9",
                                          "Mode 5 0 0",
                                          "Mode_union 'Mode_union' 0 0 ?Mode",
                                          "Has Extra 5 0 0",
                                          "Extra Value 6 0 8000 #Has Extra",
                                      }));
    // Union headings have 11 where the structs have 9. "=0" to "=3" are the selector values of the
    // members, and every member starts at bit 0 because they overlay one another.
    EXPECT_EQ(typeLines(db, 2000019), (Lines{
                                          "Mode_union 11 ^Mode Setting default=default",
                                          "Idle Time 6 0 20 @0 =0",
                                          "Run Speed 6 0 20 @0 =1",
                                          "Fault Code 5 0 20 @0 hex8 =2",
                                          "default 33 0 20 @0 =3",
                                      }));
    // A range pair selected by a case chain; "==" then "!=", whose "!="
    // member is the default.
    EXPECT_EQ(typeLines(db, 2000020), (Lines{
                                          "Link Setting 9 90 Block Length",
                                          "Level 5 0 0",
                                          "Level_union 'Level_union' 0 0 ?f",
                                          "Link State 5 0 0",
                                          "Link State_union 'Link State_union' 0 0 ?Link State",
                                          "- 15 16 40001000",
                                          "Block Length 5 0 0",
                                      }));
    // "default=-" means that there is no fallback member, so the formula has to yield 4 or 5. A
    // Level of 2 ends up at Low Reading (=4) and one of 200 at High Reading (=5).
    EXPECT_EQ(typeLines(db, 2000021), (Lines{
                                          "Level_union 11 ^Link Setting default=-",
                                          "Low Reading 5 0 20 @0 =4",
                                          "High Reading 6 0 20 @0 =5",
                                      }));
    // Link Cause has the value 2 and is also the default. A Link State of 5 matches neither value
    // and still selects it, which is how the "!=" condition is carried over.
    EXPECT_EQ(typeLines(db, 2000022), (Lines{
                                          "Link State_union 11 ^Link Setting default=Link Cause",
                                          "Link Peer 7 0 20 @0 =1",
                                          "Link Cause 5 0 20 @0 =2",
                                      }));
    // A "Version" union: members named by their versions and a default
    // member for any other.
    EXPECT_EQ(typeLines(db, 2000023), (Lines{"Version Setting 9", "Version 5 0 0", "Versions 'Versions' 0 0 ?Version"}));
    // The default member takes the value 3, one above the highest known version. Version 9 matches
    // none of the listed values and so falls back to it.
    EXPECT_EQ(typeLines(db, 2000024), (Lines{
                                          "Versions 11 ^Version Setting default=Unsupported Version",
                                          "V1 6 0 20 @0 =1",
                                          "V2 7 0 20 @0 =2",
                                          "Unsupported Version 5 0 20020 @0 format 2000404 =3",
                                      }));
    // Nothing after them.
    EXPECT_FALSE(db.getTypeTable()->getType(2000025));
}

// What a record view works out from a formula, a count field or a length
// field of the file, on a record buffer of the test.
struct Quantity {
    // Rows are written as brace lists in the order of these members, so moving or inserting a
    // member changes what the values in both tables mean.
    const char* what;
    std::int32_t typeId;               // the record's type
    // Must reach as far as the fields that the quantity depends on. The counted elements
    // themselves may be absent: the Link Id rows end before the first one.
    std::vector<std::uint8_t> bytes;   // the record
    // A nameless member is addressed by its displayed id, as in "id: 2000018".
    std::vector<const char*> path;     // members from the record down; none: the record
    enum { Count, Length, Active } kind;
    // Not read for Active rows, which pass 0 to fill the place.
    std::uint32_t expected;            // the count or the length in bits
    const char* active = "";           // the name of the member a union holds
};

// Builds a frame over each row's bytes, walks down the path to the member in question and asks
// that frame for the value of the row's kind. The fatal assertions return from this function only,
// so a missing type or member ends the table early but does not stop the calling test.
void expectQuantities(Diag::Db::Database& db, const std::vector<Quantity>& quantities)
{
    for (const Quantity& q : quantities) {
        // Adds the row's text to any failure below, since the assertions are shared by all rows
        // and their position would not tell which one failed.
        SCOPED_TRACE(q.what);
        const Rc::Pointer<Db::Type> type = db.getTypeTable()->getType(q.typeId);
        ASSERT_TRUE(type);
        const Rc::Pointer<Db::ContextFrame> frame = memberPath(Testing::recordFrame(type, q.bytes), q.path);
        ASSERT_TRUE(frame);
        switch (q.kind) {
        case Quantity::Count:
            EXPECT_EQ(frame->getCount(), q.expected);
            break;
        case Quantity::Length:
            EXPECT_EQ(frame->getLength(), q.expected);
            break;
        case Quantity::Active: {
            const Rc::Pointer<Db::ContextFrame> active = frame->getActiveField();
            ASSERT_TRUE(active);
            // Compares the name of the chosen member, not its contents, so a row may stop before
            // the member's bytes, as the {9} row for Mode_union does.
            EXPECT_EQ(textOf(active->getFieldPointer()->getName()), q.active);
            break;
        }
        }
    }
}

// Counts and lengths from the specifiers, worked out on record buffers:
// a reference into the enclosing struct read through the parent frame.
TEST_F(ProgramConversion, CountsAndLengthsFollowTheRecordsOwnValues)
{
    // Clock Query: three tags, first 1 and last 4, three entries; then the
    // byte padding, and from there bytes that give the same lengths
    // whether the padding takes a byte or none.
    const std::vector<std::uint8_t> clock{7, 7, 7, 1, 4, 9, 9, 9, 2, 2, 2, 2, 2, 2, 1, 1, 0x41, 0, 0x41, 0};
    // Sensor Read Reply: two samples, kind 0x10 (Thermal), a temperature,
    // a label of 16 bits.
    const std::vector<std::uint8_t> thermal{2, 1, 0, 2, 0, 0x10, 0, 0, 0, 0, 16, 'a', 'b'};
    // With kind 0x20 the temperature is absent, so the label's length byte 16 follows the kind
    // directly. The thermal buffer has four more bytes between the two.
    const std::vector<std::uint8_t> motion{2, 1, 0, 2, 0, 0x20, 16, 'a', 'b'};
    // Clock's Entry count is last minus first, 4 - 1 = 3. Two name bytes make 2 * 8 = 16 bits, and
    // one wide character also makes 16. For Link Id the second 16-bit word is the operand: 7 is
    // capped at 4, while 2 stays 2. That last row also proves the byte order, because 0x0200 read
    // the other way round would be capped at 4.
    expectQuantities(database(), {
        {"a fixed count", 2000004, clock, {"Tag"}, Quantity::Count, 3},
        {"the difference of two fields", 2000004, clock, {"Entry"}, Quantity::Count, 3},
        {"a string length in bytes", 2000004, clock, {"Device Name"}, Quantity::Length, 16},
        {"a string length in characters", 2000004, clock, {"Wide Name"}, Quantity::Length, 16},
        {"a count from a field", 2000012, thermal, {"Sample Value"}, Quantity::Count, 2},
        {"a lone condition on a value that holds", 2000012, thermal, {"Temperature"}, Quantity::Count, 1},
        {"a lone condition on a value that fails", 2000012, motion, {"Temperature"}, Quantity::Count, 0},
        {"a string length in bits in a nested struct", 2000012, thermal, {"label", "Label Text"}, Quantity::Length, 16},
        {"a count from the enclosing struct", 2000008, {3, 5, 6, 7, 0}, {"id: 2000018", "Entry"}, Quantity::Count, 3},
        {"min of a field and a constant, above", 2000016, {0, 5, 0, 7}, {"Link Id"}, Quantity::Count, 4},
        {"min of a field and a constant, below", 2000016, {0, 5, 0, 2}, {"Link Id"}, Quantity::Count, 2},
        {"the record's length from a field in bits", 2000014, {1, 24, 0}, {}, Quantity::Length, 24},
        {"a collapsed struct whose conditions hold", 2000008, {3, 5, 6, 7, 1, 0x34, 0x12}, {"inner"}, Quantity::Count, 1},
        {"a collapsed struct whose conditions fail", 2000008, {3, 5, 6, 7, 0}, {"inner"}, Quantity::Count, 0},
        {"a count field that holds", 2000018, {1, 0, 0, 1, 5, 0}, {"Extra Value"}, Quantity::Count, 1},
        {"a count field that fails", 2000018, {1, 0, 0, 0}, {"Extra Value"}, Quantity::Count, 0},
    });
}

// The member each union holds, chosen on record buffers by its
// discriminator field or formula, or its default member.
TEST_F(ProgramConversion, UnionsHoldTheMemberTheirSelectorChooses)
{
    // In the Link State rows Level is 2, which selects the one-byte Low Reading, so the state is
    // the third byte. A Level of 5 or more would select the two-byte High Reading and move the
    // state along by one.
    expectQuantities(database(), {
        {"the first of three values", 2000018, {0, 9, 9}, {"Mode_union"}, Quantity::Active, 0, "Idle Time"},
        {"the second of three values", 2000018, {1, 9, 9}, {"Mode_union"}, Quantity::Active, 0, "Run Speed"},
        {"the third of three values", 2000018, {2, 9}, {"Mode_union"}, Quantity::Active, 0, "Fault Code"},
        {"no value: the default member", 2000018, {9}, {"Mode_union"}, Quantity::Active, 0, "default"},
        {"below the range's bound", 2000020, {2, 9}, {"Level_union"}, Quantity::Active, 0, "Low Reading"},
        {"at the range's bound", 2000020, {5, 9, 9}, {"Level_union"}, Quantity::Active, 0, "High Reading"},
        {"far above the range's bound", 2000020, {200, 9, 9}, {"Level_union"}, Quantity::Active, 0, "High Reading"},
        {"the equal value", 2000020, {2, 9, 1, 0, 0, 0, 0}, {"Link State_union"}, Quantity::Active, 0, "Link Peer"},
        {"another value: the unequal member", 2000020, {2, 9, 5, 0}, {"Link State_union"}, Quantity::Active, 0,
         "Link Cause"},
        {"a known version", 2000023, {2, 0, 0, 0, 0}, {"Versions"}, Quantity::Active, 0, "V2"},
        {"an unknown version", 2000023, {9, 0}, {"Versions"}, Quantity::Active, 0, "Unsupported Version"},
    });
}

// Checks both directions: types that must have a format with its arguments, and types that must
// have none.
TEST_F(ProgramConversion, PayloadTypesTakeTheirEntitysPrintFormat)
{
    Diag::Db::Database& db = database();
    const struct {
        std::int32_t id;
        const char* format;
        const char* arguments;
    } formats[] = {
        {2000005, "Lamp %s", "state"},
        {2000006, "Version %u.%u", "major,minor"},
        {2000012, "%u samples", "count"},
        {2000015, "Battery at %u percent", "percent"},
        {2000016, "Signal %d", "strength"},
    };
    for (const auto& expected : formats) {
        SCOPED_TRACE(expected.format);
        const Rc::Pointer<Db::Type> type = db.getTypeTable()->getType(expected.id);
        ASSERT_TRUE(type);
        // Both records are required before either is dereferenced; a format without its argument
        // list fails here.
        ASSERT_TRUE(type->getPrintFormat() && type->getPrintArg());
        EXPECT_EQ(type->getPrintFormat()->getText(), expected.format);
        // The arguments are one comma-separated text without spaces. They are not the fields'
        // display names: the format for Lamp State has the argument "state".
        EXPECT_EQ(type->getPrintArg()->getText(), expected.arguments);
    }
    for (const std::int32_t id : {2000004, 2000007, 2000008, 2000014, 2000017}) {
        const Rc::Pointer<Db::Type> type = db.getTypeTable()->getType(id);
        ASSERT_TRUE(type);
        // The id is added to the message because this loop sets no trace.
        EXPECT_FALSE(type->getPrintFormat()) << id;
    }
}

// Two conversions of one input into files of one name differ only in the
// header's GUID.
TEST(ProgramOutput, IsTheSameForTheSameInputApartFromTheGuid)
{
    const ScratchDirectory scratch;
    // Separate directories let both outputs be called out.db, so a difference cannot come from the
    // file name.
    fs::create_directories(scratch.path() / "a");
    fs::create_directories(scratch.path() / "b");
    const ChildResult first = Testing::runConversion(Testing::sampleDirectory(), scratch.path() / "a" / "out.db");
    const ChildResult second = Testing::runConversion(Testing::sampleDirectory(), scratch.path() / "b" / "out.db");
    ASSERT_EQ(first.status, 0) << first.errors;
    ASSERT_EQ(second.status, 0) << second.errors;
    const std::string a = Testing::bytesOf(scratch.path() / "a" / "out.db");
    const std::string b = Testing::bytesOf(scratch.path() / "b" / "out.db");
    // Equal sizes are a condition for the comparison below, not just a result: the three-iterator
    // std::mismatch reads as many bytes from the second range as the first one holds.
    ASSERT_EQ(a.size(), b.size());
    // Makes sure that the files reach past the GUID. substr would throw if the offset lay beyond
    // the end, and would return a shortened piece if the GUID were cut off.
    ASSERT_GT(a.size(), Testing::guidOffset + Testing::guidLength);
    // The GUIDs must really differ; otherwise the test would not show that each run makes its own.
    EXPECT_NE(a.substr(Testing::guidOffset, Testing::guidLength), b.substr(Testing::guidOffset, Testing::guidLength));
    const std::string maskedA = Testing::withoutGuid(a);
    const std::string maskedB = Testing::withoutGuid(b);
    const auto differ = std::mismatch(maskedA.begin(), maskedA.end(), maskedB.begin());
    // Reports only the position of the first difference, as comparing the strings with EXPECT_EQ
    // would print two whole binary files.
    EXPECT_TRUE(differ.first == maskedA.end()) << "first difference at byte " << (differ.first - maskedA.begin());
}

} // namespace
