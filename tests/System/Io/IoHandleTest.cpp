/*
 * Drives a file handle through numbered dispositions, access and share values, and checks both its
 * answers and what the file system then holds. Host refusals arrive as Win32::Exception with an
 * errno value as code, while use of a closed handle or a second open gives a plain Lang::Exception
 * naming the function. Handles are locals of the test bodies, so they close before the fixture's
 * directory goes.
 */
#include "System/Io/IoHandle.h"

#include "Lang/Exception.h"
#include "Rc/Local.h"
#include "Win32/Exception.h"

#include "Support/ScratchDirectory.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

namespace {

using Handle = Rc::Local<Win32::IoHandle>;
using Testing::thrown;

class IoHandleTest : public ::testing::Test {
protected:
    System::Path path(const std::string& name) const { return System::Path(dir.file(name)); }

    Testing::ScratchDirectory dir;
};

// Gives the code of a Win32::Exception, or 0 when nothing was thrown, so 0 stands for success in
// the expectations. Other exception types pass through and fail the test.
std::uint32_t errorCode(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Win32::Exception& e) {
        return e.errorCode();
    }
    return 0;
}

TEST_F(IoHandleTest, DispositionsCreateOpenAndTruncateAsNumbered)
{
    struct Case {
        int disposition;
        bool exists;
        std::uint32_t error;
        const char* contentAfter;
    };
    // The numbers mean the same as for File, but the range is checked: 0 and 6 give EINVAL and
    // leave "old" alone, whereas File takes an unlisted 9.
    const Case cases[] = {
        {1, false, 0, ""},          {1, true, EEXIST, "old"},     {2, false, 0, ""},
        {2, true, 0, ""},           {3, false, ENOENT, "<missing>"}, {3, true, 0, "old"},
        {4, false, 0, ""},          {4, true, 0, "old"},          {5, false, ENOENT, "<missing>"},
        {5, true, 0, ""},           {0, true, EINVAL, "old"},     {6, true, EINVAL, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << (c.exists ? ", existing" : ", missing"));
        std::filesystem::remove(dir.file("f"));
        if (c.exists)
            dir.write("f", "old");
        Handle handle;
        EXPECT_EQ(errorCode([&] { handle.open(path("f"), c.disposition, 3, 3); }), c.error);
        // The handle must be open exactly when the row expects no error; a refused open may not
        // leave it half open.
        EXPECT_EQ(handle.isOpen(), c.error == 0);
        handle.close();
        EXPECT_EQ(dir.read("f"), c.contentAfter);
    }
}

TEST_F(IoHandleTest, ReadsWritesSeeksAndSetsTheSize)
{
    Handle handle;
    handle.open(path("f"), 2, 3, 0);
    EXPECT_EQ(System::Path::compare(handle.path(), path("f")), 0);
    const std::string text = "hello, world";
    EXPECT_EQ(handle.write(reinterpret_cast<const unsigned char*>(text.data()), 12), 12u);
    EXPECT_EQ(handle.seek(0, 2), 12);
    EXPECT_EQ(handle.seek(7, 0), 7);
    unsigned char buffer[32] = {};
    // From offset 7 of 12 only five bytes remain. A short count is no error, and the next read at
    // the end gives 0.
    EXPECT_EQ(handle.read(buffer, sizeof buffer), 5u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "world");
    EXPECT_EQ(handle.read(buffer, sizeof buffer), 0u);
    EXPECT_EQ(handle.seek(-5, 1), 7);

    // Cuts the file from 12 to 5 while the position stands at 7, beyond the new end.
    handle.setSize(5);
    EXPECT_EQ(handle.seek(0, 1), 5); // the position is at the new end
    EXPECT_EQ(handle.seek(0, 2), 5);
    // In Win32 the value 0xFFFFFFFF from SetFilePointer can mean failure or the low half of a real
    // position, so this size tests that the two are told apart.
    handle.setSize(0xFFFFFFFFu);
    EXPECT_EQ(handle.seek(0, 2), 0xFFFFFFFF); // all bits of the low half set: a position, no error
    handle.flush();
    // 5 * 2^30 needs more than 32 bits, so a size cut to its low half would show in the checks
    // below.
    handle.setSize(std::uint64_t{5} << 30);
    EXPECT_EQ(handle.seek(0, 2), 5368709120);
    handle.close();
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "f"), 5368709120u);
}

TEST_F(IoHandleTest, OverlappedTransfersArePositionedByTheRecord)
{
    Handle handle;
    handle.open(path("f"), 1, 3, 3);
    // The record holds the offset, so "abc" lands on bytes 4 to 6. The handle's own position stays
    // at 0 and the file ends at 4 + 3 = 7.
    Win32::Overlapped at{4};
    EXPECT_EQ(handle.write(reinterpret_cast<const unsigned char*>("abc"), 3, &at), 3u);
    EXPECT_EQ(handle.seek(0, 1), 0);
    EXPECT_EQ(handle.seek(0, 2), 7);
    unsigned char buffer[4] = {};
    // Starting at 5, two bytes are left before the end, so four asked for give "bc".
    Win32::Overlapped from{5};
    EXPECT_EQ(handle.read(buffer, 4, &from), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "bc");
}

