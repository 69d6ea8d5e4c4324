/*
 * Runs FileHandle against real files in a scratch directory, from opening and transfers to sizes,
 * metadata and locks. Operations return 0 or an errno value and hand their results back through
 * reference parameters, so many tests preset those variables to see that a call sets them. The
 * locking tests also fork, because record locks belong to a process and a conflict needs a second
 * one. What reached the disk is checked by reading the file back through the scratch directory
 * rather than through the handle.
 */
#include "Platform/FileHandle.h"

#include "Support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace {

using Platform::FileHandle;
using Platform::OpenOptions;
using Platform::SeekOrigin;
using Create = OpenOptions::Create;

// Sets just the four commonest options; append, exclusiveLock and ownerOnly keep their defaults,
// and a test that needs them sets them on the result.
OpenOptions options(bool read, bool write, Create create = Create::never, bool truncate = false)
{
    OpenOptions o;
    o.read = read;
    o.write = write;
    o.create = create;
    o.truncate = truncate;
    return o;
}

class FileHandleTest : public ::testing::Test {
protected:
    Testing::ScratchDirectory dir;
};

TEST_F(FileHandleTest, CreationAndTruncationFollowTheOptions)
{
    struct Case {
        const char* name;
        bool exists;
        Create create;
        bool truncate;
        int error;
        const char* contentAfter;
    };
    // Truncation does not create: with Create::never a missing file still gives ENOENT. The text
    // "<missing>" is what the scratch directory's read is expected to return for an absent file,
    // which tells it apart from an empty one.
    const Case cases[] = {
        {"never, missing", false, Create::never, false, ENOENT, "<missing>"},
        {"never, existing", true, Create::never, false, 0, "old"},
        {"ifMissing, missing", false, Create::ifMissing, false, 0, ""},
        {"ifMissing, existing", true, Create::ifMissing, false, 0, "old"},
        {"exclusive, missing", false, Create::exclusive, false, 0, ""},
        {"exclusive, existing", true, Create::exclusive, false, EEXIST, "old"},
        {"truncate, existing", true, Create::never, true, 0, ""},
        {"truncate, missing", false, Create::never, true, ENOENT, "<missing>"},
        {"ifMissing and truncate", true, Create::ifMissing, true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins without the file, whatever the case before it left behind; removing an
        // absent file is no error.
        std::filesystem::remove(dir.file("f"));
        if (c.exists)
            dir.write("f", "old");
        FileHandle handle;
        EXPECT_EQ(handle.open(dir.file("f"), options(false, true, c.create, c.truncate)), c.error);
        EXPECT_EQ(handle.isOpen(), c.error == 0);
        // Runs after failed opens too, where there is nothing to close.
        handle.close();
        EXPECT_EQ(dir.read("f"), c.contentAfter);
    }
}

TEST_F(FileHandleTest, ReadsAndWritesWholeBuffersAndSeeksIn64Bits)
{
    FileHandle handle;
    ASSERT_EQ(handle.open(dir.file("f"), options(true, true, Create::ifMissing)), 0);
    const std::string text = "0123456789";
    std::size_t done = 0;
    ASSERT_EQ(handle.write(text.data(), text.size(), done), 0);
    EXPECT_EQ(done, text.size());

    std::uint64_t position = 99;
    // Ten bytes were written, so an offset of 0 from the end gives position 10. Going back 4 from
    // there gives 6, which leaves "6789" for the read below.
    ASSERT_EQ(handle.seek(0, SeekOrigin::end, position), 0);
    EXPECT_EQ(position, 10u);
    ASSERT_EQ(handle.seek(-4, SeekOrigin::current, position), 0);
    EXPECT_EQ(position, 6u);

    char buffer[16] = {};
    ASSERT_EQ(handle.read(buffer, sizeof buffer, done), 0);
    EXPECT_EQ(std::string(buffer, done), "6789"); // short at the end, no error
    // At the end of the file a read succeeds with a count of 0, so callers must look at the count
    // and not wait for an error.
    ASSERT_EQ(handle.read(buffer, sizeof buffer, done), 0);
    EXPECT_EQ(done, 0u);

    EXPECT_EQ(handle.seek(-1, SeekOrigin::begin, position), EINVAL);

    // This is 4294967299; a position cut to 32 bits anywhere on the way would come back as 3.
    const std::uint64_t beyond4G = (std::uint64_t{1} << 32) + 3;
    ASSERT_EQ(handle.seek(static_cast<std::int64_t>(beyond4G), SeekOrigin::begin, position), 0);
    EXPECT_EQ(position, beyond4G);
}

TEST_F(FileHandleTest, PositionalTransfersLeaveThePositionAlone)
{
    FileHandle handle;
    ASSERT_EQ(handle.open(dir.file("f"), options(true, true, Create::ifMissing)), 0);
    std::size_t done = 0;
    // Writing 3 bytes at offset 5 of an empty file makes it 8 bytes long, with zeros in bytes 0 to
    // 4.
    ASSERT_EQ(handle.writeAt("abc", 3, 5, done), 0);
    EXPECT_EQ(done, 3u);
    std::uint64_t position = 99;
    ASSERT_EQ(handle.seek(0, SeekOrigin::current, position), 0);
    EXPECT_EQ(position, 0u);
    char buffer[8] = {};
    // From offset 4 there remain one zero byte and "abc", so 4 of the 8 bytes asked for arrive.
    // The expected string is given its length because it begins with a zero byte.
    ASSERT_EQ(handle.readAt(buffer, sizeof buffer, 4, done), 0);
    EXPECT_EQ(std::string(buffer, done), std::string("\0abc", 4));
}

// On Linux pwrite to a descriptor opened with O_APPEND adds the data at the end and ignores the
// offset. Refusing the call keeps bytes meant for offset 0 from landing there unnoticed.
TEST_F(FileHandleTest, APositionedWriteOnAnAppendingHandleIsRefused)
{
    dir.write("f", "abc");
    Platform::OpenOptions appending = options(true, true, Create::never);
    appending.append = true;
    FileHandle handle;
    ASSERT_EQ(handle.open(dir.file("f"), appending), 0);
    // Preset to a value other than 0 to show that the refused write resets the count.
    std::size_t done = 9;
    EXPECT_EQ(handle.writeAt("XY", 2, 0, done), EINVAL);
    EXPECT_EQ(done, 0u);
    // The moved-to handle has to take over the append mode with the descriptor, or it would accept
    // the positioned write.
    FileHandle moved(std::move(handle));
    EXPECT_EQ(moved.writeAt("XY", 2, 0, done), EINVAL);
    ASSERT_EQ(moved.write("d", 1, done), 0);
    ASSERT_EQ(moved.close(), 0);
    EXPECT_EQ(dir.read("f"), "abcd");
}

TEST_F(FileHandleTest, SetSizeMakesASparseFileLargerThan4GiB)
{
    FileHandle handle;
    ASSERT_EQ(handle.open(dir.file("big"), options(true, true, Create::exclusive)), 0);
    // 5 * 2^30 is 5368709120, or 0x140000000, which splits into a high half of 1 and a low half of
    // 0x40000000. No data is written, so a file system with sparse files needs hardly any space
    // for it.
    const std::uint64_t size = std::uint64_t{5} << 30;
    ASSERT_EQ(handle.setSize(size), 0);
    Platform::FileInformation info;
    ASSERT_EQ(handle.information(info), 0);
    EXPECT_EQ(info.fileSize(), 5368709120u);
    EXPECT_EQ(info.fileSizeHigh, 1u);
    EXPECT_EQ(info.fileSizeLow, 0x40000000u);
    EXPECT_FALSE(info.isDirectory());
    EXPECT_EQ(info.numberOfLinks, 1u);

    // The same call also shrinks the file; the end is then found at 7.
    ASSERT_EQ(handle.setSize(7), 0);
    std::uint64_t position = 0;
    ASSERT_EQ(handle.seek(0, SeekOrigin::end, position), 0);
    EXPECT_EQ(position, 7u);
}

TEST_F(FileHandleTest, MetadataOnlyOpensAllowQueriesAndNoTransfer)
{
    dir.write("f", "abc");
    std::filesystem::create_directory(dir.path() / "sub");
    FileHandle file;
    // With neither read nor write asked for, the handle serves queries only.
    ASSERT_EQ(file.open(dir.file("f"), options(false, false)), 0);
    Platform::FileInformation info;
    ASSERT_EQ(file.information(info), 0);
    EXPECT_EQ(info.fileSize(), 3u);
    EXPECT_EQ(info.attributes, Platform::FileInformation::normalAttribute);
    char buffer[4];
    std::size_t done = 0;
    // Just a failure is required of both transfers, not a particular error number.
    EXPECT_NE(file.read(buffer, sizeof buffer, done), 0);
    EXPECT_NE(file.write("x", 1, done), 0);
    EXPECT_EQ(dir.read("f"), "abc");

    FileHandle directory;
    // A directory can be opened this way too, which lets information tell it from a file.
    ASSERT_EQ(directory.open(dir.file("sub"), options(false, false)), 0);
    ASSERT_EQ(directory.information(info), 0);
    EXPECT_TRUE(info.isDirectory());

    FileHandle refused;
    // Creating or truncating needs write access, so both opens give EINVAL. The checks below show
    // that they were refused before anything changed: "new" was not made and "f" kept its text.
    EXPECT_EQ(refused.open(dir.file("new"), options(false, false, Create::ifMissing)), EINVAL);
    EXPECT_EQ(refused.open(dir.file("f"), options(true, false, Create::never, true)), EINVAL);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "new"));
    EXPECT_EQ(dir.read("f"), "abc");
}

