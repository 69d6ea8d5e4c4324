/*
 * Checks the conversion of UTF-16 file names to UTF-8 host names and back, where hostFileName
 * turns backslashes into slashes and malformed UTF-8 raises a Lang::Exception.
 */
#include "Lang/Platform/HostFileName.h"

#include "Lang/Exception.h"

#include <gtest/gtest.h>

namespace {

TEST(HostFileName, SeparatorsBecomeSlashesInUtf8)
{
    struct Case {
        Lang::StringUtf16 text;
        std::string host;
    };
    const Case cases[] = {
        {u"a\\b", "a/b"},
        {u"\\tmp/x\\", "/tmp/x/"},
        {u"C:\\x", "C:/x"},
        {u"", ""},
        {u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC"},
        {u"\U0001D400", "\xF0\x9D\x90\x80"},
        {u"ab\u00E9cd\\e\u007F\u0080", "ab\xC3\xA9" "cd/e\x7F\xC2\x80"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lang::Platform::hostFileName(c.text), c.host) << c.host;
    // Unlike hostFileName, hostText leaves backslashes alone and only changes the encoding.
    EXPECT_EQ(Lang::Platform::hostText(u"*\\?.\u00E9"), "*\\?.\xC3\xA9");
}

TEST(HostFileName, TextOfAHostName)
{
    EXPECT_EQ(Lang::Platform::hostNameText("/tmp/dir/"), u"/tmp/dir/");
    EXPECT_EQ(Lang::Platform::hostNameText("a/\xC3\xA9\xF0\x9D\x90\x80"), u"a/\u00E9\U0001D400");
}

TEST(HostFileName, RefusesMalformedUtf8)
{
    // In order: an impossible byte, a stray continuation byte, two overlong forms, a surrogate, a
    // value above 0x10FFFF, and a sequence cut by the end or by another byte.
    for (const char* bytes : {"\xFF", "a\x80", "\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                              "\xE2\x82", "\xE2\x82x"}) {
        try {
            Lang::Platform::hostNameText(bytes);
            ADD_FAILURE() << bytes;
        } catch (const Lang::Exception& e) {
            EXPECT_STREQ(e.what(), "Host file name is not valid UTF-8");
        }
    }
}

} // namespace
