// The program's output pair against what ends a run: a kill at any step of
// putting the pair in place, a second run at once, the output's mode, a
// folder that cannot be listed, a file-size limit and a closed pipe.

#include "FilePublish/PublishProtocol.h"
#include "ImportVelkDb/ImportVelb.h"
#include "ImportVelkDb/ProgramFixture.h"
#include "ImportVelkDb/Run.h"
#include "ImportVelkDb/StoredOutput.h"
#include "Platform/DirectoryHandle.h"
#include "Platform/ErrorText.h"
#include "Platform/InterruptNotice.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Step = FilePublish::PublishStep;
using Testing::ChildOptions;
using Testing::ChildResult;
using Testing::ScratchDirectory;

const std::set<std::string> pair{"out.bin", "out.db"};

// What the child under test does at a step of the publish.
Step stopAt = Step::Done;
int stopSignal = SIGKILL;

void stopAtStep(Step step)
{
    if (step == stopAt)
        ::kill(::getpid(), stopSignal);
}

// The program's run in a child of the test, stopped at stopAt.
ChildResult runStopped(const fs::path& directory, const std::vector<std::string>& arguments)
{
    return Testing::runInChild(directory, [&] {
        std::vector<const char*> argv{"importVelkDb"};
        for (const std::string& argument : arguments)
            argv.push_back(argument.c_str());
        FilePublish::setStepHook(stopAtStep);
        const int result = ImportVelkDb::runProgram(
            static_cast<int>(argv.size()), argv.data(),
            [] { return std::make_unique<ImportVelkDb::ImportVelb>(nullptr); }, std::cout);
        std::cout.flush();
        return result;
    });
}

std::vector<std::string> fullRun(const fs::path& output)
{
    return {"-velb", Testing::sampleDirectory().string(), "-diag", output.string()};
}

std::vector<std::string> itemRun(const fs::path& output)
{
    return {"-log", "0x1A2B", "-diag", output.string()};
}

// The pair opens, and its log table holds the item that itemRun adds.
void expectWholePairWithTheItem(const fs::path& output)
{
    EXPECT_EQ(Testing::namesIn(output.parent_path()), pair);
    const Rc::Pointer<Diag::Db::Database> database = Testing::Stored::openForReading(output);
    bool found = false;
    for (const std::string& line : Testing::Stored::recordsOf(*database, database->getLogsTable()))
        found = found || line.rfind("6699 ", 0) == 0;
    EXPECT_TRUE(found) << "no item 6699";
}

// A pair of one event, for runs that add an item to an output.
void makeItemBase(const fs::path& output)
{
    fs::create_directories(output.parent_path());
    const ChildResult base = Testing::runProgram({"-event", "256", "-diag", output.string()});
    ASSERT_EQ(base.status, 0) << base.out << base.errors;
}

