#include "FilePublish/StagedOutput.h"

#include "FilePublish/PublishProtocol.h"
#include "FilePublish/StagingDirectory.h"
#include "FilePublish/StagedPair.h"

#include "Lang/ErrnoException.h"
#include "Rc/Heap.h"
#include "Support/ChildProcess.h"
#include "Support/ScratchDirectory.h"
#include "System/HostPath.h"
#include "System/Io/File.h"
#include "Win32/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using FilePublish::StagedOutput;
using Testing::StagedPair;

class StagedOutputTest : public ::testing::Test {
protected:
    System::Path path(const std::string& name) const { return System::systemPath(m_scratch.file(name)); }
    static std::string host(const System::Path& path) { return System::hostFileName(path); }

    // The names in the scratch directory, or in a directory in it.
    std::set<std::string> entries(const std::string& directory = "") const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_scratch.path() / directory))
            names.insert(entry.path().filename().string());
        return names;
    }

    void writeHost(const System::Path& at, const std::string& bytes) const
    {
        std::ofstream(host(at), std::ios::binary) << bytes;
    }

    // Where a staged file of that name lies, beside the staged main file.
    static System::Path staging(const StagedOutput& staged, const std::string& name)
    {
        return System::Path::join(staged.path().getParent(), Lang::String(name));
    }

    Testing::ScratchDirectory m_scratch;
};

TEST_F(StagedOutputTest, StagesInAPrivateDirectoryBesideTheOutput)
{
    StagedPair staged(path("out.db"));
    EXPECT_TRUE(staged.isStaged());
    const fs::path directory = host(staged.directory());
    EXPECT_EQ(directory.parent_path(), m_scratch.path());
    // The user's id and the output's name: no other output and no other
    // user's run shares it.
    const std::string name = directory.filename().string();
    EXPECT_EQ(name, ".ivdb-" + std::to_string(::geteuid()) + "-out.db");
    struct stat info {};
    ASSERT_EQ(::stat(directory.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    // The same output is always staged under the same name, so that the
    // directory is the output's lock.
    EXPECT_EQ(name, FilePublish::directoryName(::geteuid(), "out.db"));
    EXPECT_EQ(fs::path(host(staged.path())), directory / "new" / "out.db");
    EXPECT_EQ(entries(name), (std::set<std::string>{"new", "staging"}));
    EXPECT_EQ(m_scratch.read(name + "/staging"), "importVelkDb staging\nout.db\n");
    EXPECT_TRUE(fs::is_empty(directory / "new"));

    // Every staging has a name of its own.
    StagedPair other(path("other.db"));
    StagedPair third(path("third.db"));
    EXPECT_NE(host(other.directory()), host(third.directory()));
}

TEST_F(StagedOutputTest, PublishMovesTheCompanionAndTheMainFileOverTheOutput)
{
    m_scratch.write("out.bin", "old main");
    m_scratch.write("out.db", "old companion");
    StagedPair staged(path("out.bin"));
    writeHost(staged.path(), "new main");
    writeHost(staging(staged, "out.db"), "new companion");
    staged.publish();

    EXPECT_FALSE(staged.isStaged());
    EXPECT_EQ(m_scratch.read("out.bin"), "new main");
    EXPECT_EQ(m_scratch.read("out.db"), "new companion");
    EXPECT_EQ(entries(), (std::set<std::string>{"out.bin", "out.db"}));

    // A second publish finds nothing to move.
    staged.publish();
    EXPECT_EQ(m_scratch.read("out.bin"), "new main");
    EXPECT_EQ(entries(), (std::set<std::string>{"out.bin", "out.db"}));
}

// The publish replaces only what stood at the output's names when the
// staging began: a pair moved in meanwhile (a restore, another tool, another
// run's publish), a file made at a free name, or a file written in place at
// its own size is refused in one line, and every file is kept.
TEST_F(StagedOutputTest, PublishReplacesOnlyWhatStoodAtTheNamesWhenItBegan)
{
    enum Change { PairMovedIn, MadeAtAFreeName, WrittenInPlace };
    const struct {
        const char* name;
        bool existed; // a pair stood at the names when the staging began
        Change change;
    } rows[] = {
        {"a pair moved in", true, PairMovedIn},
        {"a file made at a free name", false, MadeAtAFreeName},
        {"the main file written in place at its size", true, WrittenInPlace},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const auto& entry : fs::directory_iterator(m_scratch.path()))
            fs::remove_all(entry.path());
        if (row.existed) {
            m_scratch.write("out.bin", "old main");
            m_scratch.write("out.db", "old companion");
        }
        StagedPair staged(path("out.bin"));
        staged.copyOutput();
        writeHost(staged.path(), "new main");
        writeHost(staging(staged, "out.db"), "new companion");
        std::string main = "moved-in main";
        switch (row.change) {
        case PairMovedIn:
            m_scratch.write("moved.bin", main);
            m_scratch.write("moved.db", "moved-in companion");
            fs::rename(m_scratch.path() / "moved.db", m_scratch.path() / "out.db");
            fs::rename(m_scratch.path() / "moved.bin", m_scratch.path() / "out.bin");
            break;
        case MadeAtAFreeName:
            m_scratch.write("out.bin", main);
            break;
        case WrittenInPlace:
            // File times tick coarsely on some hosts: the write comes a tick later.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            main = "OLD MAIN";
            std::fstream(m_scratch.file("out.bin"), std::ios::binary | std::ios::in | std::ios::out) << main;
            break;
        }
        const std::string companion = m_scratch.read("out.db");
        try {
            staged.publish();
            ADD_FAILURE() << "published";
        } catch (const FilePublish::StagingRefused& e) {
            EXPECT_EQ(std::string(e.what()), "The output \"" + m_scratch.file("out.bin") +
                                                 "\" was changed by another run or process while this run wrote it.");
        }
        staged.discard();
        EXPECT_EQ(m_scratch.read("out.bin"), main);
        EXPECT_EQ(m_scratch.read("out.db"), companion);
        std::set<std::string> left{"out.bin"};
        if (row.change != MadeAtAFreeName)
            left.insert("out.db");
        EXPECT_EQ(entries(), left);
    }
}

TEST_F(StagedOutputTest, PublishMakesOrReplacesAnOutputThatIsItsOwnCompanion)
{
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing);
        if (existing)
            m_scratch.write("out.db", "old");
        StagedPair staged(path("out.db"));
        writeHost(staged.path(), "new");
        staged.publish();
        EXPECT_EQ(m_scratch.read("out.db"), "new");
        EXPECT_EQ(entries(), (std::set<std::string>{"out.db"}));
    }
}

