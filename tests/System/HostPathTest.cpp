/*
 * Checks the conversion between the system's backslash paths in UTF-16 and the host's
 * slash-separated names in UTF-8, in both directions. hostFileName() turns a Path into a host name
 * and systemPath() does the reverse. A path made by systemPath() also remembers that segments such
 * as "..x" are plain names, and paths derived from it must keep that reading.
 */
#include "System/HostPath.h"

#include <gtest/gtest.h>

namespace {

TEST(HostPath, JoinsSegmentsWithSlashesInUtf8)
{
    struct Case {
        Lang::StringUtf16 path;
        std::string host;
    };
    // A trailing separator is dropped unless it is the whole path. The last case is a surrogate
    // pair in UTF-16 and must become one four-byte UTF-8 sequence, not two of three bytes.
    const Case cases[] = {
        {u"a\\b", "a/b"},
        {u"/tmp/x/", "/tmp/x"},
        {u"\\", "/"},
        {u"..\\x", "../x"},
        {u"", ""},
        {u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC"},
        {u"\U0001D400", "\xF0\x9D\x90\x80"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(System::hostFileName(System::Path(c.path)), c.host) << c.host;
}

TEST(HostPath, RefusesDriveAndNetworkRoots)
{
    for (const char16_t* text : {u"C:\\x", u"\\\\srv\\share\\x"}) {
        try {
            System::hostFileName(System::Path(text));
            ADD_FAILURE();
        } catch (const System::Path::Exception& e) {
            const std::string what = e.what();
            // The message ends with the path itself, so the comparison stops at the marker before
            // it. Without the marker, find gives npos and the whole text is compared.
            EXPECT_EQ(what.substr(0, what.find(": in path string ")),
                      "Drive and network roots do not exist on this host");
        }
    }
}

TEST(HostPath, SystemPathOfAHostName)
{
    EXPECT_EQ(System::systemPath("/tmp/dir/").str(), u"\\tmp\\dir");
    // A leading slash names no drive, so the root is that of the current drive.
    EXPECT_EQ(System::systemPath("/tmp/dir/").rootKind(), System::Path::CurrentDrive);
    EXPECT_EQ(System::systemPath("a/\xC3\xA9\xF0\x9D\x90\x80").str(), u"a\\\u00E9\U0001D400");
    const std::string name = "/tmp/\xE2\x82\xAC/x";
    EXPECT_EQ(System::hostFileName(System::systemPath(name)), name);
    try {
        // The byte FF cannot occur in UTF-8.
        System::systemPath("\xFF");
        ADD_FAILURE();
    } catch (const Lang::Exception& e) {
        EXPECT_STREQ(e.what(), "Host file name is not valid UTF-8");
    }
}

// A host name's segments of dots and more are names; "." and ".." keep their
// meaning, and every path made from such a path reads its segments alike.
TEST(HostPath, SegmentsOfDotsAndMoreAreNames)
{
    struct Case {
        const char* host;
        Lang::StringUtf16 text;
    };
    // "." is dropped and ".." cancels the name before it, so "..legacy/./x/../y" loses x and
    // "a/.." ends up empty. In "../x" there is nothing to cancel, so the ".." stays.
    const Case cases[] = {
        {"..x.db", u"..x.db"},
        {"sub/..x.db", u"sub\\..x.db"},
        {"...db", u"...db"},
        {"...", u"..."},
        {"a/..../b", u"a\\....\\b"},
        {"..legacy/./x/../y", u"..legacy\\y"},
        {"a/..", u""},
        {"../x", u"..\\x"},
    };
    for (const Case& c : cases) {
        const System::Path path = System::systemPath(c.host);
        EXPECT_EQ(path.str(), c.text) << c.host;
        EXPECT_EQ(path.dotNames(), System::Path::DotNames::Plain) << c.host;
    }

    const System::Path legacy = System::systemPath("..legacy/..in");
    EXPECT_EQ(legacy.getParent().str(), u"..legacy");
    EXPECT_EQ(legacy.getFileName().str(), u"..in");
    EXPECT_EQ(System::systemPath("...x.db").getStem().str(), u"...x");
    // The appended String would be refused as a path of its own; it is accepted here because the
    // left side already reads dots as names.
    EXPECT_EQ(System::Path::join(legacy, Lang::String("..LogItem.txt")).str(), u"..legacy\\..in\\..LogItem.txt");
    // The reading also carries over when just the right side has it.
    EXPECT_EQ(System::Path::join(System::Path(u"dir"), System::systemPath("..x")).str(), u"dir\\..x");
    System::Path output = System::systemPath("..x.bin");
    output.setExtension(System::Path(u"db"));
    EXPECT_EQ(System::hostFileName(output), "..x.db");

    // What a path cannot hold stays refused.
    for (const char* host : {"a:b.db", "sub/a*b?.db", "x<y>.db", "pipe|.db"})
        EXPECT_THROW(System::systemPath(host), System::Path::Exception) << host;
    // The system's own texts keep refusing such segments.
    EXPECT_THROW(System::Path(u"..x.db"), System::Path::Exception);
    // Neither side comes from a host name here, so the strict reading applies.
    EXPECT_THROW(System::Path::join(System::Path(u"dir"), Lang::String("..x")), System::Path::Exception);
}

} // namespace
