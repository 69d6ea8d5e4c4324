/*
 * Checks how a directory search picks its entries from a pattern and a path, against real files in
 * a scratch directory. Each test gets the same four entries from the fixture, builds an iterator
 * and either walks it to the end or looks at its current entry. Names are compared as sets, and
 * file sizes tell which file the information belongs to.
 */
#include "System/DirectoryIterator.h"

#include "Lang/Exception.h"
#include "Win32/Exception.h"

#include "Support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace {

using System::DirectoryIteratorImpl;
using System::Path;

class DirectoryIteratorTest : public ::testing::Test {
protected:
    DirectoryIteratorTest()
    {
        // The files hold 1, 2 and 3 bytes, so a size identifies its file. The directory sub.db
        // carries a database-like name to show that a pattern selects by name and does not leave
        // directories out.
        dir.write("a.db", "1");
        dir.write("b.db", "22");
        dir.write("c.txt", "333");
        std::filesystem::create_directory(dir.path() / "sub.db");
    }

    Path path(const std::string& name) const { return Path(dir.file(name)); }

    // The narrow file names of the entries an iterator walks.
    static std::set<std::string> walk(DirectoryIteratorImpl& iterator)
    {
        // A set makes the comparison independent of the order in which the host lists entries; it
        // would also hide an entry that was delivered twice.
        std::set<std::string> names;
        for (; iterator.hasEntry(); iterator.next())
            names.insert(iterator.getEntryPath().getFileName().toString());
        iterator.next(); // past the end: nothing happens
        EXPECT_FALSE(iterator.hasEntry());
        return names;
    }

    Testing::ScratchDirectory dir;
};

TEST_F(DirectoryIteratorTest, WalksTheMatchingEntriesWithoutDotAndDotDot)
{
    const Path directory(dir.path().string());
    DirectoryIteratorImpl databases(u"*.db", directory);
    EXPECT_EQ(walk(databases), (std::set<std::string>{"a.db", "b.db", "sub.db"}));
    DirectoryIteratorImpl all(u"*", directory);
    EXPECT_EQ(walk(all), (std::set<std::string>{"a.db", "b.db", "c.txt", "sub.db"}));
    DirectoryIteratorImpl one(u"?.txt", directory);
    EXPECT_EQ(walk(one), (std::set<std::string>{"c.txt"}));
}

TEST_F(DirectoryIteratorTest, ASearchThatFindsNothingHasNoEntry)
{
    // A search without a match is no error: construction succeeds, and next() may be called
    // although there is no entry.
    DirectoryIteratorImpl none(u"*.none", Path(dir.path().string()));
    EXPECT_FALSE(none.hasEntry());
    none.next();
    EXPECT_FALSE(none.hasEntry());
    DirectoryIteratorImpl empty(u"", Path());
    EXPECT_FALSE(empty.hasEntry());
}

TEST_F(DirectoryIteratorTest, AFilePathWithAnEmptyPatternFindsExactlyThatFile)
{
    DirectoryIteratorImpl iterator(u"", path("b.db"));
    ASSERT_TRUE(iterator.hasEntry());
    // The entry path must be the whole path of the file, not just its name; compare gives 0 for
    // equal paths.
    EXPECT_EQ(Path::compare(iterator.getEntryPath(), path("b.db")), 0);
    EXPECT_EQ(iterator.getFileInfo().fileSize(), 2u);
    iterator.next();
    EXPECT_FALSE(iterator.hasEntry());
}

TEST_F(DirectoryIteratorTest, AFilePathPutsItsNameBeforeThePattern)
{
    dir.write("b.db.old", "4444");
    DirectoryIteratorImpl iterator(u"*", path("b.db")); // searches "b.db*" in the file's directory
    EXPECT_EQ(walk(iterator), (std::set<std::string>{"b.db", "b.db.old"}));
    // The name and the pattern join to "b.db.old", which has no wildcard; its 4 bytes tell it from
    // the 2 bytes of b.db.
    DirectoryIteratorImpl old(u".old", path("b.db"));
    ASSERT_TRUE(old.hasEntry());
    EXPECT_EQ(old.getFileInfo().fileSize(), 4u);
}

TEST_F(DirectoryIteratorTest, ADirectoryWithAnEmptyPatternFindsTheDirectoryItself)
{
    // The path names a directory, but with no pattern its contents are not searched: the one entry
    // checked is sub.db itself.
    DirectoryIteratorImpl iterator(u"", path("sub.db"));
    ASSERT_TRUE(iterator.hasEntry());
    EXPECT_EQ(Path::compare(iterator.getEntryPath(), path("sub.db")), 0);
    EXPECT_TRUE(iterator.getFileInfo().isDirectory());
}

TEST_F(DirectoryIteratorTest, FileInformationFollowsTheCurrentEntry)
{
    DirectoryIteratorImpl iterator(u"*.txt", Path(dir.path().string()));
    ASSERT_TRUE(iterator.hasEntry());
    const Platform::FileInformation& info = iterator.getFileInfo();
    EXPECT_EQ(info.fileSize(), 3u);
    EXPECT_FALSE(info.isDirectory());
    // The file grows from 3 to 4 bytes after its information was first asked for, so a second read
    // of the host would show 4.
    dir.write("c.txt", "4444");
    EXPECT_EQ(iterator.getFileInfo().fileSize(), 3u); // kept until the entry changes

    // An entry that vanished cannot be opened.
    DirectoryIteratorImpl gone(u"a.db", Path(dir.path().string()));
    // The file is still there when the iterator is built and goes before the first getFileInfo
    // call, so the failure shows that the information is fetched on request and not by the
    // constructor.
    std::filesystem::remove(dir.path() / "a.db");
    EXPECT_THROW(gone.getFileInfo(), Win32::Exception);
}

TEST_F(DirectoryIteratorTest, AMissingDirectoryIsRefused)
{
    const Path missing = path("missing");
    try {
        DirectoryIteratorImpl iterator(u"*", missing);
        // Reached only when the constructor accepts the missing directory; FAIL also leaves the
        // test.
        FAIL() << "nothing thrown";
    } catch (const Lang::Exception& e) {
        EXPECT_EQ(std::string(e.what()), missing.toString() + " is not a directory!");
        EXPECT_TRUE(std::string(e.location()).ends_with(" : System::DirectoryIteratorImpl::DirectoryIteratorImpl"));
    }
}

TEST_F(DirectoryIteratorTest, IsOwnedThroughTheHeap)
{
    auto iterator = std::make_unique<DirectoryIteratorImpl>(u"*.db", Path(dir.path().string()));
    EXPECT_TRUE(iterator->hasEntry());
    iterator.reset(); // the open search is closed with it
}

} // namespace
