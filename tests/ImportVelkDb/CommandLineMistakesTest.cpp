// What a user's mistakes do to a run of the program: a typo on the command
// line is refused before anything is read or written, and a failure names
// the file it concerns and why.

#include "ProgramFixture.h"

#include "Platform/ErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Testing::ChildOptions;
using Testing::ChildResult;
using Testing::ScratchDirectory;

const std::string usage = "Usage: importVelkDb \n";

// The arguments with "<keep>" standing for the kept output's path.
std::vector<std::string> withKeep(std::vector<std::string> arguments, const fs::path& keep)
{
    for (std::string& argument : arguments)
        if (argument == "<keep>")
            argument = keep.string();
    return arguments;
}

std::string joined(const std::vector<std::string>& arguments)
{
    std::string text;
    for (const std::string& argument : arguments)
        text += "[" + argument + "] ";
    return text;
}

// Each of these once replaced keep.db with a conversion of the bundled
// sample, or wrote the default output, and said "Done.".
TEST(CommandLineMistakes, AreRefusedWithTheUsageAndLeaveTheOutputAsItWas)
{
    const std::vector<std::vector<std::string>> mistakes{
        {"-diag", "<keep>", "-log", "-5"},
        {"-diag", "<keep>", "-LOG", "0x1A30"},
        {"-diag", "<keep>", "--log", "0x1A30"},
        {"-diag", "<keep>", "-l", "0x1A30"},
        {"-diag", "<keep>", "-log=0x1A30", "x"},
        {"-diag", "<keep>", "-nv", "5"},
        {"-diag", "<keep>", "-velb", "-log"},
        {"-velb", "-x", "-diag", "<keep>"},
        {"-diag", "<keep>", "-diag", "<keep>"},
        {"<keep>", "-diag", "<keep>", "-x"},
        {"-diag", "<keep>", "-log", "6699abc"},
        {"-diag", "<keep>", "-log", "0x100001A2B"},
        {"-diag", "<keep>", "-log", "4294967296"},
        {"-diag", "<keep>", "-log", "99999999999999999999"},
        {"-diag", "<keep>", "-log", "abc"},
        {"-diag", "<keep>", "-sreq", "18/65540"},
    };
    const ScratchDirectory scratch;
    const fs::path keep = scratch.path() / "keep.db";
    Testing::writeBytes(keep, Testing::goodSampleOutput());
    for (const std::vector<std::string>& mistake : mistakes) {
        const std::vector<std::string> arguments = withKeep(mistake, keep);
        SCOPED_TRACE(joined(arguments));
        const ChildResult run = Testing::runProgram(arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, usage);
        EXPECT_EQ(run.errors, "");
        EXPECT_TRUE(Testing::bytesOf(keep) == Testing::goodSampleOutput()) << "the output changed";
        EXPECT_EQ(Testing::namesIn(scratch.path()), std::set<std::string>{"keep.db"});
    }
}

// Identifiers that are numbers but name no item of their kind are skipped;
// when nothing is left, nothing was imported and the run fails.
TEST(CommandLineMistakes, ARunWhoseEveryIdentifierIsInvalidFailsAndWritesNothing)
{
    const ScratchDirectory scratch;
    const fs::path keep = scratch.path() / "keep.db";
    Testing::writeBytes(keep, Testing::goodSampleOutput());

    const ChildResult over = Testing::runProgram({"-diag", keep.string(), "-req", "156"});
    EXPECT_EQ(over.status, 1);
    EXPECT_EQ(over.out, "ReqCmdId = 156 is invalid: its command code (the low byte, 156) is 156 or more\n\nFailed.\n");
    EXPECT_EQ(over.errors, "");
    EXPECT_TRUE(Testing::bytesOf(keep) == Testing::goodSampleOutput()) << "the output changed";

    const ChildResult fresh = Testing::runProgram({"-diag", (scratch.path() / "new.db").string(), "-event", "1"});
    EXPECT_EQ(fresh.status, 1);
    EXPECT_EQ(fresh.out, "EventId = 1 is invalid: the built-in event table does not know event 1\n\nFailed.\n");
    EXPECT_EQ(Testing::namesIn(scratch.path()), std::set<std::string>{"keep.db"});
}

