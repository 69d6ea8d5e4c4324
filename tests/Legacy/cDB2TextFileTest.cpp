#include "Legacy/cDB2TextFile.h"

#include "Legacy/LegacyDirectory.h"
#include "Support/ChildProcess.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Testing::LegacyDirectory;
using Testing::LegacyForm;
using Testing::LegacyLines;

LegacyLines linesOf(cDB2TextFile& file)
{
    LegacyLines lines;
    Lang::String line;
    while (file.readLine(line))
        lines.push_back(line);
    return lines;
}

LegacyLines linesOfFile(const std::string& path)
{
    cDB2TextFile file(path.c_str());
    EXPECT_EQ(file.m_error, 0u) << path;
    return linesOf(file);
}

TEST(TextFileTest, ReadsUpToTheSizeLimitAndRefusesOneByteMore)
{
    LegacyDirectory dir;
    dir.write("Big.txt", std::string(cDB2TextFile::maxSize, 'a'));
    dir.write("Bigger.txt", std::string(cDB2TextFile::maxSize + 1, 'a'));

    cDB2TextFile big(dir.legacyFile("Big.txt").c_str());
    EXPECT_TRUE(big.isOpen());
    EXPECT_EQ(big.m_text.size(), 8388608u);

    cDB2TextFile bigger(dir.legacyFile("Bigger.txt").c_str());
    EXPECT_FALSE(bigger.isOpen());
    EXPECT_EQ(bigger.m_error, 31u);
    EXPECT_EQ(bigger.m_text, "");
    Lang::String line = "kept";
    EXPECT_FALSE(bigger.readLine(line));
    EXPECT_EQ(line, "kept");
}

TEST(TextFileTest, ReportsWhyAFileWasNotReadInWindowsCodes)
{
    LegacyDirectory dir;
    dir.write("Empty.txt", "");
    std::filesystem::create_directory(dir.path() / "Sub");
    // Neither followed nor waited on.
    std::filesystem::create_symlink(dir.path() / "Empty.txt", dir.path() / "Link.txt");
    ASSERT_EQ(::mkfifo((dir.path() / "Pipe.txt").c_str(), 0600), 0);

    struct Case {
        std::string path;
        std::uint32_t error;
    };
    const Case cases[] = {
        {dir.legacyFile("Missing.txt"), 2},
        {dir.legacyFile("Nowhere\\Field.txt"), 2},
        {dir.legacyFile("Empty.txt\\Field.txt"), 2}, // a file used as a directory
        {"", 2},
        {dir.legacyFile("Sub"), 5},
        {dir.legacyFile("Link.txt"), 30},
        {dir.legacyFile("Pipe.txt"), 30},
        {dir.legacyPath(), 5},
        {"C:\\Legacy\\Field.txt", 123}, // drive roots name nothing on this host
        {dir.legacyFile("Empty.txt"), 0},
    };
    for (const Case& c : cases) {
        cDB2TextFile file(c.path.c_str());
        EXPECT_EQ(file.m_error, c.error) << c.path;
        EXPECT_EQ(file.isOpen(), c.error == 0) << c.path;
        EXPECT_EQ(file.m_path, c.path);
        EXPECT_EQ(file.m_text, "");
        EXPECT_EQ(file.m_position, 0);
    }
    cDB2TextFile none(nullptr);
    EXPECT_EQ(none.m_error, 2u);
    EXPECT_EQ(none.m_path, "");

    cDB2TextFile empty(dir.legacyFile("Empty.txt").c_str());
    Lang::String line;
    EXPECT_FALSE(empty.readLine(line)); // open, with no lines
}