TEST_F(StagedOutputTest, CopyOutputStagesTheExistingFilesAndKeepsThemLocked)
{
    m_scratch.write("out.bin", "old main");
    m_scratch.write("out.db", "old companion");
    {
        StagedPair staged(path("out.bin"));
        staged.copyOutput();
        EXPECT_EQ(m_scratch.read(host(staged.path())), "old main");
        EXPECT_EQ(m_scratch.read(host(staging(staged, "out.db"))), "old companion");
        EXPECT_THROW(StagedPair second(path("out.bin")), FilePublish::StagingRefused);

        writeHost(staged.path(), "changed main");
        staged.publish();
    }
    EXPECT_EQ(m_scratch.read("out.bin"), "changed main");
    EXPECT_EQ(m_scratch.read("out.db"), "old companion"); // the copy went back unchanged
    EXPECT_EQ(entries(), (std::set<std::string>{"out.bin", "out.db"}));

    // Discarded, the copies go and the output stays.
    {
        StagedPair staged(path("out.bin"));
        staged.copyOutput();
        writeHost(staged.path(), "lost");
    }
    EXPECT_EQ(m_scratch.read("out.bin"), "changed main");
    EXPECT_EQ(entries(), (std::set<std::string>{"out.bin", "out.db"}));
}

TEST_F(StagedOutputTest, CopyOutputCopiesNothingWithoutAnOutput)
{
    // A companion left without its main file belongs to no database.
    m_scratch.write("out.db", "stale companion");
    StagedPair staged(path("out.bin"));
    staged.copyOutput();
    EXPECT_TRUE(fs::is_empty(fs::path(host(staged.path())).parent_path()));
    staged.discard();
    EXPECT_EQ(m_scratch.read("out.db"), "stale companion");
}

