/*
 * Checks how separated text is split into an IdList, which keeps order and repeats, and an IdSet,
 * which sorts and drops repeats. The return value counts tokens that were not usable as ids.
 */
#include "Legacy/IdLists.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(IdListsTest, SplitDropsQuotesAndTokensThatAreNoNumbers)
{
    struct Case {
        const char* text;
        IdList list;
        IdSet set;
        std::size_t listDropped;
        std::size_t setDropped;
    };
    // The two differ in range: the list refuses -1 and takes 4294967295, the set the reverse,
    // though it reads 0xFFFFFFFF as -1. A leading 0x means hexadecimal and a leading 0 octal, so
    // 010 is 8. Empty tokens are skipped uncounted.
    const Case cases[] = {
        {"\"3,x,3\"", {3, 3}, {3}, 1, 1},
        {"3,x,3", {3, 3}, {3}, 1, 1},
        {"\"10,-1,2\"", {10, 2}, {-1, 2, 10}, 1, 0},
        {"\"\"", {}, {}, 0, 0},
        {"\"", {}, {}, 0, 0},
        {"0x10,010,8", {16, 8, 8}, {8, 16}, 0, 0},
        {"4294967295", {4294967295u}, {}, 0, 1},
        {"0xFFFFFFFF", {4294967295u}, {-1}, 0, 0},
        {"1,,2,", {1, 2}, {1, 2}, 0, 0},
        {"\"1 , 2\"", {1, 2}, {1, 2}, 0, 0}, // white space around a number is no fault
        {"5\"\"", {}, {}, 1, 1},      // only one trailing quote goes
    };
    for (const Case& c : cases) {
        // Each split gets its own copy, so changes to one buffer cannot reach the other.
        std::string forList = c.text;
        std::string forSet = c.text;
        // The 77 must be gone afterwards, even when no token is accepted.
        IdList list{77};
        IdSet set{77};
        EXPECT_EQ(splitIdList(",", forList.data(), list, true), c.listDropped) << c.text;
        EXPECT_EQ(splitIdSet(",", forSet.data(), set, true), c.setDropped) << c.text;
        EXPECT_EQ(list, c.list) << c.text;
        EXPECT_EQ(set, c.set) << c.text;
    }
}

TEST(IdListsTest, ClearFirstDecidesWhetherEarlierIdsStay)
{
    std::string text = "2,1";
    IdList list{9};
    splitIdList(",", text.data(), list, false);
    EXPECT_EQ(list, (IdList{9, 2, 1}));

    text = "2,1";
    IdSet set{9};
    splitIdSet(",", text.data(), set, false);
    EXPECT_EQ(set, (IdSet{1, 2, 9}));

    // No text at all changes nothing, clearFirst or not.
    std::string empty;
    EXPECT_EQ(splitIdList(",", empty.data(), list, true), 0u);
    EXPECT_EQ(splitIdSet(",", nullptr, set, true), 0u);
    EXPECT_EQ(list, (IdList{9, 2, 1}));
    EXPECT_EQ(set, (IdSet{1, 2, 9}));

    // The doubled space makes an empty token, which adds no id.
    text = "12  7";
    splitIdList(" ", text.data(), list, true);
    EXPECT_EQ(list, (IdList{12, 7}));
}

} // namespace
