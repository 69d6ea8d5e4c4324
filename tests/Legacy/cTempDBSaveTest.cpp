/*
 * Saves models as caret-separated text files and checks what ends up on disk. The main test loads
 * sample rows into one model, saves them to a fresh directory, loads a second model from there,
 * compares the two and saves again. The other tests fill a model by hand, or leave it empty, and
 * save into directories that are missing, already in use or partly blocked. Results are judged by
 * the returned bool, the files left behind and the messages in a RecordingLog, which has to be
 * attached through m_pLog before the call.
 */
#include "Legacy/cTempDB.h"

#include "Legacy/LegacyDirectory.h"
#include "Legacy/LegacyFiles.h"
#include "Legacy/ModelEquality.h"
#include "Legacy/RecordingLog.h"
#include "Legacy/SampleDatabase.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using Testing::LegacyDirectory;
using Testing::LoggedMessage;
using Testing::RecordingLog;
using Messages = std::vector<LoggedMessage>;

// The names in a directory, in byte order.
std::vector<std::string> entries(const std::filesystem::path& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so without the sort two equal directories could
    // compare unequal.
    std::sort(names.begin(), names.end());
    return names;
}

// The files the save writes, in byte order.
std::vector<std::string> savedFiles(bool withDescriptions)
{
    std::vector<std::string> names;
    // DisplayFile has index 28, so 29 names pass the first condition. Dropping CellData.txt leaves
    // 28, and leaving out Description.txt as well makes 27.
    for (std::size_t file = 0; file < legacyFileCount; ++file)
        if (file <= DisplayFile && file != CellDataFile && (withDescriptions || file != DescriptionFile))
            names.push_back(legacyFileNames[file]);
    std::sort(names.begin(), names.end());
    return names;
}

// Every table of two models, row for row and field for field.
void expectSameTables(const cTempDB& a, const cTempDB& b)
{
    Testing::compareTables(a, b, [](const char* table, bool same) { EXPECT_TRUE(same) << table; });
}

// The sample with rows added that bend the line forms: both Diag forms with
// the auxiliary flag either way, an entry of -1 in hexadecimal, log codes,
// OTA id lists, empty texts, inner quotes and a carriage return in a text.
std::map<std::string, Testing::LegacyLines> extendedSample()
{
    std::map<std::string, Testing::LegacyLines> files;
    for (const auto& [name, bytes] : Testing::sampleFiles())
        files[name] = Testing::linesOf(bytes);
    const std::map<std::string, Testing::LegacyLines> extra = {
        {"Diag.txt",
         {"7^\"1,2\"^\"Short Internal\"^-1^-1^1", "8^\"5\"^\"Flag Only\"^-1^-1^0^-1^0^1",
          "9^\"6\"^\"Aux Only\"^-1^-1^0^-1^-7^0", "10^\"4294967295\"^\"Largest Id\"^105^4^0^1^3^1",
          "1^\"12\"^\"Second Reply Of Equal Key\"^-1^-1^0"}},
        {"EnumEntry.txt", {"21^0xFFFFFFFF^\"All Kinds\"^-1", "20^-5^\"Negative\""}},
        {"LogItem.txt", {"0xFFFF^\"Largest Code\"^\"2,3\"^1", "7^\"Small Code\"^\"-1\"^0"}},
        {"OTAType.txt", {"0x0012^\"4,0,7\"^\"Three Ids\"^\"1,2\"", "0x0010^\"1\"^\"Prefix Of Another\"^\"2\""}},
        {"FormatSpecifierEx.txt", {"2^\"\"^\"args only\""}},
        {"Struct.txt", {"120^0^2^8^\"\"^-1^0^\"\"", "120^1^0^5^\"say \"hi\"\"^-1^3^\"any text\""}},
        {"Description.txt", {"6^\"say \"hi\" twice\"", "7^\"ends in a carriage return\r\""}},
        {"EventID.txt", {"320^\"The \"Big\" One\"^\"3\"^6"}},
    };
    // Added rows go after the sample's own, so the row with key {1, 12} becomes the second of its
    // key. A name the sample lacks gets a new entry through operator[].
    for (const auto& [name, lines] : extra)
        files[name].insert(files[name].end(), lines.begin(), lines.end());
    return files;
}

