#include "Db/Storage/DatabaseFileProbe.h"

#include "Platform/DirectoryHandle.h"
#include "Support/ScratchDirectory.h"
#include "System/HostPath.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A probe inside a folder opens the name itself: a link swapped in for a
// file is not followed and a named pipe does not make it wait; both, like
// anything but a regular file, are unreadable.
TEST(DatabaseFileProbe, InAFolderOnlyARegularFileIsRead)
{
    const Testing::ScratchDirectory scratch;
    scratch.write("short", "no header page");
    fs::create_symlink(scratch.path() / "short", scratch.path() / "link");
    ASSERT_EQ(::mkfifo((scratch.path() / "pipe").c_str(), 0600), 0);
    fs::create_directory(scratch.path() / "dir");
    Platform::DirectoryHandle folder;
    ASSERT_EQ(folder.openForNames(scratch.file("")), 0);

    const struct {
        const char* name;
        Db::DatabaseFileKind kind;
    } rows[] = {
        {"short", Db::DatabaseFileKind::noHeader},
        {"link", Db::DatabaseFileKind::unreadable},
        {"pipe", Db::DatabaseFileKind::unreadable},
        {"dir", Db::DatabaseFileKind::unreadable},
        {"missing", Db::DatabaseFileKind::unreadable},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Db::probeDatabaseFile(folder, System::systemPath(scratch.file(row.name))), row.kind);
    }
}

} // namespace
