/*
 * Runs the simple table readers on small files and checks result, rows and messages together. In
 * these expectations a level 1 message goes with a line that is still stored, and a level 2
 * message with a failure that turns the result false. Messages number lines from 0 and end with
 * the line's text. The category reader stands for the shared behaviour, and the last test runs the
 * other readers through their own parsers.
 */
#include "Legacy/SimpleRowReaders.h"

#include "Legacy/LegacyDirectory.h"
#include "Legacy/RecordingLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Testing::LegacyDirectory;
using Testing::LegacyLines;
using Testing::LoggedMessage;
using Testing::RecordingLog;
using Messages = std::vector<LoggedMessage>;

// Reads lines as a category file named Log Category.
struct CategoryReading {
    bool result;
    CategoryTable table;
    Messages messages;
};

// The table comes in by value and goes out as a copy with the messages, so a test can look at both
// after the directory and the log are gone.
CategoryReading readCategories(const LegacyLines& lines, CategoryTable table = {})
{
    LegacyDirectory dir({{"LogCategory.txt", lines}});
    RecordingLog log;
    const bool result =
        readCategoryFile(dir.legacyFile("LogCategory.txt").c_str(), table, false, "Log Category", &log);
    return {result, table, log.messages()};
}

TEST(LegacyTableReaderTest, TheLaterOfTwoEqualKeysWinsWithAWarning)
{
    const CategoryReading read =
        readCategories({"1^\"A\"^-1^-1", "2^\"B\"^-1^-1", "3^\"C\"^-1^1", "1^\"D\xE9\"^5^-1"});
    EXPECT_TRUE(read.result);
    EXPECT_EQ(read.messages, (Messages{{1, "DB [Log Category] Duplicate key, line 3 (1^\"D\xE9\"^5^-1)"}}));
    ASSERT_EQ(read.table.size(), 3u);
    EXPECT_EQ(read.table.at(1).name, "D\xE9"); // texts are kept as read
    EXPECT_EQ(read.table.at(1).descriptionId, 5);
}

TEST(LegacyTableReaderTest, EmptyLinesAreSkippedAndNotCounted)
{
    const CategoryReading read = readCategories({"", "1^\"A\"^-1^-1", "", "", "bad", "   ", "2^\"B\"^-1^-1"});
    EXPECT_FALSE(read.result);
    EXPECT_EQ(read.messages, (Messages{{2, "DB [Log Category] Parsing error, line 1 (bad)"},
                                       {2, "DB [Log Category] Parsing error, line 2 (   )"}}));
    EXPECT_EQ(read.table.size(), 2u); // reading goes on after a failure
}

TEST(LegacyTableReaderTest, ALineWithAZeroByteFailsAndIsShownUpToIt)
{
    // The length 12 is given because a string built from the bare literal would end at the zero
    // byte, after four characters.
    const CategoryReading read = readCategories({"1^\"A\"^-1^-1", std::string("2^\"B\0\"^-1^-1", 12)});
    EXPECT_FALSE(read.result);
    EXPECT_EQ(read.messages, (Messages{{2, "DB [Log Category] Parsing error, line 1 (2^\"B)"}}));
    EXPECT_EQ(read.table.size(), 1u);
}

TEST(LegacyTableReaderTest, UnreadableFilesAndBadPathsLeaveTheTableAlone)
{
    LegacyDirectory dir({{"Empty.txt", LegacyLines{}}});
    CategoryTable table;
    // A row put in beforehand shows whether a failed or empty read clears the table.
    table.emplace(9, CategoryRow());
    RecordingLog log;

    // A missing file fails without a message, while an empty one is a success with no rows.
    EXPECT_FALSE(readCategoryFile(dir.legacyFile("Missing.txt").c_str(), table, false, "Log Category", &log));
    EXPECT_TRUE(readCategoryFile(dir.legacyFile("Empty.txt").c_str(), table, false, "Log Category", &log));
    EXPECT_TRUE(log.messages().empty());
    EXPECT_EQ(table.size(), 1u);

    // A bad file name is reported, unlike a missing file. Three calls leave two messages, as the
    // last has no log, and a null display name is shown as "?".
    EXPECT_FALSE(readCategoryFile("", table, false, "Log Category", &log));
    EXPECT_FALSE(readCategoryFile(nullptr, table, false, nullptr, &log));
    EXPECT_FALSE(readCategoryFile(nullptr, table, false, "", nullptr)); // a null sink drops the message
    EXPECT_EQ(log.messages(), (Messages{{2, "DB [Log Category] Invalid file name"}, {2, "DB [?] Invalid file name"}}));
    EXPECT_EQ(table.size(), 1u);
}

