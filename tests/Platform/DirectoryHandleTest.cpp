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
    EXPECT_EQ(folder.changeAccess("file", 0777, 0, 0777), ELOOP);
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

// The host the move test below runs on: the errors renameat2 and linkat
// fail with (0: they run), and how many unlinks fail with EIO.
int renameFails = 0;
int linkFails = 0;
int unlinksFailing = 0;

int hostWithout(Platform::HostCall call, const std::string&)
{
    switch (call) {
    case Platform::HostCall::RenameNoReplace:
    case Platform::HostCall::RenameExchange:
        return renameFails;
    case Platform::HostCall::Link:
        return linkFails;
    case Platform::HostCall::Unlink:
        return unlinksFailing-- > 0 ? EIO : 0;
    case Platform::HostCall::Rename:
        return 0;
    }
    return 0;
}

// A move to a free name on hosts without renameat2's no-replace flag goes
// by a second name, which is never given to a taken name; a move that
// cannot drop the first name takes the second back, and a host with
// neither the rename nor links moves nothing. A swap of names is told as
// missing there, and moves nothing. A probe of the host learns the same.
TEST(DirectoryHandle, AMoveToAFreeNameWithoutTheRenameNeverLeavesTwoNames)
{
    const struct {
        const char* name;
        int rename;
        int link;
        int unlinks;
        int error; // of the move
    } rows[] = {
        {"renameat2 present", 0, 0, 0, 0},
        {"renameat2 missing", ENOSYS, 0, 0, 0},
        {"renameat2 filtered", EPERM, 0, 0, 0},
        {"the flag unknown", EINVAL, 0, 0, 0},
        {"the unlink after the link fails", ENOSYS, 0, 1, EIO},
        {"links refused too", ENOSYS, EPERM, 0, EOPNOTSUPP},
        {"filtered, and links refused", EPERM, EPERM, 0, EPERM},
    };
    const Testing::ScratchDirectory scratch;
    Platform::DirectoryHandle folder;
    ASSERT_EQ(folder.openForNames(scratch.path().string()), 0);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        scratch.write("from", "moving");
        scratch.write("taken", "kept");
        renameFails = row.rename;
        linkFails = row.link;
        unlinksFailing = row.unlinks;
        Platform::setCallHook(hostWithout);
        EXPECT_EQ(folder.renameToFree("from", folder, "taken"), row.link != 0 ? row.error : EEXIST);
        unlinksFailing = row.unlinks;
        EXPECT_EQ(folder.renameToFree("from", folder, "to"), row.error);
        scratch.write("other", "other");
        const int swapped = folder.exchange("taken", folder, "other");
        // The probe tells the same host, and leaves nothing of its own.
        Platform::MoveCalls offered;
        unlinksFailing = 0;
        EXPECT_EQ(folder.probeMoves("probe", "probe.2", offered), 0);
        EXPECT_EQ(offered.noReplace, row.rename == 0);
        EXPECT_EQ(offered.exchange, row.rename == 0);
        EXPECT_EQ(offered.link, row.link == 0);
        EXPECT_FALSE(fs::exists(scratch.path() / "probe"));
        EXPECT_FALSE(fs::exists(scratch.path() / "probe.2"));
        Platform::setCallHook(nullptr);
        EXPECT_EQ(swapped, row.rename == 0 ? 0 : EOPNOTSUPP);
        EXPECT_EQ(scratch.read("taken"), swapped == 0 ? "other" : "kept");
        EXPECT_EQ(scratch.read("to"), row.error == 0 ? "moving" : "<missing>");
        EXPECT_EQ(scratch.read("from"), row.error == 0 ? "<missing>" : "moving");
        for (const char* name : {"to", "from", "taken", "other"})
            fs::remove(scratch.path() / name);
    }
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
