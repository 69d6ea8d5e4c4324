// Damaged copies of the sample: the run converts what it can read, ends
// "Done." as before, and tells in one Warning per legacy file what the
// readers and checks refused or skipped, and which files were missing, in
// both modes.

#include "ProgramFixture.h"

#include "ImportVelkDb/Defaults.h"
#include "System/HostPath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Testing::ChildResult;
using Testing::ScratchDirectory;
using Lines = std::vector<std::string>;

// Where the load's Warnings say they come from.
const char* const loadLocation = "ImportVelkDb::ImportVelb::loadLegacyDirectory";

// The load's Warnings on standard output, each without its location line.
std::vector<Lines> loadWarnings(const std::string& out)
{
    // Only a message closed by an indented line that names loadLocation gets in here, so Warnings
    // that other parts of the run print are left out.
    std::vector<Lines> warnings;
    std::istringstream lines(out);
    Lines message;
    // True from a title until the message is closed or broken off; indented lines met while it is
    // false belong to no Warning and are passed over.
    bool inMessage = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Warning: ", 0) == 0) {
            // Starting afresh here also discards an earlier Warning whose location line never
            // came.
            message = {line};
            inMessage = true;
        } else if (inMessage && line.rfind("   ", 0) == 0) {
            // The location line comes last in a message, so it closes the message and is not
            // itself stored; the expected rows therefore list only title and details.
            if (line.find(loadLocation) != std::string::npos) {
                warnings.push_back(message);
                inMessage = false;
            } else {
                message.push_back(line);
            }
        } else {
            // An unindented line that is no Warning title ends the message without storing it.
            inMessage = false;
        }
    }
    return warnings;
}

// Reads the whole file and writes it back in binary, so the line ends already there stay as they
// are. The file has to end with a line end, or the new row would join the last one; the reader's
// line number for the new row is then the count of lines before it.
void appendLine(const fs::path& file, const std::string& line)
{
    Testing::writeBytes(file, Testing::bytesOf(file) + line + "\n");
}

// A legacy file's lines ended with CR alone.
void endLinesWithCr(const fs::path& file)
{
    // Without any LF the whole file is one line to the reader, numbered 0. In LogItem.txt the last
    // field of the first row then runs into the code of the second: the expected message shows
    // 0?0x1A30, with the CR printed as a question mark, and says it was read as 0.
    std::string bytes = Testing::bytesOf(file);
    for (char& c : bytes)
        if (c == '\n')
            c = '\r';
    Testing::writeBytes(file, bytes);
}

