/*
 * Checks the size that the file system object reports for a path. Sizes are measured on files of
 * known length, including one beyond 32 bits, and paths that name no file must throw a path
 * exception with a fixed text and throw site.
 */
#include "System/FileSystem.h"

#include "Rc/Local.h"
#include "System/Io/IoHandle.h"

#include "Support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using System::FileSystem;
using System::Path;

class FileSizeTest : public ::testing::Test {
protected:
    Path path(const std::string& name) const { return Path(dir.file(name)); }

    Testing::ScratchDirectory dir;
};

TEST_F(FileSizeTest, MeasuresEmptySmallAndSparseLargeFiles)
{
    dir.write("empty", "");
    dir.write("small", "12345");
    {
        Rc::Local<Win32::IoHandle> handle;
        handle.open(path("big"), 1, 3, 0);
        // Setting the size avoids writing 5 GiB of data. 5 * 2^30 is 5368709120, above the 32-bit
        // maximum of 4294967295; a size cut to 32 bits would come out as 1073741824.
        handle.setSize(std::uint64_t{5} << 30);
    }
    const FileSystem& fileSystem = FileSystem::instance();
    EXPECT_EQ(fileSystem.getFileSize(path("empty")), 0u);
    EXPECT_EQ(fileSystem.getFileSize(path("small")), 5u);
    EXPECT_EQ(fileSystem.getFileSize(path("big")), 5368709120u);
}

TEST_F(FileSizeTest, DirectoriesMissingAndEmptyPathsAreNotFiles)
{
    std::filesystem::create_directory(dir.path() / "sub");
    // A directory, a name that does not exist and the empty path must all give the same message,
    // differing only in the quoted path.
    for (const Path& p : {path("sub"), path("missing"), Path()}) {
        SCOPED_TRACE(p.toString());
        try {
            FileSystem::instance().getFileSize(p);
            ADD_FAILURE() << "nothing thrown";
        } catch (const Path::Exception& e) {
            EXPECT_EQ(std::string(e.what()), "Failed to get size: Not a file: in path string \"" + p.toString() + "\"");
            EXPECT_TRUE(e.location().ends_with(" : System::FileSystem::getFileSize"));
        }
    }
}

} // namespace
