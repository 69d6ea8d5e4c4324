/*
 * Drives a PairPublish step by step over real files in a scratch folder where the output has no
 * old file. One test runs the steps in their full order, from the record to its removal, and looks
 * at the files afterwards. The other, built only where NDEBUG is not defined, breaks that order
 * and expects the process to die on a given condition. Both start from a Staging, which holds the
 * folder handles and builds the publish.
 */
#include "FilePublish/PublishProtocol.h"

#include "Support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using FilePublish::PairPublish;
using Testing::ScratchDirectory;

// The output's folder, the private directory and its "new" holding the new
// main file "out.db", over which a publish of that one file is made.
class Staging {
public:
    Staging()
    {
        fs::create_directories(m_scratch.path() / "own" / "new");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // publish() takes its status.
        std::ofstream(m_scratch.path() / "own" / "new" / "out.db") << "new";
        EXPECT_EQ(m_folder.openForNames(m_scratch.path().string()), 0);
        EXPECT_EQ(m_own.openInside(m_folder, "own"), 0);
        EXPECT_EQ(m_staged.openInside(m_own, "new"), 0);
    }

    PairPublish publish() const
    {
        Platform::EntryStatus status;
        EXPECT_EQ(m_staged.status("out.db", status), 0);
        Platform::MoveCalls calls;
        EXPECT_EQ(m_own.probeMoves("a", "b", calls), 0);
        // The last braces leave the entry's third member at its default: the output's folder has
        // no out.db of its own here.
        return PairPublish(m_folder, m_own, m_staged, {{"out.db", FilePublish::FileIdentity::of(status), {}}}, calls);
    }

    const fs::path& path() const { return m_scratch.path(); }

private:
    // Declared first and so destroyed last: the handles into the folder go before the scratch
    // folder's own object does.
    ScratchDirectory m_scratch;
    Platform::DirectoryHandle m_folder;
    Platform::DirectoryHandle m_own;
    Platform::DirectoryHandle m_staged;
};

TEST(PublishSteps, TheStepsInOrderPutTheNewFileInPlace)
{
    const Staging staging;
    PairPublish moves = staging.publish();
    EXPECT_EQ(moves.record("out.db"), 0);
    // Nothing old stands at the name, yet this step still has to run, since moveNew asks for
    // OldKept.
    EXPECT_EQ(moves.keepOld(), 0);
    EXPECT_EQ(moves.moveNew(), 0);
    EXPECT_EQ(moves.syncFolder(), 0);
    EXPECT_EQ(moves.removeOld(), 0);
    EXPECT_EQ(moves.removeRecord(), 0);
    std::string bytes;
    std::ifstream(staging.path() / "out.db") >> bytes;
    EXPECT_EQ(bytes, "new");
    EXPECT_FALSE(fs::exists(staging.path() / "own" / "new" / "out.db"));
    EXPECT_FALSE(fs::exists(staging.path() / "own" / FilePublish::recordName));
}

#ifndef NDEBUG

// A step out of order could lose the old pair or leave a record that does
// not name the new one: a debug build stops before it runs.
TEST(PublishSteps, AStepOutOfOrderStopsADebugBuild)
{
    const struct {
        const char* what;
        std::function<void(PairPublish&)> before; // the steps that ran
        std::function<void(PairPublish&)> step;   // the one out of order
        // A regular expression looked for in what the dying process wrote to stderr, hence the
        // escaped parentheses. It also tells which step stopped: in the removeOld case, a stop in
        // moveNew would name OldKept, not Synced.
        const char* check;                        // the condition that stops it
    } cases[] = {
        {"old files kept before the record", [](PairPublish&) {}, [](PairPublish& p) { p.keepOld(); },
         "done\\(PublishStep::Recorded\\)"},
        {"new files moved before the old are kept", [](PairPublish& p) { p.record("out.db"); },
         [](PairPublish& p) { p.moveNew(); }, "done\\(PublishStep::OldKept\\)"},
        {"the folder synced before every move", [](PairPublish& p) { p.record("out.db"); },
         [](PairPublish& p) { p.syncFolder(); }, "done\\(PublishStep::AllMoved\\)"},
        {"old files removed before the new pair is durable",
         [](PairPublish& p) {
             p.record("out.db");
             p.keepOld();
             p.moveNew();
         },
         [](PairPublish& p) { p.removeOld(); }, "done\\(PublishStep::Synced\\)"},
        {"the record removed while old files remain",
         [](PairPublish& p) {
             p.record("out.db");
             p.keepOld();
             p.moveNew();
             p.syncFolder();
         },
         [](PairPublish& p) { p.removeRecord(); }, "done\\(PublishStep::OldRemoved\\)"},
        {"an undo without a record", [](PairPublish&) {}, [](PairPublish& p) { p.undo(); },
         "m_done && !done\\(PublishStep::Synced\\)"},
        {"an undo once the new pair is durable",
         [](PairPublish& p) {
             // With Synced done the second half of the condition is false; in the undo without a
             // record it is the first half that fails.
             p.record("out.db");
             p.keepOld();
             p.moveNew();
             p.syncFolder();
         },
         [](PairPublish& p) { p.undo(); }, "m_done && !done\\(PublishStep::Synced\\)"},
        {"a record that names another main file", [](PairPublish&) {}, [](PairPublish& p) { p.record("other.db"); },
         "m_files.back\\(\\).name == mainName"},
        {"a second record", [](PairPublish& p) { p.record("out.db"); }, [](PairPublish& p) { p.record("out.db"); },
         "!m_done"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each on a staging of its own, made and changed in the child only.
        const Staging staging;
        PairPublish moves = staging.publish();
        // The block runs in a child process, so the steps advance the child's copy of moves and
        // the parent's stays at its start.
        EXPECT_DEATH(
            {
                c.before(moves);
                c.step(moves);
            },
            c.check);
    }
}

#endif

} // namespace