TEST(TextFileTest, RefusedAccessGivesFiveAndStartsNoCaseSearch)
{
    LegacyDirectory dir;
    dir.write("Field.txt", "locked");
    dir.write("field.txt", "other");
    std::filesystem::permissions(dir.path() / "Field.txt", std::filesystem::perms::none);
    if (!Testing::canRunUnprivileged())
        GTEST_SKIP() << "root cannot give up root here, and reads files regardless of their permissions";
    // Root reads it anyway: the file is read by a child that is not root.
    Testing::giveToUnprivileged(dir.path());
    const Testing::ChildResult child = Testing::runInChild(
        dir.path(),
        [&] {
            cDB2TextFile file(dir.legacyFile("Field.txt").c_str());
            return file.m_error == 5 && file.m_text.empty() ? 0 : 1;
        },
        true);
    EXPECT_EQ(child.status, 0) << child.errors;
}

TEST(TextFileTest, CutsLinesAtLineFeedsAndDropsOneCarriageReturn)
{
    struct Case {
        std::string bytes;
        LegacyLines lines;
    };
    const Case cases[] = {
        {"a\r\nb", {"a", "b"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"\r\n", {""}},
        {"x", {"x"}},
        {"a\r\r\nb\r", {"a\r", "b"}},
        {"\n", {""}},
        {"\n\n", {"", ""}},
        {"a\rb\n", {"a\rb"}},
        {std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
    };
    LegacyDirectory dir;
    for (const Case& c : cases) {
        dir.write("Lines.txt", c.bytes);
        EXPECT_EQ(linesOfFile(dir.legacyFile("Lines.txt")), c.lines) << c.bytes;
    }
}

TEST(TextFileTest, EveryFormOfTheSameLinesReadsBackTheSame)
{
    const LegacyLines lines = {"1^\"caf\xE9 \x80\"^-1^-1", "", "2^\"x\"^3^4", "z"};
    const LegacyForm forms[] = {LegacyForm::narrowCrLf, LegacyForm::narrowLf, LegacyForm::utf16LittleMarked,
                                LegacyForm::utf16Little, LegacyForm::utf16BigMarked};
    LegacyDirectory dir;
    for (LegacyForm form : forms) {
        dir.writeLines("Form.txt", lines, form);
        EXPECT_EQ(linesOfFile(dir.legacyFile("Form.txt")), lines) << static_cast<int>(form);
    }
}

TEST(TextFileTest, DecodesByMarkOrByZeroBytesAndOddSizesAsNarrow)
{
    using namespace std::string_literals;
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"\xFF\xFE"s, ""},                              // a mark alone is an empty text
        {"\xFF\xFE" "A\0"s, "A"},
        {"\xFE\xFF" "\0A"s, "A"},
        {"\xFF\xFE" "A"s, "\xFF\xFE" "A"},              // odd size: narrow, mark or not
        {"A\0B\0"s, "AB"},                              // no mark, zero high bytes
        {"A\0BC"s, "A\0BC"s},                           // one zero of two high bytes is no majority
        {"A\0B\0C\0DE"s, "ABC&#x4544;"},                 // three of four high bytes are zero
        {"\0A\0B"s, "\0A\0B"s},                         // a zero low byte: narrow
        {"\xFF\xFE" "\x2D\x4E"s, "&#x4E2D;"},            // a code point the code page lacks
        {"\xFF\xFE" "\xAC\x20"s, "\x80"},                // the euro sign has a byte of its own
        {"\xFF\xFE" "\x3D\xD8\x00\xDE"s, "&#x1F600;"},   // a surrogate pair
        {"\xFF\xFE" "\x3D\xD8" "A\0"s, "\0A"s},          // an unpaired high surrogate
        {"\xFF\xFE" "\x00\xDE" "A\0"s, "\0A"s},          // an unpaired low surrogate
        {"\xFF\xFE" "A\0\x3D\xD8"s, "A\0"s},             // half a pair at the end
        {"\xEF\xBB\xBF" "1^x"s, "1^x"},                   // the UTF-8 mark, even size
        {"\xEF\xBB\xBF" "1^"s, "1^"},                     // and odd
        {"\xEF\xBB\xBF"s, ""},                            // a mark alone is an empty text
        {"\xEF\xBB\xBF\xEF\xBB\xBF"s, "&#xFEFF;"},            // only the first is a mark
        {"1\xEF\xBB\xBF"s, "1\xEF\xBB\xBF"},                 // further on it is text, narrow
        // After the mark the text is UTF-8, in the code page where it can be.
        {"\xEF\xBB\xBF" "Gr\xC3\xBC\xC3\x9F" "e"s, "Gr\xFC\xDF" "e"},
        {"\xEF\xBB\xBF" "\xE2\x82\xAC\xE4\xB8\xAD\xF0\x9F\x98\x80"s, "\x80&#x4E2D;&#x1F600;"},
        // Bytes that are no UTF-8 stay as they are.
        {"\xEF\xBB\xBF" "Gr\xFC\xDF" "e"s, "Gr\xFC\xDF" "e"},
        {"\xEF\xBB\xBF" "\xC0\xAF\xED\xA0\x80" "a\xE2\x82"s, "\xC0\xAF\xED\xA0\x80" "a\xE2\x82"},
    };
    LegacyDirectory dir;
    for (const Case& c : cases) {
        dir.write("Text.txt", c.bytes);
        cDB2TextFile file(dir.legacyFile("Text.txt").c_str());
        EXPECT_EQ(file.m_error, 0u);
        EXPECT_EQ(file.m_text, c.text) << testing::PrintToString(c.bytes);
    }
}

