/*
 * Checks a buffered file class against real files in a scratch directory. Tables of disposition,
 * access, flags and prior existence drive the opens, and each row compares the message, the mode
 * and the content left on disk. Further cases cover transfers and seeks, refusals on closed files
 * and bad arguments, host errors, shown names and temporary files. Host errors are expected
 * through errorText(), so the tests follow the wording of the host they run on.
 */
#include "System/Io/File.h"

#include "Lang/ErrnoException.h"
#include "Lang/Exception.h"
#include "Platform/DirectoryHandle.h"
#include "Rc/Heap.h"
#include "Rc/Local.h"
#include "System/FileSystem.h"
#include "System/HostPath.h"
#include "System/Io/OpenRefused.h"
#include "Win32/Exception.h"

#include "Support/ScratchDirectory.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>

namespace {

using System::Io::File;
using System::Path;
using Result = Testing::Thrown;
using Testing::thrown;

// Gives each test a fresh directory and a closed file. Members are destroyed in reverse order, so
// file goes before the directory its data lies in; keep dir declared first.
class FileTest : public ::testing::Test {
protected:
    Path path(const std::string& name) const { return Path(dir.file(name)); }
    // Messages quote the path as Path has normalised it, with backslashes for slashes, so expected
    // texts must take the same route.
    std::string narrow(const std::string& name) const { return path(name).toString(); }

