/*
 * Runs the writer functions on small tables and compares the bytes of the files and the messages
 * given to the log. A writer takes a path, a table, a display name for its messages and a sink,
 * and returns false when a row had to be left out or the file could not be made. Lines are
 * separated by a carriage return and line feed, with none after the last. Several tables are
 * filled out of key order on purpose, so that the files show the order of the table and not that
 * of the insertions.
 */
#include "Legacy/ItemRowWriters.h"
#include "Legacy/PayloadRowWriters.h"
#include "Legacy/SimpleRowWriters.h"

#include "Legacy/LegacyDirectory.h"
#include "Legacy/RecordingLog.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Testing::LegacyDirectory;
using Testing::LoggedMessage;
using Testing::RecordingLog;
using Messages = std::vector<LoggedMessage>;

// Gives a set, so the order of the values does not matter: {2, 1} is written as "1,2".
IdSet ids(std::initializer_list<std::int32_t> values)
{
    return IdSet(values);
}

// The description id keeps its default, which the file shows as -1 in the column before the parent
// id.
CategoryRow category(std::uint32_t id, const char* name, std::int32_t parentId = -1)
{
    CategoryRow row;
    row.id = id;
    row.name = Lang::String(name);
    row.parentId = parentId;
    return row;
}

// The hex flag chooses the written form of the value: -1 becomes 0xFFFFFFFF with it.
EnumEntryRow entry(std::uint32_t enumId, std::int32_t value, bool hex, const char* name)
{
    EnumEntryRow row;
    row.enumId = enumId;
    row.value = value;
    row.hexValue = hex;
    row.name = Lang::String(name);
    return row;
}

// One writer on one table, and the bytes it must give.
struct WriterCase {
    const char* file;
    // The lambda in each case captures its table and display name, which lets writers of different
    // table types share one array.
    std::function<bool(const char* path, cDB2StatusLog* sink)> write;
    std::string bytes;
};