TEST_F(FileHandleTest, ExclusiveLockRefusesASecondExclusiveOpenWithoutTruncating)
{
    dir.write("f", "keep");
    OpenOptions exclusive = options(true, true);
    exclusive.exclusiveLock = true;
    FileHandle first;
    ASSERT_EQ(first.open(dir.file("f"), exclusive), 0);

    // This open would empty the file if it succeeded. The lock must therefore be won before the
    // truncation, or the losing open would wipe the content that the first handle guards.
    OpenOptions truncating = options(false, true, Create::ifMissing, true);
    truncating.exclusiveLock = true;
    FileHandle second;
    // Both handles are in one process, where ordinary record locks do not conflict with each
    // other, so those alone could not cause this refusal.
    EXPECT_EQ(second.open(dir.file("f"), truncating), EBUSY);
    EXPECT_FALSE(second.isOpen());
    EXPECT_EQ(dir.read("f"), "keep");

    FileHandle shared; // opens that share take no lock
    EXPECT_EQ(shared.open(dir.file("f"), options(true, false)), 0);

    first.close();
    // The refused open left the handle reusable. With the lock gone the same options succeed, and
    // now the truncation takes place.
    EXPECT_EQ(second.open(dir.file("f"), truncating), 0);
    EXPECT_EQ(dir.read("f"), "");
}

