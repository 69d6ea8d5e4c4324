// What another user plants beside an output while a run stages it: links,
// pipes, a directory of the private directory's name, a lock on it, the
// private directory swapped for a link. The run refuses or fails; it never
// writes, reads or removes anything outside the output's folder and its
// own private directory.

#include "FilePublish/StagedOutput.h"

#include "FilePublish/FolderSnapshot.h"
#include "FilePublish/StagedPair.h"
#include "FilePublish/StagingDirectory.h"
#include "Platform/DirectoryHandle.h"
#include "Platform/FileHandle.h"
#include "Support/ChildProcess.h"
#include "Support/ScratchDirectory.h"
#include "System/HostPath.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Testing::StagedPair;
using Testing::snapshot;

std::set<std::string> namesIn(const fs::path& directory)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

void write(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Makes the staged pair as the database would, through the staged folder.
void writeStaged(const FilePublish::StagedOutput& staged)
{
    for (const char* name : {"out.bin", "out.db"}) {
        Platform::OpenOptions options;
        options.write = true;
        options.create = Platform::OpenOptions::Create::exclusive;
        Platform::FileHandle file;
        ASSERT_EQ(file.open(staged.stagedFolder(), name, options), 0) << name;
        std::size_t wrote = 0;
        const std::string bytes = std::string("new ") + name;
        ASSERT_EQ(file.write(bytes.data(), bytes.size(), wrote), 0);
    }
}

class HostileEntries : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The neighbour may enter the scratch folder, not the victim's.
        fs::permissions(m_scratch.path(), fs::perms(0755));
        fs::create_directories(m_victim);
        write(m_victim / "out.bin", "victim's main");
        write(m_victim / "out.db", "victim's companion");
        fs::permissions(m_victim, fs::perms(0700));
        fs::create_directories(m_shared);
        fs::permissions(m_shared, fs::perms(01777));
    }

    // Runs what the neighbour does: as the unprivileged user where the host
    // allows it, else as the test's own user.
    void asNeighbour(const std::function<void()>& plant) const
    {
        const Testing::ChildResult child = Testing::runInChild(
            m_scratch.path(),
            [&] {
                plant();
                return 0;
            },
            Testing::canRunUnprivileged());
        ASSERT_EQ(child.status, 0) << child.errors;
    }

    System::Path output() const { return System::systemPath((m_shared / "out.bin").string()); }
    std::string privateName() const { return FilePublish::directoryName(::geteuid(), "out.bin"); }

    Testing::ScratchDirectory m_scratch;
    const fs::path m_victim = m_scratch.path() / "victim";
    const fs::path m_shared = m_scratch.path() / "shared";
};

// Names planted at the output's own names: before the staging they are
// refused, after it the publish fails and leaves them.
TEST_F(HostileEntries, PlantedNamesAreNeitherFollowedNorReplaced)
{
    struct Row {
        const char* name;
        std::function<void(const fs::path& shared)> plant;
    };
    const Row rows[] = {
        {"links into the victim's folder",
         [](const fs::path& shared) {
             fs::create_symlink("../victim/out.bin", shared / "out.bin");
             fs::create_symlink("../victim/out.db", shared / "out.db");
         }},
        {"named pipes",
         [](const fs::path& shared) {
             ::mkfifo((shared / "out.bin").c_str(), 0666);
             ::mkfifo((shared / "out.db").c_str(), 0666);
         }},
    };
    for (const Row& row : rows) {
        for (const bool beforeStaging : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (beforeStaging ? ", before the staging" : ", once staged"));
            fs::remove_all(m_shared);
            fs::create_directories(m_shared);
            fs::permissions(m_shared, fs::perms(01777));
            const auto victim = snapshot(m_victim);
            if (beforeStaging) {
                asNeighbour([&] { row.plant(m_shared); });
                try {
                    StagedPair staged(output());
                    ADD_FAILURE() << "staged";
                } catch (const FilePublish::StagingRefused& e) {
                    EXPECT_EQ(std::string(e.what()), "The output \"" + (m_shared / "out.bin").string() +
                                                         "\" cannot be staged: \"" + (m_shared / "out.bin").string() +
                                                         "\" is not a regular file.");
                }
            } else {
                StagedPair staged(output());
                staged.copyOutput();
                writeStaged(staged);
                asNeighbour([&] { row.plant(m_shared); });
                try {
                    staged.publish();
                    ADD_FAILURE() << "published";
                } catch (const FilePublish::StagingRefused& e) {
                    EXPECT_EQ(std::string(e.what()), "The output \"" + (m_shared / "out.bin").string() +
                                                         "\" was changed by another run or process while this run "
                                                         "wrote it.");
                }
            }
            EXPECT_EQ(snapshot(m_victim), victim);
            EXPECT_EQ(namesIn(m_shared), (std::set<std::string>{"out.bin", "out.db"}));
            EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(m_shared / "out.bin")));
        }
    }
}