unsigned modeOf(const fs::path& file)
{
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A full or a single-item run killed after each step of its publish, over
// an earlier pair: the next run adding an item opens a whole pair, old or
// new, and nothing else is left.
TEST(ProgramPublish, AKilledPublishLeavesAPairTheNextRunOpens)
{
    const ScratchDirectory scratch;
    const Step steps[] = {Step::Recorded, Step::OldKept, Step::FirstMoved, Step::AllMoved,
                          Step::Synced,   Step::OldRemoved, Step::Done};
    for (const bool single : {false, true}) {
        for (const Step step : steps) {
            SCOPED_TRACE(std::string(single ? "single item" : "full") + ", step " +
                         std::to_string(static_cast<int>(step)));
            const fs::path output = scratch.path() / (std::to_string(single) + std::to_string(int(step))) / "out.bin";
            if (single) {
                makeItemBase(output);
            } else {
                fs::create_directories(output.parent_path());
                ASSERT_EQ(Testing::runConversion(Testing::sampleDirectory(), output).status, 0);
            }
            stopAt = step;
            stopSignal = SIGKILL;
            const ChildResult killed = runStopped(scratch.path(), single ? itemRun(output) : fullRun(output));
            ASSERT_EQ(killed.signal, SIGKILL) << killed.out << killed.errors;

            const ChildResult next = Testing::runProgram(itemRun(output));
            // The item is new to an old pair of one event; every other pair has it.
            EXPECT_TRUE(next.status == 0 || next.out.find("Item already present") != std::string::npos)
                << next.out << next.errors;
            EXPECT_EQ(next.errors.find("Exception"), std::string::npos) << next.errors;
            // A run that finishes an ended run's publish says so first, right after its banner.
            const std::string warning = "Warning: An ended run's publish was completed\n   The output \"" +
                                        output.string() + "\" now holds the pair that a run which ended while "
                                        "publishing it wrote\n";
            const std::size_t firstWarning = next.out.find("Warning: ");
            EXPECT_EQ(firstWarning != std::string::npos && next.out.compare(firstWarning, warning.size(), warning) == 0,
                      step != Step::Done)
                << next.out;
            expectWholePairWithTheItem(output);
        }
    }
}

// The change of the disk (Platform::setChangeHook) at which the child
// under test ends as SIGKILL ends it, counted from 1.
int killAtChange = 0;
int changesMade = 0;
// What the child does there instead, when set.
std::function<void()> atTheChange;

void killAtTheChange()
{
    if (++changesMade != killAtChange)
        return;
    if (atTheChange)
        atTheChange();
    else
        ::kill(::getpid(), SIGKILL);
}

// The program's run in a child of the test, killed at its change-th change
// of the disk (SIGKILL when it got that far), or doing then what
// atTheChange does.
ChildResult runKilledAtChange(const fs::path& directory, const std::vector<std::string>& arguments, int change)
{
    return Testing::runInChild(directory, [&] {
        std::vector<const char*> argv{"importVelkDb"};
        for (const std::string& argument : arguments)
            argv.push_back(argument.c_str());
        changesMade = 0;
        killAtChange = change;
        Platform::setChangeHook(killAtTheChange);
        const int result = ImportVelkDb::runProgram(
            static_cast<int>(argv.size()), argv.data(),
            [] { return std::make_unique<ImportVelkDb::ImportVelb>(nullptr); }, std::cout);
        std::cout.flush();
        return result;
    });
}

// A run killed at each change it makes to the disk (every name made,
// moved or removed, every sync and change of access, in its staging, its
// publish and its recovery of what an earlier run left): the next run of
// the user, full or single item, finishes or undoes what was left before
// any check looks at the output, and ends "Done." with a whole pair and
// nothing beside it.
TEST(ProgramPublish, AKillAtAnyChangeLeavesNothingThatBlocksTheNextRun)
{
    const ScratchDirectory scratch;
    enum Base { Absent, Pair, KilledBetweenTheMoves };
    const struct {
        const char* name;
        Base base;
        bool single; // the killed run adds an item; else a full run
    } rows[] = {
        {"a full run into an absent output", Absent, false},
        {"a single item into an absent output", Absent, true},
        {"a single item added to a pair", Pair, true},
        {"a single item recovering a full run killed between its moves", KilledBetweenTheMoves, true},
    };
    int swept = 0;
    for (const auto& row : rows) {
        bool finished = false;
        for (int change = 1; !finished; ++change) {
            const std::string trace = std::string(row.name) + ", change " + std::to_string(change);
            SCOPED_TRACE(trace);
            const fs::path output = scratch.path() / std::to_string(++swept) / "out.bin";
            fs::create_directories(output.parent_path());
            if (row.base != Absent)
                makeItemBase(output);
            if (row.base == KilledBetweenTheMoves) {
                stopAt = Step::FirstMoved;
                stopSignal = SIGKILL;
                ASSERT_EQ(runStopped(scratch.path(), fullRun(output)).signal, SIGKILL);
                stopAt = Step::Done;
            }
            const ChildResult killed =
                runKilledAtChange(scratch.path(), row.single ? itemRun(output) : fullRun(output), change);
            finished = killed.signal == 0;
            ASSERT_TRUE(finished || killed.signal == SIGKILL) << killed.out << killed.errors;
            if (finished) {
                EXPECT_TRUE(killed.status == 0 || killed.out.find("Item already present") != std::string::npos)
                    << killed.out << killed.errors;
            }
            ASSERT_LT(change, 400) << "the run never ends";

            // Full and single-item runs take turns at what was left.
            const bool nextSingle = change % 2 == 1;
            const ChildResult next = Testing::runProgram(nextSingle ? itemRun(output) : fullRun(output));
            EXPECT_TRUE(next.status == 0 || next.out.find("Item already present") != std::string::npos)
                << next.out << next.errors;
            EXPECT_EQ(next.errors.find("Output database"), std::string::npos) << next.errors;
            EXPECT_EQ(next.errors.find("Exception"), std::string::npos) << next.errors;
            EXPECT_EQ(next.errors.find("cannot be staged"), std::string::npos) << next.errors;
            EXPECT_EQ(Testing::namesIn(output.parent_path()), pair);
            if (nextSingle) {
                expectWholePairWithTheItem(output);
            } else {
                EXPECT_TRUE(Testing::Stored::openForReading(output)) << "the pair does not open";
            }
            fs::remove_all(output.parent_path());
        }
    }
}

// A neighbour who may rename in the folder swaps the companion after every
// check has passed, just before the staging holds the output's files (the
// run's first change): a named pipe or a link is refused as no regular
// file without waiting or following it; a second name of another file is
// read as the companion it is not, and the run fails, that file left as it
// was.
TEST(ProgramPublish, ACompanionSwappedAfterTheChecksIsNeitherFollowedNorWaitedOn)
{
    const ScratchDirectory scratch;
    enum Swap { Pipe, Link, HardLink };
    const struct {
        const char* name;
        Swap swap;
    } rows[] = {{"a named pipe", Pipe}, {"a link", Link}, {"a second name of another file", HardLink}};
    const ::mode_t umask = ::umask(0);
    ::umask(umask);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path folder = scratch.path() / row.name;
        const fs::path output = folder / "out.bin";
        makeItemBase(output);
        const fs::path victim = scratch.path() / (std::string(row.name) + " victim");
        Testing::writeBytes(victim, "the victim's own");
        fs::permissions(victim, fs::perms(0666));
        const fs::path companion = folder / "out.db";
        atTheChange = [&] {
            fs::remove(companion);
            if (row.swap == Pipe)
                ::mkfifo(companion.c_str(), 0666);
            else if (row.swap == Link)
                fs::create_symlink(victim, companion);
            else
                fs::create_hard_link(victim, companion);
        };
        const ChildResult run = runKilledAtChange(scratch.path(), itemRun(output), 1);
        atTheChange = nullptr;
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(Testing::bytesOf(victim), "the victim's own");
        EXPECT_EQ(fs::status(victim).permissions(), fs::perms(0666));
        EXPECT_EQ(run.status, 1) << run.out << run.errors;
        if (row.swap == HardLink)
            continue;
        EXPECT_NE(run.errors.find("The output \"" + output.string() + "\" cannot be staged: \"" +
                                  companion.string() + "\" is not a regular file."),
                  std::string::npos)
            << run.errors;
        EXPECT_EQ(Testing::namesIn(folder), pair);
    }
}