// Bytes of a fixed seed; the lines they hold and their quotes differ from
// the ones a reader takes.
std::string randomBytes(std::size_t size)
{
    // The standard fixes the sequence mt19937 gives for a seed, so each run on each platform gets
    // the same bytes and a failure can be repeated.
    std::mt19937 random(84);
    std::string bytes(size, '\0');
    // The low eight bits of each draw give any byte value, line ends included: about one byte in
    // 256 is an LF, so 8,000,000 bytes make roughly 31,000 lines.
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// One damaged copy and what the run must tell of it.
struct DamageRow {
    // Shown through SCOPED_TRACE when a check fails, together with the mode, so it has to tell the
    // row from the others.
    const char* what;
    // Gets a fresh, undamaged copy of the sample and changes it in place before the program
    // starts. It is called once for each mode, so it must not depend on an earlier call.
    std::function<void(const fs::path& legacy)> damage;
    // Each inner list is one Warning: its title first, then its detail lines. The text <legacy>
    // stands for the path of the copy, which is known only when the row runs.
    std::vector<Lines> warnings; // the load's Warnings, in order, without location lines
    // Applies to all lines of the row. Characters such as parentheses and dots then need escaping,
    // which the rows compared as plain text do without.
    bool patterns = false;       // the lines are regular expressions
};

// For rows in which Struct.txt is there but its structs have problems. When the file is missing,
// the same kinds of problem come under another title, the one about rows that need it.
const char* const structTitle = "Warning: Legacy file \"Struct\" (Struct.txt) was not read whole";

// The table is built on the first call and then shared by reference, so a test that fills in a
// placeholder has to work on a copy of the lines.
const std::vector<DamageRow>& damageRows()
{
    static const std::vector<DamageRow> rows{
        {"the sample itself", [](const fs::path&) {}, {}},
        {"a log item file whose lines end with CR alone",
         [](const fs::path& legacy) { endLinesWithCr(legacy / "LogItem.txt"); },
         {{"Warning: Legacy file \"Log Item\" (LogItem.txt) was not read whole",
           "   2 problems: Carriage return inside line (1), Invalid number (1)",
           "   DB [Log Item] Carriage return inside line 0 (0x1A2B^\"Radio Signal Report\"^\"2\"^0?0x1A30^\"Sensor "
           "Sample\"^\"3\"^1?0x1FEA^\"Request Packet\"^\"2\"^0?0x1FF0^\"Response P...",
           "   DB [Log Item] Invalid number, line 0, \"0?0x1A30\" read as 0 (0x1A2B^\"Radio Signal Report\"^\"2\"^0?"
           "0x1A30^\"Sensor Sample\"^\"3\"^1?0x1FEA^\"Request Packet\"^\"2\"^0?0x1..."}}},
        {"a log item whose code is no number, kept under what it was read as",
         [](const fs::path& legacy) { appendLine(legacy / "LogItem.txt", "0x1G2B^\"Bad Code\"^\"2\"^0"); },
         {{"Warning: Legacy file \"Log Item\" (LogItem.txt) was not read whole", "   1 problem: Invalid number (1)",
           "   DB [Log Item] Invalid number, line 5, \"0x1G2B\" read as 0x1 (0x1G2B^\"Bad Code\"^\"2\"^0)"}}},
        {"a category list that is no clean list of numbers",
         [](const fs::path& legacy) { appendLine(legacy / "LogItem.txt", "0x1B00^\"Listed\"^\"2,x,3\"^0"); },
         {{"Warning: Legacy file \"Log Item\" (LogItem.txt) was not read whole", "   1 problem: Invalid number (1)",
           "   DB [Log Item] Invalid number, line 5, \"2,x,3\" read as 2,3 (0x1B00^\"Listed\"^\"2,x,3\"^0)"}}},
        {"a quoted category list that is no clean list, shown with its own quotes",
         [](const fs::path& legacy) { appendLine(legacy / "DiagRequest.txt", "13^\"Dropped\"^\"1,x\""); },
         {{"Warning: Legacy file \"Diag Request\" (DiagRequest.txt) was not read whole",
           "   1 problem: Invalid number (1)",
           "   DB [Diag Request] Invalid number, line 4, \"1,x\" read as 1 (13^\"Dropped\"^\"1,x\")"}}},
        {"an emptied entity file", [](const fs::path& legacy) { Testing::writeBytes(legacy / "Diag.txt", ""); },
         {{"Warning: Legacy files without rows", "   Diag.txt in <legacy> holds no row: its table stays empty"}}},
        {"a file under two names that differ only in case",
         [](const fs::path& legacy) {
             // copy_file throws if the target exists, so this row needs a file system that tells
             // names apart by case.
             fs::copy_file(legacy / "LogItem.txt", legacy / "logitem.txt");
             // Of three spellings, the one the importer itself uses, LogItem.txt, is expected to
             // be read, and the others are listed as passed over.
             fs::copy_file(legacy / "LogItem.txt", legacy / "LOGITEM.TXT");
             // The rename leaves no file with the usual spelling, so the choice falls between
             // enum.txt and ENUM.txt. The expected one is ENUM.txt, which comes first in byte
             // order because capitals sort before small letters.
             fs::rename(legacy / "Enum.txt", legacy / "enum.txt");
             fs::copy_file(legacy / "enum.txt", legacy / "ENUM.txt");
         },
         {{"Warning: Legacy files named alike", "   <legacy> holds names that differ only in case:",
           "   ENUM.txt is read, not enum.txt", "   LogItem.txt is read, not LOGITEM.TXT, logitem.txt"}}},
        {"two files of blank lines, one named in another case",
         [](const fs::path& legacy) {
             // The usual name has to go first; beside it, nvitem.TXT would bring the Warning about
             // names alike instead.
             fs::remove(legacy / "NVItem.txt");
             // One blank line ends with LF and one with CR LF; neither counts as a row. The
             // Warning is expected to show the name as it is spelled in the directory.
             Testing::writeBytes(legacy / "nvitem.TXT", "\n\r\n");
             // With two such files the Warning stays a single one and turns to the plural: "hold
             // no row: their tables stay empty".
             Testing::writeBytes(legacy / "MessageLevel.txt", "\n");
         },
         {{"Warning: Legacy files without rows",
           "   MessageLevel.txt, nvitem.TXT in <legacy> hold no row: their tables stay empty"}}},
        {"a category loop and a missing parent, told under the category file",
         [](const fs::path& legacy) {
             // The last field is the parent ID, so category 4 is its own parent, the shortest
             // possible loop.
             appendLine(legacy / "LogCategory.txt", "4^\"Self\"^-1^4");
             // No category has ID 99. This row is appended after the loop but its problem is
             // expected first, so the messages do not follow the order of the rows.
             appendLine(legacy / "LogCategory.txt", "5^\"Orphan\"^-1^99");
         },
         {{"Warning: Legacy file \"Log Category\" (LogCategory.txt) was not read whole",
           "   2 problems: Missing ID (1), Loop in category (1)", "   DB [Log Category] Missing ID, parent ID 99",
           "   DB [Log Category] Loop in category, parent ID 4"}}},
        {"a missing struct file, whose problems are the rows of other files that need it",
         [](const fs::path& legacy) { fs::remove(legacy / "Struct.txt"); },
         {{"Warning: Legacy files missing", "   <legacy> lacks Struct.txt: its table stays empty"},
          {"Warning: Rows that need the missing legacy file \"Struct\" (Struct.txt)",
           "   30 problems: Missing initial fragment (15), Invalid struct (15)",
           "   DB [Struct] Missing initial fragment, struct ID 108",
           "   DB [Struct] Invalid struct [Request, (19)] Clock Query, ID 108",
           "   DB [Struct] Missing initial fragment, struct ID 101"}}},
        {"an emptied field file, which every struct names",
         [](const fs::path& legacy) { Testing::writeBytes(legacy / "Field.txt", ""); },
         {{"Warning: Legacy files without rows", "   Field.txt in <legacy> holds no row: its table stays empty"},
          {structTitle, "   30 problems: Invalid field (15), Invalid struct (15)",
           "   DB [Struct] Invalid field, struct ID 108, ID 40",
           "   DB [Struct] Invalid struct [Request, (19)] Clock Query, ID 108",
           "   DB [Struct] Invalid field, struct ID 101, ID 3"}}},
        {"rows that do not parse, and a later row of a key",
         [](const fs::path& legacy) {
             appendLine(legacy / "Field.txt", "50^\"Bad, Name\"^8^0^2^0^-1^0");
             // The code is already taken by the sample's first log item, so this later row is the
             // one skipped, and it counts both as a skipped row and as a problem.
             appendLine(legacy / "LogItem.txt", "0x1A2B^\"Again\"^\"2\"^0");
             // Refused whole, unlike 0x1G2B in an earlier row, which is kept under the part of its
             // number that could be read.
             appendLine(legacy / "LogItem.txt", "x^^");
         },
         {{"Warning: Legacy file \"Field\" (Field.txt) was not read whole",
           "   1 row refused or skipped; 1 problem: Parsing error (1)",
           "   DB [Field] Parsing error, line 42 (50^\"Bad, Name\"^8^0^2^0^-1^0)"},
          {"Warning: Legacy file \"Log Item\" (LogItem.txt) was not read whole",
           "   2 rows refused or skipped; 2 problems: Duplicate key (1), Parsing error (1)",
           "   DB [Log Item] Duplicate key, line 5 (0x1A2B^\"Again\"^\"2\"^0)",
           "   DB [Log Item] Parsing error, line 6 (x^^)"}}},
        {"a struct nesting itself",
         [](const fs::path& legacy) { appendLine(legacy / "Struct.txt", "105^1^1^105^\"self\"^-1^0^\"\""); },
         {{structTitle, "   2 problems: Max depth exceeded (1), Invalid struct (1)",
           "   DB [Struct] Max depth exceeded, possible loop, struct ID 105",
           "   DB [Struct] Invalid struct [Event, (300)] Battery Low, ID 105"}}},
        {"a struct naming no field",
         [](const fs::path& legacy) { appendLine(legacy / "Struct.txt", "106^1^0^999^\"ghost\"^-1^0^\"\""); },
         {{structTitle, "   2 problems: Invalid field (1), Invalid struct (1)",
           "   DB [Struct] Invalid field, struct ID 106, ID 999",
           "   DB [Struct] Invalid struct [NV Item, (100)] Backlight Level, ID 106"}}},
        {"a bad specifier",
         [](const fs::path& legacy) { appendLine(legacy / "Struct.txt", "106^1^0^12^\"again\"^-1^5^\"12 == 1\""); },
         {{structTitle, "   2 problems: Invalid optional specifier (1), Invalid struct (1)",
           "   DB [Struct] Invalid optional specifier, struct ID 106, 12 == 1",
           "   DB [Struct] Invalid struct [NV Item, (100)] Backlight Level, ID 106"}}},
        {"8 MB of random bytes as the log item file",
         [](const fs::path& legacy) { Testing::writeBytes(legacy / "LogItem.txt", randomBytes(8000000)); },
         {{R"(Warning: Legacy file "Log Item" \(LogItem\.txt\) was not read whole)", R"(   none of its [1-9][0-9]* lines parsed)"}},
         true},
        {"a file of one line that does not parse",
         [](const fs::path& legacy) { Testing::writeBytes(legacy / "MessageLevel.txt", "\xC3\xA9\x01garbage\n\n"); },
         {{"Warning: Legacy file \"Message Level\" (MessageLevel.txt) was not read whole", "   its one line did not parse"}}},
    };
    return rows;
}

// A single item of a legacy folder of one's own goes to the default output;
// the test leaves none behind.
ChildResult runSingleItem(const fs::path& legacy)
{
    // Without -diag the program writes to its default file, so the test has to work out the same
    // path by the same functions.
    const fs::path output = System::hostFileName(ImportVelkDb::defaultOutputFile());
    // A single item is added to an output that already exists, so a file left from before would
    // carry over into this run. Removing a file that is not there is no error.
    fs::remove(output);
    // The path is the same for each row, so these runs must follow one another and not overlap
    // with another user of the default output.
    ChildResult run = Testing::runProgram({"-velb", legacy.string(), "-log", "0x1A2B"});
    fs::remove(output);
    return run;
}

TEST(ProgramLoadWarnings, EachDamagedFileIsToldWithItsCountsAndFirstMessages)
{
    for (const DamageRow& row : damageRows()) {
        // Both modes are held to the same Warnings: the load checks the whole legacy directory
        // even when only one item is asked for, so the 30 struct problems are expected there too.
        for (const bool single : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (single ? " (one item)" : " (everything)"));
            // Made anew for each mode, so the damage is done once to a clean copy and no output of
            // the other mode is in the way.
            const ScratchDirectory scratch;
            const fs::path legacy = scratch.path() / "legacy";
            Testing::copySample(legacy);
            row.damage(legacy);
            const ChildResult run =
                single ? runSingleItem(legacy) : Testing::runConversion(legacy, scratch.path() / "out.db");
            // The item itself may be among what the damage took.
            if (!single) {
                // Checked for the full conversion only. Log item 0x1A2B is gone, for example, once
                // LogItem.txt is random bytes, and then a single run has nothing to import.
                EXPECT_EQ(run.status, 0) << run.errors;
                // The expected ending is seven characters long: two line ends and the five of
                // "Done.".
                EXPECT_EQ(run.out.substr(run.out.size() - 7), "\nDone.\n") << run.out;
            }
            const std::vector<Lines> warnings = loadWarnings(run.out);
            // The loop below indexes both lists by one counter, so differing sizes have to stop
            // the test here; that also skips the remaining rows.
            ASSERT_EQ(warnings.size(), row.warnings.size()) << run.out;
            for (std::size_t i = 0; i < warnings.size(); ++i) {
                // A copy, because the table is shared by both modes and each has its own path to
                // put in.
                Lines expected = row.warnings[i];
                // The folder is named as given.
                for (std::string& line : expected)
                    if (const std::size_t at = line.find("<legacy>"); at != std::string::npos)
                        line.replace(at, 8, legacy.string());
                // Comes before the line by line comparison for the same reason: it keeps the index
                // within both messages.
                ASSERT_EQ(warnings[i].size(), expected.size()) << run.out;
                for (std::size_t line = 0; line < expected.size(); ++line) {
                    // regex_match has to cover the entire line, so a pattern does not pass on a
                    // mere part of it.
                    if (row.patterns)
                        EXPECT_TRUE(std::regex_match(warnings[i][line], std::regex(expected[line])))
                            << warnings[i][line];
                    else
                        EXPECT_EQ(warnings[i][line], expected[line]);
                }
            }
        }
    }
}

