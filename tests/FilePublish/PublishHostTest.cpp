// A publish on hosts that lack or fail the calls it makes (a rename that
// keeps a taken name, hard links, an unlink), and one whose names another
// process changes between the look-up and the move: the names end as the
// new pair or as they were (with what the other process put there), never
// with a lone file, and nothing is lost.

#include "FilePublish/StagedOutput.h"

#include "FilePublish/FolderSnapshot.h"
#include "FilePublish/StagedPair.h"
#include "FilePublish/StagingDirectory.h"
#include "Lang/ErrnoException.h"
#include "Platform/DirectoryHandle.h"
#include "Platform/ErrorText.h"
#include "Support/ChildProcess.h"
#include "Support/ScratchDirectory.h"
#include "System/HostPath.h"
#include "Win32/Exception.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Platform::HostCall;
using Testing::StagedPair;

// Something another process does just before the call of that kind on
// that name runs (once).
struct Race {
    HostCall call;
    std::string name;
    std::function<void()> act;
};

// The host under test: the errors its calls fail with (0: the call runs)
// and the races it runs into.
struct Host {
    int rename2 = 0;  // renameat2, either flag
    int exchange = 0; // renameat2 with the swap only, where rename2 is 0
    int link = 0;
    int unlinksAfterFallbackLink = 0; // unlinks of the companion after the fallback gave it its name: EIO
    std::vector<Race> races;
};

Host host;
std::string unlinkFails; // a name whose every unlink fails with EIO; empty: none
bool fallbackLinked = false; // the companion's last refused rename was followed by its link
// The call on an output's name at which the child under test ends as
// SIGKILL ends it, counted from 1; 0: none.
int killAtCall = 0;
int callsMade = 0;

int hostCall(HostCall call, const std::string& name)
{
    if (killAtCall != 0 && (name == "out.bin" || name == "out.db") && ++callsMade == killAtCall)
        ::kill(::getpid(), SIGKILL);
    for (Race& race : host.races)
        if (race.act && race.call == call && race.name == name) {
            const std::function<void()> act = std::move(race.act);
            race.act = nullptr;
            act();
        }
    const bool companion = name == "out.db";
    switch (call) {
    case HostCall::RenameNoReplace:
        fallbackLinked = false;
        return host.rename2;
    case HostCall::RenameExchange:
        return host.rename2 != 0 ? host.rename2 : host.exchange;
    case HostCall::Link:
        fallbackLinked = companion && host.rename2 != 0 && host.link == 0;
        return host.link;
    case HostCall::Unlink:
        if (!unlinkFails.empty() && name == unlinkFails)
            return EIO;
        if (companion && fallbackLinked && host.unlinksAfterFallbackLink > 0) {
            --host.unlinksAfterFallbackLink;
            return EIO;
        }
        return 0;
    case HostCall::Rename:
        return 0;
    }
    return 0;
}

class PublishHost : public ::testing::Test {
protected:
    void TearDown() override
    {
        Platform::setCallHook(nullptr);
        host = Host{};
    }

    System::Path output() const { return System::systemPath(m_scratch.file("out.bin")); }
    std::string privateName() const { return FilePublish::directoryName(::geteuid(), "out.bin"); }