// A signal that comes while the run finishes an ended run's publish waits
// for it, and the last line then says what the output holds now, not that
// it was left as it was.
TEST(ProgramPublish, ASignalAfterARecoverySaysWhatTheOutputNowHolds)
{
    const ScratchDirectory scratch;
    const fs::path output = scratch.path() / "out.bin";
    makeItemBase(output);
    stopAt = Step::FirstMoved;
    stopSignal = SIGKILL;
    ASSERT_EQ(runStopped(scratch.path(), fullRun(output)).signal, SIGKILL);
    stopAt = Step::Done;

    // The recovery's first change.
    atTheChange = [] { ::kill(::getpid(), SIGTERM); };
    const ChildResult run = Testing::runInChild(scratch.path(), [&] {
        Platform::InterruptNotice::install();
        const std::vector<std::string> arguments = itemRun(output);
        std::vector<const char*> argv{"importVelkDb"};
        for (const std::string& argument : arguments)
            argv.push_back(argument.c_str());
        changesMade = 0;
        killAtChange = 1;
        Platform::setChangeHook(killAtTheChange);
        return ImportVelkDb::runProgram(static_cast<int>(argv.size()), argv.data(),
                                        [] { return std::make_unique<ImportVelkDb::ImportVelb>(nullptr); },
                                        std::cout);
    });
    atTheChange = nullptr;
    EXPECT_EQ(run.signal, SIGTERM) << run.out << run.errors;
    EXPECT_EQ(run.out.rfind("Warning: An ended run's publish was completed\n", 0), 0u) << run.out;
    const std::string last = "\nInterrupted: the output \"" + output.string() +
                             "\" now holds the pair that a run which ended while publishing it wrote.\n";
    EXPECT_TRUE(run.out.size() > last.size() && run.out.compare(run.out.size() - last.size(), last.size(), last) == 0)
        << run.out;
    expectWholePairWithTheItem(output);
}