// The Warnings of a run titled title, each as its title line and its
// detail lines, without its location line (the last indented one).
std::vector<Lines> warningsTitled(const std::string& out, const std::string& title)
{
    // Selects by title where loadWarnings selects by location, so it also finds Warnings given
    // after the load.
    std::vector<Lines> warnings;
    std::istringstream lines(out);
    std::string line;
    // While more is true, line holds a line that has been read but not yet dealt with; both loops
    // rely on this.
    bool more = static_cast<bool>(std::getline(lines, line));
    while (more) {
        if (line != "Warning: " + title) {
            more = static_cast<bool>(std::getline(lines, line));
            continue;
        }
        Lines warning{line};
        // The line that ends the details stays in line for the outer loop to look at. Reading
        // another one there would lose a Warning that follows directly, as the three about record
        // structs may.
        while ((more = static_cast<bool>(std::getline(lines, line))) && line.rfind("   ", 0) == 0)
            warning.push_back(line);
        // Drops the location line. The list is never empty here, since it starts with the title.
        warning.pop_back();
        warnings.push_back(warning);
    }
    return warnings;
}

// The legacy rows of a file but those whose text begins with one of codes.
void dropRows(const fs::path& file, const std::vector<std::string>& codes)
{
    // The file is read whole before it is written again under the same name.
    std::istringstream lines(Testing::bytesOf(file));
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        bool dropped = false;
        // The separator is part of the comparison, so a code matches only a complete first field:
        // 0x1A3 would not drop the row of 0x1A30.
        for (const std::string& code : codes)
            dropped = dropped || line.rfind(code + "^", 0) == 0;
        // getline takes the line end off, so it is put back for the rows that stay.
        if (!dropped)
            kept += line + "\n";
    }
    Testing::writeBytes(file, kept);
}

