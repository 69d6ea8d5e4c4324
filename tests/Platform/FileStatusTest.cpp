/*
 * Checks the file status queries and the small operations that make, remove and rename entries.
 * The two queries differ in what they tell: queryFileStatus gives flags and an error number, while
 * queryFileKind gives one kind and lets the caller choose whether a symbolic link is followed. The
 * changing operations return 0 or an errno value, and the tests confirm their effect on the disk
 * as well as the result.
 */
#include "Platform/FileStatus.h"

#include "Support/ScratchDirectory.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

TEST(QueryFileStatus, TellsRegularFilesFromDirectoriesAndOtherEntries)
{
    Testing::ScratchDirectory directory;
    directory.write("file", "x");
    std::filesystem::create_directory(directory.path() / "dir");
    // A named pipe exists but is neither a regular file nor a directory, so code must not infer
    // one from the lack of the other.
    ASSERT_EQ(::mkfifo(directory.file("pipe").c_str(), 0600), 0);

    const Platform::FileStatus file = Platform::queryFileStatus(directory.file("file"));
    EXPECT_TRUE(file.exists && file.regular && !file.directory);
    const Platform::FileStatus dir = Platform::queryFileStatus(directory.file("dir"));
    EXPECT_TRUE(dir.exists && dir.directory && !dir.regular);
    const Platform::FileStatus pipe = Platform::queryFileStatus(directory.file("pipe"));
    EXPECT_TRUE(pipe.exists && !pipe.directory && !pipe.regular);
    const Platform::FileStatus none = Platform::queryFileStatus(directory.file("none"));
    EXPECT_FALSE(none.exists || none.directory || none.regular);
    // The status also carries the reason, so a caller can tell a missing name from another
    // failure.
    EXPECT_EQ(none.error, ENOENT);
}

TEST(QueryFileKind, JudgesTheNameWithOrWithoutItsLink)
{
    Testing::ScratchDirectory directory;
    directory.write("file", "x");
    std::filesystem::create_directory(directory.path() / "dir");
    ASSERT_EQ(::mkfifo(directory.file("pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink("file", directory.path() / "toFile");
    std::filesystem::create_symlink("dir", directory.path() / "toDir");
    // Link targets are relative to the folder that holds the link. No entry called "none" is made,
    // so this link leads nowhere: absent when followed, still a symbolic link when not.
    std::filesystem::create_symlink("none", directory.path() / "dangling");

    using Platform::FileKind;
    // In the last case the path runs through a regular file, for which POSIX systems report
    // ENOTDIR rather than ENOENT; the kind must be absent all the same.
    const struct {
        std::string name;
        FileKind followed;
        FileKind unfollowed;
    } cases[] = {
        {directory.file("file"), FileKind::regular, FileKind::regular},
        {directory.file("dir"), FileKind::directory, FileKind::directory},
        {directory.file("pipe"), FileKind::special, FileKind::special},
        {"/dev/null", FileKind::special, FileKind::special},
        {directory.file("toFile"), FileKind::regular, FileKind::symbolicLink},
        {directory.file("toDir"), FileKind::directory, FileKind::symbolicLink},
        {directory.file("dangling"), FileKind::absent, FileKind::symbolicLink},
        {directory.file("none"), FileKind::absent, FileKind::absent},
        {directory.file("file") + "/x", FileKind::absent, FileKind::absent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument decides whether a link is followed, so the two results differ only
        // for the three links.
        EXPECT_EQ(Platform::queryFileKind(c.name, true), c.followed);
        EXPECT_EQ(Platform::queryFileKind(c.name, false), c.unfollowed);
    }
}

TEST(MakePrivateDirectory, MakesAnOwnerOnlyDirectoryOnceAndRemovesItOnlyEmpty)
{
    Testing::ScratchDirectory directory;
    const std::string name = directory.file("private");
    ASSERT_EQ(Platform::makePrivateDirectory(name), 0);
    struct stat info {};
    ASSERT_EQ(::stat(name.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask takes in the set-id and sticky bits too, so the mode must be exactly 0700.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    // A directory that is already there is reported and not taken as success, so a caller knows
    // whether it made the directory itself.
    EXPECT_EQ(Platform::makePrivateDirectory(name), EEXIST);

    directory.write("private/inside", "x");
    const int notEmpty = Platform::removeDirectory(name);
    // POSIX lets rmdir report a directory with entries by either number.
    EXPECT_TRUE(notEmpty == ENOTEMPTY || notEmpty == EEXIST) << notEmpty;
    ASSERT_EQ(Platform::removeFile(directory.file("private/inside")), 0);
    EXPECT_EQ(Platform::removeDirectory(name), 0);
    EXPECT_FALSE(Platform::queryFileStatus(name).exists);
    EXPECT_EQ(Platform::removeDirectory(name), ENOENT);
}

TEST(RenameFile, ReplacesTheTargetAndFreesTheSource)
{
    Testing::ScratchDirectory directory;
    directory.write("new", "fresh");
    directory.write("old", "stale");
    // The existing target is replaced without being removed first.
    EXPECT_EQ(Platform::renameFile(directory.file("new"), directory.file("old")), 0);
    EXPECT_EQ(directory.read("old"), "fresh");
    EXPECT_FALSE(Platform::queryFileStatus(directory.file("new")).exists);
}

TEST(RenameFile, RefusesADirectoryTargetAndChangesNothing)
{
    Testing::ScratchDirectory directory;
    directory.write("new", "fresh");
    std::filesystem::create_directory(directory.path() / "old");
    // A file cannot take the place of a directory, not even an empty one as here. The source must
    // survive the refusal, or its content would be lost.
    EXPECT_EQ(Platform::renameFile(directory.file("new"), directory.file("old")), EISDIR);
    EXPECT_EQ(directory.read("new"), "fresh");
    EXPECT_TRUE(Platform::queryFileStatus(directory.file("old")).directory);
}

TEST(RenameFile, AMissingSourceGivesEnoent)
{
    Testing::ScratchDirectory directory;
    // The source is what is missing here; a missing target would be no obstacle.
    EXPECT_EQ(Platform::renameFile(directory.file("none"), directory.file("old")), ENOENT);
}

} // namespace
