/*
 * Exercises the file system singleton against real files: queries, private directories, rename,
 * copy, delete and temporary names. Each test prepares its entries through the standard library in
 * a scratch directory, calls the singleton with converted paths, and then checks the outcome
 * through the host again, so that the code under test does not vouch for itself. Failure cases
 * also compare the host's error code and the throwing function. Tests that depend on TMPDIR change
 * it for a scope only, and the one that needs file modes to bind uses a child process.
 */
#include "System/FileSystem.h"

#include "Support/ThrowSite.h"

#include "Rc/Local.h"
#include "System/HostPath.h"
#include "System/Io/IoHandle.h"
#include "Win32/Exception.h"

#include "Support/ChildProcess.h"
#include "Support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using System::FileSystem;
using System::Path;

// The process's umask, read without changing it for longer than the call.
mode_t currentUmask()
{
    // umask has no read-only form: it returns the old mask while setting a new one. Between the
    // two calls the mask is 0, so a file created by another thread at that moment would get wider
    // permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

class FileSystemTest : public ::testing::Test {
protected:
    std::filesystem::path host(const char* name) const { return m_directory.path() / name; }
    Path path(const char* name) const { return System::systemPath(host(name).string()); }
    void makeFile(const char* name) const { m_directory.write(name, "x"); }

    Testing::ScratchDirectory m_directory;
    // The singleton outlives each fixture, so a test must not leave state in it that the next one
    // would see.
    FileSystem& fs = FileSystem::instance();
};

// Sets TMPDIR for one test and puts the old value back.
class TmpDir {
public:
    explicit TmpDir(const std::string& value)
    {
        // The value is copied because the pointer from getenv may no longer be valid once setenv
        // has run.
        if (const char* old = std::getenv("TMPDIR"))
            m_old = old;
        ::setenv("TMPDIR", value.c_str(), 1);
    }
    ~TmpDir()
    {
        // An empty optional means that the variable was not set at all, which differs from set but
        // empty, so it is removed again instead of being given an empty value.
        if (m_old)
            ::setenv("TMPDIR", m_old->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    TmpDir(const TmpDir&) = delete;
    TmpDir& operator=(const TmpDir&) = delete;

private:
    std::optional<std::string> m_old;
};

TEST_F(FileSystemTest, ExistsAndIsFile)
{
    makeFile("file");
    std::filesystem::create_directory(host("dir"));
    // The empty path counts as an existing directory, not as a file.
    EXPECT_TRUE(fs.exists(Path()));
    EXPECT_FALSE(fs.isFile(Path()));
    EXPECT_TRUE(fs.exists(path("file")));
    EXPECT_TRUE(fs.isFile(path("file")));
    EXPECT_TRUE(fs.exists(path("dir")));
    EXPECT_FALSE(fs.isFile(path("dir")));
    EXPECT_FALSE(fs.exists(path("missing")));
    EXPECT_FALSE(fs.isFile(path("missing")));
    // A directory given with backslashes and a trailing separator.
    const Path withBackslashes(System::systemPath(m_directory.path().string()).str() + u"\\dir\\");
    EXPECT_TRUE(fs.exists(withBackslashes));
}

TEST_F(FileSystemTest, IsDirectoryAndCanList)
{
    makeFile("file");
    std::filesystem::create_directory(host("dir"));
    EXPECT_TRUE(fs.isDirectory(Path()));
    EXPECT_TRUE(fs.isDirectory(path("dir")));
    EXPECT_FALSE(fs.isDirectory(path("file")));
    EXPECT_FALSE(fs.isDirectory(path("missing")));
    EXPECT_TRUE(fs.canList(path("dir")));
    EXPECT_FALSE(fs.canList(path("file")));
    EXPECT_FALSE(fs.canList(path("missing")));
    EXPECT_THROW(fs.isDirectory(Path(u"C:\\x")), Path::Exception);

    std::filesystem::create_directory(host("closed"));
    // Mode 0300 lets the owner enter the directory and create entries, but not read its list of
    // names.
    std::filesystem::permissions(host("closed"), std::filesystem::perms::owner_write | std::filesystem::perms::owner_exec);
    if (Testing::canRunUnprivileged()) { // root lists it anyway: a child that is not root looks
        // The child must own the directory, so that the owner bits of 0300 are the ones tested;
        // under root's ownership it would be judged by the bits for others.
        Testing::giveToUnprivileged(m_directory.path());
        const System::Path closed = path("closed");
        // The body returns 1 when listing is allowed. The statuses for a child that fails earlier,
        // 124 to 126, differ from 0 too, so such a child cannot pass for a refusal.
        EXPECT_EQ(Testing::runInChild(
                      m_directory.path(), [&] { return fs.canList(closed) ? 1 : 0; }, true)
                      .status,
                  0);
    }
    // Finding out the type of an entry needs no read permission on the entry itself.
    EXPECT_TRUE(fs.isDirectory(path("closed")));
    // Read permission is put back so that the scratch directory can be listed and removed at the
    // end.
    std::filesystem::permissions(host("closed"), std::filesystem::perms::owner_all);
}

TEST_F(FileSystemTest, PrivateDirectoriesAreMadeOnceAndRemovedWhenEmpty)
{
    EXPECT_TRUE(fs.createPrivateDirectory(path("private")));
    struct stat info {};
    ASSERT_EQ(::stat(host("private").c_str(), &info), 0);
    // The mask 07777 drops the file type bits but keeps the set-id and sticky bits, so none of
    // those may be set either.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    // A name already taken gives false and no exception, whether a directory or, as below, a file
    // holds it.
    EXPECT_FALSE(fs.createPrivateDirectory(path("private")));
    makeFile("file");
    EXPECT_FALSE(fs.createPrivateDirectory(path("file")));

    try {
        fs.createPrivateDirectory(path("missing/private"));
        ADD_FAILURE() << "made";
    } catch (const Win32::Exception& e) {
        EXPECT_EQ(e.errorCode(), static_cast<std::uint32_t>(ENOENT));
        EXPECT_EQ(Testing::functionOf(e), "System::FileSystem::createPrivateDirectory");
    }

    m_directory.write("private/inside", "x");
    try {
        fs.removeDirectory(path("private"));
        ADD_FAILURE() << "removed";
    } catch (const Win32::Exception& e) {
        // Hosts may report a directory that is not empty as ENOTEMPTY or EEXIST, so the code is
        // only required to be nonzero.
        EXPECT_NE(e.errorCode(), 0u);
        EXPECT_EQ(Testing::functionOf(e), "System::FileSystem::removeDirectory");
    }
    std::filesystem::remove(host("private/inside"));
    fs.removeDirectory(path("private"));
    EXPECT_FALSE(std::filesystem::exists(host("private")));
    // Removing a missing directory throws, unlike deleteFile, which returns false for a missing
    // file.
    EXPECT_THROW(fs.removeDirectory(path("private")), Win32::Exception);
}

TEST_F(FileSystemTest, RenameFileReplacesTheTargetOrThrowsChangingNothing)
{
    m_directory.write("new", "fresh");
    m_directory.write("old", "stale");
    fs.renameFile(path("new"), path("old"));
    EXPECT_EQ(m_directory.read("old"), "fresh");
    EXPECT_FALSE(std::filesystem::exists(host("new")));

    try {
        // The first rename used up "new", so the source is now missing, and the target must keep
        // the bytes it received then.
        fs.renameFile(path("new"), path("old"));
        ADD_FAILURE() << "renamed";
    } catch (const Win32::Exception& e) {
        EXPECT_EQ(e.errorCode(), static_cast<std::uint32_t>(ENOENT));
        EXPECT_EQ(Testing::functionOf(e), "System::FileSystem::renameFile");
    }
    EXPECT_EQ(m_directory.read("old"), "fresh");
}

TEST_F(FileSystemTest, CopyFileMakesANewFileWithTheBytesAndPermissions)
{
    std::string bytes;
    // As 7 is odd, i * 7 runs through all 256 byte values before it repeats, so zero bytes and
    // line ends are copied too.
    for (int i = 0; i < 40000; ++i) // more than one host transfer
        bytes += static_cast<char>(i * 7);
    m_directory.write("source", bytes);
    // chmod is not subject to the umask, so the source has exactly 0640.
    ASSERT_EQ(::chmod(host("source").c_str(), 0640), 0);

    // An exclusive holder of the source does not stop the copy.
    Rc::Local<Win32::IoHandle> holder;
    holder.open(path("source"), 3, 3, 0);
    fs.copyFile(path("source"), path("copy"));
    holder.close();
    EXPECT_EQ(m_directory.read("copy"), bytes);
    struct stat info {};
    ASSERT_EQ(::stat(host("copy").c_str(), &info), 0);
    // The copy's mode passes through the umask: with 022 it stays 0640, with 077 it becomes 0600.
    EXPECT_EQ(info.st_mode & 0777, 0640u & ~currentUmask());

    // With no bytes to transfer, the target must still be created. read gives "<missing>" for an
    // absent file, so the empty string proves that it exists.
    m_directory.write("empty", "");
    fs.copyFile(path("empty"), path("empty copy"));
    EXPECT_EQ(m_directory.read("empty copy"), "");
}

TEST_F(FileSystemTest, CopyFileFailuresThrowWithTheHostCodeChangingNothing)
{
    m_directory.write("source", "fresh");
    m_directory.write("taken", "kept");
    std::filesystem::create_directory(host("dir"));
    // In order: the target exists, the source is missing, the source is a directory, and the
    // target's parent is missing.
    const struct {
        const char* from;
        const char* to;
        int error;
    } cases[] = {
        {"source", "taken", EEXIST},
        {"missing", "copy", ENOENT},
        {"dir", "copy", EISDIR},
        {"source", "absent/copy", ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        try {
            fs.copyFile(path(c.from), path(c.to));
            ADD_FAILURE() << "copied";
        } catch (const Win32::Exception& e) {
            EXPECT_EQ(e.errorCode(), static_cast<std::uint32_t>(c.error));
            EXPECT_EQ(Testing::functionOf(e), "System::FileSystem::copyFile");
        }
    }
    EXPECT_EQ(m_directory.read("taken"), "kept");
    // Two of the cases name "copy" as their target, so a file left behind by either failure would
    // show here.
    EXPECT_FALSE(std::filesystem::exists(host("copy")));
}

TEST_F(FileSystemTest, DeleteFile)
{
    makeFile("file");
    EXPECT_TRUE(fs.deleteFile(path("file")));
    EXPECT_FALSE(std::filesystem::exists(host("file")));
    // A file that is already gone is reported by false, not by an exception.
    EXPECT_FALSE(fs.deleteFile(path("file")));
    EXPECT_FALSE(fs.deleteFile(path("missing")));

    // A file held with an exclusive open stays, as it would on its own platform.
    makeFile("held");
    Rc::Local<Win32::IoHandle> holder;
    holder.open(path("held"), 3, 3, 0);
    try {
        fs.deleteFile(path("held"));
        ADD_FAILURE() << "deleted";
    } catch (const Win32::Exception& e) {
        EXPECT_EQ(e.errorCode(), static_cast<std::uint32_t>(EBUSY));
    }
    EXPECT_TRUE(std::filesystem::exists(host("held")));
    // Once the holder is closed the same call succeeds, so the refusal came from the open handle
    // and not from the file.
    holder.close();
    EXPECT_TRUE(fs.deleteFile(path("held")));
}

TEST_F(FileSystemTest, DeleteFileFailuresThrowWithTheHostCode)
{
    std::filesystem::create_directory(host("dir"));
    // The two refusals need not share one host code, so only a nonzero one is asked for.
    for (const Path& refused : {path("dir"), Path()}) {
        try {
            fs.deleteFile(refused);
            ADD_FAILURE() << refused.toString();
        } catch (const Win32::Exception& e) {
            EXPECT_NE(e.errorCode(), 0u);
            EXPECT_EQ(Testing::functionOf(e), "System::FileSystem::deleteFile");
        }
    }
    EXPECT_TRUE(std::filesystem::is_directory(host("dir")));
}

TEST_F(FileSystemTest, DrivePathsAreRefused)
{
    // A drive letter and, below, a network share both raise the path exception, not the host error
    // that the failures above give.
    EXPECT_THROW(fs.exists(Path(u"C:\\x")), Path::Exception);
    EXPECT_THROW(fs.deleteFile(Path(u"\\\\srv\\share\\x")), Path::Exception);
}

TEST_F(FileSystemTest, TempDirectoryComesFromTheEnvironmentInItsLongForm)
{
    std::filesystem::create_directory(host("real"));
    std::filesystem::create_directory_symlink(host("real"), host("link"));
    // The expected name is canonical too, because the temporary directory above it may itself be
    // reached through a link.
    const std::string real = std::filesystem::canonical(host("real")).string();
    {
        const TmpDir tmp(host("link").string() + "/");
        // Two changes are checked at once: the link is resolved to its target and the trailing
        // slash is gone.
        EXPECT_EQ(System::hostFileName(fs.getTempDirectory()), real);
    }
    {
        // A directory that does not exist keeps its short form.
        const TmpDir tmp(host("missing").string() + "/");
        // The name cannot be resolved here, but the trailing slash is still dropped.
        EXPECT_EQ(System::hostFileName(fs.getTempDirectory()), host("missing").string());
    }
    {
        const TmpDir tmp("");
        // An empty TMPDIR counts as no choice and falls back to /tmp, which may be a link on some
        // hosts.
        EXPECT_EQ(System::hostFileName(fs.getTempDirectory()), std::filesystem::canonical("/tmp").string());
    }
}

TEST_F(FileSystemTest, TempFileNames)
{
    const TmpDir tmp(m_directory.path().string());
    const Path first = fs.getTempFileName();
    const Path second = fs.getTempFileName();
    EXPECT_NE(first.str(), second.str());
    // The parent is compared with getTempDirectory and not with the scratch path, since links in
    // that path may have been resolved.
    const std::string directory = System::hostFileName(fs.getTempDirectory());
    for (const Path& name : {first, second}) {
        EXPECT_EQ(System::hostFileName(name.getParent()), directory);
        const std::string file = name.getFileName().toString();
        // The name is a prefix of 13 characters, a middle part of 36 and a suffix of 4, 53 in all.
        // The check must stop the test on a mismatch, because substr below throws when its start
        // lies past the end.
        ASSERT_EQ(file.size(), 13u + 36u + 4u) << file;
        EXPECT_EQ(file.substr(0, 13), "Korvel-Tools-");
        EXPECT_EQ(file.substr(13 + 36), ".tmp");
        // Index 21 is the ninth character of the middle part.
        EXPECT_EQ(file[13 + 8], '-');
        EXPECT_FALSE(fs.exists(name)); // nothing is created
    }
}

} // namespace
