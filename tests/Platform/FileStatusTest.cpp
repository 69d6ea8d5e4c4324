#include "Platform/FileStatus.h"

#include "Support/ScratchDirectory.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

TEST(RenameFile, ReplacesTheTargetAndFreesTheSource)
{
    Testing::ScratchDirectory directory;
    directory.write("new", "fresh");
    directory.write("old", "stale");
    EXPECT_EQ(Platform::renameFile(directory.file("new"), directory.file("old")), 0);
    EXPECT_EQ(directory.read("old"), "fresh");
    EXPECT_FALSE(Platform::queryFileStatus(directory.file("new")).exists);
}

TEST(RenameFile, RefusesADirectoryTargetAndChangesNothing)
{
    Testing::ScratchDirectory directory;
    directory.write("new", "fresh");
    std::filesystem::create_directory(directory.path() / "old");
    EXPECT_EQ(Platform::renameFile(directory.file("new"), directory.file("old")), EISDIR);
    EXPECT_EQ(directory.read("new"), "fresh");
    EXPECT_TRUE(Platform::queryFileStatus(directory.file("old")).directory);
}

TEST(RenameFile, AMissingSourceGivesEnoent)
{
    Testing::ScratchDirectory directory;
    EXPECT_EQ(Platform::renameFile(directory.file("none"), directory.file("old")), ENOENT);
}

} // namespace