// What the conversion could not link is counted and named in a Warning,
// not only in a line on standard error; the run still ends "Done.".
TEST(ProgramLoadWarnings, WhatTheConversionCouldNotLinkIsToldInAWarning)
{
    const struct {
        const char* what;
        // A name that begins with Vendor makes the run build the record structs as well, and only
        // then are log items 0x1FFB, 0x1FF0 and 0x1FEA looked for.
        const char* folder; // the legacy folder, relative to the working directory
        // Codes exactly as LogItem.txt spells them, since dropRows compares text and not numbers.
        // Their order does not matter: the second case drops 0x1A30 first, yet 0x1A2B is reported
        // first.
        std::vector<std::string> droppedLogItems;
        // Without the "Warning: " in front, which warningsTitled adds; the lists in warnings do
        // include it.
        std::string title;
        std::vector<Lines> warnings;
        // Compared whole. The Vendor case expects three Warnings but only the event struct's
        // failure here, so the two outputs do not match one to one.
        std::string errors; // standard error
    } cases[] = {
        {"an entity whose log item is missing",
         "legacy",
         {"0x1A30"},
         "Entities not imported",
         {{"Warning: Entities not imported",
           "   1 entity of Diag.txt names an item that its kind's legacy file lacks: it has no record and no struct "
           "in the output",
           "   [Log Item, (0x1A30)] Sensor Sample"}},
         "Sensor Sample import failed.\n"},
        {"two entities whose log items are missing",
         "legacy",
         {"0x1A30", "0x1A2B"},
         "Entities not imported",
         {{"Warning: Entities not imported",
           "   2 entities of Diag.txt name items that their kinds' legacy files lack: they have no record and no "
           "struct in the output",
           "   [Log Item, (0x1A2B)] Radio Signal Report", "   [Log Item, (0x1A30)] Sensor Sample"}},
         "Radio Signal Report import failed.\nSensor Sample import failed.\n"},
        {"a Vendor folder without the log items of the record structs",
         "VendorOwn",
         {"0x1FFB", "0x1FEA", "0x1FF0"},
         "Record struct not linked",
         {{"Warning: Record struct not linked",
           "   Log item 0x1FFB (8187) is not among the legacy log items: no log item is of the type \"Event\""},
          {"Warning: Record struct not linked", "   Log item 0x1FF0 (8176) is not among the legacy log items: no log "
                                                "item is of the type \"Diagnostic Response\""},
          {"Warning: Record struct not linked", "   Log item 0x1FEA (8170) is not among the legacy log items: no log "
                                                "item is of the type \"Diagnostic Request\""}},
         "m_pDiagDb->getLogsTable()->updateRecord(&entity, "
         "(Lang::BITS_PER_BYTE*(static_cast<Lang::Platform::Size>(sizeof(entity))))) failed.\n"
         "ImportVelb(1144) : ImportVelkDb::ImportVelb::createEventStruct\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ScratchDirectory scratch;
        Testing::copySample(scratch.path() / c.folder);
        // Only the log items go; the entities in Diag.txt that name them stay, and that leaves the
        // links with nothing to point to.
        dropRows(scratch.path() / c.folder / "LogItem.txt", c.droppedLogItems);
        Testing::ChildOptions options;
        // Both the legacy folder and out.db are given as relative paths, so this is what places
        // them in the scratch directory.
        options.workingDirectory = scratch.path();
        const ChildResult run = Testing::runProgram({"-velb", c.folder, "-diag", "out.db"}, options);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.out.substr(run.out.size() - 7), "\nDone.\n") << run.out;
        // Compares number, order and text of the Warnings with this title; those with other titles
        // are not looked at.
        EXPECT_EQ(warningsTitled(run.out, c.title), c.warnings) << run.out;
        EXPECT_EQ(run.errors, c.errors);
    }
}

} // namespace