TEST(SaveTextFilesTest, ASavedModelLoadsBackEqualAndSavesAgainByteForByte)
{
    LegacyDirectory source(extendedSample());
    RecordingLog log;
    cTempDB original;
    original.m_pLog = &log;
    ASSERT_TRUE(original.loadTextFiles(source.legacyPath().c_str(), true));
    // Both models report to this log and it is not cleared, so the later checks for an empty log
    // cover everything since here. front() is evaluated only when the assertion fails, when there
    // is a message to show.
    ASSERT_TRUE(log.messages().empty()) << log.messages().front().second;
    EXPECT_EQ(original.m_diagRows.count(IdList{1, 12}), 2u);
    // The text 0xFFFFFFFF is stored as the signed value -1; hexValue remembers the notation so
    // that the save can repeat it.
    EXPECT_EQ(original.m_enumEntries.at({21, -1}).hexValue, true);

    LegacyDirectory saved;
    EXPECT_TRUE(original.saveTextFiles(saved.legacyPath().c_str(), true));
    EXPECT_EQ(entries(saved.path()), savedFiles(true));
    cTempDB reloaded;
    reloaded.m_pLog = &log;
    EXPECT_TRUE(reloaded.loadTextFiles(saved.legacyPath().c_str(), true));
    EXPECT_TRUE(log.messages().empty());
    expectSameTables(original, reloaded);
    // The forms that are written: six Diag columns only when they read back
    // unchanged, and -1 in hexadecimal as its unsigned value.
    const std::string diag = saved.read("Diag.txt");
    // The \n before and \r after each row pin the whole line: a Short Internal row written with
    // more than six columns would not match.
    for (const char* line : {"\n7^\"1,2\"^\"Short Internal\"^-1^-1^1\r", "\n8^\"5\"^\"Flag Only\"^-1^-1^0^-1^0^1\r",
                             "\n9^\"6\"^\"Aux Only\"^-1^-1^0^-1^-7^0\r"})
        EXPECT_NE(diag.find(line), std::string::npos) << line;
    EXPECT_NE(saved.read("EnumEntry.txt").find("\n21^0xFFFFFFFF^\"All Kinds\"^-1"), std::string::npos);

    // This save starts from the reloaded model, so equal bytes also show that the order of rows,
    // including those of equal key, survives a load.
    LegacyDirectory again;
    EXPECT_TRUE(reloaded.saveTextFiles(again.legacyPath().c_str(), true));
    for (const std::string& name : savedFiles(true))
        EXPECT_EQ(again.read(name), saved.read(name)) << name;
    EXPECT_TRUE(log.messages().empty());
}

TEST(SaveTextFilesTest, AnEmptyModelWritesEveryTableAsAnEmptyFile)
{
    for (bool withDescriptions : {false, true}) {
        LegacyDirectory dir;
        // Two files exist beforehand: Field.txt must lose its content in both runs,
        // Description.txt only when descriptions are saved.
        dir.write("Description.txt", "1^\"Kept\"");
        dir.write("Field.txt", "old");
        RecordingLog log;
        cTempDB db;
        db.m_pLog = &log;
        EXPECT_TRUE(db.saveTextFiles(dir.legacyPath().c_str(), withDescriptions));
        // The full list holds in both runs, because Description.txt was already put there by the
        // test.
        const auto expected = savedFiles(true);
        ASSERT_EQ(entries(dir.path()), expected);
        EXPECT_EQ(savedFiles(withDescriptions).size(), withDescriptions ? 28u : 27u);
        for (const std::string& name : expected)
            EXPECT_EQ(dir.read(name), withDescriptions || name != "Description.txt" ? "" : "1^\"Kept\"") << name;
        EXPECT_TRUE(log.messages().empty());
    }
}

