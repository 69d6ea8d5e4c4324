/*
 * Checks that new output files are built in a staging directory next to their destination and
 * reach it only through publish. A test creates old files in a scratch directory, constructs a
 * StagedOutput for one name, writes into the staged path, then publishes, discards or lets the
 * object go out of scope. It then compares file contents and the full directory listing, so
 * leftover staging shows up as an extra name. Inner scopes matter: the destructor has to run
 * before the checks that follow them.
 */
#include "ImportVelkDb/StagedOutput.h"

#include "Lang/ErrnoException.h"
#include "Rc/Heap.h"
#include "Support/ScratchDirectory.h"
#include "System/HostPath.h"
#include "Win32/Exception.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using ImportVelkDb::StagedOutput;

class StagedOutputTest : public ::testing::Test {
protected:
    // Takes a name relative to the scratch directory. StagedOutput works with System::Path, so
    // host() converts back wherever the standard library or stat needs a native name.
    System::Path path(const std::string& name) const { return System::systemPath(m_scratch.file(name)); }
    static std::string host(const System::Path& path) { return System::hostFileName(path); }

    // The names in the scratch directory.
    std::set<std::string> entries() const
    {
        // The iterator also returns names that start with a dot, so a staging directory such as
        // ".out.db.…" is counted.
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_scratch.path()))
            names.insert(entry.path().filename().string());
        return names;
    }

    void writeHost(const System::Path& at, const std::string& bytes) const
    {
        // The temporary stream truncates an existing file and closes at the end of this statement,
        // so the bytes are written out before a later publish moves the file.
        std::ofstream(host(at), std::ios::binary) << bytes;
    }

    Testing::ScratchDirectory m_scratch;
};

