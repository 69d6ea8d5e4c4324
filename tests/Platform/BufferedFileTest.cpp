/*
 * Runs Platform::BufferedFile on real files: what stays in the buffer until a flush or sync, which
 * positions and counts the calls report, and how temporary and appending streams behave. Calls
 * return 0 or an errno value and hand their results back through reference parameters. The
 * fixture's directory reads a file apart from the stream under test, so bytes still buffered can
 * be told from bytes written.
 */
#include "Platform/BufferedFile.h"

#include "Support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace {

using Platform::BufferedFile;
using Platform::OpenOptions;
using Platform::SeekOrigin;

class BufferedFileTest : public ::testing::Test {
protected:
    Testing::ScratchDirectory dir;
};

TEST_F(BufferedFileTest, ReadsWritesSeeksAndTellsThroughTheBuffer)
{
    dir.write("f", "abcdef");
    OpenOptions o;
    o.read = o.write = true;
    BufferedFile file;
    ASSERT_EQ(file.open(dir.file("f"), o), 0);
    std::size_t count = 0;
    ASSERT_EQ(file.seek(2, SeekOrigin::begin), 0);
    ASSERT_EQ(file.write("XY", 2, count), 0);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(dir.read("f"), "abcdef"); // still in the buffer
    ASSERT_EQ(file.flush(), 0);
    // The two bytes replace those at offsets 2 and 3 and the rest stays.
    EXPECT_EQ(dir.read("f"), "abXYef");

    // One before the end of six bytes is position 5, so the read below asks for eight bytes and
    // gets only the f.
    ASSERT_EQ(file.seek(-1, SeekOrigin::end), 0);
    std::int64_t position = 0;
    ASSERT_EQ(file.tell(position), 0);
    EXPECT_EQ(position, 5);
    char buffer[8] = {};
    ASSERT_EQ(file.read(buffer, sizeof buffer, count), 0);
    EXPECT_EQ(std::string(buffer, count), "f");
    EXPECT_TRUE(file.atEnd());
    // Reading at the end is no error: the call succeeds with a count of 0.
    ASSERT_EQ(file.read(buffer, sizeof buffer, count), 0);
    EXPECT_EQ(count, 0u);

    EXPECT_EQ(file.seek(-1, SeekOrigin::begin), EINVAL);
    EXPECT_EQ(file.close(), 0);
    // Closing a closed file succeeds and does nothing.
    EXPECT_EQ(file.close(), 0);
}

TEST_F(BufferedFileTest, ReadingAWriteOnlyStreamReportsTheHostError)
{
    OpenOptions o;
    o.write = true;
    o.create = OpenOptions::Create::ifMissing;
    BufferedFile file;
    ASSERT_EQ(file.open(dir.file("f"), o), 0);
    char buffer[4];
    // Starts at a value no call here would give, to show that a failed read sets the count to 0.
    std::size_t count = 9;
    EXPECT_EQ(file.read(buffer, sizeof buffer, count), EBADF);
    EXPECT_EQ(count, 0u);
    // The next successful call does not report the earlier failure.
    EXPECT_EQ(file.write("a", 1, count), 0);
    EXPECT_EQ(count, 1u);
}

TEST_F(BufferedFileTest, OpenWithoutCreateOnAMissingFileFails)
{
    OpenOptions o;
    o.read = true;
    BufferedFile file;
    EXPECT_EQ(file.open(dir.file("none"), o), ENOENT);
    EXPECT_FALSE(file.isOpen());
    OpenOptions metadata;
    // Options with neither read nor write are refused before the missing file is noticed, hence
    // EINVAL and not ENOENT.
    EXPECT_EQ(file.open(dir.file("none"), metadata), EINVAL);
}

TEST_F(BufferedFileTest, TemporaryFilesAreExclusivePrivateAndRemovedOnClose)
{
    const std::string name = dir.file("t.tmp");
    BufferedFile file;
    ASSERT_EQ(file.openTemporary(name), 0);
    using std::filesystem::perms;
    EXPECT_EQ(std::filesystem::status(name).permissions() & perms::all, perms::owner_read | perms::owner_write);

    BufferedFile clash;
    EXPECT_EQ(clash.openTemporary(name), EEXIST);

    std::size_t count = 0;
    ASSERT_EQ(file.write("data", 4, count), 0);
    // The stream has one position for reading and writing, so it has to go back to 0 to read what
    // was just written.
    ASSERT_EQ(file.seek(0, SeekOrigin::begin), 0);
    char buffer[4];
    ASSERT_EQ(file.read(buffer, 4, count), 0);
    EXPECT_EQ(std::string(buffer, count), "data");
    EXPECT_EQ(file.close(), 0);
    EXPECT_FALSE(std::filesystem::exists(name));
}

TEST_F(BufferedFileTest, AClashLeavesTheExistingFileInPlace)
{
    dir.write("t.tmp", "someone else's");
    BufferedFile file;
    EXPECT_EQ(file.openTemporary(dir.file("t.tmp")), EEXIST);
    // Close removes only a temporary file that this object created, so after the failed open it
    // must leave the name alone.
    EXPECT_EQ(file.close(), 0);
    EXPECT_EQ(dir.read("t.tmp"), "someone else's");
}

} // namespace

TEST_F(BufferedFileTest, SyncWritesTheBufferAndReportsALateRefusal)
{
    dir.write("f", "");
    OpenOptions o;
    o.read = o.write = true;
    BufferedFile file;
    ASSERT_EQ(file.open(dir.file("f"), o), 0);
    std::size_t count = 0;
    ASSERT_EQ(file.write("abc", 3, count), 0);
    EXPECT_EQ(file.sync(), 0);
    EXPECT_EQ(dir.read("f"), "abc");

    // The full device takes the bytes into the buffer and refuses them later.
    BufferedFile full;
    OpenOptions w;
    w.write = true;
    ASSERT_EQ(full.open("/dev/full", w), 0);
    ASSERT_EQ(full.write("abc", 3, count), 0);
    EXPECT_EQ(count, 3u);
    // The write above reported success, so only the result of sync tells that the bytes were lost.
    EXPECT_EQ(full.sync(), ENOSPC);
}

TEST_F(BufferedFileTest, APositionedWriteOnAnAppendingStreamIsRefused)
{
    // Covers both kinds of appending stream, write-only and read-write.
    for (const bool read : {false, true}) {
        dir.write("f", "abcdef");
        OpenOptions o;
        o.read = read;
        o.write = o.append = true;
        BufferedFile file;
        ASSERT_EQ(file.open(dir.file("f"), o), 0);
        std::size_t count = 9;
        EXPECT_EQ(file.writeAt("XY", 2, 1, count), EINVAL) << read;
        EXPECT_EQ(count, 0u);
        // The refusal leaves the stream usable, and the file then ends in gh with no trace of XY.
        ASSERT_EQ(file.write("gh", 2, count), 0);
        ASSERT_EQ(file.close(), 0);
        EXPECT_EQ(dir.read("f"), "abcdefgh") << read;
    }
}
