#include "Platform/DirectoryHandle.h"

#include "Platform/FileHandle.h"
#include "Support/ScratchDirectory.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Links planted in a directory are seen as links and never followed: a
// call on one works on the link or refuses, and what it points at stays.
TEST(DirectoryHandle, NoCallOnANameFollowsALink)
{
    const Testing::ScratchDirectory scratch;
    fs::create_directories(scratch.path() / "victim");
    scratch.write("victim/file", "victim's");
    fs::create_directories(scratch.path() / "work");
    fs::create_directory_symlink(scratch.path() / "victim", scratch.path() / "work/dir");
    fs::create_symlink(scratch.path() / "victim/file", scratch.path() / "work/file");

    Platform::DirectoryHandle folder;
    ASSERT_EQ(folder.openForNames(scratch.file("work")), 0);
    Platform::EntryStatus status;
    for (const char* name : {"dir", "file"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(folder.status(name, status), 0);
        EXPECT_EQ(status.kind, Platform::EntryStatus::Link);
    }
    Platform::DirectoryHandle inside;
    const int refused = inside.openInside(folder, "dir");
    EXPECT_TRUE(refused == ELOOP || refused == ENOTDIR) << refused;
    EXPECT_FALSE(inside.isOpen());
    std::string bytes;
    EXPECT_EQ(folder.readFile("file", 100, bytes), ELOOP);
    EXPECT_EQ(folder.syncFile("file"), ELOOP);
    EXPECT_EQ(folder.changeAccess("file", 0777, 0), ELOOP);
    EXPECT_EQ(folder.writeNewFile("file", "planted"), EEXIST);
    EXPECT_EQ(folder.removeFile("file"), 0);
    EXPECT_EQ(folder.removeFile("dir"), 0);

    EXPECT_EQ(scratch.read("victim/file"), "victim's");
    EXPECT_EQ(fs::status(scratch.path() / "victim/file").permissions() & fs::perms::others_write, fs::perms::none);
    EXPECT_TRUE(fs::is_empty(scratch.path() / "work"));
}

// A file opened by its name in a folder is a regular file or nothing: a
// link, a pipe or a directory there is refused at once, and nothing is
// created, truncated or written through it. Whole writes and moves to a
// free name never follow or replace what stands there.
TEST(DirectoryHandle, FilesOpenedInAFolderAreRegularFilesOnly)
{
    const Testing::ScratchDirectory scratch;
    scratch.write("victim", "victim's");
    fs::create_directories(scratch.path() / "work/dir");
    fs::create_symlink(scratch.path() / "victim", scratch.path() / "work/link");
    ASSERT_EQ(::mkfifo((scratch.path() / "work/pipe").c_str(), 0600), 0);
    scratch.write("work/file", "bytes");
    Platform::DirectoryHandle folder;
    ASSERT_EQ(folder.openForNames(scratch.file("work")), 0);

    Platform::OpenOptions truncating;
    truncating.write = true;
    truncating.truncate = true;
    truncating.create = Platform::OpenOptions::Create::ifMissing;
    const struct {
        const char* name;
        int error;
    } rows[] = {{"link", ELOOP}, {"pipe", ENXIO}, {"dir", EISDIR}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Platform::FileHandle file;
        EXPECT_EQ(file.open(folder, row.name, truncating), row.error);
        EXPECT_FALSE(file.isOpen());
    }
    Platform::OpenOptions reading;
    reading.read = true;
    Platform::FileHandle pipe;
    EXPECT_EQ(pipe.open(folder, "pipe", reading), EINVAL); // without waiting for a writer
    Platform::FileHandle file;
    ASSERT_EQ(file.open(folder, "file", truncating), 0);
    EXPECT_EQ(scratch.read("work/file"), "");

    EXPECT_EQ(folder.renameToFree("file", folder, "link"), EEXIST);
    EXPECT_EQ(folder.writeWholeFile("link", "link.part", "whole"), 0);
    EXPECT_EQ(scratch.read("work/link"), "whole");
    EXPECT_FALSE(fs::is_symlink(scratch.path() / "work/link"));
    EXPECT_FALSE(fs::exists(scratch.path() / "work/link.part"));
    EXPECT_EQ(scratch.read("victim"), "victim's");
}

// A folder one may write but not list opens for work on its names.
TEST(DirectoryHandle, AFolderThatCannotBeListedStillTakesNames)
{
    const Testing::ScratchDirectory scratch;
    fs::create_directories(scratch.path() / "box");
    fs::permissions(scratch.path() / "box", fs::perms(0333));
    Platform::DirectoryHandle box;
    ASSERT_EQ(box.openForNames(scratch.file("box")), 0);
    ASSERT_EQ(box.makeDirectory("private", 0700), 0);
    Platform::DirectoryHandle own;
    ASSERT_EQ(own.openInside(box, "private"), 0);
    ASSERT_EQ(own.writeNewFile("mark", "bytes"), 0);
    std::string bytes;
    EXPECT_EQ(own.readFile("mark", 5, bytes), 0);
    EXPECT_EQ(bytes, "bytes");
    EXPECT_EQ(own.readFile("mark", 4, bytes), EFBIG);
    std::vector<std::string> names;
    ASSERT_EQ(own.names(names), 0);
    EXPECT_EQ(names, std::vector<std::string>{"mark"});
    EXPECT_EQ(own.rename("mark", box, "moved"), 0);
    EXPECT_EQ(own.lock(), 0);
    Platform::DirectoryHandle second;
    ASSERT_EQ(second.openInside(box, "private"), 0);
    EXPECT_EQ(second.lock(), EWOULDBLOCK);
    EXPECT_EQ(box.removeDirectory("private"), 0);
    EXPECT_TRUE(own.isRemoved());
    EXPECT_EQ(scratch.read("box/moved"), "bytes");
    fs::permissions(scratch.path() / "box", fs::perms(0755));
}

} // namespace