TEST(RowWritersTest, EveryWriterWritesItsRowsInKeyOrderBetweenLineEnds)
{
    // Category ids are unsigned, so 0x80000000 sorts after 5; compared as a signed number it would
    // come first.
    CategoryTable categories{{0x80000000, category(0x80000000, "High", 5)}, {5, category(5, "Low")}};
    DescriptionTable descriptions{{2, {2, Lang::String("Two")}}, {1, {1, Lang::String("say \"one\"")}}};
    FormatSpecifierTable specifiers{{4, {4, Lang::String("%d"), Lang::String("a")}}};
    // An empty format next to an argument text passes only the extended rule, so this table is
    // meant for the extended writer.
    FormatSpecifierTable extSpecifiers{{4, {4, Lang::String(), Lang::String("a")}}};
    EnumTable enums{{10002, {10002, true, 3, Lang::String("Kinds")}}};
    // Entry values compare as signed numbers within their enum, which gives -5, -1, 3 in the file,
    // even though -1 is written as 0xFFFFFFFF.
    EnumEntryTable entries{{{10002, 3}, entry(10002, 3, false, "Three")},
                           {{10002, -5}, entry(10002, -5, false, "Minus")},
                           {{10002, -1}, entry(10002, -1, true, "All")}};
    DiagRequestTable requests{{9, {9, ids({2, 1}), Lang::String("Req"), -1}}};
    // Both rows belong to subsystem 3, so the command code decides and 2 comes before 7.
    SubsysRequestTable subsystems{{{3, 7}, {3, 7, ids({-1}), Lang::String("Sub"), -1}},
                                  {{3, 2}, {3, 2, ids({1}), Lang::String("Sub2"), -1}}};
    EventTable events{{12, {12, ids({1}), Lang::String("Ev"), 6}}};
    LogItemTable logItems{{0x1A2B, {0x1A2B, ids({1}), true, Lang::String("Log"), -1}}};
    MessageLevelTable levels{{{5, 2}, {5, 2, ids({1}), Lang::String("Msg"), -1}}};
    OtaTypeTable otaTypes;
    OtaTypeRow ota;
    ota.code = 0x10;
    // These ids keep the order given and are written as "3,1", unlike the category ids, which are
    // a set.
    ota.ids = {3, 1};
    ota.categoryIds = ids({1});
    ota.name = Lang::String("Ota");
    otaTypes.emplace(ota.key(), ota);
    NvItemTable nvItems{{4, {4, ids({1}), Lang::String("Nv"), -1}}};
    DisplayTable displays;
    DisplayRow display;
    display.id = 5;
    display.categoryIds = ids({1});
    display.name = Lang::String("Disp");
    displays.emplace(5, display);

    // A description id of -1 is left out of the request, log item and message level lines, but the
    // NV item line shows it. Log item codes and OTA codes are written in hexadecimal, where 0x10
    // is padded to 0x0010.
    const WriterCase cases[] = {
        {"Cat.txt", [&](auto p, auto s) { return writeCategoryFile(p, categories, "Cat", s); },
         "5^\"Low\"^-1^-1\r\n2147483648^\"High\"^-1^5"},
        {"Description.txt", [&](auto p, auto s) { return writeDescriptionFile(p, descriptions, "Description", s); },
         "1^\"say \"one\"\"\r\n2^\"Two\""},
        {"FormatSpecifier.txt",
         [&](auto p, auto s) { return writeFormatSpecifierFile(p, specifiers, "Format Specifier", s); },
         "4^\"%d\"^\"a\""},
        {"FormatSpecifierEx.txt",
         [&](auto p, auto s) { return writeFormatSpecifierExFile(p, extSpecifiers, "Extended Format Specifier", s); },
         "4^\"\"^\"a\""},
        {"Enum.txt", [&](auto p, auto s) { return writeEnumFile(p, enums, "Enum", s); }, "10002^\"Kinds\"^3^1"},
        {"EnumEntry.txt", [&](auto p, auto s) { return writeEnumEntryFile(p, entries, "Enum Entry", s); },
         "10002^-5^\"Minus\"^-1\r\n10002^0xFFFFFFFF^\"All\"^-1\r\n10002^3^\"Three\"^-1"},
        {"DiagRequest.txt", [&](auto p, auto s) { return writeItemFile(p, requests, "Diag Request", s); },
         "9^\"Req\"^\"1,2\""},
        {"SubsysRequest.txt", [&](auto p, auto s) { return writeItemFile(p, subsystems, "Subsystem Request", s); },
         "3^2^\"Sub2\"^\"1\"\r\n3^7^\"Sub\"^\"-1\""},
        {"EventID.txt", [&](auto p, auto s) { return writeItemFile(p, events, "Event ID", s); },
         "12^\"Ev\"^\"1\"^6"},
        {"LogItem.txt", [&](auto p, auto s) { return writeItemFile(p, logItems, "Log Item", s); },
         "0x1A2B^\"Log\"^\"1\"^1"},
        {"MessageLevel.txt", [&](auto p, auto s) { return writeItemFile(p, levels, "Message Level", s); },
         "5^2^\"Msg\"^\"1\""},
        {"OTAType.txt", [&](auto p, auto s) { return writeItemFile(p, otaTypes, "OTA Type", s); },
         "0x0010^\"3,1\"^\"Ota\"^\"1\""},
        {"NVItem.txt", [&](auto p, auto s) { return writeItemFile(p, nvItems, "NV Item", s); }, "4^\"Nv\"^\"1\"^-1"},
        {"Display.txt", [&](auto p, auto s) { return writeItemFile(p, displays, "Display", s); },
         "5^\"Disp\"^\"1\"^-1"},
    };
    LegacyDirectory dir;
    RecordingLog log;
    for (const WriterCase& c : cases) {
        EXPECT_TRUE(c.write(dir.legacyFile(c.file).c_str(), &log)) << c.file;
        EXPECT_EQ(dir.read(c.file), c.bytes) << c.file;
    }
    // The log is shared by all the writers, so a message from one of them is enough to fail here.
    EXPECT_TRUE(log.messages().empty());
}

// Rows with different keys are sorted, while rows with the same key stay in the order they were
// added: B, A, C must not become A, B, C.
TEST(RowWritersTest, PayloadWritersKeepEntitiesOfEqualKeysInTheOrderAdded)
{
    FieldTable fields;
    FieldRow field;
    field.id = 3;
    field.name = Lang::String("Len");
    // Type code 11 takes any size, so this row passes and its size is written as 4294967295.
    field.sizeBits = FieldRow::unsized;
    field.kind = 0;
    field.type = 11;
    fields.emplace(3, field);
    field.id = 2;
    field.sizeBits = 0; // breaks the size rule of its type code
    field.type = 3;
    fields.emplace(2, field);

    StructTable fragments;
    // The initializer follows the order of the members, not that of the columns: the offset -1
    // comes third here but sixth in the line, and the name moves from last to fifth.
    fragments[{7, 1}] = StructRow{7, 1, -1, 0, 3, 2, Lang::String("3"), Lang::String()};
    fragments[{7, 0}] = StructRow{7, 0, 0, 6, 0, 0, Lang::String(), Lang::String("order")};

    DiagTable entities;
    DiagRow entity;
    entity.type = 1;
    // The first key id repeats the type, since toLine refuses a row where the two differ.
    entity.keyIds = {1, 20};
    entity.name = Lang::String("Later key, added first");
    entity.auxFlag = true;
    entities.emplace(entity.keyIds, entity);
    entity.keyIds = {1, 10};
    // With the flag cleared the next three rows are written with six columns, while the row added
    // before keeps its nine.
    entity.auxFlag = false;
    for (const char* name : {"B", "A", "C"}) {
        entity.name = Lang::String(name);
        entities.emplace(entity.keyIds, entity);
    }

    LegacyDirectory dir;
    RecordingLog log;
    // The broken row makes the result false, yet the valid row after it still reaches the file.
    EXPECT_FALSE(writeFieldFile(dir.legacyFile("Field.txt").c_str(), fields, "Field", &log));
    EXPECT_TRUE(writeStructFile(dir.legacyFile("Struct.txt").c_str(), fragments, "Struct", &log));
    EXPECT_TRUE(writeDiagFile(dir.legacyFile("Diag.txt").c_str(), entities, "Diag", &log));
    EXPECT_EQ(dir.read("Field.txt"), "3^\"Len\"^4294967295^0^11^0^-1^0");
    EXPECT_EQ(dir.read("Struct.txt"), "7^0^6^0^\"order\"^0^0^\"\"\r\n7^1^0^3^\"\"^-1^2^\"3\"");
    EXPECT_EQ(dir.read("Diag.txt"), "1^\"10\"^\"B\"^-1^-1^0\r\n1^\"10\"^\"A\"^-1^-1^0\r\n1^\"10\"^\"C\"^-1^-1^0\r\n"
                                    "1^\"20\"^\"Later key, added first\"^-1^-1^0^-1^0^1");
    EXPECT_EQ(log.messages(), (Messages{{2, "DB [Field] Conversion error, line 0"}}));
}