// A record lock (fcntl) of another process counts as its flock does, on
// any part of the file, whether it reads or writes.
TEST_F(FileHandleTest, ExclusiveLockHonoursRecordLocksOfOtherProcesses)
{
    dir.write("f", "keep this");
    OpenOptions exclusive = options(true, false);
    exclusive.exclusiveLock = true;
    // A write lock needs a descriptor open for writing and a read lock one open for reading, so
    // the child picks its open mode by kind.
    for (const short kind : {F_WRLCK, F_RDLCK}) {
        SCOPED_TRACE(kind);
        // The child reports on ready whether it got its lock, then waits on done until the parent
        // closes its write end.
        int ready[2];
        int done[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(done), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit, so it runs none of the destructors and exit handlers
        // copied from the parent and does not go on with the tests.
        if (child == 0) {
            // Its copy of the write end would keep the read below from ever
            // seeing the parent close its own.
            ::close(done[1]);
            const int fd = ::open(dir.file("f").c_str(), kind == F_WRLCK ? O_RDWR : O_RDONLY);
            struct flock lock {};
            lock.l_type = kind;
            lock.l_whence = SEEK_SET;
            // Locks bytes 2 to 4 of the nine, so a check of the first byte alone would miss it.
            lock.l_start = 2;
            lock.l_len = 3;
            const char ok = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
            (void)!::write(ready[1], &ok, 1);
            char end;
            (void)!::read(done[0], &end, 1);
            ::_exit(0);
        }
        ::close(done[0]);
        ::close(ready[1]);
        char ok = 'n';
        // Blocks until the child has tried its lock; without this wait the open below could run
        // first and succeed.
        ASSERT_EQ(::read(ready[0], &ok, 1), 1);
        EXPECT_EQ(ok, 'y');
        FileHandle file;
        EXPECT_EQ(file.open(dir.file("f"), exclusive), EBUSY);
        EXPECT_FALSE(file.isOpen());
        ::close(done[1]);
        int status = 0;
        // A process loses its record locks when it ends, so once the child has been waited for the
        // open must succeed.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_EQ(file.open(dir.file("f"), exclusive), 0);
        ::close(ready[0]);

        // Held, it keeps a record lock of another process out in turn.
        const pid_t prober = ::fork();
        ASSERT_GE(prober, 0);
        if (prober == 0) {
            const int fd = ::open(dir.file("f").c_str(), O_RDWR);
            // The zeroed start and length mean the whole file, since a length of 0 reaches to its
            // end however far it grows.
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            ::_exit(fd >= 0 && ::fcntl(fd, F_SETLK, &lock) != 0 && (errno == EAGAIN || errno == EACCES) ? 0 : 1);
        }
        ASSERT_EQ(::waitpid(prober, &status, 0), prober);
        // The prober exits with 0 only if its lock was refused. POSIX allows either EAGAIN or
        // EACCES for that, so it accepts both.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(dir.read("f"), "keep this");
}

TEST_F(FileHandleTest, OwnerOnlyCreatesWithMode0600)
{
    OpenOptions o = options(true, true, Create::exclusive);
    o.ownerOnly = true;
    FileHandle handle;
    ASSERT_EQ(handle.open(dir.file("f"), o), 0);
    using std::filesystem::perms;
    // The mask keeps the nine permission bits, so group and others must have none at all.
    EXPECT_EQ(std::filesystem::status(dir.path() / "f").permissions() & perms::all,
              perms::owner_read | perms::owner_write);
}

TEST_F(FileHandleTest, ClosedHandleRefusesWorkAndClosesTwiceQuietly)
{
    FileHandle handle;
    char buffer[1];
    // Preset so that the 0 below shows the failed read setting the count.
    std::size_t done = 7;
    EXPECT_EQ(handle.read(buffer, 1, done), EBADF);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(handle.close(), 0);
    ASSERT_EQ(handle.open(dir.file("f"), options(true, true, Create::ifMissing)), 0);
    // An open handle does not drop its file for a new one; it must be closed first.
    EXPECT_EQ(handle.open(dir.file("f"), options(true, true, Create::ifMissing)), EBUSY);
    EXPECT_EQ(handle.close(), 0);
    EXPECT_EQ(handle.close(), 0);
    EXPECT_FALSE(handle.isOpen());
}

} // namespace
