// What the next run finds after a run ended at any step of putting its pair
// in place, and what it does with entries beside the output that look like
// a staging.

#include "FilePublish/StagedOutput.h"

#include "FilePublish/PublishProtocol.h"
#include "FilePublish/StagingDirectory.h"
#include "FilePublish/StagedPair.h"
#include "Platform/DirectoryHandle.h"
#include "Platform/InterruptCleanup.h"

#include "Lang/ErrnoException.h"
#include "Support/ChildProcess.h"
#include "Support/ScratchDirectory.h"
#include "System/HostPath.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using FilePublish::StagedOutput;
using Testing::StagedPair;
using Step = FilePublish::PublishStep;

// The step at which the child under test ends as SIGKILL ends it.
Step killAt = Step::Done;

void killAtStep(Step step)
{
    if (step == killAt)
        ::kill(::getpid(), SIGKILL);
}

class PublishRecovery : public ::testing::Test {
public:
    System::Path output() const { return System::systemPath(m_scratch.file("out.bin")); }
    std::string privateName() const { return FilePublish::directoryName(::geteuid(), "out.bin"); }

    // A run on the output is refused: the output holds files whose story
    // the record cannot tell, and the ended run's files stay kept.
    void expectKeptAsRefused(const std::string& holds) const
    {
        try {
            StagedPair next(output());
            ADD_FAILURE() << "staged";
        } catch (const FilePublish::StagingRefused& e) {
            EXPECT_EQ(std::string(e.what()), "The output \"" + m_scratch.file("out.bin") + "\" holds files " + holds +
                                                 "; nothing was changed, and that run's files are kept in \"" +
                                                 m_scratch.file(privateName()) + "\".");
        }
    }

    std::set<std::string> entries(const fs::path& directory) const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_scratch.path() / directory))
            names.insert(entry.path().filename().string());
        return names;
    }

    static void write(const fs::path& file, const std::string& bytes)
    {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }

    // The identity of a file in the scratch directory, as a record names it.
    FilePublish::FileIdentity identity(const std::string& file) const
    {
        const fs::path at = m_scratch.path() / file;
        struct stat info {};
        EXPECT_EQ(::lstat(at.c_str(), &info), 0) << file;
        return {true,
                static_cast<std::uint64_t>(info.st_dev),
                static_cast<std::uint64_t>(info.st_ino),
                static_cast<std::uint64_t>(info.st_size),
                true,
                static_cast<std::int64_t>(info.st_mtim.tv_sec),
                static_cast<std::uint32_t>(info.st_mtim.tv_nsec)};
    }

    // A run in a child that stages "new main" and "new companion" for out.bin
    // (over a copy of the old pair where adding) and publishes them, killed
    // at step, or before its publish where killBeforePublish.
    Testing::ChildResult publishKilledAt(Step step, bool adding = false, bool killBeforePublish = false)
    {
        killAt = step;
        return Testing::runInChild(m_scratch.path(), [&] {
            FilePublish::setStepHook(killAtStep);
            StagedPair staged(output());
            if (adding)
                staged.copyOutput();
            write(System::hostFileName(staged.path()), "new main");
            write(fs::path(System::hostFileName(staged.path())).parent_path() / "out.db", "new companion");
            if (killBeforePublish)
                ::kill(::getpid(), SIGKILL);
            staged.publish();
            return 0;
        });
    }

    // The record of a publish of out.bin's pair, as a run writes it: its
    // time comes after every time it names.
    void writeRecord(const std::vector<FilePublish::RecordedFile>& files) const
    {
        const fs::path record = m_scratch.path() / privateName() / "publish";
        write(record, FilePublish::recordOf(files, "out.bin"));
        std::int64_t latest = 0;
        for (const FilePublish::RecordedFile& file : files)
            for (const FilePublish::FileIdentity& identity : {file.newFile, file.oldFile})
                latest = std::max(latest, identity.modifiedSeconds);
        const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(latest + 1), 0}};
        EXPECT_EQ(::utimensat(AT_FDCWD, record.c_str(), times, 0), 0);
    }

    // A staging of out.bin as a run that ended left it: its mark, and the
    // given files (paths inside the private directory) with their names as
    // their bytes.
    void leave(const std::vector<std::string>& files) const
    {
        const fs::path directory = m_scratch.path() / privateName();
        fs::create_directories(directory / "new");
        fs::permissions(directory, fs::perms(0700));
        write(directory / "staging", "importVelkDb staging\nout.bin\n");
        for (const std::string& file : files) {
            fs::create_directories((directory / file).parent_path());
            write(directory / file, file);
        }
    }

    Testing::ScratchDirectory m_scratch;
};

