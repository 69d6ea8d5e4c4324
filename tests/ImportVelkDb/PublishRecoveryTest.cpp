// What the next run finds after a run ended at any step of putting its pair
// in place, and what it does with entries beside the output that look like
// a staging.

#include "ImportVelkDb/StagedOutput.h"

#include "Lang/ErrnoException.h"
#include "Support/ChildProcess.h"
#include "Support/ScratchDirectory.h"
#include "System/HostPath.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ImportVelkDb::StagedOutput;
using Step = StagedOutput::PublishStep;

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
    std::string privateName() const { return StagedOutput::directoryName("out.bin"); }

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
// on an old pair, and adding to a copy of the old pair: the next staging
// finds the new pair whole, or the old one where the run died before it
// recorded the publish, and nothing else is left.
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
    enum Start { NewOutput, OldPair, AddingToOldPair };
    for (const Start start : {NewOutput, OldPair, AddingToOldPair}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + ", start " + std::to_string(start));
            fs::remove_all(m_scratch.path());
            fs::create_directories(m_scratch.path());
            if (start != NewOutput) {
                m_scratch.write("out.bin", "old main");
                m_scratch.write("out.db", "old companion");
            }
            killAt = row.step;
            const Testing::ChildResult child = Testing::runInChild(m_scratch.path(), [&] {
                StagedOutput::setStepHook(killAtStep);
                StagedOutput staged(output());
                if (start == AddingToOldPair)
                    staged.copyOutput();
                write(System::hostFileName(staged.path()), "new main");
                write(fs::path(System::hostFileName(staged.path())).parent_path() / "out.db", "new companion");
                if (!row.killed)
                    ::kill(::getpid(), SIGKILL);
                staged.publish();
                return 0;
            });
            ASSERT_EQ(child.signal, SIGKILL) << child.errors;

            { StagedOutput next(output()); }
            const bool published = row.killed;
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
        {"both old files moved aside", {"publish", "old/out.bin", "old/out.db", "new/out.bin"}, {}},
        {"the new companion in place", {"publish", "old/out.bin", "old/out.db"}, {"out.db"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(m_scratch.path());
        fs::create_directories(m_scratch.path());
        leave(row.left);
        write(m_scratch.path() / privateName() / "publish", "publish\ncompanion\nmain\n");
        for (const std::string& file : row.moved)
            m_scratch.write(file, "new " + file);
        { StagedOutput next(output()); }
        EXPECT_EQ(m_scratch.read("out.bin"), "old/out.bin");
        EXPECT_EQ(m_scratch.read("out.db"), "old/out.db");
        EXPECT_EQ(entries(""), (std::set<std::string>{"out.bin", "out.db"}));
    }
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
    fs::remove(lostFrom);
}

// When putting the old pair back fails too, the old files stay where they
// are kept, the message says where, and the next run puts them back.
TEST_F(PublishRecovery, AFailedUndoKeepsTheOldFilesForTheNextRun)
{
    m_scratch.write("out.bin", "old main");
    m_scratch.write("out.db", "old companion");
    {
        StagedOutput staged(output());
        write(System::hostFileName(staged.path()), "new main");
        lostFrom = fs::path(System::hostFileName(staged.path())).parent_path();
        lostTo = m_scratch.path() / "lost";
        write(lostFrom / "out.db", "new companion");
        StagedOutput::setStepHook(loseTheStagedFolder);
        try {
            staged.publish();
            ADD_FAILURE() << "published";
        } catch (const Lang::ErrnoException& e) {
            const std::string start = "The output \"" + m_scratch.file("out.bin") +
                                      "\" could not be put back; its old files are kept in \"" +
                                      m_scratch.file(privateName() + "/old") + "\": ";
            EXPECT_EQ(std::string(e.what()).substr(0, start.size()), start);
        }
        StagedOutput::setStepHook(nullptr);
        EXPECT_FALSE(staged.isStaged());
    }
    EXPECT_EQ(m_scratch.read(privateName() + "/old/out.bin"), "old main");
    EXPECT_EQ(m_scratch.read(privateName() + "/old/out.db"), "old companion");

    { StagedOutput next(output()); }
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
    const std::string ours = StagedOutput::directoryName("out.bin");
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
             const fs::path other = t.m_scratch.path() / StagedOutput::directoryName("other.bin");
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
            StagedOutput staged(output());
            EXPECT_FALSE(row.refused) << "staged";
        } catch (const ImportVelkDb::StagingRefused& e) {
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
    StagedOutput first(output());
    try {
        StagedOutput second(output());
        ADD_FAILURE() << "staged twice";
    } catch (const ImportVelkDb::StagingRefused& e) {
        EXPECT_EQ(std::string(e.what()), "Another run is writing the output \"" + m_scratch.file("out.bin") + "\".");
    }
    StagedOutput other(System::systemPath(m_scratch.file("other.bin")));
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
        StagedOutput staged(output());
        write(System::hostFileName(staged.path()), "new main");
        // Armed after the staging, so removed before it: a long cleanup
        // that the second interrupt lands in.
        std::vector<std::string> names;
        for (int i = 0; i < files; ++i)
            names.push_back((many / std::to_string(i)).string());
        Platform::InterruptCleanup slow;
        slow.arm(names, {many.string()});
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