TEST(SaveTextFilesTest, AMissingDirectoryIsReportedOncePerGroupAndNeverMade)
{
    LegacyDirectory dir;
    const std::string missing = dir.legacyFile("missing");
    RecordingLog log;
    cTempDB db;
    db.m_pLog = &log;
    EXPECT_FALSE(db.saveTextFiles(missing.c_str(), true));
    Messages expected;
    // Ten messages stand for 28 files: a group stops at its first report, while the groups after
    // it still run. The comparison also fixes their order.
    for (const char* name : {"Diag Request Category", "Event Category", "Log Category", "Message Category",
                             "OTA Category", "NV Category", "Display Category", "Field", "Enum", "Description"})
        expected.emplace_back(2, "DB [" + std::string(name) + "] Invalid directory (" + missing + ")");
    EXPECT_EQ(log.messages(), expected);
    EXPECT_TRUE(entries(dir.path()).empty());
}

TEST(SaveTextFilesTest, AFileThatCannotBeReplacedFailsAloneAndLeavesNothing)
{
    LegacyDirectory dir;
    // A directory that bears the name of a target file keeps that one file from being written.
    std::filesystem::create_directory(dir.path() / "EventID.txt");
    RecordingLog log;
    cTempDB db;
    db.m_pLog = &log;
    EnumRow kinds;
    kinds.id = 5;
    kinds.name = Lang::String("Kinds");
    db.m_enums.emplace(5, kinds);
    EXPECT_FALSE(db.saveTextFiles(dir.legacyPath().c_str(), false));
    // This failure shows only in the returned false; nothing is logged for it.
    EXPECT_TRUE(log.messages().empty());
    EXPECT_EQ(entries(dir.path()), savedFiles(false)); // no temporary file is left
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "EventID.txt"));
    // A single row is written without a line end after it.
    EXPECT_EQ(dir.read("Enum.txt"), "5^\"Kinds\"^-1^0");
}

TEST(SaveTextFilesTest, RowsThatCannotBeWrittenAreReportedUnderTheirTable)
{
    LegacyDirectory dir;
    RecordingLog log;
    cTempDB db;
    db.m_pLog = &log;
    DiagRow broken; // no name
    broken.type = 1;
    broken.keyIds = {1, 2};
    // All three rows share the key {1, 2}, and equal keys keep the order added, so broken is row
    // 0, good row 1 and feed row 2.
    DiagRow good = broken;
    good.name = Lang::String("Good");
    DiagRow feed = broken;
    feed.name = Lang::String("line\nfeed");
    db.m_diagRows.emplace(broken.keyIds, broken);
    db.m_diagRows.emplace(good.keyIds, good);
    db.m_diagRows.emplace(feed.keyIds, feed);
    // The name contains the field separator, which would split it into two columns when read back.
    db.m_events.emplace(3, EventIdRow{3, {1}, Lang::String("a^b"), -1});
    EXPECT_FALSE(db.saveTextFiles(dir.legacyPath().c_str(), false));
    // The key begins with the type, so {1, 2} is written as type 1 and the list "2".
    EXPECT_EQ(dir.read("Diag.txt"), "1^\"2\"^\"Good\"^-1^-1^0");
    EXPECT_EQ(dir.read("EventID.txt"), "");
    // The numbers count rows from 0 and include the refused ones. Event ID comes first although
    // its row was added last: messages follow the order in which tables are written.
    EXPECT_EQ(log.messages(), (Messages{{2, "DB [Event ID] Conversion error, line 0"},
                                        {2, "DB [Diag] Conversion error, line 0"},
                                        {2, "DB [Diag] Conversion error, line 2"}}));
}

} // namespace