TEST_F(StagedOutputTest, DiscardAndTheDestructorLeaveTheOutputAsItWas)
{
    for (const bool explicitly : {true, false}) {
        SCOPED_TRACE(explicitly);
        m_scratch.write("out.bin", "old main");
        m_scratch.write("out.db", "old companion");
        {
            StagedPair staged(path("out.bin"));
            writeHost(staged.path(), "new main");
            writeHost(staging(staged, "out.db"), "new companion");
            if (explicitly) {
                staged.discard();
                EXPECT_FALSE(staged.isStaged());
                staged.publish(); // nothing is left to publish
            }
        }
        EXPECT_EQ(m_scratch.read("out.bin"), "old main");
        EXPECT_EQ(m_scratch.read("out.db"), "old companion");
        EXPECT_EQ(entries(), (std::set<std::string>{"out.bin", "out.db"}));
    }
}

TEST_F(StagedOutputTest, TheOutputStaysLockedUntilPublished)
{
    m_scratch.write("out.bin", "old main");
    m_scratch.write("out.db", "old companion");
    {
        StagedPair staged(path("out.bin"));
        try {
            StagedPair second(path("out.bin"));
            ADD_FAILURE() << "staged twice";
        } catch (const FilePublish::StagingRefused& e) {
            EXPECT_STREQ(e.what(), ("Another run is writing the output \"" + m_scratch.file("out.bin") + "\".").c_str());
        }
        const auto holder = Rc::Heap<System::Io::File>::create();
        EXPECT_THROW(holder->open(path("out.db"), 3, 1, 0), Lang::ErrnoException); // the companion too
        // The refused second staging left nothing behind.
        EXPECT_EQ(entries().size(), 3u);

        writeHost(staged.path(), "new main");
        staged.publish();
        StagedPair next(path("out.bin"));
        EXPECT_TRUE(next.isStaged());
    }
    EXPECT_EQ(m_scratch.read("out.bin"), "new main");
    EXPECT_EQ(entries(), (std::set<std::string>{"out.bin", "out.db"}));
}

// A lock on the output that no run of the program holds is told as what
// it is, never as another run writing.
TEST_F(StagedOutputTest, AnotherProcesssLockOnTheOutputIsToldAsSuch)
{
    m_scratch.write("out.bin", "old main");
    m_scratch.write("out.db", "old companion");
    for (const char* held : {"out.bin", "out.db"}) {
        SCOPED_TRACE(held);
        const auto holder = Rc::Heap<System::Io::File>::create();
        holder->open(path(held), 3, 1, 0);
        try {
            StagedPair staged(path("out.bin"));
            ADD_FAILURE() << "staged";
        } catch (const FilePublish::StagingRefused& e) {
            EXPECT_EQ(std::string(e.what()), "The output \"" + m_scratch.file("out.bin") +
                                                 "\" is in use: another process holds a lock on \"" +
                                                 m_scratch.file(held) + "\".");
        }
        EXPECT_EQ(entries(), (std::set<std::string>{"out.bin", "out.db"}));
    }
}

TEST_F(StagedOutputTest, AFailedMoveLeavesBothOldFilesOrNeither)
{
    // The companion moves first; the main file then cannot (it was never
    // written), so the companion the run put in place goes again.
    for (const bool oldCompanion : {true, false}) {
        SCOPED_TRACE(oldCompanion);
        m_scratch.write("out.bin", "old main");
        if (oldCompanion)
            m_scratch.write("out.db", "old companion");
        const std::set<std::string> before = entries();
        {
            StagedPair staged(path("out.bin"));
            writeHost(staging(staged, "out.db"), "new companion");
            EXPECT_THROW(staged.publish(), Win32::Exception);
        }
        EXPECT_EQ(entries(), before);
        EXPECT_EQ(m_scratch.read("out.bin"), "old main");
        EXPECT_EQ(m_scratch.read("out.db"), oldCompanion ? "old companion" : "<missing>");
        fs::remove(m_scratch.path() / "out.db");
    }
}

TEST_F(StagedOutputTest, ANameOfTheLongestLengthIsStaged)
{
    const std::string name = std::string(252, 'n') + ".db";
    m_scratch.write(name, "old");
    StagedPair staged(path(name));
    staged.copyOutput();
    writeHost(staged.path(), "new");
    staged.publish();
    EXPECT_EQ(m_scratch.read(name), "new");
    EXPECT_EQ(entries(), (std::set<std::string>{name}));
}