    Testing::ScratchDirectory dir;
    Rc::Local<File> file;
};

TEST_F(FileTest, DispositionAndAccessDecideWhatHappensToTheFile)
{
    struct Case {
        // 1 wants no file there, 2 replaces one, 3 needs one, 4 opens or creates, 5 needs one and
        // empties it.
        int disposition;
        // 1 reads, 2 writes, 3 does both; the rows with 0 and 4 are refused as illegal modes.
        int access;
        // With 1, writes go to the end: under disposition 4 the content "old" becomes "oldX",
        // where 0 gives "Xld".
        std::uint32_t flags;
        bool exists;
        const char* message;      // "" when the open succeeds; "@" stands for the narrow path
        const char* contentAfter; // after writing "X" when writable
    };
    // In row {4, 2, 0, true} the file is opened without truncation and X is written at offset 0,
    // so "old" becomes "Xld". In row {1, 1, 0, false} the requirement check passes because nothing
    // exists yet, but opening for reading creates nothing, so the host itself refuses with ENOENT.
    const Case cases[] = {
        {1, 2, 0, false, "", "X"},
        {1, 2, 0, true, "File: @ already exists.", "old"},
        {1, 1, 0, false, "Failed to Open File \"@\": ", "<missing>"},
        {2, 2, 0, true, "", "X"},
        {2, 3, 0, true, "", "X"},
        {2, 2, 1, true, "", "X"},
        {2, 1, 0, true, "Illegal Open Mode", "old"}, // refused before the file is deleted
        {3, 2, 0, true, "", "Xld"},                 // opened for writing, not truncated
        {3, 3, 0, true, "", "Xld"},
        {3, 1, 0, true, "", "old"},
        {3, 2, 0, false, "File: @ does not exist.", "<missing>"},
        {4, 2, 0, true, "", "Xld"},
        {4, 2, 0, false, "", "X"},
        {4, 3, 0, true, "", "Xld"},
        {4, 3, 0, false, "", "X"},
        {4, 2, 1, true, "", "oldX"},
        {4, 3, 1, true, "", "oldX"},
        {5, 2, 0, true, "", "X"},
        {5, 3, 0, true, "", "X"},
        {5, 2, 0, false, "File: @ does not exist.", "<missing>"},
        {2, 0, 0, true, "Illegal Open Mode", "old"},
        {2, 4, 0, true, "Illegal Open Mode", "old"},
        {9, 3, 0, true, "", "Xld"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << ", access " << c.access << ", flags "
                                        << c.flags << (c.exists ? ", existing" : ", missing"));
        // Clears what the previous row left, so that the exists column alone decides. Removing a
        // file that is not there is no error.
        std::filesystem::remove(dir.file("f"));
        if (c.exists)
            dir.write("f", "old");
        // Turns the row's template into the full message: the first "@" becomes the path, and a
        // host refusal gets the host's error text at its end.
        std::string expected = c.message;
        if (const std::size_t at = expected.find('@'); at != std::string::npos)
            expected.replace(at, 1, narrow("f"));
        // rfind() with position 0 is a prefix test. ENOENT fits because the only host refusal in
        // the table opens a missing file.
        if (expected.rfind("Failed to Open File ", 0) == 0)
            expected += Lang::ErrnoException::errorText(ENOENT);
        // The share value is 3 on each row, so no exclusive lock plays a part in these results.
        const Result result = thrown<Lang::Exception>([&] { file.open(path("f"), c.disposition, c.access, 3, c.flags); });
        if (expected.empty()) {
            EXPECT_EQ(result.first, "<nothing thrown>");
            EXPECT_EQ(file.mode(), c.access);
            // Rows with read access skip the write, since it would throw.
            if (c.access != 1) {
                EXPECT_EQ(file.write(reinterpret_cast<const unsigned char*>("X"), 1), 1u);
            }
        } else {
            // Messages beginning with "File: " come from the requirement check that runs ahead of
            // the open, so they carry its name instead of that of File::open.
            EXPECT_EQ(result, Result(expected, expected.rfind("File: ", 0) == 0 ? "System::Io::verifyOpenRequirements"
                                                                                : "System::Io::File::open"));
            EXPECT_FALSE(file.isOpen());
            EXPECT_EQ(file.mode(), 0);
        }
        // Closing brings the buffered X to disk before the content is compared. For refused rows
        // the file is closed already and this does nothing.
        file.close();
        EXPECT_EQ(dir.read("f"), c.contentAfter);
    }
}

TEST_F(FileTest, CreateNewRefusesTheEmptyPathAndDisposition3RefusesADirectory)
{
    // For disposition 1 the empty path counts as existing. The two spaces in the message stand
    // around the empty name.
    EXPECT_EQ(thrown<Lang::Exception>([&] { file.open(Path(), 1, 2, 3); }),
              Result("File:  already exists.", "System::Io::verifyOpenRequirements"));
    std::filesystem::create_directory(dir.path() / "sub");
    // Disposition 3 asks for an existing file, and a directory does not count as one.
    EXPECT_EQ(thrown<Lang::Exception>([&] { file.open(path("sub"), 3, 1, 3); }).first,
              "File: " + narrow("sub") + " does not exist.");
}

TEST(BuildModeString, FollowsAccessFlagsDispositionAndExistence)
{
    Testing::ScratchDirectory dir;
    dir.write("there", "");
    const Path there(dir.file("there"));
    const Path missing(dir.file("missing"));
    struct Case {
        const Path* path;
        int disposition;
        int access;
        std::uint32_t flags;
        const char* mode;
    };
    // The string alone does not tell what an open does to the content: {there, 4, 2, 0} gives
    // "wb", yet File::open() with the same values keeps the old bytes, as the "Xld" rows of the
    // first table show. For disposition 4 with access 3, existence decides between "rb+" and
    // "wb+".
    const Case cases[] = {
        {&there, 3, 1, 1, "rb"},   {&there, 4, 2, 1, "ab"},   {&there, 4, 2, 0, "wb"},
        {&there, 5, 3, 1, "wb+"},  {&there, 4, 3, 1, "ab+"},  {&there, 4, 3, 0, "rb+"},
        {&missing, 4, 3, 0, "wb+"}, {&missing, 5, 3, 0, "wb+"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(System::Io::buildModeString(*c.path, c.disposition, c.access, c.flags), c.mode);
    // Access 0 asks for neither reading nor writing, so there is no string to build and the call
    // throws.
    EXPECT_EQ(thrown<Lang::Exception>([&] { System::Io::buildModeString(there, 4, 0, 0); }),
              Result("Illegal Open Mode", "System::Io::buildModeString"));
}

TEST_F(FileTest, HostRefusalsCarryTheQuotedPathAndTheErrorText)
{
    // Disposition 4 has no demand on existence, so the directory gets past the requirement check
    // and the host refuses it with EISDIR.
    std::filesystem::create_directory(dir.path() / "sub");
    EXPECT_EQ(thrown<Lang::Exception>([&] { file.open(path("sub"), 4, 2, 3); }),
              Result("Failed to Open File \"" + narrow("sub") + "\": " + Lang::ErrnoException::errorText(EISDIR),
                     "System::Io::File::open"));

    dir.write("locked", "keep");
    Rc::Local<File> holder;
    // Share 0 makes this an exclusive open, which later exclusive opens of the same file must run
    // into.
    holder.open(path("locked"), 3, 3, 0);
    // Disposition 5 empties the file, so the lock conflict has to be found before truncation; the
    // next line checks that "keep" is still there.
    EXPECT_EQ(thrown<Lang::ErrnoException>([&] { file.open(path("locked"), 5, 2, 0); }).first,
              "Failed to Open File \"" + narrow("locked") + "\": " + Lang::ErrnoException::errorText(EACCES));
    EXPECT_EQ(dir.read("locked"), "keep");
    file.open(path("locked"), 3, 1, 1); // sharing opens take no lock
    file.close();

    // Create always must not delete the file from under its exclusive holder.
    EXPECT_EQ(thrown<Win32::Exception>([&] { file.open(path("locked"), 2, 2, 0); }).second,
              "System::FileSystem::deleteFile");
    // Written through the first holder at offset 0, this turns "keep" into "!eep". That result
    // shows that the refused opens neither replaced nor emptied the file.
    holder.write(reinterpret_cast<const unsigned char*>("!"), 1);
    holder.close();
    EXPECT_EQ(dir.read("locked"), "!eep");
}

// A file opened under another name than its path (a staged copy) is told by
// that name; a refusal says which path it was, whatever the name.
TEST_F(FileTest, AShownNameTakesThePathsPlaceInEveryOpenMessage)
{
    dir.write("there", "");
    std::filesystem::create_directory(dir.path() / "sub");
    // An open directory handle, for the overload that takes a folder beside the path.
    Platform::DirectoryHandle folder;
    ASSERT_EQ(folder.openForNames(dir.file("")), 0);
    // Parsed as a Path this would shrink to "out.db". The messages must repeat it character for
    // character, so normalising it on the way would show.
    const std::string shown = "./typed/../out.db";
    // The rows cover three refusals: existing where none may be, missing where one is needed, and
    // a refusal by the host.
    const struct {
        const char* name;
        int disposition;
        int access;
        std::string message;
    } cases[] = {
        {"there", 1, 2, "File: " + shown + " already exists."},
        {"missing", 3, 1, "File: " + shown + " does not exist."},
        {"sub", 4, 2, "Failed to Open File \"" + shown + "\": " + Lang::ErrnoException::errorText(EISDIR)},
    };
    // Both overloads must give the same text, so each row runs once by path and once in the
    // folder.
    for (const bool inFolder : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (inFolder ? ", in a folder" : ", by path"));
            const auto open = [&] {
                if (inFolder)
                    file.open(folder, path(c.name), c.disposition, c.access, 3, 0, shown);
                else
                    file.open(path(c.name), c.disposition, c.access, 3, 0, shown);
            };
            EXPECT_EQ(thrown<Lang::Exception>(open).first, c.message);
            EXPECT_FALSE(file.isOpen());
        }
        // thrown() yields only the message and the function. The exception is caught here by its
        // own type to reach path(), which must name the real path while the message shows the
        // other name.
        try {
            if (inFolder)
                file.open(folder, path("sub"), 4, 2, 3, 0, shown);
            else
                file.open(path("sub"), 4, 2, 3, 0, shown);
            ADD_FAILURE() << "a directory was opened as a file";
        } catch (const System::Io::OpenRefused& e) {
            EXPECT_EQ(e.path().str(), path("sub").str());
        }
    }
    // The requirement check takes the shown name when called directly too.
    EXPECT_EQ(thrown<Lang::Exception>([&] { System::Io::verifyOpenRequirements(path("there"), 1, shown); }).first,
              "File: " + shown + " already exists.");
}

TEST_F(FileTest, ReadsWritesSeeksAndMeasures)
{
    file.open(path("f"), 2, 3, 0);
    const std::string text = "0123456789";
    EXPECT_EQ(file.write(reinterpret_cast<const unsigned char*>(text.data()), 10), 10u);
    EXPECT_EQ(file.size(), 0u); // still in the stream's buffer
    file.flush();
    EXPECT_EQ(file.size(), 10u);
    EXPECT_EQ(file.seek(0, 2), 10);
    // The second argument picks the origin: 0 the start, 1 the current position, 2 the end. From
    // 10, three back is 7.
    EXPECT_EQ(file.seek(-3, 1), 7);
    unsigned char buffer[8] = {};
    // Eight bytes are asked for at offset 7 of 10, so three arrive and the short read sets the end
    // mark.
    EXPECT_EQ(file.read(buffer, 8), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), "789");
    EXPECT_TRUE(file.eof());
    // At the end a further read gives 0 and does not throw.
    EXPECT_EQ(file.read(buffer, 8), 0u);
    // 5 * 2^30 is 5368709120, too large for 32 bits, so a cut-off offset would show. Seeking past
    // the end is allowed and clears the end mark.
    EXPECT_EQ(file.seek(std::int64_t{5} << 30, 0), 5368709120);
    EXPECT_FALSE(file.eof());
    file.setSize(3); // does nothing for a file
    file.close();
    // Still the ten digits: the far seek did not lengthen the file, as nothing was written there.
    EXPECT_EQ(dir.read("f"), text);