// The private directory renamed away and replaced by a link once it is
// made: the run keeps working in the directory it made, by its
// descriptors, and the files the link leads to stay as they were.
TEST_F(HostileEntries, APrivateDirectorySwappedForALinkIsNotFollowed)
{
    const fs::path owned = m_scratch.path() / "owned";
    fs::create_directories(owned);
    Testing::giveToUnprivileged(owned);
    const auto victim = snapshot(m_victim);
    {
        StagedPair staged(System::systemPath((owned / "out.bin").string()));
        const std::string name = privateName();
        asNeighbour([&] {
            fs::rename(owned / name, owned / "away");
            fs::create_directories(owned / "evil");
            fs::create_directory_symlink("../../victim", owned / "evil/new");
            fs::create_directory_symlink("evil", owned / name);
        });
        writeStaged(staged);
        staged.publish();
    }
    EXPECT_EQ(snapshot(m_victim), victim);
    std::ifstream in(owned / "out.bin", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "new out.bin");
    EXPECT_TRUE(fs::is_symlink(owned / privateName()));
}

// A directory another user made at the private directory's name, empty or
// locked by that user, makes the run refuse, naming its owner; it never
// says that another run is writing the output.
TEST_F(HostileEntries, AnotherUsersDirectoryAtThePrivateNameIsNamedAsTheirs)
{
    if (::geteuid() != 0 || !Testing::canRunUnprivileged())
        GTEST_SKIP() << "needs root and a second user";
    const std::string name = privateName();
    const std::string refusal = "The output \"" + (m_shared / "out.bin").string() + "\" cannot be staged: \"" +
                                (m_shared / name).string() + "\" belongs to the user of id " +
                                std::to_string(Testing::unprivilegedUser) +
                                ", not to this run's user; only that user or root can remove it.";
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        fs::remove_all(m_shared);
        fs::create_directories(m_shared);
        fs::permissions(m_shared, fs::perms(01777));
        const fs::path ready = m_shared / "ready";
        fs::remove(ready);
        std::cout.flush();
        const pid_t holder = ::fork();
        ASSERT_GE(holder, 0);
        if (holder == 0) {
            if (::setgid(Testing::unprivilegedGroup) != 0 || ::setuid(Testing::unprivilegedUser) != 0)
                ::_exit(2);
            ::mkdir((m_shared / name).c_str(), 0777);
            const int fd = ::open((m_shared / name).c_str(), O_RDONLY | O_DIRECTORY);
            if (locked && (fd < 0 || ::flock(fd, LOCK_EX) != 0))
                ::_exit(3);
            ::close(::open(ready.c_str(), O_CREAT | O_WRONLY, 0666));
            for (;;)
                ::pause();
        }
        // A holder that could not get ready has ended.
        int status = 0;
        while (!fs::exists(ready) && ::waitpid(holder, &status, WNOHANG) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(fs::exists(ready)) << "the holder ended with " << status;
        try {
            StagedPair staged(output());
            ADD_FAILURE() << "staged";
        } catch (const FilePublish::StagingRefused& e) {
            EXPECT_EQ(std::string(e.what()), refusal);
        }
        ::kill(holder, SIGKILL);
        ::waitpid(holder, &status, 0);
        fs::remove(ready);
        EXPECT_TRUE(fs::is_directory(m_shared / name));
        EXPECT_TRUE(fs::is_empty(m_shared / name));
        EXPECT_EQ(namesIn(m_shared), (std::set<std::string>{name}));
    }
}

// The change of the disk at which planted() puts another file at the
// output's main name, counted from 1.
int plantAtChange = 0;
int changesMade = 0;
std::function<void()> planted;

void plantAtTheChange()
{
    if (++changesMade == plantAtChange && planted)
        planted();
}

// A file put at the output's name (free, or over the old main file) at
// each change the staging makes before it holds the output (its directory,
// the folder's sync, its mark, "new/"): the staging compares what it holds
// with what the names held before it made anything, and refuses; the
// other file stays and nothing of the staging is left.
TEST_F(HostileEntries, AFilePutAtANameWhileTheStagingIsMadeIsNeverTaken)
{
    for (const bool present : {false, true})
        for (int change = 1; change <= 6; ++change) {
            SCOPED_TRACE(std::string(present ? "over the old file" : "at a free name") + ", change " +
                         std::to_string(change));
            for (const auto& entry : fs::directory_iterator(m_shared))
                fs::remove_all(entry.path());
            if (present) {
                write(m_shared / "out.bin", "old main");
                write(m_shared / "out.db", "old companion");
            }
            planted = [&] {
                write(m_shared / "theirs", "theirs");
                fs::rename(m_shared / "theirs", m_shared / "out.bin");
            };
            plantAtChange = change;
            changesMade = 0;
            Platform::setChangeHook(plantAtTheChange);
            try {
                StagedPair staged(output());
                ADD_FAILURE() << "staged";
            } catch (const FilePublish::StagingRefused& e) {
                EXPECT_EQ(std::string(e.what()), "The output \"" + (m_shared / "out.bin").string() +
                                                     "\" was changed by another run or process while this run "
                                                     "wrote it.");
            }
            Platform::setChangeHook(nullptr);
            const std::set<std::string> left =
                present ? std::set<std::string>{"out.bin", "out.db"} : std::set<std::string>{"out.bin"};
            EXPECT_EQ(namesIn(m_shared), left);
            std::ifstream in(m_shared / "out.bin", std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "theirs");
        }
    planted = nullptr;
}

} // namespace