// Names whose short hashes agree, and long names that agree in all the
// bytes the directory's name can keep, still get directories of their own.
TEST_F(StagedOutputTest, TwoNamesNeverShareAPrivateDirectory)
{
    const std::string longName(246, 'n');
    const std::pair<std::string, std::string> pairs[] = {
        {"o2071738.db", "o14181014.db"},
        {longName + "1.db", longName + "2.db"},
        {longName + "1.bin", longName + "1.bin2"},
    };
    for (const auto& [first, second] : pairs) {
        SCOPED_TRACE(first + " " + second);
        EXPECT_NE(FilePublish::directoryName(::geteuid(), first), FilePublish::directoryName(::geteuid(), second));
        EXPECT_LE(FilePublish::directoryName(::geteuid(), first).size(), 255u);
        StagedPair one(path(first));
        StagedPair other(path(second));
        EXPECT_TRUE(one.isStaged());
        EXPECT_TRUE(other.isStaged());
        EXPECT_NE(host(one.directory()), host(other.directory()));
    }
}

// The other runs of the user in the folder are told by the marks of their
// private directories, also where a long name cuts the directory's name
// short: a live run by its lock, an ended one only while its record
// waits; only the outputs asked about are looked at.
TEST_F(StagedOutputTest, OtherRunsInTheFolderAreToldByTheirMarks)
{
    using OtherRun = StagedOutput::OtherRun;
    const auto names = [](std::vector<OtherRun> runs) {
        std::vector<std::string> told;
        for (const OtherRun& run : runs)
            told.push_back(run.output + (run.live ? " live" : " ended"));
        std::sort(told.begin(), told.end());
        return told;
    };
    const std::string longName = std::string(250, 'n') + ".bin";
    StagedPair pair(path("x.bin"));
    StagedPair longOne(path(longName));
    for (const std::string ended : {"ended.bin", "published.bin"}) {
        const std::string directory = FilePublish::directoryName(::geteuid(), ended);
        fs::create_directory(m_scratch.path() / directory);
        m_scratch.write(directory + "/staging", FilePublish::markOf(ended));
    }
    m_scratch.write(FilePublish::directoryName(::geteuid(), "published.bin") + "/publish", "publish 3\n");
    const auto all = [](const std::string&) { return true; };
    {
        StagedPair oneFile(path("x.db"));
        EXPECT_EQ(names(oneFile.otherRuns(all)),
                  (std::vector<std::string>{longName + " live", "published.bin ended", "x.bin live"}));
        std::vector<std::string> asked;
        EXPECT_EQ(names(oneFile.otherRuns([&](const std::string& name) {
                      asked.push_back(name);
                      return name == "x.bin";
                  })),
                  std::vector<std::string>{"x.bin live"});
        std::sort(asked.begin(), asked.end());
        EXPECT_EQ(asked, (std::vector<std::string>{"ended.bin", longName, "published.bin", "x.bin"}));
        EXPECT_TRUE(oneFile.otherRuns([](const std::string&) { return false; }).empty());
    }
    pair.discard();
    longOne.discard();
    StagedPair oneFile(path("x.db"));
    EXPECT_EQ(names(oneFile.otherRuns(all)), std::vector<std::string>{"published.bin ended"});
    // Asking let go of what it locked: the ended runs' directories are free.
    Platform::DirectoryHandle folder;
    Platform::DirectoryHandle left;
    ASSERT_EQ(folder.openForNames(m_scratch.path().string()), 0);
    ASSERT_EQ(left.openInside(folder, FilePublish::directoryName(::geteuid(), "published.bin")), 0);
    EXPECT_EQ(left.lock(), 0);
}

// A run that looks at the mark of an ended run's staging (for an output
// whose pair shares a name with its own) holds its lock for a moment only:
// a run on that output that begins in that moment waits it out and stages.
TEST_F(StagedOutputTest, ALookAtAnEndedStagingNeverRefusesItsOutputsRun)
{
    const Testing::ChildResult child = Testing::runInChild(m_scratch.path(), [&] {
        const StagedPair staged(path("out.bin"));
        ::kill(::getpid(), SIGKILL);
        return 0;
    });
    ASSERT_EQ(child.signal, SIGKILL) << child.errors;
    const fs::path ended = m_scratch.path() / FilePublish::directoryName(::geteuid(), "out.bin");
    const int looking = ::open(ended.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(looking, 0);
    ASSERT_EQ(::flock(looking, LOCK_EX | LOCK_NB), 0);
    std::thread looker([looking] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ::close(looking);
    });
    EXPECT_NO_THROW(StagedPair staged(path("out.bin")));
    looker.join();
}

