// Damaged copies of the sample: the run converts what it can read, ends
// "Done." as before, and tells in one Warning per legacy file what the
// readers and checks refused or skipped, and which files were missing.

#include "ProgramFixture.h"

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
    std::vector<Lines> warnings;
    std::istringstream lines(out);
    Lines message;
    bool inMessage = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Warning: ", 0) == 0) {
            message = {line};
            inMessage = true;
        } else if (inMessage && line.rfind("   ", 0) == 0) {
            if (line.find(loadLocation) != std::string::npos) {
                warnings.push_back(message);
                inMessage = false;
            } else {
                message.push_back(line);
            }
        } else {
            inMessage = false;
        }
    }
    return warnings;
}

void appendLine(const fs::path& file, const std::string& line)
{
    Testing::writeBytes(file, Testing::bytesOf(file) + line + "\n");
}

// A legacy file's lines ended with CR alone.
void endLinesWithCr(const fs::path& file)
{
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
    std::mt19937 random(84);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// One damaged copy and what the run must tell of it.
struct DamageRow {
    const char* what;
    std::function<void(const fs::path& legacy)> damage;
    std::vector<Lines> warnings; // the load's Warnings, in order, without location lines
    bool patterns = false;       // the lines are regular expressions
};

const char* const structTitle = "Warning: Legacy file \"Struct\" was not read whole";

const std::vector<DamageRow>& damageRows()
{
    static const std::vector<DamageRow> rows{
        {"the sample itself", [](const fs::path&) {}, {}},
        {"a log item file whose lines end with CR alone",
         [](const fs::path& legacy) { endLinesWithCr(legacy / "LogItem.txt"); },
         {{"Warning: Legacy file \"Log Item\" was not read whole",
           "   2 problems: Carriage return inside line (1), Invalid number (1)",
           "   DB [Log Item] Carriage return inside line 0 (0x1A2B^\"Radio Signal Report\"^\"2\"^0?0x1A30^\"Sensor "
           "Sample\"^\"3\"^1?0x1FEA^\"Request Packet\"^\"2\"^0?0x1FF0^\"Response P...",
           "   DB [Log Item] Invalid number, line 0 (0x1A2B^\"Radio Signal Report\"^\"2\"^0?0x1A30^\"Sensor "
           "Sample\"^\"3\"^1?0x1FEA^\"Request Packet\"^\"2\"^0?0x1FF0^\"Response Packet\"^..."}}},
        {"a missing struct file", [](const fs::path& legacy) { fs::remove(legacy / "Struct.txt"); },
         {{"Warning: Legacy files missing", "   <legacy> lacks Struct.txt: its table stays empty"},
          {structTitle, "   30 problems: Missing initial fragment (15), Invalid struct (15)",
           "   DB [Struct] Missing initial fragment, struct ID 108",
           "   DB [Struct] Invalid struct [Request, (19)] Clock Query, ID 108",
           "   DB [Struct] Missing initial fragment, struct ID 101"}}},
        {"rows that do not parse, and a later row of a key",
         [](const fs::path& legacy) {
             appendLine(legacy / "Field.txt", "50^\"Bad, Name\"^8^0^2^0^-1^0");
             appendLine(legacy / "LogItem.txt", "0x1A2B^\"Again\"^\"2\"^0");
             appendLine(legacy / "LogItem.txt", "x^^");
         },
         {{"Warning: Legacy file \"Field\" was not read whole",
           "   1 row refused or skipped; 1 problem: Parsing error (1)",
           "   DB [Field] Parsing error, line 42 (50^\"Bad, Name\"^8^0^2^0^-1^0)"},
          {"Warning: Legacy file \"Log Item\" was not read whole",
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
         {{"Warning: Legacy file \"Log Item\" was not read whole",
           R"(   ([0-9]+) rows refused or skipped; \1 problems: Parsing error \(\1\))",
           R"(   DB \[Log Item\] Parsing error, line 0 \([^\x00-\x1F\x7F]*\))",
           R"(   DB \[Log Item\] Parsing error, line 1 \([^\x00-\x1F\x7F]*\))",
           R"(   DB \[Log Item\] Parsing error, line 2 \([^\x00-\x1F\x7F]*\))"}},
         true},
    };
    return rows;
}

TEST(ProgramLoadWarnings, EachDamagedFileIsToldWithItsCountsAndFirstMessages)
{
    for (const DamageRow& row : damageRows()) {
        SCOPED_TRACE(row.what);
        const ScratchDirectory scratch;
        const fs::path legacy = scratch.path() / "legacy";
        Testing::copySample(legacy);
        row.damage(legacy);
        const ChildResult run = Testing::runConversion(legacy, scratch.path() / "out.db");
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.out.substr(run.out.size() - 7), "\nDone.\n") << run.out;
        const std::vector<Lines> warnings = loadWarnings(run.out);
        ASSERT_EQ(warnings.size(), row.warnings.size()) << run.out;
        for (std::size_t i = 0; i < warnings.size(); ++i) {
            Lines expected = row.warnings[i];
            // The folder is named as given.
            for (std::string& line : expected)
                if (const std::size_t at = line.find("<legacy>"); at != std::string::npos)
                    line.replace(at, 8, legacy.string());
            ASSERT_EQ(warnings[i].size(), expected.size()) << run.out;
            for (std::size_t line = 0; line < expected.size(); ++line) {
                if (row.patterns)
                    EXPECT_TRUE(std::regex_match(warnings[i][line], std::regex(expected[line]))) << warnings[i][line];
                else
                    EXPECT_EQ(warnings[i][line], expected[line]);
            }
        }
    }
}

} // namespace