// A run ended by SIGKILL after each step of the publish, on a new output,
// on an old pair, on one whose times are ahead of the clock (a copy that
// kept a fast host's times), and adding to a copy of the old pair: the
// next staging finds the new pair whole, or the old one where the run died
// before it recorded the publish, and nothing else is left. An old file
// still at its name whose time the record cannot tell from a later write
// stays: the publish is undone.
TEST_F(PublishRecovery, TheNextRunFindsAWholePairAfterAKillAtAnyStep)
{
    struct Row {
        const char* name;
        bool killed;  // false: the run ends before it publishes
        Step step;
    };
    const Row rows[] = {
        {"before the publish", false, Step::Done},   {"after the record", true, Step::Recorded},
        {"with the old files kept", true, Step::OldKept}, {"between the moves", true, Step::FirstMoved},
        {"after the moves", true, Step::AllMoved},   {"after the sync", true, Step::Synced},
        {"with the old files gone", true, Step::OldRemoved}, {"after the record went", true, Step::Done},
    };
    enum Start { NewOutput, OldPair, AddingToOldPair, OldPairAhead };
    for (const Start start : {NewOutput, OldPair, AddingToOldPair, OldPairAhead}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + ", start " + std::to_string(start));
            fs::remove_all(m_scratch.path());
            fs::create_directories(m_scratch.path());
            if (start != NewOutput) {
                m_scratch.write("out.bin", "old main");
                m_scratch.write("out.db", "old companion");
            }
            if (start == OldPairAhead)
                for (const char* file : {"out.bin", "out.db"}) {
                    const struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 10, 0}};
                    ASSERT_EQ(::utimensat(AT_FDCWD, m_scratch.file(file).c_str(), times, 0), 0);
                }
            const Testing::ChildResult child = publishKilledAt(row.step, start == AddingToOldPair, !row.killed);
            ASSERT_EQ(child.signal, SIGKILL) << child.errors;

            { StagedPair next(output()); }
            const bool published = row.killed && (start != OldPairAhead || row.step >= Step::AllMoved);
            EXPECT_EQ(m_scratch.read("out.bin"), published ? "new main" : start == NewOutput ? "<missing>" : "old main");
            EXPECT_EQ(m_scratch.read("out.db"),
                      published ? "new companion" : start == NewOutput ? "<missing>" : "old companion");
            EXPECT_EQ(entries("").size(), published || start != NewOutput ? 2u : 0u);
        }
    }
}