    EXPECT_EQ(thrown<Lang::Exception>([&] { file.seek(0, 0); }), Result("file is not open", "System::Io::File::seek"));
}

TEST_F(FileTest, ClosedFilesAndBadArgumentsAreRefused)
{
    unsigned char byte = 0;
    // A count of zero returns before the open state is looked at, so even a closed file gives 0.
    // With a count of one the same calls throw.
    EXPECT_EQ(file.read(&byte, 0), 0u);
    EXPECT_EQ(file.write(&byte, 0), 0u);
    EXPECT_EQ(thrown<Lang::Exception>([&] { file.read(&byte, 1); }), Result("file is not open", "System::Io::File::read"));
    EXPECT_EQ(thrown<Lang::Exception>([&] { file.write(&byte, 1); }),
              Result("file is not open", "System::Io::File::write"));
    EXPECT_EQ(thrown<Lang::Exception>([&] { file.flush(); }), Result("file is not open", "System::Io::File::flush"));
    EXPECT_EQ(thrown<Lang::Exception>([&] { file.sync(); }), Result("file is not open", "System::Io::File::sync"));
    EXPECT_EQ(thrown<Lang::Exception>([&] { file.eof(); }), Result("file is not open", "System::Io::File::eof"));
    // size() fails differently from the others: its message speaks of the path, which is empty
    // because nothing was opened.
    EXPECT_EQ(thrown<Lang::Exception>([&] { file.size(); }).first,
              "Failed to get size: Not a file: in path string \"\"");

    // The checks on arguments come into play only on an open file, hence this open. A second open
    // on the same object, named or temporary, must be refused.
    file.open(path("f"), 4, 3, 3);
    EXPECT_EQ(thrown<Lang::Exception>([&] { file.open(path("g"), 4, 3, 3); }),
              Result("File already open", "System::Io::File::open"));
    EXPECT_EQ(thrown<Lang::Exception>([&] { file.openTemp(); }),
              Result("File already open", "System::Io::File::openTemp"));
    EXPECT_EQ(thrown<Lang::Exception>([&] { file.read(nullptr, 1); }),
              Result("read buffer is NULL", "System::Io::File::read"));
    EXPECT_EQ(thrown<Lang::Exception>([&] { file.write(nullptr, 1); }),
              Result("write buffer is NULL", "System::Io::File::write"));
    // 3 names no origin, and the next line asks for a position before the start. Both end in the
    // same message.
    EXPECT_EQ(thrown<Lang::Exception>([&] { file.seek(0, 3); }), Result("seek failed", "System::Io::File::seek"));
    EXPECT_EQ(thrown<Lang::Exception>([&] { file.seek(-1, 0); }), Result("seek failed", "System::Io::File::seek"));
    // Closing twice is allowed; the second call finds nothing to do, and the mode is back at 0.
    file.close();
    file.close();
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.mode(), 0);
}