TEST(RowWritersTest, RowsThatCannotBeWrittenAreLeftOutAndCounted)
{
    // Row 0 breaks its rule, rows 2 and 3 hold what a line cannot carry;
    // carriage returns and inner quotes read back and stay.
    DescriptionTable descriptions{{1, {1, Lang::String()}},
                                  {2, {2, Lang::String("fine \"quoted\"\r")}},
                                  {3, {3, Lang::String("a^b")}},
                                  {4, {4, Lang::String("two\nlines")}},
                                  {5, {5, Lang::String("last")}}};
    LegacyDirectory dir;
    RecordingLog log;
    EXPECT_FALSE(writeDescriptionFile(dir.legacyFile("Description.txt").c_str(), descriptions, "Description", &log));
    // Only the rows with ids 2 and 5 are left, and a single line end joins them: rows left out
    // leave no blank line behind.
    EXPECT_EQ(dir.read("Description.txt"), "2^\"fine \"quoted\"\r\"\r\n5^\"last\"");
    EXPECT_EQ(log.messages(), (Messages{{2, "DB [Description] Conversion error, line 0"},
                                        {2, "DB [Description] Conversion error, line 2"},
                                        {2, "DB [Description] Conversion error, line 3"}}));

    // A table of nothing but failing rows gives an empty file, and a null
    // display name shows as "?".
    dir.write("Cat.txt", "old");
    // The three messages from above would otherwise be part of the next comparison.
    log.clear();
    CategoryTable broken{{1, category(1, "")}};
    EXPECT_FALSE(writeCategoryFile(dir.legacyFile("Cat.txt").c_str(), broken, nullptr, &log));
    // The old content is gone although the call returned false.
    EXPECT_EQ(dir.read("Cat.txt"), "");
    EXPECT_EQ(log.messages(), (Messages{{2, "DB [?] Conversion error, line 0"}}));
}

// The file starts with a line in it, so a writer that skipped an empty table would be noticed.
// Having no rows counts as success.
TEST(RowWritersTest, AnEmptyTableEmptiesTheFile)
{
    LegacyDirectory dir;
    dir.write("Enum.txt", "1^\"Old\"^-1^0");
    RecordingLog log;
    EXPECT_TRUE(writeEnumFile(dir.legacyFile("Enum.txt").c_str(), EnumTable(), "Enum", &log));
    EXPECT_EQ(dir.read("Enum.txt"), "");
    EXPECT_TRUE(log.messages().empty());
}

TEST(RowWritersTest, PathsThatNameNoFile)
{
    LegacyDirectory dir;
    RecordingLog log;
    const EnumTable enums{{1, {1, false, -1, Lang::String("E")}}};
    // An empty display name is shown as "?", just like a null one.
    EXPECT_FALSE(writeEnumFile(nullptr, enums, "", &log));
    EXPECT_FALSE(writeEnumFile("", enums, "Enum", &log));
    EXPECT_EQ(log.messages(), (Messages{{2, "DB [?] Invalid file name"}, {2, "DB [Enum] Invalid file name"}}));

    // A file that cannot be made or replaced fails without a message and
    // leaves nothing behind.
    log.clear();
    // This directory takes the name of the target, so the second call below cannot put a file
    // there. The first call fails because its path leads through a directory that was never made.
    std::filesystem::create_directory(dir.path() / "Enum.txt");
    EXPECT_FALSE(writeEnumFile(dir.legacyFile("missing\\Enum.txt").c_str(), enums, "Enum", &log));
    EXPECT_FALSE(writeEnumFile(dir.legacyFile("Enum.txt").c_str(), enums, "Enum", &log));
    EXPECT_TRUE(log.messages().empty());
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "Enum.txt"));
    // The only entry is the directory made above; a second one would be something a failed call
    // left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
              1);
}

} // namespace
