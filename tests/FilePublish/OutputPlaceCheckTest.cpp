/*
 * Runs the place check three times on one scratch pair and compares its result and exact error
 * text: while a StagedOutput for the same output is alive, while a plain exclusive lock stands on
 * the companion, and once nothing holds either file.
 */
#include "FilePublish/OutputPlaceCheck.h"

#include "FilePublish/StagedOutput.h"
#include "Platform/FileHandle.h"
#include "Support/ScratchDirectory.h"
#include "System/HostPath.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// The output's lock held by a run of this program is told as that run's,
// never as a stranger's lock; a lock of anything else is the stranger's.
TEST(OutputPlaceCheck, TellsAnotherRunFromAnotherLock)
{
    const Testing::ScratchDirectory scratch;
    scratch.write("out.bin", "main");
    scratch.write("out.db", "companion");
    const System::Path output = System::systemPath(scratch.file("out.bin"));
    const System::Path companion = System::systemPath(scratch.file("out.db"));
    const FilePublish::OutputNames names{output, companion, scratch.file("out.bin"), scratch.file("out.db"),
                                         scratch.file("out.bin")};
    Platform::DirectoryHandle folder;
    ASSERT_EQ(folder.openForNames(scratch.path().string()), 0);
    {
        // The inner scope ends this staging before the plain lock is tried, so that the later
        // checks meet no running staging.
        FilePublish::StagedOutput staged(output, companion, scratch.file("out.bin"));
        std::ostringstream errors;
        EXPECT_FALSE(FilePublish::checkOutputPlace(names, folder, 0, errors));
        EXPECT_EQ(errors.str(), "Another run is writing the output \"" + scratch.file("out.bin") + "\".\n");
    }
    Platform::OpenOptions locking;
    locking.read = true;
    locking.exclusiveLock = true;
    Platform::FileHandle held;
    // The lock goes on the companion, not the main file: the message has to name out.db as the
    // locked file and still out.bin as the output.
    ASSERT_EQ(held.open(scratch.file("out.db"), locking), 0);
    std::ostringstream errors;
    EXPECT_FALSE(FilePublish::checkOutputPlace(names, folder, 0, errors));
    EXPECT_EQ(errors.str(), "The output \"" + scratch.file("out.bin") + "\" is in use: another process holds a lock on \"" +
                                scratch.file("out.db") + "\".\n");
    // Closing gives the lock up, so the same names and folder now pass.
    held.close();
    std::ostringstream none;
    EXPECT_TRUE(FilePublish::checkOutputPlace(names, folder, 0, none));
    EXPECT_EQ(none.str(), "");
}

} // namespace