TEST_F(FileTest, StreamFailuresCarryTheHostError)
{
    dir.write("f", "abc");
    // Access is fixed at the open, so the file is closed and reopened each time the test needs the
    // other direction. The calls against that direction fail with EBADF.
    file.open(path("f"), 3, 2, 3);
    unsigned char buffer[4];
    // The one failure without a location.
    EXPECT_EQ(thrown<Lang::ErrnoException>([&] { file.read(buffer, 4); }),
              Result(std::string("fread failed: ") + Lang::ErrnoException::errorText(EBADF), "Unknown Location"));
    file.close();
    file.open(path("f"), 3, 1, 3);
    EXPECT_EQ(thrown<Lang::ErrnoException>([&] { file.write(buffer, 4); }),
              Result(std::string("fwrite failed: ") + Lang::ErrnoException::errorText(EBADF), "System::Io::File::write"));
    // The positioned transfers name their own calls.
    EXPECT_EQ(thrown<Lang::ErrnoException>([&] { file.writeAt(buffer, 4, 0); }),
              Result(std::string("pwrite failed: ") + Lang::ErrnoException::errorText(EBADF),
                     "System::Io::File::writeAt"));
    file.close();
    file.open(path("f"), 3, 2, 3);
    // Like read(), the positioned read reports no location, while both forms of write name their
    // function.
    EXPECT_EQ(thrown<Lang::ErrnoException>([&] { file.readAt(buffer, 4, 0); }),
              Result(std::string("pread failed: ") + Lang::ErrnoException::errorText(EBADF), "Unknown Location"));
}