TEST(TextFileTest, DecidesByTheFirst128BytesOnly)
{
    // 64 UTF-16 units of "A", then bytes that would not pass the test.
    std::string bytes;
    for (int i = 0; i < 64; ++i)
        bytes += std::string("A\0", 2);
    bytes += "BC";
    LegacyDirectory dir;
    dir.write("Text.txt", bytes);
    cDB2TextFile file(dir.legacyFile("Text.txt").c_str());
    EXPECT_EQ(file.m_text.substr(0, 64), std::string(64, 'A'));
    EXPECT_EQ(file.m_text.substr(64), "&#x4342;");
}

TEST(TextFileTest, FindsTheFileNameWithoutRegardToCase)
{
    struct Case {
        std::vector<std::string> present;
        std::string read; // the file whose text is read; empty: none
    };
    const Case cases[] = {
        {{"Field.txt", "FIELD.TXT"}, "Field.txt"}, // the exact name wins
        {{"field.txt"}, "field.txt"},
        {{"field.txt", "FIELD.TXT"}, "FIELD.TXT"}, // the first in byte order
        {{"FIELD.TXT", "fIeld.txt", "field.txt"}, "FIELD.TXT"},
        {{"Field.txt.bak", "Fiel.txt"}, ""},
    };
    for (const Case& c : cases) {
        LegacyDirectory dir;
        for (const std::string& name : c.present)
            dir.write(name, name);
        cDB2TextFile file(dir.legacyFile("Field.txt").c_str());
        if (c.read.empty()) {
            EXPECT_EQ(file.m_error, 2u);
        } else {
            EXPECT_EQ(file.m_error, 0u) << c.read;
            EXPECT_EQ(file.m_text, c.read);
        }
    }
}

TEST(TextFileTest, TakesDirectorySegmentsAsWrittenAndEitherSeparator)
{
    LegacyDirectory dir;
    std::filesystem::create_directory(dir.path() / "User");
    dir.write("User/enum.TXT", "1");

    EXPECT_EQ(linesOfFile(dir.legacyFile("User\\Enum.txt")), LegacyLines{"1"});
    EXPECT_EQ(linesOfFile(dir.path().string() + "/User/Enum.txt"), LegacyLines{"1"});
    cDB2TextFile wrongDirectoryCase(dir.legacyFile("USER\\enum.TXT").c_str());
    EXPECT_EQ(wrongDirectoryCase.m_error, 2u);
}

} // namespace
