#include "Text/StringBuilder.h"

#include "Lang/Varchar.h"
#include "System/Path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StringBuilder, AppendsChainedValues)
{
    const Lang::String text = Text::StringBuilder("Table ")(std::string("tblLogs"))(" has ")(12)(" rows")('.');
    EXPECT_EQ(text, "Table tblLogs has 12 rows.");
}

TEST(StringBuilder, StartsEmptyAndTranslatesLineEnds)
{
    Text::StringBuilder builder;
    EXPECT_EQ(static_cast<Lang::String>(builder), "");
    builder("a\nb\r");
    EXPECT_EQ(static_cast<Lang::String>(builder), "a\r\nb");
}

TEST(StringBuilder, TextEndsAtTheFirstZero)
{
    Text::StringBuilder builder(std::string("ab\0cd", 5));
    builder("ef");
    EXPECT_EQ(static_cast<Lang::String>(builder), "ab");
}

TEST(StringBuilder, PathAppendsItsNarrowForm)
{
    const System::Path path(u"C:\\dir\\\u4E2D\u20AC.txt");
    const Lang::String text = Text::StringBuilder("Open ")(path)('.');
    EXPECT_EQ(text, "Open C:\\dir\\&#x4E2D;\x80.txt.");
}

TEST(StringBuilder, NameFieldAppendsItsBytes)
{
    Lang::Varchar<32, Lang::Platform::Utf8> name;
    name.assign("caf\xE9");
    const Lang::String text = Text::StringBuilder("[")(name)("]");
    EXPECT_EQ(text, "[caf\xC3\xA9]");

    Lang::Varchar<4, Lang::Platform::Utf8> full;
    full.assign("abcd");
    EXPECT_EQ(static_cast<Lang::String>(Text::StringBuilder()(full)), "abcd");
}

} // namespace
