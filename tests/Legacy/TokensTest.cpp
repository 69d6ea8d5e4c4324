#include "Legacy/Tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> fieldsOf(const char* delimiters, std::string text)
{
    std::vector<char*> tokens;
    splitTokens(delimiters, text.data(), tokens);
    return std::vector<std::string>(tokens.begin(), tokens.end());
}

TEST(SplitTokensTest, CutsAtRunsOfDelimitersAndYieldsNoEmptyField)
{
    using Fields = std::vector<std::string>;
    struct Case {
        const char* delimiters;
        std::string text;
        Fields fields;
    };
    const Case cases[] = {
        {"^", "1^\"a\"^3", {"1", "\"a\"", "3"}},
        {"^", "1^^2", {"1", "2"}},
        {"^", "^^1^2^^", {"1", "2"}},
        {"^", "^^^", {}},
        {"^", "", {}},
        {"", "1^2", {}},
        {" ,", "3, 4 ,,5", {"3", "4", "5"}},
        {"^", std::string("1^2\0^3", 6), {"1", "2"}}, // a zero byte ends the text
        {"^", "  a b ", {"  a b "}},
        {"^", "\xE9^\xFF^\x80", {"\xE9", "\xFF", "\x80"}}, // bytes above 0x7F are no delimiter
        {"\xA7", "a\xA7\xA7" "b", {"a", "b"}},                 // unless they are given as one
    };
    for (const Case& c : cases)
        EXPECT_EQ(fieldsOf(c.delimiters, c.text), c.fields) << c.text;

    std::vector<char*> tokens{nullptr};
    char text[] = "1^2";
    splitTokens(nullptr, text, tokens);
    splitTokens("^", nullptr, tokens);
    EXPECT_EQ(tokens.size(), 1u); // appends, and appends nothing here
}

TEST(UnquoteTextTest, GivesAbsentEmptyOrTheTextBetweenTheQuotes)
{
    struct Case {
        const char* token;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"\"abc\"", "abc"},
        {"\"abc\"   ", "abc"},      // blanks after the closing quote are dropped
        {"\"a b \"", "a b "},       // blanks inside stay
        {"\"\"", ""},
        {"\"\"  ", ""},
        {" \"abc\"", std::nullopt}, // a blank before the opening quote
        {"\"", std::nullopt},
        {"\" ", std::nullopt},
        {"abc", std::nullopt},
        {"\"abc", std::nullopt},
        {"\"abc\"\t", std::nullopt}, // only ' ' is trimmed
        {"\"say \"hi\"\"", "say \"hi\""}, // inner quotes are kept
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        std::string token = c.token;
        EXPECT_EQ(unquoteText(token.data()), c.text) << c.token;
    }
    EXPECT_EQ(unquoteText(nullptr), std::nullopt);

    std::string token = "\"x\"  ";
    unquoteText(token.data());
    EXPECT_STREQ(token.c_str(), "\"x\""); // trimmed in place
}

} // namespace
