/*
 * Checks how a fuzz input is turned into a directory of legacy files. The helpers build an input
 * from a five-byte header, then parts joined by a separator, and the tests read the directory back
 * to compare names and bytes. The header's mask picks sample files, while parts write files of
 * their own and are listed by givenFiles. Each test keeps one folder over several puts where it
 * has several inputs, so what an earlier input left behind is part of what is tested.
 */
#include "Targets/LegacyFolder.h"

#include "Legacy/cDB2TextFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <string>
#include <vector>

namespace {

using Fuzz::LegacyFolder;

// The header: the flags byte and the sample mask.
std::string header(bool descriptions, std::uint32_t mask)
{
    std::string bytes(1, descriptions ? '\1' : '\0');
    // Lowest byte first: 0x0FFFFFFD becomes FD FF FF 0F.
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>(mask >> (8 * i) & 0xFF);
    return bytes;
}

// Four header bytes come before the content: which file, which letters change case, the repeat
// count and the mode. Tests below set the file byte's top bit to append to the sample's bytes.
std::string part(std::uint8_t file, std::uint8_t flips, std::uint8_t repeat, char mode, const std::string& bytes)
{
    return std::string{static_cast<char>(file), static_cast<char>(flips), static_cast<char>(repeat), mode} + bytes;
}

// The separator goes in once the input holds bytes, so an empty first part would leave no trace.
std::string joined(const std::vector<std::string>& parts)
{
    std::string input;
    for (const std::string& one : parts)
        input += (input.empty() ? "" : std::string(Fuzz::fileSeparator)) + one;
    return input;
}

// The directory's files: name -> bytes.
std::map<std::string, std::string> filesOf(const LegacyFolder& folder)
{
    // The map sorts by name, so comparisons don't depend on the order in which the directory is
    // listed.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[entry.path().filename().string()] = bytes.str();
    }
    return files;
}

// Keeps the order of givenFiles, which a test below compares as well.
std::vector<std::string> namesOf(const std::vector<LegacyFolder::GivenFile>& files)
{
    std::vector<std::string> names;
    for (const LegacyFolder::GivenFile& file : files)
        names.push_back(file.name);
    return names;
}

TEST(LegacyFolder, TheMaskGivesTheSampleFilesUnderTheirOwnNames)
{
    LegacyFolder folder("ivdb-test-legacy-folder-");
    // Clearing bit 1 of the 28 set bits gives 0x0FFFFFFD, hence 27 files. Bit 0 stands for
    // Field.txt, and files that come from the mask don't appear in givenFiles.
    ASSERT_TRUE(folder.put(header(true, 0x0FFFFFFFu & ~2u))); // all but Struct.txt
    const auto files = filesOf(folder);
    EXPECT_EQ(files.size(), 27u);
    EXPECT_EQ(files.count("Struct.txt"), 0u);
    EXPECT_EQ(files.at("Field.txt"), folder.sample(0));
    EXPECT_TRUE(folder.withDescriptions());
    EXPECT_TRUE(folder.givenFiles().empty());
}

// The file byte wraps at 28, so 29 names Struct.txt as 1 does. The flip bits wrap after eight
// letters: bit 0 changes both the S and the last t, giving "struct.txT". With mode 'R' the count
// is of extra copies, so 2 writes "ab" three times, and 255 asks for 256 copies of 4000 bytes
// before the cut.
TEST(LegacyFolder, PartsNameTheirFileInAnyCaseAndRepeatTheirBytes)
{
    struct Case {
        const char* what;
        std::string part;
        std::string name;     // the file it writes
        std::size_t size;     // its bytes
        // Where the file is longer than this, the last byte here is the one that must fill the
        // rest: 'a' for the cut repeat, zero for the padded files.
        std::string starts;   // its first bytes
    };
    const std::size_t limit = cDB2TextFile::maxSize;
    const std::vector<Case> cases = {
        {"as written", part(1, 0, 0, 0, "a^b\n"), "Struct.txt", 4, "a^b\n"},
        {"every letter flipped", part(1, 0xFF, 0, 0, "x"), "sTRUCT.TXT", 1, "x"},
        {"the first and ninth letters flipped", part(1 + 28, 0x01, 0, 0, "x"), "struct.txT", 1, "x"},
        {"three times", part(2, 0, 2, 'R', "ab"), "Diag.txt", 6, "ababab"},
        {"a count without its mark: once", part(2, 0, 2, 'r', "ab"), "Diag.txt", 2, "ab"},
        {"a repeat count cut at its most", part(2, 0, 255, 'R', std::string(4000, 'a')), "Diag.txt",
         LegacyFolder::maxRepeated, "aaaa"},
        {"up to the readers' limit, in one line of zero bytes", part(1, 0, 0, '=', "abc"), "Struct.txt", limit,
         std::string("abc\n\0\0", 6)},
        {"one byte past it", part(1, 0, 0, 'L', "abc"), "Struct.txt", limit + 1, std::string("abc\n\0\0", 6)},
        {"after the sample's bytes", part(0x80 | 1, 0, 0, 0, "z"), "Struct.txt", 0, ""},
        {"a header alone", part(3, 0, 0, 0, ""), "Enum.txt", 0, ""},
    };
    // Shared by all cases: finding a single file after a put also shows that the previous case's
    // file is gone.
    LegacyFolder folder("ivdb-test-legacy-folder-");
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        ASSERT_TRUE(folder.put(header(false, 0) + one.part));
        const auto files = filesOf(folder);
        ASSERT_EQ(files.size(), 1u);
        ASSERT_EQ(files.count(one.name), 1u);
        const std::vector<LegacyFolder::GivenFile> given = folder.givenFiles();
        ASSERT_EQ(given.size(), 1u);
        EXPECT_EQ(given[0].name, one.name);
        const std::string& bytes = files.at(one.name);
        EXPECT_EQ(given[0].size, bytes.size());
        // This row's size and starts are placeholders; the expected bytes come from the sample
        // itself.
        if (one.part[0] & 0x80) {
            EXPECT_EQ(bytes, folder.sample(1) + "z");
            continue;
        }
        EXPECT_EQ(bytes.size(), one.size);
        EXPECT_EQ(bytes.substr(0, one.starts.size()), one.starts);
        // What follows the start is more of the same: the repeated bytes, or zero bytes.
        EXPECT_TRUE(one.starts.empty() ||
                    bytes.find_first_not_of(one.starts.back(), one.starts.size()) == std::string::npos);
    }
}