// Sets or clears the append-only flag of a folder (which lets no entry go);
// false where the file system or the user cannot.
bool setAppendOnly(const fs::path& folder, bool on)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    const bool set = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                     (flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (fd >= 0)
        ::close(fd);
    return set;
}

// In a folder that lets no entry go (append-only), a new output is
// published with a warning that names the private directory it had to
// leave, empty; the next run on the output takes that directory again.
TEST_F(StagedOutputTest, AnAppendOnlyFolderKeepsNoRunFromTheOutput)
{
    const fs::path folder = m_scratch.path() / "kept";
    fs::create_directories(folder);
    if (!setAppendOnly(folder, true))
        GTEST_SKIP() << "the folder cannot be made append-only here";
    const std::string privateDirectory = "kept/" + FilePublish::directoryName(::geteuid(), "out.bin");
    {
        StagedPair staged(path("kept/out.bin"));
        writeHost(staged.path(), "new main");
        staged.publish();
        EXPECT_EQ(staged.leftover(), "The private directory \"" + m_scratch.file(privateDirectory) +
                                         "\" of the output \"" + m_scratch.file("kept/out.bin") +
                                         "\" could not be removed (" + Lang::ErrnoException::errorText(EPERM) +
                                         "); it is empty, and the next run on the output takes it again.");
    }
    EXPECT_EQ(m_scratch.read("kept/out.bin"), "new main");
    EXPECT_TRUE(entries(privateDirectory).empty());
    {
        StagedPair next(path("kept/out.bin"));
        EXPECT_TRUE(next.isStaged());
        EXPECT_EQ(next.recovery(), StagedOutput::Recovery::None);
    }
    EXPECT_TRUE(entries(privateDirectory).empty());
    ASSERT_TRUE(setAppendOnly(folder, false));
}

TEST_F(StagedOutputTest, AnInterruptRemovesWhatIsStaged)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        m_scratch.write("out.bin", "old main");
        const Testing::ChildResult child = Testing::runInChild(m_scratch.path(), [&] {
            StagedPair staged(path("out.bin"));
            staged.copyOutput();
            writeHost(staged.path(), "new main");
            writeHost(staging(staged, "out.db"), "new companion");
            std::raise(signal);
            return 0;
        });
        EXPECT_EQ(child.signal, signal) << child.errors;
        EXPECT_EQ(entries(), (std::set<std::string>{"out.bin"}));
        EXPECT_EQ(m_scratch.read("out.bin"), "old main");
    }
}

// A publish leaves interrupts to finish its run; a later run in the same
// process is ended by one again, in a recovery that arms nothing too.
TEST_F(StagedOutputTest, AnInterruptAfterAnEarlierPublishEndsTheNextRun)
{
    const Testing::ChildResult child = Testing::runInChild(m_scratch.path(), [&] {
        {
            StagedPair staged(path("first.bin"));
            writeHost(staged.path(), "main");
            writeHost(staging(staged, "first.db"), "companion");
            staged.publish();
        }
        StagedOutput::recoverEndedRun(nullptr, path("second.bin"), path("second.db"), m_scratch.file("second.bin"));
        std::raise(SIGTERM);
        return 0;
    });
    EXPECT_EQ(child.signal, SIGTERM) << child.errors;
}

TEST_F(StagedOutputTest, FailuresLeaveNothingBehind)
{
    // No directory to stage in.
    try {
        StagedPair staged(path("missing/out.db"));
        ADD_FAILURE() << "staged";
    } catch (const Lang::ErrnoException& e) {
        const std::string start = "Failed to create the output \"" + m_scratch.file("missing/out.db") + "\": ";
        EXPECT_EQ(std::string(e.what()).rfind(start, 0), 0u) << e.what();
    }
    EXPECT_TRUE(entries().empty());

    // An output that is a directory is never opened as the output; the
    // staging goes.
    fs::create_directory(m_scratch.path() / "out.db");
    try {
        StagedPair staged(path("out.db"));
        ADD_FAILURE() << "staged";
    } catch (const FilePublish::StagingRefused& e) {
        EXPECT_EQ(std::string(e.what()), "The output \"" + m_scratch.file("out.db") + "\" cannot be staged: \"" +
                                             m_scratch.file("out.db") + "\" is not a regular file.");
    }
    EXPECT_EQ(entries(), (std::set<std::string>{"out.db"}));
    EXPECT_TRUE(fs::is_directory(m_scratch.path() / "out.db"));
}

} // namespace