// The legacy side's refusals say what is wrong with which file.
TEST(CommandLineMistakes, LegacyRefusalsNameThePathAndTheCause)
{
    const ScratchDirectory scratch;
    Testing::copySample(scratch.path() / "big");
    fs::resize_file(scratch.path() / "big" / "LogItem.txt", 10 * 1024 * 1024);
    Testing::writeBytes(scratch.path() / "afile", "not a directory");
    const fs::path output = scratch.path() / "out.db";

    const struct {
        const char* legacy;
        std::string errors;
    } cases[] = {
        {"big", "Legacy database file cannot be read: " + (scratch.path() / "big" / "LogItem.txt").string() +
                    ": larger than the reader's limit of 8388608 bytes\n"},
        {"afile", "Legacy database path is not a directory: " + (scratch.path() / "afile").string() + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legacy);
        const ChildResult run = Testing::runConversion(scratch.path() / c.legacy, output);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_FALSE(fs::exists(output));
    }
}

TEST(CommandLineMistakes, AnUnreadableLegacyFileSaysPermissionDenied)
{
    if (!Testing::canRunUnprivileged(IVDB_PROGRAM))
        GTEST_SKIP() << "root cannot give up root here, or the program lies where others may not run it";
    const ScratchDirectory scratch;
    Testing::copySample(scratch.path() / "legacy");
    const fs::path closed = scratch.path() / "legacy" / "Field.txt";
    fs::permissions(closed, fs::perms::none);
    Testing::giveToUnprivileged(scratch.path());
    ChildOptions options;
    options.unprivileged = true;
    const ChildResult run = Testing::runConversion(scratch.path() / "legacy", scratch.path() / "out.db", options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "Legacy database file cannot be read: " + closed.string() + ": " +
                              Platform::errorText(EACCES).value() + "\n");
}

// A pair whose companion is gone is not corrupt: the message says what is
// missing, and the main file stays as it was.
TEST(CommandLineMistakes, AMissingCompanionIsNamed)
{
    const ScratchDirectory scratch;
    const fs::path main = scratch.path() / "pair.bin";
    ASSERT_EQ(Testing::runConversion(Testing::sampleDirectory(), main).status, 0);
    fs::remove(scratch.path() / "pair.db");
    const std::string before = Testing::bytesOf(main);

    const ChildResult run = Testing::runProgram({"-diag", main.string(), "-log", "0x1A30"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors.substr(0, run.errors.find('\n')),
              "Exception: Failed to Open File: \"" + main.string() + "\": its companion file \"" +
                  (scratch.path() / "pair.db").string() + "\" is missing");
    EXPECT_TRUE(Testing::bytesOf(main) == before) << "the main file changed";
    EXPECT_EQ(Testing::namesIn(scratch.path()), std::set<std::string>{"pair.bin"});
}

// A stored value found corrupt only when the run writes it back (the state
// global's row points into the header page) names the output as typed, not
// the staged copy in the private directory, and the output stays as it was.
TEST(CommandLineMistakes, ACorruptValueFoundAtTheFlushNamesTheOutputAsTyped)
{
    const ScratchDirectory scratch;
    fs::create_directories(scratch.path() / "out");
    const fs::path output = scratch.path() / "out" / "x.db";
    ASSERT_EQ(Testing::runProgram({"-event", "256", "-diag", output.string()}).status, 0);
    std::string bytes = Testing::bytesOf(output);
    // The row of __tblGlobals: id 1000001, name "State"; its block id at 264.
    const std::string row = std::string("\x41\x42\x0F\x00", 4) + "State";
    const std::size_t at = bytes.find(row);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(bytes.find(row, at + 1), std::string::npos);
    bytes.replace(at + 264, 4, std::string(4, '\0'));
    Testing::writeBytes(output, bytes);

    ChildOptions options;
    options.workingDirectory = scratch.path();
    const ChildResult run = Testing::runProgram({"-diag", "./out/../out/x.db", "-log", "0x1A2B"}, options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors.substr(0, run.errors.find('\n')),
              "Exception: Failed to Open File: \"./out/../out/x.db\" is corrupt");
    EXPECT_TRUE(Testing::bytesOf(output) == bytes) << "the output changed";
    EXPECT_EQ(Testing::namesIn(scratch.path() / "out"), std::set<std::string>{"x.db"});
}

// Writes that the host refuses name the output they were for: those of a
// full conversion, and those that add an item to an output of one event.
TEST(CommandLineMistakes, AFileSizeLimitNamesTheOutput)
{
    const ScratchDirectory scratch;
    const fs::path full = scratch.path() / "full.db";
    Testing::writeBytes(full, Testing::goodSampleOutput());
    const fs::path item = scratch.path() / "item.db";
    ASSERT_EQ(Testing::runProgram({"-event", "256", "-diag", item.string()}).status, 0);
    const std::string itemBefore = Testing::bytesOf(item);
    const std::string tooLarge = Platform::errorText(EFBIG).value();
    const struct {
        std::vector<std::string> arguments;
        fs::path output;
        std::uint64_t limit;
    } cases[] = {
        {{"-velb", Testing::sampleDirectory().string(), "-diag", full.string()}, full,
         Testing::goodSampleOutput().size() / 2},
        {{"-diag", item.string(), "-log", "0x1A2B"}, item, itemBefore.size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.arguments));
        const std::string before = Testing::bytesOf(c.output);
        ChildOptions options;
        options.fileSizeLimit = c.limit;
        const ChildResult run = Testing::runProgram(c.arguments, options);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors.rfind("Exception: Failed to write the output \"" + c.output.string() + "\": ", 0), 0u)
            << run.errors;
        EXPECT_NE(run.errors.find(tooLarge), std::string::npos) << run.errors;
        EXPECT_TRUE(Testing::bytesOf(c.output) == before) << "the output changed";
    }
}