TEST(LegacyFolder, TheDirectoryHoldsWhatTheLastInputSaysAndNothingElse)
{
    LegacyFolder folder("ivdb-test-legacy-folder-");
    // Two spellings of one file, and a later part for the same name that wins.
    ASSERT_TRUE(folder.put(header(false, 1) + joined({part(1, 0, 0, 0, "first"), part(1, 0x01, 0, 0, "lower"),
                                                      part(1, 0, 0, 0, "second"), part(0, 0, 0, 0, "mine")})));
    // The mask asks for the sample's Field.txt, but the part for file 0 replaces it. Struct.txt
    // and struct.txT are two files only where the file system tells case apart.
    std::map<std::string, std::string> expected = {
        {"Struct.txt", "second"}, {"struct.txT", "lower"}, {"Field.txt", "mine"}};
    EXPECT_EQ(filesOf(folder), expected);
    // Names stand in the order they were first given: "second" replaces the bytes of Struct.txt
    // but does not move it behind struct.txT.
    EXPECT_EQ(namesOf(folder.givenFiles()), (std::vector<std::string>{"Struct.txt", "struct.txT", "Field.txt"}));

    // A part shorter than its header gives nothing; the files of the input
    // before go.
    ASSERT_TRUE(folder.put(header(false, 0) + joined({"ab", part(2, 0, 0, 0, "d")})));
    expected = {{"Diag.txt", "d"}};
    EXPECT_EQ(filesOf(folder), expected);

    // One name spelled by two flip bytes (Diag.txt has seven letters, so
    // the eighth bit flips none), and bytes that stay while the zero bytes
    // after them change: the directory follows each input.
    const std::size_t limit = cDB2TextFile::maxSize;
    // The order matters, as each step starts from the file the one before left: 1 byte, the limit,
    // one past it, back to the limit, then 3.
    const struct {
        std::string input;
        std::size_t size; // of Diag.txt
    } steps[] = {
        {header(false, 0) + part(2, 0x80, 0, 0, "d"), 1},
        {header(false, 0) + part(2, 0, 0, '=', "d"), limit},
        {header(false, 0) + part(2, 0, 0, 'L', "d"), limit + 1},
        {header(false, 0) + part(2, 0x80, 0, '=', "d"), limit},
        {header(false, 0) + part(2, 0, 0, 0, std::string("d\n\0", 3)), 3},
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(folder.put(step.input));
        const auto files = filesOf(folder);
        ASSERT_EQ(files.size(), 1u);
        ASSERT_EQ(files.count("Diag.txt"), 1u);
        EXPECT_EQ(files.at("Diag.txt").size(), step.size);
        // The first step's file is just "d"; the later ones all begin with "d", a newline and a
        // zero byte.
        EXPECT_EQ(files.at("Diag.txt").substr(0, 3), std::string("d\n\0", step.size == 1 ? 1 : 3));
        EXPECT_EQ(folder.givenFiles().at(0).size, step.size);
    }
    ASSERT_TRUE(folder.put(header(false, 0) + part(2, 0, 0, 0, "d")));
    expected = {{"Diag.txt", "d"}};

    // An input shorter than the header changes nothing.
    EXPECT_FALSE(folder.put(std::string("\0\0\0", 3)));
    EXPECT_EQ(filesOf(folder), expected);
}

} // namespace
