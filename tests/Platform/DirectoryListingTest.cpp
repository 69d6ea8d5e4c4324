/*
 * Checks the wildcard matcher on its own, then lists real folders built in a scratch directory.
 * The fixture's helper runs a whole listing: open hands back the first name, next the following
 * ones until it returns false. A pattern that matches nothing makes open fail with ENOENT, so the
 * tests look at the error as well as the names.
 */
#include "Platform/DirectoryListing.h"

#include "Support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Platform::DirectoryListing;

TEST(MatchesPattern, FollowsWildcardsByteForByteAndCharacterForCharacter)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // In "abcabd" the star has to pass over the first "ab" and take "abc", so that "ab?" covers
    // "abd"; a matcher that settles on the first fit fails here. "a*a*a" needs three letters of
    // its own, so "aaa" fits with both stars empty and "aa" does not.
    const Case cases[] = {
        {"file.db", "file.db", true},
        {"file.db", "File.db", false}, // host names are case-sensitive
        {"file.db", "*", true},
        {"", "*", true},
        {"", "", true},
        {"a", "", false},
        {"file.db", "*.db", true},
        {"file.dbx", "*.db", false},
        {"a.b.db", "*.db", true},
        {"file.db", "f?le.*", true},
        {"fle.db", "f?le.*", false},
        {"f\xC3\xA9le", "f?le", true}, // '?' takes the whole two-byte sequence
        {"f\xE2\x82\xACle", "f?le", true},
        {"abcabd", "*ab?", true},
        {"aaa", "a*a*a", true},
        {"aa", "a*a*a", false},
        {"x", "**", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::matchesPattern(c.name, c.pattern), c.matches) << c.name << " / " << c.pattern;
}

class DirectoryListingTest : public ::testing::Test {
protected:
    std::vector<std::string> list(const std::string& pattern, int& error)
    {
        std::vector<std::string> names;
        std::string name;
        DirectoryListing listing;
        error = listing.open(dir.path().string(), pattern, name);
        if (error != 0)
            return names;
        // open has already put the first match in name, so it is stored before next is asked for
        // another.
        do
            names.push_back(name);
        while (listing.next(name));
        // Running out of names closes the listing without a call to close.
        EXPECT_FALSE(listing.isOpen());
        // The host gives names in no fixed order, so they are sorted before a comparison.
        std::sort(names.begin(), names.end());
        return names;
    }

    Testing::ScratchDirectory dir;
};

TEST_F(DirectoryListingTest, ListsTheMatchingNamesDotsIncluded)
{
    dir.write("a.db", "");
    dir.write("b.db", "");
    dir.write("c.txt", "");
    std::filesystem::create_directory(dir.path() / "d.db");
    // Starts at -1 so that the 0 expected below must come from open.
    int error = -1;
    EXPECT_EQ(list("*.db", error), (std::vector<std::string>{"a.db", "b.db", "d.db"}));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(list("*", error), (std::vector<std::string>{".", "..", "a.db", "b.db", "c.txt", "d.db"}));
    EXPECT_TRUE(list("*.none", error).empty());
    EXPECT_EQ(error, ENOENT);
}

TEST_F(DirectoryListingTest, ListsAFolderOfManyLongNamesEachOnce)
{
    // Far more entries than one read of the host's records holds.
    std::vector<std::string> expected = {".", ".."};
    for (int i = 0; i < 300; ++i) {
        // Names are 205 to 207 bytes long, below the usual limit of 255, and come to about 62,000
        // bytes in all.
        const std::string name = std::to_string(i) + std::string(200, 'n') + ".txt";
        dir.write(name, "");
        expected.push_back(name);
    }
    std::sort(expected.begin(), expected.end());
    int error = -1;
    EXPECT_EQ(list("*", error), expected);
    EXPECT_EQ(error, 0);
    // '.' sorts before the digits, so the first two entries are "." and "..", which "*.txt" does
    // not match.
    expected.erase(expected.begin(), expected.begin() + 2);
    EXPECT_EQ(list("*.txt", error), expected);
}

TEST_F(DirectoryListingTest, APlainNameIsLookedUpDirectly)
{
    dir.write("a.db", "");
    int error = -1;
    EXPECT_EQ(list("a.db", error), (std::vector<std::string>{"a.db"}));
    EXPECT_TRUE(list("A.db", error).empty());
    EXPECT_EQ(error, ENOENT);
    // An empty pattern finds nothing; it does not stand for the folder itself.
    EXPECT_TRUE(list("", error).empty());
    EXPECT_EQ(error, ENOENT);
}

TEST_F(DirectoryListingTest, AMissingDirectoryReportsTheHostError)
{
    DirectoryListing listing;
    std::string name;
    EXPECT_EQ(listing.open(dir.file("none"), "*", name), ENOENT);
    EXPECT_FALSE(listing.isOpen());
    // After a failed open, next just reports that there are no more names.
    EXPECT_FALSE(listing.next(name));
}

} // namespace
