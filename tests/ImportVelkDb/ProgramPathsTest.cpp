// The paths a user types as the program reads them: "." is the working
// directory, and an output that names a directory is refused.

#include "ProgramFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using Testing::ChildResult;
using Testing::ScratchDirectory;

// "." and "./" for "-velb" convert the legacy directory the program is run
// in, which the banner names as an absolute path.
TEST(ProgramPaths, TheLegacyDirectoryDotIsTheWorkingDirectory)
{
    for (const char* given : {".", "./"}) {
        SCOPED_TRACE(given);
        const ScratchDirectory scratch;
        // Empty but for one log item, unlike the default sample.
        fs::create_directories(scratch.path() / "legacy");
        Testing::writeBytes(scratch.path() / "legacy" / "LogItem.txt", "0x0042^\"Here\"^\"2\"^0\n");
        const fs::path legacy = fs::canonical(scratch.path() / "legacy");
        Testing::ChildOptions options;
        options.workingDirectory = legacy;
        const ChildResult run = Testing::runProgram({"-velb", given, "-diag", "../x.db"}, options);
        EXPECT_EQ(run.out, Testing::conversionTrace() + Testing::conversionRunText(legacy.string(), "../x.db", "Done."));
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_TRUE(fs::exists(scratch.path() / "x.db"));
    }
}

// "-diag" names a directory: refused before anything is read or made, with
// the path as typed.
TEST(ProgramPaths, AnOutputThatNamesADirectoryIsRefused)
{
    for (const char* given : {".", "./", "/", "d/", "d"}) {
        SCOPED_TRACE(given);
        const ScratchDirectory scratch;
        fs::create_directories(scratch.path() / "d");
        Testing::ChildOptions options;
        options.workingDirectory = scratch.path();
        const ChildResult run =
            Testing::runProgram({"-velb", Testing::sampleDirectory().string(), "-diag", given}, options);
        EXPECT_EQ(run.out, "\nFailed.\n");
        EXPECT_EQ(run.errors, std::string("Output database file names a directory: ") + given + "\n");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(Testing::namesIn(scratch.path()), std::set<std::string>{"d"});
        EXPECT_TRUE(fs::is_empty(scratch.path() / "d"));
    }
}

} // namespace
