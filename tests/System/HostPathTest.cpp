#include "System/HostPath.h"

#include <gtest/gtest.h>

namespace {

TEST(HostPath, JoinsSegmentsWithSlashesInUtf8)
{
    struct Case {
        Lang::StringUtf16 path;
        std::string host;
    };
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
            EXPECT_EQ(what.substr(0, what.find(": in path string ")),
                      "Drive and network roots do not exist on this host");
        }
    }
}

TEST(HostPath, SystemPathOfAHostName)
{
    EXPECT_EQ(System::systemPath("/tmp/dir/").str(), u"\\tmp\\dir");
    EXPECT_EQ(System::systemPath("/tmp/dir/").rootKind(), System::Path::CurrentDrive);
    EXPECT_EQ(System::systemPath("a/\xC3\xA9\xF0\x9D\x90\x80").str(), u"a\\\u00E9\U0001D400");
    const std::string name = "/tmp/\xE2\x82\xAC/x";
    EXPECT_EQ(System::hostFileName(System::systemPath(name)), name);
    try {
        System::systemPath("\xFF");
        ADD_FAILURE();
    } catch (const Lang::Exception& e) {
        EXPECT_STREQ(e.what(), "Host file name is not valid UTF-8");
    }
}

} // namespace