    std::set<std::string> entries(const std::string& directory = "") const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_scratch.path() / directory))
            names.insert(entry.path().filename().string());
        return names;
    }

    void fresh(bool oldPair) const
    {
        for (const auto& entry : fs::directory_iterator(m_scratch.path()))
            fs::remove_all(entry.path());
        if (oldPair) {
            m_scratch.write("out.bin", "old main");
            m_scratch.write("out.db", "old companion");
        }
    }

    // Another process's file put at name in place of what is there.
    void putTheirs(const std::string& name, const std::string& bytes) const
    {
        m_scratch.write("theirs", bytes);
        fs::rename(m_scratch.path() / "theirs", m_scratch.path() / name);
    }

    // Stages the new pair and publishes it on the host under test; the
    // text of what the publish threw, empty when it did not.
    std::string publishOnHost(const Host& on, int* error = nullptr) const
    {
        std::string thrown;
        StagedPair staged(output());
        std::ofstream(System::hostFileName(staged.path()), std::ios::binary) << "new main";
        std::ofstream(fs::path(System::hostFileName(staged.path())).parent_path() / "out.db", std::ios::binary)
            << "new companion";
        host = on;
        Platform::setCallHook(hostCall);
        try {
            staged.publish();
        } catch (const Win32::Exception& e) {
            thrown = e.what();
            if (error)
                *error = static_cast<int>(e.errorCode());
        } catch (const std::exception& e) {
            thrown = e.what();
        }
        Platform::setCallHook(nullptr);
        return thrown;
    }

    // A child that stages the new pair and publishes it on the host on,
    // killed (as SIGKILL kills) before the call on an output's name of that
    // number; true when the publish ended before it.
    bool publishKilledAtCall(const Host& on, int call) const
    {
        const Testing::ChildResult child = Testing::runInChild(m_scratch.path(), [&] {
            StagedPair staged(output());
            std::ofstream(System::hostFileName(staged.path()), std::ios::binary) << "new main";
            std::ofstream(fs::path(System::hostFileName(staged.path())).parent_path() / "out.db", std::ios::binary)
                << "new companion";
            host = on;
            callsMade = 0;
            killAtCall = call;
            Platform::setCallHook(hostCall);
            staged.publish();
            return 0;
        });
        const bool finished = child.signal == 0;
        EXPECT_TRUE(finished ? child.status == 0 : child.signal == SIGKILL) << child.errors;
        return finished || child.signal != SIGKILL;
    }

    std::string changed() const
    {
        return "The output \"" + m_scratch.file("out.bin") +
               "\" was changed by another run or process while this run wrote it";
    }

    Testing::ScratchDirectory m_scratch;
};

// A host whose rename cannot keep a taken name (the call missing, filtered,
// or a flag its file system does not know) publishes by a second name and
// the loss of the first, over an existing pair and to free names alike.
TEST_F(PublishHost, AHostWithoutTheNoReplaceRenamePublishesByTheFallback)
{
    const struct {
        const char* name;
        int rename2;
        int exchange;
    } rows[] = {
        {"renameat2 missing", ENOSYS, 0},
        {"renameat2 filtered", EPERM, 0},
        {"neither flag known to the file system", EINVAL, 0},
        {"no swap of names", 0, EINVAL},
    };
    for (const auto& row : rows)
        for (const bool oldPair : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (oldPair ? ", over a pair" : ", to free names"));
            fresh(oldPair);
            Host on;
            on.rename2 = row.rename2;
            on.exchange = row.exchange;
            EXPECT_EQ(publishOnHost(on), "");
            EXPECT_EQ(m_scratch.read("out.bin"), "new main");
            EXPECT_EQ(m_scratch.read("out.db"), "new companion");
            EXPECT_EQ(entries(), (std::set<std::string>{"out.bin", "out.db"}));
        }
}

// A step of the fallback that fails leaves the names as they were before
// the run: a move that gave the new name and could not take the old one
// takes the new one back (and where that fails too, the undo drops the
// folder's name of the file, not renames it onto its own second name); a
// host without both the rename and links refuses before anything moved,
// and the next run on a capable host finds nothing in its way.
TEST_F(PublishHost, AFailedFallbackLeavesTheNamesAsTheyWere)
{
    const struct {
        const char* name;
        Host on;
        int error;
    } rows[] = {
        {"the unlink after the link fails", {ENOSYS, 0, 0, 1, {}}, EIO},
        {"so does the unlink of the new name", {ENOSYS, 0, 0, 2, {}}, EIO},
        {"no renameat2, links refused", {ENOSYS, 0, EPERM, 0, {}}, EOPNOTSUPP},
        {"no known flag, links unsupported", {EINVAL, 0, EOPNOTSUPP, 0, {}}, EOPNOTSUPP},
    };
    for (const auto& row : rows)
        for (const bool oldPair : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (oldPair ? ", over a pair" : ", to free names"));
            fresh(oldPair);
            struct stat before {};
            if (oldPair) {
                ASSERT_EQ(::stat(m_scratch.file("out.bin").c_str(), &before), 0);
            }
            int error = 0;
            EXPECT_EQ(publishOnHost(row.on, &error), *Platform::errorText(row.error));
            EXPECT_EQ(error, row.error);
            EXPECT_EQ(m_scratch.read("out.bin"), oldPair ? "old main" : "<missing>");
            EXPECT_EQ(m_scratch.read("out.db"), oldPair ? "old companion" : "<missing>");
            const std::set<std::string> left =
                oldPair ? std::set<std::string>{"out.bin", "out.db"} : std::set<std::string>{};
            EXPECT_EQ(entries(), left);
            if (oldPair) {
                struct stat after {};
                ASSERT_EQ(::stat(m_scratch.file("out.bin").c_str(), &after), 0);
                EXPECT_EQ(after.st_ino, before.st_ino);
            }
            EXPECT_EQ(publishOnHost({}), "");
            EXPECT_EQ(m_scratch.read("out.bin"), "new main");
        }
}

