/*
 * Checks that LegacyFileReplacement leaves the target alone until commit succeeds and clears up
 * after itself when it does not. The tests look from outside, at contents, names and modes in a
 * scratch directory, so a temporary file left behind shows up as an extra name. Inner blocks end
 * the object's life before the last checks, so what its destructor does is tested too.
 */
#include "Legacy/LegacyFileReplacement.h"

#include "Legacy/LegacyDirectory.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using Testing::LegacyDirectory;

// The names in a directory.
std::vector<std::string> entries(const LegacyDirectory& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no set order, so the names are sorted to let tests compare them by
    // position.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(LegacyFileReplacementTest, ReplacesTheTargetOnlyOnCommit)
{
    LegacyDirectory dir;
    dir.write("Enum.txt", "old");
    {
        LegacyFileReplacement file(dir.legacyFile("Enum.txt").c_str());
        ASSERT_TRUE(file.isOpen());
        file.write("new\r\n");
        file.write("lines");
        EXPECT_EQ(dir.read("Enum.txt"), "old");
        const auto names = entries(dir);
        // Stops here on a wrong count, since names[0] is read next; '.' sorts before 'E', so the
        // temporary file comes first.
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[0].rfind(".Enum.txt.", 0), 0u) << names[0];
        EXPECT_TRUE(file.commit());
    }
    EXPECT_EQ(dir.read("Enum.txt"), "new\r\nlines");
    EXPECT_EQ(entries(dir), std::vector<std::string>{"Enum.txt"});
}

TEST(LegacyFileReplacementTest, WithoutCommitNothingChangesAndNothingIsLeft)
{
    LegacyDirectory dir;
    dir.write("Enum.txt", "old");
    {
        LegacyFileReplacement file(dir.legacyFile("Enum.txt").c_str());
        ASSERT_TRUE(file.isOpen());
        file.write("new");
    }
    EXPECT_EQ(dir.read("Enum.txt"), "old");
    EXPECT_EQ(entries(dir), std::vector<std::string>{"Enum.txt"});
}

TEST(LegacyFileReplacementTest, ADirectoryInTheWayFailsTheCommitCleanly)
{
    LegacyDirectory dir;
    std::filesystem::create_directory(dir.path() / "Enum.txt");
    LegacyFileReplacement file(dir.legacyFile("Enum.txt").c_str());
    ASSERT_TRUE(file.isOpen());
    file.write("new");
    // The object is still alive when the names are checked below, so the failed commit itself has
    // to remove the temporary file, and a second commit has to fail as well.
    EXPECT_FALSE(file.commit());
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "Enum.txt"));
    EXPECT_EQ(entries(dir), std::vector<std::string>{"Enum.txt"});
    EXPECT_FALSE(file.commit());
}

TEST(LegacyFileReplacementTest, PathsThatNameNoWritableFileStayClosed)
{
    LegacyDirectory dir;
    const std::string paths[] = {
        "",
        dir.legacyFile("missing\\Enum.txt"), // the directory is never made
        dir.legacyPath(),                    // no file name
        "C:\\Enum.txt",                      // a drive root the host has not
    };
    for (const std::string& path : paths) {
        LegacyFileReplacement file(path.c_str());
        EXPECT_FALSE(file.isOpen()) << path;
        EXPECT_FALSE(file.commit()) << path;
    }
    LegacyFileReplacement none(nullptr);
    EXPECT_FALSE(none.isOpen());
    EXPECT_TRUE(entries(dir).empty());
}

TEST(LegacyFileReplacementTest, TheNewFileGetsTheModeOfAnyNewFile)
{
    LegacyDirectory dir;
    dir.write("Enum.txt", "old");
    // The old mode must neither stop the replacement nor pass to the new file.
    std::filesystem::permissions(dir.path() / "Enum.txt", std::filesystem::perms::owner_read);
    // The mask belongs to the whole process, so it is put back below. New files commonly start
    // from 0666, and 0666 without the bits of 027 is 0640.
    const mode_t saved = ::umask(027);
    {
        LegacyFileReplacement file(dir.legacyFile("Enum.txt").c_str());
        file.write("new");
        EXPECT_TRUE(file.commit());
    }
    ::umask(saved);
    const auto perms = std::filesystem::status(dir.path() / "Enum.txt").permissions();
    EXPECT_EQ(perms, static_cast<std::filesystem::perms>(0640));
    EXPECT_EQ(dir.read("Enum.txt"), "new");
}

} // namespace