TEST_F(StagedOutputTest, StagesInAPrivateDirectoryBesideTheOutput)
{
    StagedOutput staged(path("out.db"));
    EXPECT_TRUE(staged.isStaged());
    const fs::path directory = host(staged.directory());
    EXPECT_EQ(directory.parent_path(), m_scratch.path());
    const std::string name = directory.filename().string();
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test.
    EXPECT_EQ(name.rfind(".out.db.", 0), 0u) << name;
    EXPECT_GT(name.size(), std::string(".out.db.").size());
    struct stat info {};
    ASSERT_EQ(::stat(directory.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask keeps the set-id and sticky bits as well, so exactly owner-only access passes.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(fs::path(host(staged.path())), directory / "out.db");
    EXPECT_TRUE(fs::is_empty(directory));

    // Every staging has a name of its own.
    StagedOutput other(path("other.db"));
    StagedOutput third(path("third.db"));
    EXPECT_NE(host(other.directory()), host(third.directory()));
}

TEST_F(StagedOutputTest, PublishMovesTheCompanionAndTheMainFileOverTheOutput)
{
    m_scratch.write("out.bin", "old main");
    m_scratch.write("out.db", "old companion");
    StagedOutput staged(path("out.bin"));
    writeHost(staged.path(), "new main");
    // The companion has the main file's stem with the extension db: out.bin is paired with out.db,
    // in the same staging directory.
    writeHost(System::Path::join(staged.directory(), Lang::String("out.db")), "new companion");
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

TEST_F(StagedOutputTest, PublishMakesOrReplacesAnOutputThatIsItsOwnCompanion)
{
    // The pass without an old file must come first, because each pass leaves out.db behind.
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing);
        if (existing)
            m_scratch.write("out.db", "old");
        StagedOutput staged(path("out.db"));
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
        StagedOutput staged(path("out.bin"));
        staged.copyOutput();
        // read() takes a name below the scratch directory, so the staging directory's own name is
        // put in front of the file.
        EXPECT_EQ(m_scratch.read((fs::path(host(staged.directory())).filename() / "out.bin").string()), "old main");
        EXPECT_EQ(m_scratch.read((fs::path(host(staged.directory())).filename() / "out.db").string()), "old companion");
        EXPECT_THROW(StagedOutput second(path("out.bin")), Lang::ErrnoException);

        writeHost(staged.path(), "changed main");
        staged.publish();
    }
    EXPECT_EQ(m_scratch.read("out.bin"), "changed main");
    EXPECT_EQ(m_scratch.read("out.db"), "old companion"); // the copy went back unchanged
    EXPECT_EQ(entries(), (std::set<std::string>{"out.bin", "out.db"}));

    // Discarded, the copies go and the output stays.
    {
        StagedOutput staged(path("out.bin"));
        staged.copyOutput();
        // This changes only the staged copy. Without a publish it disappears at the end of the
        // scope.
        writeHost(staged.path(), "lost");
    }
    EXPECT_EQ(m_scratch.read("out.bin"), "changed main");
    EXPECT_EQ(entries(), (std::set<std::string>{"out.bin", "out.db"}));
}

TEST_F(StagedOutputTest, CopyOutputCopiesNothingWithoutAnOutput)
{
    // A companion left without its main file belongs to no database.
    m_scratch.write("out.db", "stale companion");
    StagedOutput staged(path("out.bin"));
    staged.copyOutput();
    EXPECT_TRUE(fs::is_empty(host(staged.directory())));
    staged.discard();
    EXPECT_EQ(m_scratch.read("out.db"), "stale companion");
}

TEST_F(StagedOutputTest, DiscardAndTheDestructorLeaveTheOutputAsItWas)
{
    // The first pass discards explicitly, the second relies on the destructor alone. Both files
    // are rewritten at the top so each pass starts from the same state.
    for (const bool explicitly : {true, false}) {
        SCOPED_TRACE(explicitly);
        m_scratch.write("out.bin", "old main");
        m_scratch.write("out.db", "old companion");
        {
            StagedOutput staged(path("out.bin"));
            writeHost(staged.path(), "new main");
            writeHost(System::Path::join(staged.directory(), Lang::String("out.db")), "new companion");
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
        StagedOutput staged(path("out.bin"));
        EXPECT_THROW(StagedOutput second(path("out.bin")), Lang::ErrnoException);
        const auto holder = Rc::Heap<System::Io::File>::create();
        // A plain file open is refused as well, so the lock holds against openers that know
        // nothing of StagedOutput.
        EXPECT_THROW(holder->open(path("out.db"), 3, 1, 0), Lang::ErrnoException); // the companion too
        // The refused second staging left nothing behind.
        EXPECT_EQ(entries().size(), 3u);

        writeHost(staged.path(), "new main");
        staged.publish();
        // Publishing releases the lock while staged is still alive, so the same output can be
        // staged again. This one is never published, so "new main" survives it.
        StagedOutput next(path("out.bin"));
        EXPECT_TRUE(next.isStaged());
    }
    EXPECT_EQ(m_scratch.read("out.bin"), "new main");
    EXPECT_EQ(entries(), (std::set<std::string>{"out.bin", "out.db"}));
}

TEST_F(StagedOutputTest, FailuresLeaveNothingBehind)
{
    // No directory to stage in.
    EXPECT_THROW(StagedOutput(path("missing/out.db")), Win32::Exception);
    EXPECT_TRUE(entries().empty());

    // An output that is a directory cannot be replaced; the staging goes.
    fs::create_directory(m_scratch.path() / "out.db");
    {
        StagedOutput staged(path("out.db"));
        writeHost(staged.path(), "new");
        // A try block instead of EXPECT_THROW gives access to the exception's error code.
        try {
            staged.publish();
            ADD_FAILURE() << "published";
        } catch (const Win32::Exception& e) {
            EXPECT_NE(e.errorCode(), 0u);
        }
        // A failed publish keeps the staging, and the destructor removes it at the closing brace,
        // before the listing is checked.
        EXPECT_TRUE(staged.isStaged());
    }
    EXPECT_EQ(entries(), (std::set<std::string>{"out.db"}));
    EXPECT_TRUE(fs::is_directory(m_scratch.path() / "out.db"));
}

} // namespace