namespace {

// Publishes "new" over the scratch's out.db in a child run as the second
// user, with that umask.
Testing::ChildResult publishAsSecondUser(const Testing::ScratchDirectory& scratch, mode_t mask)
{
    return Testing::runInChild(
        scratch.path(),
        [&] {
            ::umask(mask);
            Testing::StagedPair staged(System::systemPath(scratch.file("out.db")));
            std::ofstream(System::hostFileName(staged.path()), std::ios::binary) << "new";
            staged.publish();
            return 0;
        },
        true);
}

// The scratch's out.db is the second user's new file, of that group and mode.
void expectNewOfSecondUser(const Testing::ScratchDirectory& scratch, gid_t group, unsigned mode)
{
    struct stat info {};
    ASSERT_EQ(::stat(scratch.file("out.db").c_str(), &info), 0);
    EXPECT_EQ(scratch.read("out.db"), "new");
    EXPECT_EQ(info.st_uid, Testing::unprivilegedUser);
    EXPECT_EQ(info.st_gid, group);
    EXPECT_EQ(info.st_mode & 07777, mode);
}

TEST(StagedOutputAccess, PublishKeepsTheModesOfTheFilesItReplaces)
{
    const Testing::ScratchDirectory scratch;
    scratch.write("out.bin", "old main");
    scratch.write("out.db", "old companion");
    fs::permissions(scratch.path() / "out.bin", fs::perms(0600));
    fs::permissions(scratch.path() / "out.db", fs::perms(0640));
    {
        StagedPair staged(System::systemPath(scratch.file("out.bin")));
        std::ofstream(System::hostFileName(staged.path()), std::ios::binary) << "new main";
        const System::Path companion = System::Path::join(staged.path().getParent(), Lang::String("out.db"));
        std::ofstream(System::hostFileName(companion), std::ios::binary) << "new companion";
        fs::permissions(System::hostFileName(staged.path()), fs::perms(0666));
        staged.publish();
    }
    EXPECT_EQ(scratch.read("out.bin"), "new main");
    EXPECT_EQ(fs::status(scratch.path() / "out.bin").permissions(), fs::perms(0600));
    EXPECT_EQ(fs::status(scratch.path() / "out.db").permissions(), fs::perms(0640));
}

// In a folder whose default access list gives another user reading, a
// replaced file that gave that user nothing is replaced by one that gives
// nothing either: the new file keeps no list entry beyond its bits.
TEST(StagedOutputAccess, AFolderAccessListGivesTheNewFileNoReader)
{
    const Testing::ScratchDirectory scratch;
    fs::create_directories(scratch.path() / "listed");
    // The list's stored form: version 2, then tag, permission and id of
    // each entry (owner rwx, user 65534 r, group r-x, mask r-x, others r-x).
    const auto entry = [](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
        std::string bytes(8, '\0');
        std::memcpy(&bytes[0], &tag, 2);
        std::memcpy(&bytes[2], &perm, 2);
        std::memcpy(&bytes[4], &id, 4);
        return bytes;
    };
    const std::uint32_t version = 2;
    std::string list(reinterpret_cast<const char*>(&version), 4);
    list += entry(0x01, 7, ~0u) + entry(0x02, 4, 65534) + entry(0x04, 5, ~0u) + entry(0x10, 5, ~0u) +
            entry(0x20, 5, ~0u);
    if (::setxattr((scratch.path() / "listed").c_str(), "system.posix_acl_default", list.data(), list.size(), 0) != 0)
        GTEST_SKIP() << "the file system keeps no access lists here";
    scratch.write("listed/out.db", "old");
    fs::permissions(scratch.path() / "listed/out.db", fs::perms(0640));
    {
        StagedPair staged(System::systemPath(scratch.file("listed/out.db")));
        std::ofstream(System::hostFileName(staged.path()), std::ios::binary) << "new";
        staged.publish();
    }
    EXPECT_EQ(scratch.read("listed/out.db"), "new");
    EXPECT_EQ(fs::status(scratch.path() / "listed/out.db").permissions(), fs::perms(0640));
    EXPECT_EQ(::getxattr((scratch.path() / "listed/out.db").c_str(), "system.posix_acl_access", nullptr, 0), -1);
    EXPECT_EQ(errno, ENODATA);
}

// A name of the user's that is a second name of a file (one a neighbour
// linked to any file of the user's) passes no mode on: the new file gets
// no more than the file it replaces and the umask allow.
TEST(StagedOutputAccess, ASecondNameOfAFilePassesNoModeOn)
{
    const Testing::ScratchDirectory scratch;
    const ::mode_t umask = ::umask(0);
    ::umask(umask);
    scratch.write("mine", "the user's own file");
    fs::permissions(scratch.path() / "mine", fs::perms(0666));
    fs::create_hard_link(scratch.path() / "mine", scratch.path() / "out.db");
    {
        Testing::StagedPair staged(System::systemPath(scratch.file("out.db")));
        std::ofstream(System::hostFileName(staged.path()), std::ios::binary) << "new";
        staged.publish();
    }
    EXPECT_EQ(scratch.read("out.db"), "new");
    EXPECT_EQ(fs::status(scratch.path() / "out.db").permissions(), fs::perms(0666 & ~umask));
    EXPECT_EQ(scratch.read("mine"), "the user's own file");
    EXPECT_EQ(fs::status(scratch.path() / "mine").permissions(), fs::perms(0666));
}

// Where the user may not give the new file the replaced file's group, the
// group the new file keeps gets no bit of the old mode it did not have.
TEST(StagedOutputAccess, AGroupTheUserMayNotGiveGetsNoAccess)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file of the second user's a group that user is not in";
    const Testing::ScratchDirectory scratch;
    fs::permissions(scratch.path(), fs::perms(0777));
    scratch.write("out.db", "old");
    ASSERT_EQ(::chown(scratch.file("out.db").c_str(), Testing::unprivilegedUser, 0), 0);
    fs::permissions(scratch.path() / "out.db", fs::perms(0660));
    const Testing::ChildResult child = publishAsSecondUser(scratch, 022);
    if (child.status == Testing::notDropped)
        GTEST_SKIP() << "root cannot give up root here";
    ASSERT_EQ(child.status, 0) << child.errors;
    expectNewOfSecondUser(scratch, Testing::unprivilegedGroup, 0640);
}

