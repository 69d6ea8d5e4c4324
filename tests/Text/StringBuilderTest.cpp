/*
 * Checks the text a StringBuilder gathers through chained calls with texts, numbers and
 * characters, and how it treats line ends and embedded zeros.
 */
#include "Text/StringBuilder.h"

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
    // The length 5 keeps the zero inside the std::string; the literal alone would stop at "ab".
    Text::StringBuilder builder(std::string("ab\0cd", 5));
    builder("ef");
    EXPECT_EQ(static_cast<Lang::String>(builder), "ab");
}

} // namespace