TEST_F(FileTest, SyncReportsAWriteTheDeviceRefuses)
{
    // Linux's /dev/full can be opened for writing but fails each write with ENOSPC, which gives a
    // full disk without filling one.
    file.open(Path("/dev/full"), 4, 2, 3);
    const unsigned char bytes[3] = {1, 2, 3};
    // The three bytes are accepted into the stream's buffer, so the call succeeds. The device sees
    // them only when sync() pushes them out, and that is where the error must surface.
    EXPECT_EQ(file.write(bytes, 3), 3u);
    EXPECT_EQ(thrown<Lang::ErrnoException>([&] { file.sync(); }),
              Result(std::string("Failed to sync file: ") + Lang::ErrnoException::errorText(ENOSPC),
                     "System::Io::File::sync"));
}

// The names of temporary files of this system in the temporary directory.
std::set<std::string> temporaryFiles()
{
    std::set<std::string> names;
    const std::string directory = System::hostFileName(System::FileSystem::instance().getTempDirectory());
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        // A name must have the 13-character prefix, 36 characters in the middle and the 4 of
        // ".tmp", 53 in all. The length test comes before compare(), so size() - 4 cannot wrap
        // around.
        if (name.rfind("Korvel-Tools-", 0) == 0 && name.size() == 13 + 36 + 4 &&
            name.compare(name.size() - 4, 4, ".tmp") == 0)
            names.insert(entry.path().string());
    }
    return names;
}

TEST(FileTemp, TemporaryFilesArePrivateAndGoAwayWhenClosed)
{
    // Taken before openTemp(), so that files already there are not mistaken for the new one.
    const std::set<std::string> before = temporaryFiles();
    Rc::Pointer<File> file = Rc::Heap<File>::create();
    file->openTemp();
    // A temporary file reports mode 0 even though it can be both written and read.
    EXPECT_EQ(file->mode(), 0);
    unsigned char data[] = {1, 2, 3};
    EXPECT_EQ(file->write(data, 3), 3u);
    // Puts the position back on the first byte. C streams also need a positioning call between
    // writing and reading.
    EXPECT_EQ(file->seek(0, 0), 0);
    unsigned char back[3] = {};
    EXPECT_EQ(file->read(back, 3), 3u);
    EXPECT_EQ(back[2], 3);
    // Until the bytes leave the buffer the size on disk would not be 3, and the search below could
    // not find the file.
    file->flush();
    EXPECT_EQ(file->size(), 3u);

    std::string found;
    // The new file is known by two signs: its name was not in the first listing, and it holds
    // exactly the three bytes written.
    for (const std::string& name : temporaryFiles())
        if (before.count(name) == 0 && std::filesystem::file_size(name) == 3)
            found = name;
    ASSERT_FALSE(found.empty());
    using std::filesystem::perms;
    // Only the owner may read and write; masking with perms::all leaves out bits beyond the
    // permission set.
    EXPECT_EQ(std::filesystem::status(found).permissions() & perms::all, perms::owner_read | perms::owner_write);
    // Closing is what deletes the file, so it must still have been on disk for the checks above.
    file->close();
    EXPECT_FALSE(std::filesystem::exists(found));
}

} // namespace