TEST_F(IoHandleTest, ClosedHandleReportsWhichOperationFailed)
{
    Handle handle;
    unsigned char byte = 0;
    // Zero bytes need no open handle; the open state is tested only when there is something to
    // transfer.
    EXPECT_EQ(handle.read(&byte, 0), 0u);
    EXPECT_EQ(handle.write(&byte, 0), 0u);
    using Result = Testing::Thrown;
    EXPECT_EQ(thrown<Lang::Exception>([&] { handle.read(&byte, 1); }),
              Result("IoHandle not open", "Win32::IoHandle::doRead"));
    EXPECT_EQ(thrown<Lang::Exception>([&] { handle.write(&byte, 1); }),
              Result("IoHandle not open", "Win32::IoHandle::doWrite"));
    EXPECT_EQ(thrown<Lang::Exception>([&] { handle.flush(); }), Result("IoHandle not open", "Win32::IoHandle::flush"));
    EXPECT_EQ(thrown<Lang::Exception>([&] { handle.seek(0, 2); }), Result("File not open", "Win32::IoHandle::seek"));
    // setSize() moves the position first, so on a closed handle the failure carries the name and
    // message of seek().
    EXPECT_EQ(thrown<Lang::Exception>([&] { handle.setSize(1); }), Result("File not open", "Win32::IoHandle::seek"));
    handle.close();
    handle.close();
    EXPECT_FALSE(handle.isOpen());
    EXPECT_TRUE(handle.path().str().empty());
}

TEST_F(IoHandleTest, OpenRefusalsAndBadArguments)
{
    Handle handle;
    handle.open(path("f"), 4, 3, 3);
    using Result = Testing::Thrown;
    EXPECT_EQ(thrown<Lang::Exception>([&] { handle.open(path("g"), 4, 3, 3); }),
              Result("IoHandle already open", "Win32::IoHandle::open"));
    // The second open was refused before the host was asked, so disposition 4 created no file.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "g"));
    EXPECT_EQ(thrown<Lang::Exception>([&] { handle.read(nullptr, 1); }),
              Result("read buffer is NULL", "Win32::IoHandle::doRead"));
    // Unlike read(), which tests for null itself, write() gets its refusal as EFAULT.
    EXPECT_EQ(errorCode([&] { handle.write(nullptr, 1); }), std::uint32_t{EFAULT});
    EXPECT_EQ(errorCode([&] { handle.seek(-1, 0); }), std::uint32_t{EINVAL});
    EXPECT_EQ(errorCode([&] { handle.seek(0, 3); }), std::uint32_t{EINVAL});
    EXPECT_EQ(thrown<Win32::Exception>([&] { handle.seek(0, 3); }).second, "Win32::IoHandle::seek");
    // The folder does not exist, so the host refuses; the location must then be open() itself.
    EXPECT_EQ(thrown<Win32::Exception>([] {
                  Handle missing;
                  missing.open(System::Path(std::string("/nonexistent-dir/x")), 3, 1, 3);
              }).second,
              "Win32::IoHandle::open");
}

TEST_F(IoHandleTest, ExclusiveShareRefusesASecondExclusiveOpen)
{
    dir.write("f", "data");
    Handle first;
    // Share 0 takes the file exclusively. A second exclusive open fails with EBUSY, but the reader
    // below, which shares, gets in while this handle is open.
    first.open(path("f"), 3, 3, 0);
    Handle second;
    EXPECT_EQ(errorCode([&] { second.open(path("f"), 2, 2, 0); }), std::uint32_t{EBUSY});
    EXPECT_FALSE(second.isOpen());
    EXPECT_EQ(dir.read("f"), "data"); // the refused create-always truncated nothing
    Handle reader;
    reader.open(path("f"), 3, 1, 1);
    // Closing gives up the exclusive hold. The open that follows uses the handle refused earlier,
    // so a failed open leaves it usable.
    first.close();
    second.open(path("f"), 3, 2, 0);
}

TEST_F(IoHandleTest, NoAccessOpensForMetadataOnly)
{
    dir.write("f", "abc");
    Handle handle;
    // Access 0 allows questions about the file but no transfers: its size can be read, while
    // reading its bytes gives EBADF.
    handle.open(path("f"), 3, 0, 0);
    Platform::FileInformation info;
    EXPECT_EQ(handle.hostHandle().information(info), 0);
    EXPECT_EQ(info.fileSize(), 3u);
    unsigned char buffer[3];
    EXPECT_EQ(errorCode([&] { handle.read(buffer, 3); }), std::uint32_t{EBADF});
    Handle other; // takes part in no locking
    other.open(path("f"), 3, 3, 0);
}

TEST_F(IoHandleTest, LocalHandlesDoNotCount)
{
    Handle handle;
    // A local handle lives as long as its scope and keeps no count, so these calls answer -1 and
    // release() destroys nothing.
    EXPECT_EQ(handle.addRef(), -1);
    EXPECT_EQ(handle.refCount(), -1);
    EXPECT_EQ(handle.release(), -1);
}

} // namespace
