#include "ImportVelkDb/OutputPlaceCheck.h"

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
    {
        FilePublish::StagedOutput staged(output, System::systemPath(scratch.file("out.db")), scratch.file("out.bin"));
        std::ostringstream errors;
        EXPECT_FALSE(ImportVelkDb::checkOutputPlace(output, errors));
        EXPECT_EQ(errors.str(), "Another run is writing the output \"" + scratch.file("out.bin") + "\".\n");
    }
    Platform::OpenOptions locking;
    locking.read = true;
    locking.exclusiveLock = true;
    Platform::FileHandle held;
    ASSERT_EQ(held.open(scratch.file("out.db"), locking), 0);
    std::ostringstream errors;
    EXPECT_FALSE(ImportVelkDb::checkOutputPlace(output, errors));
    EXPECT_EQ(errors.str(), "The output \"" + scratch.file("out.bin") + "\" is in use: another process holds a lock on \"" +
                                scratch.file("out.db") + "\".\n");
    held.close();
    std::ostringstream none;
    EXPECT_TRUE(ImportVelkDb::checkOutputPlace(output, none));
    EXPECT_EQ(none.str(), "");
}

} // namespace
