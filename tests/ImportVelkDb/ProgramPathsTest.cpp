// The paths a user types as the program reads them: "." is the working
// directory, and an output that names a directory is refused.

#include "ProgramFixture.h"
#include "Support/ThrowSite.h"

#include "ImportVelkDb/ImportLoaders.h"
#include "Legacy/LegacyFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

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
        // Empty but for one log item, unlike the default sample; every file
        // the converter reads is there, so none is told missing, only the
        // empty ones as holding no row.
        fs::create_directories(scratch.path() / "legacy");
        for (const ImportVelkDb::ImportLoader& loader : ImportVelkDb::importLoaders)
            for (const LegacyFileIndex file : loader.files)
                Testing::writeBytes(scratch.path() / "legacy" / legacyFileNames[file], "");
        Testing::writeBytes(scratch.path() / "legacy" / "LogItem.txt", "0x0042^\"Here\"^\"-1\"^0\n");
        const fs::path legacy = fs::canonical(scratch.path() / "legacy");
        Testing::ChildOptions options;
        options.workingDirectory = legacy;
        const ChildResult run = Testing::runProgram({"-velb", given, "-diag", "../x.db"}, options);
        EXPECT_NE(run.out.find("\nWarning: Legacy files without rows\n"), std::string::npos) << run.out;
        EXPECT_EQ(Testing::withoutMessagesOf(run.out, "ImportVelkDb::ImportVelb::loadLegacyDirectory"),
                  Testing::conversionConsole(legacy.string(), "../x.db", "Done."));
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

// Failures name the output as the user gave it, never the private
// directory the run stages it in.
TEST(ProgramPaths, FailuresNameTheOutputAsGiven)
{
    const ScratchDirectory scratch;
    fs::create_directories(scratch.path() / "out");
    Testing::writeBytes(scratch.path() / "out" / "garbage.db", "garbage");
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::string errors; // standard error begins with this
    } cases[] = {
        {"a missing output directory", {"-velb", Testing::sampleDirectory().string(), "-diag", "none/x.db"},
         "The output \"none/x.db\" cannot be created: its folder \"none\" does not exist\n"},
        {"an earlier output that is no database", {"-log", "0x1A2B", "-diag", "out/garbage.db"},
         "Exception: Failed to Open File: \"out/garbage.db\" is too short for a database\n"},
        // A "." or ".." that the path's rules take away stays in the name.
        {"an earlier output that is no database, typed with a dot", {"-log", "0x1A2B", "-diag", "./out/garbage.db"},
         "Exception: Failed to Open File: \"./out/garbage.db\" is too short for a database\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Testing::ChildOptions options;
        options.workingDirectory = scratch.path();
        const ChildResult run = Testing::runProgram(c.arguments, options);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors.rfind(c.errors, 0), 0u) << run.errors;
        EXPECT_EQ(run.errors.find(".ivdb-"), std::string::npos) << run.errors;
        EXPECT_EQ(Testing::namesIn(scratch.path() / "out"), std::set<std::string>{"garbage.db"});
    }
}

// The run text names the output as typed, "." and ".." included, in both
// modes.
TEST(ProgramPaths, TheRunTextNamesTheOutputAsTyped)
{
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::string line; // the line of the run text that names the output ends with this
    } cases[] = {
        {"the whole folder", {"-velb", Testing::sampleDirectory().string(), "-diag", "./out/../out.db"},
         " => ./out/../out.db\n"},
        {"one item", {"-log", "0x1A2B", "-diag", "./out/../out.db"}, " to ./out/../out.db\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ScratchDirectory scratch;
        fs::create_directories(scratch.path() / "out");
        Testing::ChildOptions options;
        options.workingDirectory = scratch.path();
        const ChildResult run = Testing::runProgram(c.arguments, options);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_NE(run.out.find(c.line), std::string::npos) << run.out;
        EXPECT_TRUE(fs::is_regular_file(scratch.path() / "out.db"));
    }
}

} // namespace