// Another process puts a file (or a directory) at an output's name between
// the look-up and the move: the swap of names, the second name in "old" and
// the move aside all check what they got, and what is not the recorded file
// goes back to its name, never lost. An old file keeps its second name
// while it moves aside, so that one renamed over at any moment is kept; only
// a host without second names leaves it a single name, which the other
// process's rename takes. The run ends as changed by another
// process, the message says where the old files are, and what the other
// process put there stays.
TEST_F(PublishHost, AFilePutAtANameBeforeItsMoveIsNeverLost)
{
    const std::string kept = "; its old files are kept in \"" + m_scratch.file(privateName() + "/old") + "\".";
    const struct {
        const char* name;
        bool oldPair;
        Host on;
        HostCall raceAt;
        const char* raceName;
        bool directory;      // the other process puts a directory at the companion's name
        const char* main;    // out.bin afterwards
        const char* companion;
        std::string ending;  // of the message
    } rows[] = {
        {"over the main file before the swap", true, {}, HostCall::RenameExchange, "out.bin", false, "theirs",
         "old companion", kept},
        {"over the main file before it moves aside, without the swap", true, {0, EINVAL, 0, 0, {}},
         HostCall::Rename, "out.bin", false, "theirs", "old companion", kept},
        {"at the main file's name once it moved aside, without the swap", true, {0, EINVAL, 0, 0, {}},
         HostCall::RenameNoReplace, "out.bin", false, "theirs", "old companion", kept},
        {"at the main file's free name", false, {}, HostCall::RenameNoReplace, "out.bin", false, "theirs",
         "<missing>", "."},
        {"over the companion before its second name", true, {}, HostCall::Link, "out.db", false, "old main",
         "theirs", "."},
        {"over the companion before it moves aside, links refused", true, {0, 0, EPERM, 0, {}}, HostCall::Rename,
         "out.db", false, "old main", "theirs", "."},
        {"a directory at the companion's name before its second name", true, {}, HostCall::Link, "out.db", true,
         "old main", "<directory>", "."},
        {"the same without renameat2", true, {ENOSYS, 0, 0, 0, {}}, HostCall::Link, "out.db", true, "old main",
         "<directory>", "."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fresh(row.oldPair);
        Host on = row.on;
        on.races.push_back({row.raceAt, row.raceName, [&] {
                                if (!row.directory)
                                    return putTheirs(row.raceName, "theirs");
                                fs::rename(m_scratch.path() / row.raceName, m_scratch.path() / "moved.db");
                                fs::create_directory(m_scratch.path() / row.raceName);
                                m_scratch.write(std::string(row.raceName) + "/inside", "theirs");
                            }});
        EXPECT_EQ(publishOnHost(on), changed() + row.ending);
        EXPECT_EQ(m_scratch.read("out.bin"), row.main);
        if (row.directory) {
            EXPECT_EQ(m_scratch.read("out.db/inside"), "theirs");
            EXPECT_EQ(m_scratch.read("moved.db"), "old companion");
        } else {
            EXPECT_EQ(m_scratch.read("out.db"), row.companion);
        }
        std::set<std::string> left{"out.bin"};
        if (row.oldPair || std::string(row.companion) != "<missing>")
            left.insert("out.db");
        if (row.directory)
            left.insert("moved.db");
        if (row.ending != ".") {
            // The old main file lost its name to the other process's: its
            // second name is all that is left of it, and stays with the
            // record, which the next run does not act on.
            left.insert(privateName());
            EXPECT_EQ(m_scratch.read(privateName() + "/old/out.bin"), "old main");
            EXPECT_THROW(StagedPair next(output()), FilePublish::StagingRefused);
        }
        EXPECT_EQ(entries(), left);
    }
}

// What another process put at a name, and then a second file at it while
// the first was on its way back: the first stays where the step moved it,
// the message says where, and the next run touches nothing until the user
// moves it out.
TEST_F(PublishHost, WhatCannotGoBackIsKeptAndNamed)
{
    fresh(true);
    Host on;
    on.link = EPERM; // the old files move aside
    on.races.push_back({HostCall::Rename, "out.db", [&] { putTheirs("out.db", "first"); }});
    on.races.push_back({HostCall::RenameNoReplace, "out.db", [&] { putTheirs("out.db", "second"); }});
    EXPECT_EQ(publishOnHost(on), changed() + "; what was put at \"" + m_scratch.file("out.db") +
                                     "\" meanwhile is kept in \"" + m_scratch.file(privateName() + "/old/out.db") +
                                     "\".");
    EXPECT_EQ(m_scratch.read("out.bin"), "old main");
    EXPECT_EQ(m_scratch.read("out.db"), "second");
    EXPECT_EQ(m_scratch.read(privateName() + "/old/out.db"), "first");
    try {
        StagedPair next(output());
        ADD_FAILURE() << "staged";
    } catch (const FilePublish::StagingRefused& e) {
        EXPECT_EQ(std::string(e.what()), "The output \"" + m_scratch.file("out.bin") +
                                             "\" holds files that a run which ended while publishing did not leave "
                                             "there; nothing was changed, and that run's files are kept in \"" +
                                             m_scratch.file(privateName()) + "\".");
    }
    EXPECT_EQ(m_scratch.read(privateName() + "/old/out.db"), "first");
}

// A publish killed before each rename, link and unlink of an output's file,
// on hosts that lack a call: the next run on the same host finishes or
// undoes what was left, and the output is a whole pair, old or new, with
// nothing beside it.
TEST_F(PublishHost, AKillAtAnyChangeOnAHostWithoutACallLeavesAWholePair)
{
    const struct {
        const char* name;
        Host on;
        bool oldPair;
    } rows[] = {
        {"without renameat2", {ENOSYS, 0, 0, 0, {}}, false},
        {"without renameat2", {ENOSYS, 0, 0, 0, {}}, true},
        {"without the swap of names", {0, EINVAL, 0, 0, {}}, true},
        {"refusing second names", {0, 0, EPERM, 0, {}}, true},
    };
    for (const auto& row : rows) {
        const bool oldPair = row.oldPair;
        bool finished = false;
        for (int call = 1; !finished; ++call) {
            SCOPED_TRACE(std::string(row.name) + (oldPair ? ", over a pair" : ", to free names") + ", call " +
                         std::to_string(call));
            ASSERT_LT(call, 100) << "the publish never ends";
            fresh(oldPair);
            finished = publishKilledAtCall(row.on, call);
            host = row.on;
            Platform::setCallHook(hostCall);
            EXPECT_NO_THROW(StagedPair next(output()));
            Platform::setCallHook(nullptr);
            const bool published = m_scratch.read("out.bin") == "new main";
            EXPECT_EQ(m_scratch.read("out.db"), published ? "new companion"
                                                : oldPair ? "old companion"
                                                          : "<missing>");
            if (!published) {
                EXPECT_EQ(m_scratch.read("out.bin"), oldPair ? "old main" : "<missing>");
            }
            EXPECT_EQ(entries().size(), published || oldPair ? 2u : 0u);
        }
    }
}

// A publish killed before each call on an output's name, on a host that
// swaps names and on one that cannot, and found by the next run on another
// host: one that can give a name only while it is free finishes or undoes
// it by its own moves; one that can do that neither way moves nothing,
// says that the ended run's files are needed, and leaves them whole for a
// host that can.
TEST_F(PublishHost, AnEndedRunIsFinishedOrUndoneByTheMovesOfTheHostThatFindsIt)
{
    const struct {
        const char* name;
        Host on;
    } hosts[] = {
        {"a full host", {}},
        {"without the swap of names", {0, EINVAL, 0, 0, {}}},
        {"without renameat2", {ENOSYS, 0, 0, 0, {}}},
        {"refusing second names", {0, 0, EPERM, 0, {}}},
        {"without renameat2 or links", {ENOSYS, 0, EPERM, 0, {}}},
    };
    const std::string needed = "The output \"" + m_scratch.file("out.bin") + "\" cannot be staged: \"" +
                               m_scratch.file(privateName()) +
                               "\", which an ended run left, could not be read or cleared; keep it, its files are "
                               "needed to finish or undo that run's publish: " +
                               Lang::ErrnoException::errorText(EOPNOTSUPP);
    for (const auto& made : {hosts[0], hosts[1]})
        for (const auto& found : hosts) {
            const bool capable = found.on.rename2 == 0 || found.on.link == 0;
            bool finished = false;
            for (int call = 1; !finished; ++call) {
                SCOPED_TRACE(std::string("made on ") + made.name + ", found " + found.name + ", call " +
                             std::to_string(call));
                ASSERT_LT(call, 100) << "the publish never ends";
                fresh(true);
                finished = publishKilledAtCall(made.on, call);
                const bool recorded = fs::exists(m_scratch.path() / privateName() / "publish");
                const auto left = Testing::snapshot(m_scratch.path());
                host = found.on;
                Platform::setCallHook(hostCall);
                if (!capable && recorded) {
                    try {
                        StagedPair next(output());
                        ADD_FAILURE() << "staged";
                    } catch (const Lang::ErrnoException& e) {
                        EXPECT_EQ(std::string(e.what()), needed);
                    }
                    EXPECT_EQ(Testing::snapshot(m_scratch.path()), left);
                    Platform::setCallHook(nullptr);
                }
                EXPECT_NO_THROW(StagedPair next(output()));
                Platform::setCallHook(nullptr);
                const bool published = m_scratch.read("out.bin") == "new main";
                EXPECT_EQ(m_scratch.read("out.db"), published ? "new companion" : "old companion");
                if (!published) {
                    EXPECT_EQ(m_scratch.read("out.bin"), "old main");
                }
                EXPECT_EQ(entries(), (std::set<std::string>{"out.bin", "out.db"}));
            }
        }
}

// What a publish that replaced the output could not remove is told in one
// line that says where it is, the old files or only the record, and the
// next run clears it.
TEST_F(PublishHost, WhatAPublishCouldNotRemoveIsToldWhereItIs)
{
    const std::string notRemoved = "the output \"" + m_scratch.file("out.bin") + "\" could not be removed (" +
                               Lang::ErrnoException::errorText(EIO) + "); ";
    const std::string clears = ", which the next run on the output clears.";
    const struct {
        const char* failing;
        std::string told;
    } rows[] = {
        {"out.bin", "The old files of " + notRemoved + "they are kept in \"" + m_scratch.file(privateName()) + "\"" + clears},
        {"publish", "The record of the publish of " + notRemoved + "it is kept in \"" +
                        m_scratch.file(privateName() + "/publish") + "\"" + clears},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.failing);
        fresh(true);
        {
            StagedPair staged(output());
            std::ofstream(System::hostFileName(staged.path()), std::ios::binary) << "new main";
            unlinkFails = row.failing;
            Platform::setCallHook(hostCall);
            staged.publish();
            Platform::setCallHook(nullptr);
            unlinkFails.clear();
            EXPECT_EQ(staged.leftover(), row.told);
        }
        EXPECT_EQ(m_scratch.read("out.bin"), "new main");
        EXPECT_TRUE(fs::exists(m_scratch.path() / privateName() / "publish"));
        { StagedPair next(output()); }
        EXPECT_EQ(entries(), (std::set<std::string>{"out.bin", "out.db"}));
    }
}

} // namespace