TEST(LegacyTableReaderTest, WarnsOfValuesTheLineDidNotPlainlyHold)
{
    struct Case {
        std::string line;
        std::vector<std::string> warnings; // after "DB [Log Category] " and before " (<line>)"
        std::uint32_t id;
        std::int32_t descriptionId;
        std::int32_t parentId;
    };
    // Numbers out of range stop at the limit of their type: 4294967296 becomes 4294967295 for the
    // unsigned id, and 9999999999 becomes 2147483647 for a signed column. Otherwise the leading
    // digits count, so "5x" gives 5 and "x" gives 0. An empty field takes up no column: in
    // 1^^"a"^-1^-1 the name is still "a". Several empty fields in one line give one warning.
    const Case cases[] = {
        {"1^\"a\"^-1^-1", {}, 1, -1, -1},
        {"-1^\"a\"^-1^-1", {}, 4294967295u, -1, -1},               // the written form of 4294967295
        {"1^\"a\"^\"d\"^-1", {}, 1, -1, -1},                        // a quoted text where one is expected
        {"1 ^\"a\"^ 4 ^-1 ", {}, 1, 4, -1},
        {"1^\"a\"^-1^-1^", {}, 1, -1, -1},                          // a separator at the end
        {"1^\"a\"^-1^-1^^x", {}, 1, -1, -1},                        // beyond the file's columns
        {"x^\"a\"^-1^-1", {"Invalid number, line 0, \"x\" read as 0"}, 0, -1, -1},
        {"4294967296^\"a\"^-1^-1", {"Invalid number, line 0, \"4294967296\" read as 4294967295"}, 4294967295u, -1,
         -1},
        {"1^\"a\"^9999999999^-1", {"Invalid number, line 0, \"9999999999\" read as 2147483647"}, 1, 2147483647, -1},
        {"1^\"a\"^5x^-1", {"Invalid number, line 0, \"5x\" read as 5"}, 1, 5, -1},
        {"1^\"a\"^5 x^-1", {"Invalid number, line 0, \"5 x\" read as 5"}, 1, 5, -1},
        {"1^^\"a\"^-1^-1", {"Empty field, line 0"}, 1, -1, -1},
        {"^1^\"a\"^-1^-1", {"Empty field, line 0"}, 1, -1, -1},
        {"^^1^^\"a\"^x^-1", {"Empty field, line 0", "Invalid number, line 0, \"x\" read as 0"}, 1, 0,
         -1}, // each once
    };
    for (const Case& c : cases) {
        const CategoryReading read = readCategories({c.line});
        EXPECT_TRUE(read.result) << c.line;
        Messages expected;
        for (const std::string& warning : c.warnings)
            expected.push_back({1, "DB [Log Category] " + warning + " (" + c.line + ")"});
        EXPECT_EQ(read.messages, expected) << c.line;
        // Has to stop on an empty table, because the next line reads its first row.
        ASSERT_EQ(read.table.size(), 1u) << c.line;
        const CategoryRow& row = read.table.begin()->second;
        EXPECT_EQ(row.id, c.id) << c.line;
        EXPECT_EQ(row.descriptionId, c.descriptionId) << c.line;
        EXPECT_EQ(row.parentId, c.parentId) << c.line;
    }
}

TEST(LegacyTableReaderTest, AFailingLineGetsOnlyItsParsingError)
{
    // The leading separator and the x would each bring a warning if the line parsed, as the cases
    // above show; here the parsing error stands alone.
    const CategoryReading read = readCategories({"^x^\"\"^-1^-1"});
    EXPECT_FALSE(read.result);
    EXPECT_EQ(read.messages, (Messages{{2, "DB [Log Category] Parsing error, line 0 (^x^\"\"^-1^-1)"}}));
}

TEST(LegacyTableReaderTest, EachSimpleReaderFillsItsTableWithItsParser)
{
    // Both format files hold the same line, which the plain reader rejects and the extended one
    // accepts, so mixed-up parsers would show. An entry value that is no number becomes -1 here,
    // not 0 as in the category columns, and 0x10 is read as 16.
    LegacyDirectory dir({{"Description.txt", {"1^\"d\"", "2^x"}},
                         {"FormatSpecifier.txt", {"1^\"%d\"^x"}},
                         {"FormatSpecifierEx.txt", {"1^\"%d\"^x"}},
                         {"Enum.txt", {"3^\"E\"^-1^0"}},
                         {"EnumEntry.txt", {"3^abc^\"A\"", "3^-5^\"B\"", "3^0x10^\"C\""}}});
    RecordingLog log;
    DescriptionTable descriptions;
    FormatSpecifierTable formats;
    FormatSpecifierTable extended;
    EnumTable enums;
    EnumEntryTable entries;
    EXPECT_FALSE(readDescriptionFile(dir.legacyFile("Description.txt").c_str(), descriptions, false, "Description", &log));
    EXPECT_FALSE(readFormatSpecifierFile(dir.legacyFile("FormatSpecifier.txt").c_str(), formats, false,
                                         "Format Specifier", &log));
    EXPECT_TRUE(readFormatSpecifierExFile(dir.legacyFile("FormatSpecifierEx.txt").c_str(), extended, false,
                                          "Extended Format Specifier", &log));
    EXPECT_TRUE(readEnumFile(dir.legacyFile("Enum.txt").c_str(), enums, false, "Enum", &log));
    EXPECT_TRUE(readEnumEntryFile(dir.legacyFile("EnumEntry.txt").c_str(), entries, false, "Enum Entry", &log));
    EXPECT_EQ(log.messages(), (Messages{{2, "DB [Description] Parsing error, line 1 (2^x)"},
                                        {2, "DB [Format Specifier] Parsing error, line 0 (1^\"%d\"^x)"},
                                        {1, "DB [Enum Entry] Invalid number, line 0, \"abc\" read as -1 (3^abc^\"A\")"}}));
    EXPECT_EQ(descriptions.size(), 1u);
    EXPECT_TRUE(formats.empty());
    EXPECT_EQ(extended.size(), 1u);
    EXPECT_EQ(enums.size(), 1u);
    std::vector<EnumEntryRow::Key> keys;
    for (const auto& [key, row] : entries)
        keys.push_back(key);
    // The file holds the values as -1, -5, 16; the table orders them as signed numbers within enum
    // 3, so -5 comes first.
    EXPECT_EQ(keys, (std::vector<EnumEntryRow::Key>{{3, -5}, {3, -1}, {3, 16}}));
}

} // namespace
