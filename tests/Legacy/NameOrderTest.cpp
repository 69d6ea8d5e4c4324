#include "Legacy/NameOrder.h"

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(NameOrderTest, FoldsAsciiCaseAndComparesOtherBytesUnsigned)
{
    struct Case {
        const char* a;
        const char* b;
        bool less;
        bool equal;
    };
    const Case cases[] = {
        {"abc", "ABD", true, false},
        {"ABC", "abc", false, true},
        {"ab", "abc", true, false},
        {"", "a", true, false},
        {"Z", "a", false, false},
        {"_", "a", true, false},   // '_' (0x5F) lies before 'a' once 'A' folds away
        {"[", "a", true, false},   // so does '['
        {"a", "\xE9", true, false}, // bytes above 0x7F sort last
        {"\xC9", "\xE9", true, false}, // and are not folded
        {"Item0042b", "ITEM0042A", false, false}, // a shared prefix, then a fold
        {"item0042_", "item0042A", true, false},  // a shared prefix, then '_' before 'a'
        {"item0042", "item0042", false, true},
        {"aBc", "abD", true, false},              // equal bytes stop at a case difference
        {nullptr, "a", false, false},
        {"a", nullptr, false, false},
        {nullptr, nullptr, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lessNoCase(c.a, c.b), c.less) << (c.a ? c.a : "null") << " " << (c.b ? c.b : "null");
        EXPECT_EQ(equalNoCase(c.a, c.b), c.equal) << (c.a ? c.a : "null") << " " << (c.b ? c.b : "null");
    }
}

TEST(NameOrderTest, NamesThatDifferInCaseAreOneKey)
{
    std::map<Lang::String, int, NoCaseLess> names;
    names.emplace("Event", 1);
    names.emplace("EVENT", 2);
    names.emplace("event_b", 3);
    names.emplace("Eventa", 4);
    ASSERT_EQ(names.size(), 3u);
    auto it = names.begin();
    EXPECT_EQ((it++)->second, 1);
    EXPECT_EQ((it++)->second, 3); // "event_" before "eventa"
    EXPECT_EQ((it++)->second, 4);
}

} // namespace