// An empty value (an unset shell variable) names nothing: neither the
// working directory nor a default, in either mode.
TEST(CommandLineMistakes, AnEmptyPathIsToldAsSuch)
{
    const ScratchDirectory scratch;
    const fs::path output = scratch.path() / "x4.db";
    const struct {
        std::vector<std::string> arguments;
        std::string errors;
    } cases[] = {
        {{"-velb", Testing::sampleDirectory().string(), "-diag", ""}, "No output database file name was given\n"},
        {{"-velb", "", "-diag", output.string()}, "No legacy database directory was given\n"},
        {{"-velb", "", "-log", "0x1A2B"}, "No legacy database directory was given\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.arguments));
        ChildOptions options;
        options.workingDirectory = scratch.path();
        const ChildResult run = Testing::runProgram(c.arguments, options);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(run.out, "\nFailed.\n");
        EXPECT_TRUE(Testing::namesIn(scratch.path()).empty());
    }
}

// An empty folder, one whose files hold nothing the reader takes, and one
// that holds the legacy files a folder further down still convert, into an
// empty database, but not silently.
TEST(CommandLineMistakes, AConversionOfNoLegacyRowWarns)
{
    const ScratchDirectory scratch;
    fs::create_directories(scratch.path() / "empty");
    fs::create_directories(scratch.path() / "noise");
    Testing::writeBytes(scratch.path() / "noise" / "LogItem.txt", "");
    Testing::writeBytes(scratch.path() / "noise" / "Diag.txt", std::string("\x01\xFE\x7F random", 10));
    Testing::copySample(scratch.path() / "nested" / "legacy");
    fs::create_directories(scratch.path() / "nested" / "aside");
    Testing::writeBytes(scratch.path() / "nested" / "notes.txt", "not a legacy file");
    const std::string noFile = " holds none of the legacy files the converter reads (Enum.txt, EnumEntry.txt, "
                               "Description.txt, EventID.txt, EventCategory.txt, Field.txt, Struct.txt, Diag.txt, "
                               "FormatSpecifier.txt, FormatSpecifierEx.txt, LogItem.txt, LogCategory.txt, "
                               "DiagRequest.txt, DiagReqCategory.txt, DiagResponse.txt, DiagRspCategory.txt, "
                               "SubsysRequest.txt, SubsysReqCategory.txt, SubsysResponse.txt, SubsysRspCategory.txt, "
                               "MessageLevel.txt, MessageCategory.txt, NVItem.txt, NVCategory.txt)";
    const fs::path nested = scratch.path() / "nested";
    const struct {
        const char* legacy;
        std::string warning; // the Warning's title and detail
    } cases[] = {
        {"empty", "No legacy file found\n   " + (scratch.path() / "empty").string() + noFile +
                      ". The output is an empty database.\n"},
        {"noise", "No legacy row was read\n   " + (scratch.path() / "noise").string() +
                      " holds no row that the converter reads\n"},
        {"nested", "No legacy file found\n   " + nested.string() + noFile + "; the folder " +
                       (nested / "legacy").string() + " below it holds 24 of them. The output is an empty database.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legacy);
        const fs::path directory = scratch.path() / c.legacy;
        const fs::path output = scratch.path() / (std::string(c.legacy) + ".db");
        const ChildResult run = Testing::runConversion(directory, output);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_NE(run.out.find("Warning: " + c.warning), std::string::npos) << run.out;
        EXPECT_EQ(run.out.substr(run.out.size() - 7), "\nDone.\n");
        EXPECT_TRUE(fs::exists(output));
    }

    // The sample itself is no such case.
    const ChildResult sample = Testing::runConversion(Testing::sampleDirectory(), scratch.path() / "sample.db");
    EXPECT_EQ(sample.out.find("No legacy row was read"), std::string::npos);
    EXPECT_EQ(sample.out.find("No legacy file found"), std::string::npos);
}

} // namespace