// A record whose new files are not all there any more cannot be finished:
// the old pair goes back, from the names kept of it.
TEST_F(PublishRecovery, AnUnfinishablePublishPutsTheOldPairBack)
{
    struct Row {
        const char* name;
        std::vector<std::string> left;  // files in the private directory
        std::vector<std::string> moved; // new files that have the output's names
    };
    const Row rows[] = {
        {"both old files moved aside", {"old/out.bin", "old/out.db", "new/out.bin"}, {}},
        {"the new companion in place", {"old/out.bin", "old/out.db"}, {"out.db"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(m_scratch.path());
        fs::create_directories(m_scratch.path());
        leave(row.left);
        for (const std::string& file : row.moved)
            m_scratch.write(file, "new " + file);
        // A new file that is gone has an identity no file has.
        const FilePublish::FileIdentity gone{true, 0, 1, 99};
        const auto newOf = [&](const std::string& file) {
            if (fs::exists(m_scratch.path() / privateName() / "new" / file))
                return identity(privateName() + "/new/" + file);
            return fs::exists(m_scratch.path() / file) ? identity(file) : gone;
        };
        writeRecord({{"out.db", newOf("out.db"), identity(privateName() + "/old/out.db")},
                     {"out.bin", newOf("out.bin"), identity(privateName() + "/old/out.bin")}});
        {
            StagedPair next(output());
            EXPECT_EQ(next.recovery(), StagedOutput::Recovery::Undone);
        }
        EXPECT_EQ(m_scratch.read("out.bin"), "old/out.bin");
        EXPECT_EQ(m_scratch.read("out.db"), "old/out.db");
        EXPECT_EQ(entries(""), (std::set<std::string>{"out.bin", "out.db"}));
    }
}

// Every state that a crash or a failed step can leave in the user's own
// private directory is cleared or finished by the next staging, which then
// goes ahead.
TEST_F(PublishRecovery, TheProgramsOwnLeftoversNeverBlockTheOutput)
{
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, std::string>> left; // files in the private directory, and their bytes
        const char* main;                                      // out.bin after the next staging
    };
    const Row rows[] = {
        {"an empty mark", {{"staging", ""}}, "old main"},
        {"a mark cut short", {{"staging", "importVelkDb sta"}}, "old main"},
        {"a mark being written", {{"staging.part", "importVelkDb staging\n"}}, "old main"},
        {"an empty record",
         {{"staging", "importVelkDb staging\nout.bin\n"}, {"new/out.bin", "new main"}, {"publish", ""}},
         "old main"},
        {"a record being written",
         {{"staging", "importVelkDb staging\nout.bin\n"}, {"new/out.bin", "new main"}, {"publish.part", "publish 2\n"}},
         "old main"},
        {"old files without a record",
         {{"staging", "importVelkDb staging\nout.bin\n"}, {"old/out.bin", "older main"}, {"old/out.db", "older"}},
         "old main"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(m_scratch.path());
        fs::create_directories(m_scratch.path() / privateName());
        fs::permissions(m_scratch.path() / privateName(), fs::perms(0700));
        m_scratch.write("out.bin", "old main");
        m_scratch.write("out.db", "old companion");
        for (const auto& [file, bytes] : row.left) {
            fs::create_directories((m_scratch.path() / privateName() / file).parent_path());
            write(m_scratch.path() / privateName() / file, bytes);
        }
        {
            StagedPair next(output());
            EXPECT_TRUE(next.isStaged());
            EXPECT_EQ(next.recovery(), StagedOutput::Recovery::None);
            EXPECT_EQ(entries(privateName()), (std::set<std::string>{"new", "staging"}));
        }
        EXPECT_EQ(m_scratch.read("out.bin"), row.main);
        EXPECT_EQ(m_scratch.read("out.db"), "old companion");
        EXPECT_EQ(entries(""), (std::set<std::string>{"out.bin", "out.db"}));
    }

    // An old file whose name is free goes back to it.
    fs::remove(m_scratch.path() / "out.db");
    leave({"old/out.db"});
    { StagedPair next(output()); }
    EXPECT_EQ(m_scratch.read("out.db"), "old/out.db");
    EXPECT_EQ(entries(""), (std::set<std::string>{"out.bin", "out.db"}));
}

// A pair the user put back at the output's names after a run was killed
// in its publish is never touched: the next staging refuses, naming where
// the killed run's files are, and goes ahead once they are cleared.
TEST_F(PublishRecovery, APairTheUserRestoredIsNeverTouched)
{
    m_scratch.write("out.bin", "old main");
    m_scratch.write("out.db", "old companion");
    const Testing::ChildResult child = publishKilledAt(Step::FirstMoved);
    ASSERT_EQ(child.signal, SIGKILL) << child.errors;
    ASSERT_EQ(m_scratch.read("out.db"), "new companion");

    // The backup written over the files the record names at the very sizes
    // they had (pages make equal sizes common), then in place, then as new
    // files.
    enum Restore { InPlaceAtTheSameSize, InPlace, AsNewFiles };
    for (const Restore restore : {InPlaceAtTheSameSize, InPlace, AsNewFiles}) {
        SCOPED_TRACE(restore);
        for (const char* file : {"out.bin", "out.db"}) {
            if (restore == AsNewFiles)
                fs::remove(m_scratch.path() / file);
            std::string bytes = std::string("restored ") + file;
            if (restore == InPlaceAtTheSameSize) {
                bytes = m_scratch.read(file);
                for (char& c : bytes)
                    c = c == 'R' ? 'r' : 'R';
                // Written in place, as cp writes over an existing file.
                std::fstream(m_scratch.path() / file, std::ios::binary | std::ios::in | std::ios::out) << bytes;
            } else {
                m_scratch.write(file, bytes);
            }
        }
        const auto before = entries(privateName());
        expectKeptAsRefused("that a run which ended while publishing did not leave there");
        if (restore != InPlaceAtTheSameSize) {
            EXPECT_EQ(m_scratch.read("out.bin"), "restored out.bin");
            EXPECT_EQ(m_scratch.read("out.db"), "restored out.db");
        } else {
            EXPECT_EQ(m_scratch.read("out.bin"), std::string(8, 'R'));
            EXPECT_EQ(m_scratch.read("out.db"), std::string(13, 'R'));
        }
        EXPECT_EQ(entries(privateName()), before);
        EXPECT_EQ(m_scratch.read(privateName() + "/new/out.bin"), "new main");
        // The kept old file is a second name of the file written in place.
        EXPECT_EQ(m_scratch.read(privateName() + "/old/out.bin"),
                  restore == AsNewFiles ? std::string("restored out.bin") : m_scratch.read("out.bin"));
    }

    fs::remove_all(m_scratch.path() / privateName());
    {
        StagedPair next(output());
        EXPECT_EQ(next.recovery(), StagedOutput::Recovery::None);
    }
    EXPECT_EQ(entries(""), (std::set<std::string>{"out.bin", "out.db"}));
}

// Whole-second file times, as ext4 with small inodes keeps them, for the
// test's span.
class WholeSecondTimes {
public:
    WholeSecondTimes() { Platform::setTimeGrain(1000000000); }
    ~WholeSecondTimes() { Platform::setTimeGrain(1); }
    WholeSecondTimes(const WholeSecondTimes&) = delete;
    WholeSecondTimes& operator=(const WholeSecondTimes&) = delete;
};

// Where file times tick in whole seconds, a backup copied back in place
// right after a run was killed in its publish keeps its size and may keep
// the second the record names: the record's own time comes after every
// time it names, so the next run still tells the restored file from the
// recorded one and touches nothing.
TEST_F(PublishRecovery, ARestoreWithinTheClocksTickIsNotTakenForTheRecordedFile)
{
    const WholeSecondTimes coarse;
    for (int trial = 0; trial < 3; ++trial) {
        SCOPED_TRACE(trial);
        fs::remove_all(m_scratch.path());
        fs::create_directories(m_scratch.path());
        m_scratch.write("out.bin", "old main");
        m_scratch.write("out.db", "old companion");
        const Testing::ChildResult child = publishKilledAt(Step::FirstMoved);
        ASSERT_EQ(child.signal, SIGKILL) << child.errors;
        std::fstream(m_scratch.path() / "out.bin", std::ios::binary | std::ios::in | std::ios::out) << "OLD MAIN";
        EXPECT_THROW(StagedPair next(output()), FilePublish::StagingRefused);
        EXPECT_EQ(m_scratch.read("out.bin"), "OLD MAIN");
        EXPECT_EQ(m_scratch.read("out.db"), "new companion");
    }
}

// A record whose time falls in the tick of the times it names (one of an
// earlier version, or one whose clock would not move on) cannot tell the
// files at the output's names from files written there after it. Where the
// file system's times are that coarse, a file in doubt stays at its name:
// an old one alone makes the next run undo the publish, and an old one in
// doubt beside a new one in doubt makes it keep everything and say so;
// where they are not, it finishes the publish.
TEST_F(PublishRecovery, TimesThatCannotTellTheFilesApartAreNotActedOn)
{
    const auto setTime = [&](const std::string& file, long nanoseconds) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, {1700000000, nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, m_scratch.file(file).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << file;
    };
    for (const bool wholeSeconds : {false, true})
        for (const bool companionPlaced : {false, true}) {
            SCOPED_TRACE(std::string(wholeSeconds ? "whole seconds" : "fine times") +
                         (companionPlaced ? ", the new companion in place" : ", nothing moved"));
            fs::remove_all(m_scratch.path());
            fs::create_directories(m_scratch.path());
            m_scratch.write("out.bin", "old main");
            const std::string keptCompanion = privateName() + (companionPlaced ? "/old/out.db" : "/new/out.db");
            leave({"new/out.bin", keptCompanion.substr(privateName().size() + 1)});
            m_scratch.write("out.db", companionPlaced ? "new companion" : "old companion");
            const std::string newCompanion = companionPlaced ? "out.db" : keptCompanion;
            const std::string oldCompanion = companionPlaced ? keptCompanion : "out.db";
            const std::vector<std::string> named{"out.bin", privateName() + "/new/out.bin", "out.db", keptCompanion};
            for (const std::string& file : named)
                setTime(file, 0);
            writeRecord({{"out.db", identity(newCompanion), identity(oldCompanion)},
                         {"out.bin", identity(privateName() + "/new/out.bin"), identity("out.bin")}});
            setTime(privateName() + "/publish", 500);
            const auto before = entries(privateName());

            std::optional<WholeSecondTimes> coarse;
            if (wholeSeconds)
                coarse.emplace();
            if (!wholeSeconds || !companionPlaced) {
                StagedPair next(output());
                EXPECT_EQ(next.recovery(),
                          wholeSeconds ? StagedOutput::Recovery::Undone : StagedOutput::Recovery::Finished);
                EXPECT_EQ(m_scratch.read("out.bin"), wholeSeconds ? "old main" : "new/out.bin");
                EXPECT_EQ(m_scratch.read("out.db"),
                          wholeSeconds ? "old companion" : companionPlaced ? "new companion" : "new/out.db");
                EXPECT_EQ(entries("").size(), 3u); // the pair and this run's staging
                continue;
            }
            expectKeptAsRefused("whose times cannot tell them from files written there after a run which ended "
                                "while publishing left them");
            EXPECT_EQ(m_scratch.read("out.bin"), "old main");
            EXPECT_EQ(m_scratch.read("out.db"), "new companion");
            EXPECT_EQ(entries(privateName()), before);
            EXPECT_EQ(m_scratch.read(keptCompanion), keptCompanion.substr(privateName().size() + 1));
        }
}

// A host error while the next run reads what a killed publish left (here
// too few descriptors, at every limit until the run has enough) is told as
// that error, with the kept files needed: never as files this program did
// not make, nor as a pair the user changed. Each failed try leaves what is
// needed for the next, which finishes the publish.
TEST_F(PublishRecovery, AHostErrorWhileRecoveringIsToldAsSuch)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' runtime tests memory through a pipe of its own: out of
    // descriptors, it reports every object as of no type.
    GTEST_SKIP() << "the sanitizers need descriptors of their own";
#endif
    m_scratch.write("out.bin", "old main");
    m_scratch.write("out.db", "old companion");
    const Testing::ChildResult killed = publishKilledAt(Step::FirstMoved);
    ASSERT_EQ(killed.signal, SIGKILL) << killed.errors;
    killAt = Step::Done;

    const std::string needed = "The output \"" + m_scratch.file("out.bin") + "\" cannot be staged: \"" +
                               m_scratch.file(privateName()) +
                               "\", which an ended run left, could not be read or cleared; keep it, its files are "
                               "needed to finish or undo that run's publish: ";
    bool recovered = false;
    int failures = 0;
    int toldNeeded = 0; // failures of the recovery itself
    for (rlim_t limit = 4; limit < 32 && !recovered; ++limit) {
        SCOPED_TRACE(limit);
        const Testing::ChildResult next = Testing::runInChild(m_scratch.path(), [&] {
            const struct rlimit few {limit, limit};
            if (::setrlimit(RLIMIT_NOFILE, &few) != 0)
                return 9;
            try {
                StagedPair staging(output());
                return staging.recovery() == StagedOutput::Recovery::Finished ? 0 : 8;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
                return 1;
            }
        });
        recovered = next.status == 0 || next.status == 8; // 8: an earlier try finished it
        if (recovered)
            break;
        ++failures;
        // Staging anew after a finished recovery may run out too; the
        // recovery itself never blames the files.
        EXPECT_EQ(next.errors.find("did not make"), std::string::npos) << next.errors;
        EXPECT_EQ(next.errors.find("did not leave there"), std::string::npos) << next.errors;
        if (next.errors.find("cannot be staged") != std::string::npos) {
            EXPECT_EQ(next.errors.rfind(needed, 0), 0u) << next.errors;
            ++toldNeeded;
        }
    }
    EXPECT_TRUE(recovered || m_scratch.read("out.bin") == "new main");
    EXPECT_GT(failures, 0);
    EXPECT_GT(toldNeeded, 0);
    if (!recovered) {
        StagedPair last(output());
    }
    EXPECT_EQ(m_scratch.read("out.bin"), "new main");
    EXPECT_EQ(m_scratch.read("out.db"), "new companion");
    EXPECT_EQ(entries(""), (std::set<std::string>{"out.bin", "out.db"}));
}

// Where the hook below takes the staged main file, and the folder it lies in.
fs::path lostFrom;
fs::path lostTo;

// Takes the staged main file and its folder away once the first new file
// is in place: the main file cannot follow, and the companion cannot go
// back.
void loseTheStagedFolder(Step step)
{
    if (step != Step::FirstMoved)
        return;
    fs::rename(lostFrom / "out.bin", lostTo);
    fs::remove_all(lostFrom);
}

// When putting the old pair back fails too, the old files stay where they
// are kept, the message says where, and the next run puts them back.
TEST_F(PublishRecovery, AFailedUndoKeepsTheOldFilesForTheNextRun)
{
    m_scratch.write("out.bin", "old main");
    m_scratch.write("out.db", "old companion");
    {
        StagedPair staged(output());
        write(System::hostFileName(staged.path()), "new main");
        lostFrom = fs::path(System::hostFileName(staged.path())).parent_path();
        lostTo = m_scratch.path() / "lost";
        write(lostFrom / "out.db", "new companion");
        FilePublish::setStepHook(loseTheStagedFolder);
        try {
            staged.publish();
            ADD_FAILURE() << "published";
        } catch (const Lang::ErrnoException& e) {
            const std::string start = "The output \"" + m_scratch.file("out.bin") +
                                      "\" could not be put back; its old files are kept in \"" +
                                      m_scratch.file(privateName() + "/old") + "\": ";
            EXPECT_EQ(std::string(e.what()).substr(0, start.size()), start);
        }
        FilePublish::setStepHook(nullptr);
        EXPECT_FALSE(staged.isStaged());
    }
    EXPECT_EQ(m_scratch.read(privateName() + "/old/out.bin"), "old main");
    EXPECT_EQ(m_scratch.read(privateName() + "/old/out.db"), "old companion");

    { StagedPair next(output()); }
    EXPECT_EQ(m_scratch.read("out.bin"), "old main");
    EXPECT_EQ(m_scratch.read("out.db"), "old companion");
    EXPECT_EQ(entries(""), (std::set<std::string>{"out.bin", "out.db", "lost"}));
}

// Entries beside the output that the program did not make, or that look
// like its own, are never removed and never followed; a staging of the
// output that holds something unknown refuses the run.
TEST_F(PublishRecovery, TheSweepTouchesOnlyWhatTheProgramMade)
{
    const fs::path victim = m_scratch.path() / "victim";
    struct Row {
        const char* name;
        std::function<void(const PublishRecovery&)> make; // what lies beside out.bin
        bool refused;                                    // the staging is refused
        bool removed;                                    // what was made is gone
    };
    const std::string ours = FilePublish::directoryName(::geteuid(), "out.bin");
    const Row rows[] = {
        {"a user's .ivdb-backup with files",
         [](const PublishRecovery& t) {
             fs::create_directories(t.m_scratch.path() / ".ivdb-backup");
             write(t.m_scratch.path() / ".ivdb-backup/out.bin", "copy");
             write(t.m_scratch.path() / ".ivdb-backup/notes.txt", "notes");
         },
         false, false},
        {"an empty .ivdb-mine",
         [](const PublishRecovery& t) { fs::create_directories(t.m_scratch.path() / ".ivdb-mine"); }, false, false},
        {"a file named like a private directory",
         [](const PublishRecovery& t) { write(t.m_scratch.path() / ".ivdb-0123456789", "user's"); }, false, false},
        {"another output's staging",
         [](const PublishRecovery& t) {
             const fs::path other = t.m_scratch.path() / FilePublish::directoryName(::geteuid(), "other.bin");
             fs::create_directories(other / "new");
             write(other / "staging", "importVelkDb staging\nother.bin\n");
             write(other / "new/other.bin", "at work");
         },
         false, false},
        {"a file with the output's staging name",
         [](const PublishRecovery& t) { write(t.m_scratch.path() / t.privateName(), "user's"); }, true, false},
        {"a link with the output's staging name",
         [&](const PublishRecovery& t) { fs::create_directory_symlink(victim, t.m_scratch.path() / t.privateName()); },
         true, false},
        {"a link inside the output's staging",
         [&](const PublishRecovery& t) {
             t.leave({"new/out.bin"});
             fs::create_directory_symlink(victim, t.m_scratch.path() / t.privateName() / "old");
         },
         true, false},
        {"the output's staging without the mark",
         [](const PublishRecovery& t) {
             fs::create_directories(t.m_scratch.path() / t.privateName());
             write(t.m_scratch.path() / t.privateName() / "out.bin", "user's");
         },
         true, false},
        {"the output's staging with an unknown entry",
         [](const PublishRecovery& t) { t.leave({"new/out.bin", "notes.txt"}); }, true, false},
        {"the output's staging marked for another name",
         [](const PublishRecovery& t) {
             t.leave({});
             write(t.m_scratch.path() / t.privateName() / "staging", "importVelkDb staging\nother.bin\n");
         },
         true, false},
        {"what a run killed while it worked left", [](const PublishRecovery& t) { t.leave({"new/out.bin", "new/out.db"}); },
         false, true},
        {"an empty staging of the output",
         [](const PublishRecovery& t) { fs::create_directories(t.m_scratch.path() / t.privateName()); }, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(m_scratch.path());
        fs::create_directories(victim);
        write(victim / "out.bin", "victim's main");
        write(victim / "out.db", "victim's companion");
        row.make(*this);
        const auto snapshot = [&] {
            std::vector<std::pair<std::string, std::string>> all;
            for (const auto& entry : fs::recursive_directory_iterator(m_scratch.path()))
                all.emplace_back(entry.path().string(), entry.is_symlink() || !entry.is_regular_file()
                                                            ? std::string()
                                                            : m_scratch.read(entry.path().string()));
            return all;
        };
        const auto before = snapshot();
        try {
            StagedPair staged(output());
            EXPECT_FALSE(row.refused) << "staged";
        } catch (const FilePublish::StagingRefused& e) {
            EXPECT_TRUE(row.refused) << e.what();
            EXPECT_EQ(std::string(e.what()), "The output \"" + m_scratch.file("out.bin") + "\" cannot be staged: \"" +
                                                 m_scratch.file(ours) + "\" holds what this program did not make.");
        }
        if (row.removed)
            EXPECT_EQ(entries(""), (std::set<std::string>{"victim"}));
        else
            EXPECT_EQ(snapshot(), before);
    }
}

// One output has one writer, whether or not it exists; other outputs in
// the folder are not held back.
TEST_F(PublishRecovery, ASecondRunOnTheOutputIsRefusedAtTheStart)
{
    StagedPair first(output());
    try {
        StagedPair second(output());
        ADD_FAILURE() << "staged twice";
    } catch (const FilePublish::StagingRefused& e) {
        EXPECT_EQ(std::string(e.what()), "Another run is writing the output \"" + m_scratch.file("out.bin") + "\".");
    }
    StagedPair other(System::systemPath(m_scratch.file("other.bin")));
    EXPECT_TRUE(other.isStaged());
    EXPECT_TRUE(first.isStaged());
}

// A second interrupt while the first one's cleanup runs waits for it: the
// cleanup always finishes, the process then ends by the first signal.
TEST_F(PublishRecovery, ASecondInterruptWaitsForTheCleanup)
{
    constexpr int files = 3000;
    const fs::path many = m_scratch.path() / "many";
    fs::create_directories(many);
    for (int i = 0; i < files; ++i)
        write(many / std::to_string(i), "");
    const fs::path ready = m_scratch.path() / "ready";

    std::cout.flush();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        StagedPair staged(output());
        write(System::hostFileName(staged.path()), "new main");
        // Armed after the staging, so removed before it: a long cleanup
        // that the second interrupt lands in.
        std::vector<std::string> names;
        for (int i = 0; i < files; ++i)
            names.push_back(std::to_string(i));
        Platform::DirectoryHandle scratch;
        Platform::DirectoryHandle inMany;
        if (scratch.openForNames(m_scratch.path().string()) != 0 || inMany.openForNames(many.string()) != 0)
            ::_exit(3);
        std::vector<Platform::CleanupName> armed;
        for (const std::string& name : names)
            armed.push_back({&inMany, name});
        armed.push_back({&scratch, "many", true});
        Platform::InterruptCleanup slow;
        slow.arm(armed);
        struct sigaction action {};
        const bool masked = ::sigaction(SIGINT, nullptr, &action) == 0 && sigismember(&action.sa_mask, SIGINT) &&
                            sigismember(&action.sa_mask, SIGTERM) && sigismember(&action.sa_mask, SIGHUP) &&
                            (action.sa_flags & (SA_NODEFER | SA_RESETHAND)) == 0;
        // Whole before the parent sees it.
        write(m_scratch.path() / "ready.part", masked ? "masked" : "not masked");
        fs::rename(m_scratch.path() / "ready.part", ready);
        for (;;)
            ::pause();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(ready) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::kill(child, SIGINT);
    while (fs::exists(many / "0") && std::chrono::steady_clock::now() < deadline)
        ;
    ::kill(child, SIGINT);
    ::kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_EQ(m_scratch.read("ready"), "masked");
    EXPECT_EQ(entries(""), (std::set<std::string>{"ready"}));
}

} // namespace