// An interrupt that arrives while the pair goes in place waits; the
// output is replaced by then, so the run says "Done." and ends with 0.
TEST(ProgramPublish, AnInterruptDuringThePublishEndsTheRunDone)
{
    const ScratchDirectory scratch;
    const fs::path output = scratch.path() / "out.bin";
    for (const Step step : {Step::Recorded, Step::FirstMoved}) {
        SCOPED_TRACE(static_cast<int>(step));
        stopAt = step;
        stopSignal = SIGINT;
        const ChildResult run = runStopped(scratch.path(), fullRun(output));
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.out.substr(run.out.size() - 7), "\nDone.\n") << run.out;
        expectWholePairWithTheItem(output);
    }
}

// Two runs at once on an output that does not exist yet: one writes it,
// the other is refused in one line, or waits for nothing when the first is
// done; never a pair made of both.
TEST(ProgramPublish, TwoRunsAtOnceOnANewOutputNeverMixTheirPair)
{
    const ScratchDirectory scratch;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const fs::path output = scratch.path() / std::to_string(round) / "out.bin";
        fs::create_directories(output.parent_path());
        ChildResult runs[2];
        std::thread other([&] { runs[1] = Testing::runConversion(Testing::sampleDirectory(), output); });
        runs[0] = Testing::runConversion(Testing::sampleDirectory(), output);
        other.join();
        int done = 0;
        for (const ChildResult& run : runs) {
            if (run.status == 0) {
                ++done;
                continue;
            }
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.errors, "Another run is writing the output \"" + output.string() + "\".\n");
            EXPECT_EQ(run.out.substr(run.out.size() - 9), "\nFailed.\n") << run.out;
        }
        EXPECT_GE(done, 1);
        expectWholePairWithTheItem(output);
    }
}

// A re-conversion keeps the mode (and, as root, the group) of the pair it
// replaces, in both modes; a new output has the mode the umask gives.
TEST(ProgramPublish, TheOutputKeepsItsModeAndGroup)
{
    const ScratchDirectory scratch;
    const ::mode_t umask = ::umask(0);
    ::umask(umask);
    const bool root = ::geteuid() == 0;
    for (const bool single : {false, true}) {
        SCOPED_TRACE(single ? "single item" : "full");
        const fs::path output = scratch.path() / (single ? "single" : "full") / "out.bin";
        if (single) {
            makeItemBase(output);
        } else {
            fs::create_directories(output.parent_path());
            ASSERT_EQ(Testing::runConversion(Testing::sampleDirectory(), output).status, 0);
        }
        const fs::path companion = output.parent_path() / "out.db";
        EXPECT_EQ(modeOf(output), 0666 & ~umask);
        EXPECT_EQ(modeOf(companion), 0666 & ~umask);
        for (const fs::path& file : {output, companion}) {
            fs::permissions(file, fs::perms(0600));
            if (root) {
                ASSERT_EQ(::chown(file.c_str(), static_cast<uid_t>(-1), Testing::unprivilegedGroup), 0);
            }
        }
        const ChildResult run = Testing::runProgram(single ? itemRun(output) : fullRun(output));
        EXPECT_EQ(run.status, 0) << run.out << run.errors;
        for (const fs::path& file : {output, companion}) {
            EXPECT_EQ(modeOf(file), 0600u) << file;
            struct stat info {};
            ASSERT_EQ(::stat(file.c_str(), &info), 0);
            if (root) {
                EXPECT_EQ(info.st_gid, Testing::unprivilegedGroup) << file;
            }
        }
        expectWholePairWithTheItem(output);
    }
}