// In a folder that gives its own group to what is made in it (setgid),
// a new file whose user may not give it the replaced file's group keeps the
// folder's group: that group gets no more than the replaced file gave its
// members, which were others to it, whoever owned the replaced file.
TEST(StagedOutputAccess, AFolderGroupGetsNoMoreThanTheReplacedFileGaveIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a folder of a group the second user is not in";
    constexpr gid_t folderGroup = 4242;
    const struct {
        const char* name;
        uid_t owner;     // of the replaced file
        unsigned before; // its mode
        unsigned after;  // the new file's
    } rows[] = {
        {"the user's own file, closed to others", Testing::unprivilegedUser, 0660, 0600},
        {"the user's own file, readable by others", Testing::unprivilegedUser, 0664, 0644},
        {"another user's file, readable by others", 0, 0664, 0644},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Testing::ScratchDirectory scratch;
        ASSERT_EQ(::chown(scratch.path().c_str(), 0, folderGroup), 0);
        fs::permissions(scratch.path(), fs::perms(02777));
        scratch.write("out.db", "old");
        ASSERT_EQ(::chown(scratch.file("out.db").c_str(), row.owner, 0), 0);
        fs::permissions(scratch.path() / "out.db", fs::perms(row.before));
        const Testing::ChildResult child = publishAsSecondUser(scratch, 002);
        if (child.status == Testing::notDropped)
            GTEST_SKIP() << "root cannot give up root here";
        ASSERT_EQ(child.status, 0) << child.errors;
        expectNewOfSecondUser(scratch, folderGroup, row.after);
    }
}

} // namespace