// A pair of another user's in a shared folder gives the new pair neither
// its group nor more access than the umask gives a new file.
TEST(ProgramPublish, AnotherUsersPairGivesNoAccessAway)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may replace another user's files in a shared folder";
    const ScratchDirectory scratch;
    const ::mode_t umask = ::umask(0);
    ::umask(umask);
    for (const bool single : {false, true}) {
        SCOPED_TRACE(single ? "single item" : "full");
        const fs::path shared = scratch.path() / (single ? "single" : "full");
        const fs::path output = shared / "out.bin";
        if (single) {
            makeItemBase(output);
        } else {
            fs::create_directories(shared);
            ASSERT_EQ(Testing::runConversion(Testing::sampleDirectory(), output).status, 0);
        }
        fs::permissions(shared, fs::perms(01777));
        for (const fs::path& file : {output, shared / "out.db"}) {
            ASSERT_EQ(::chown(file.c_str(), Testing::unprivilegedUser, Testing::unprivilegedGroup), 0);
            fs::permissions(file, fs::perms(0666));
        }
        const ChildResult run = Testing::runProgram(single ? itemRun(output) : fullRun(output));
        EXPECT_EQ(run.status, 0) << run.out << run.errors;
        for (const fs::path& file : {output, shared / "out.db"}) {
            struct stat info {};
            ASSERT_EQ(::stat(file.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, 0666 & ~umask) << file;
            EXPECT_EQ(info.st_uid, 0u) << file;
            EXPECT_EQ(info.st_gid, ::getegid()) << file;
        }
        expectWholePairWithTheItem(output);
    }
}

// A folder one may write but not list gets its output: the sync of the
// folder that the host refuses is skipped.
TEST(ProgramPublish, AFolderThatCannotBeListedGetsItsOutput)
{
    const bool root = ::geteuid() == 0;
    if (root && !Testing::canRunUnprivileged(IVDB_PROGRAM))
        GTEST_SKIP() << "root cannot give up root here, or the program lies where others may not run it";
    const ScratchDirectory scratch;
    Testing::copySample(scratch.path() / "legacy");
    const fs::path box = scratch.path() / "box";
    fs::create_directories(box);
    Testing::giveToUnprivileged(scratch.path());
    // As root the box stays root's, open to others for writing only.
    if (root) {
        ASSERT_EQ(::chown(box.c_str(), 0, 0), 0);
    }
    fs::permissions(box, fs::perms(root ? 0733 : 0333));
    ChildOptions options;
    options.unprivileged = root;
    const ChildResult run = Testing::runConversion(scratch.path() / "legacy", box / "out.bin", options);
    fs::permissions(box, fs::perms(0755));
    EXPECT_EQ(run.status, 0) << run.out << run.errors;
    EXPECT_EQ(run.errors, "");
    expectWholePairWithTheItem(box / "out.bin");
}

// A file-size limit with SIGXFSZ at its default, as a shell's "ulimit -f"
// leaves it: the write fails, the run ends "Failed." and says why, and the
// earlier pair is as it was with nothing beside it.
TEST(ProgramPublish, AFileSizeLimitEndsTheRunFailedAndClean)
{
    const ScratchDirectory scratch;
    const std::string tooLarge = Platform::errorText(EFBIG).value();
    for (const bool single : {false, true}) {
        SCOPED_TRACE(single ? "single item" : "full");
        const fs::path output = scratch.path() / (single ? "single" : "full") / "out.bin";
        makeItemBase(output);
        const std::string main = Testing::bytesOf(output);
        const std::string companion = Testing::bytesOf(output.parent_path() / "out.db");
        ChildOptions options;
        options.fileSizeLimit = 64 * 1024;
        options.fileSizeSignal = true;
        const ChildResult run = Testing::runProgram(single ? itemRun(output) : fullRun(output), options);
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out.substr(run.out.size() - 9), "\nFailed.\n") << run.out;
        EXPECT_NE(run.errors.find(": " + tooLarge + "\n"), std::string::npos) << run.errors;
        EXPECT_EQ(Testing::namesIn(output.parent_path()), pair);
        EXPECT_TRUE(Testing::bytesOf(output) == main) << "the output changed";
        EXPECT_TRUE(Testing::bytesOf(output.parent_path() / "out.db") == companion) << "the companion changed";
    }
}

// Standard output into a pipe nobody reads, as "| head -c 1" leaves it:
// the run finishes its output, and leaves no staging.
TEST(ProgramPublish, AClosedPipeOnStandardOutputDoesNotStopTheRun)
{
    const ScratchDirectory scratch;
    for (const bool single : {false, true}) {
        SCOPED_TRACE(single ? "single item" : "full");
        const fs::path output = scratch.path() / (single ? "single" : "full") / "out.bin";
        if (single)
            makeItemBase(output);
        else
            fs::create_directories(output.parent_path());
        ChildOptions options;
        options.closedOutput = true;
        const ChildResult run = Testing::runProgram(single ? itemRun(output) : fullRun(output), options);
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.status, 0) << run.errors;
        expectWholePairWithTheItem(output);
    }
}

} // namespace
