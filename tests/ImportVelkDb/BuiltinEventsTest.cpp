/*
 * Checks the built-in event table from two sides: the lookup that says whether an id is known, and
 * the map from ids to names. Both are held against one list of id runs, so a change to the table's
 * ids needs the same change in knownRuns and in the two totals of 1706.
 */
#include "ImportVelkDb/BuiltinEvents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

using ImportVelkDb::getBuiltinEventNames;
using ImportVelkDb::isKnownEvent;

// Both ends belong to the run. Neighbouring runs need an unknown id between them, such as 1070
// between 1069 and 1071, because the test probes just outside each end.
struct IdRun {
    std::uint32_t first;
    std::uint32_t last;
};

const IdRun knownRuns[] = {
    {0, 0},       {256, 1069},  {1071, 1150}, {1156, 1359}, {1375, 1398}, {1402, 1887},
    {1924, 1925}, {1930, 1934}, {1953, 1954}, {1995, 1995}, {2040, 2041}, {2049, 2111},
    {2141, 2142}, {2150, 2150}, {2152, 2152}, {2158, 2164}, {2167, 2167}, {2176, 2177},
    {2201, 2201}, {2228, 2228}, {2239, 2242}, {2259, 2259}, {2475, 2475},
};

TEST(BuiltinEvents, KnowsExactlyTheListedIds)
{
    // 0x10000 and 0x10100 have the low 16 bits of the known ids 0 and 256, so a lookup that cut
    // ids to 16 bits would fail here.
    const struct {
        std::uint32_t id;
        bool known;
    } cases[] = {
        {0, true},     {256, true},    {1069, true},  {1071, true},    {2475, true},
        {1, false},    {255, false},   {1070, false}, {1151, false},   {2476, false},
        {0x10000, false}, {0x10100, false}, {0xFFFFFFFF, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isKnownEvent(c.id), c.known) << c.id;

    for (const IdRun& run : knownRuns) {
        EXPECT_TRUE(isKnownEvent(run.first)) << run.first;
        EXPECT_TRUE(isKnownEvent(run.last)) << run.last;
        // For 0 the subtraction would wrap to 0xFFFFFFFF, which the cases above already cover.
        if (run.first != 0) {
            EXPECT_FALSE(isKnownEvent(run.first - 1)) << run.first - 1;
        }
        EXPECT_FALSE(isKnownEvent(run.last + 1)) << run.last + 1;
    }
}

TEST(BuiltinEvents, MapHoldsTheRunsWithWellFormedDistinctNames)
{
    const auto& names = getBuiltinEventNames();
    // Equal addresses show that repeated calls return the same map.
    EXPECT_EQ(&names, &getBuiltinEventNames());
    ASSERT_EQ(names.size(), 1706u);

    std::set<std::uint32_t> expectedKeys;
    for (const IdRun& run : knownRuns)
        for (std::uint32_t id = run.first; id <= run.last; ++id)
            expectedKeys.insert(id);
    std::set<std::uint32_t> keys;
    std::set<std::string> distinct;
    for (const auto& [id, name] : names) {
        keys.insert(id);
        // Must stop the test here, as building a std::string from null is undefined.
        ASSERT_NE(name, nullptr) << id;
        const std::string text = name;
        distinct.insert(text);
        EXPECT_GE(text.size(), 9u) << text;
        EXPECT_LE(text.size(), 78u) << text;
        EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"), std::string::npos) << text;
        // The prefixes exclude each other: "EVENTS_1825" has an S where "EVENT_" has its
        // underscore.
        const bool plural = id >= 1825 && id <= 1878;
        EXPECT_EQ(text.rfind("EVENTS_", 0) == 0, plural) << text;
        if (!plural) {
            EXPECT_EQ(text.rfind("EVENT_", 0), 0u) << text;
        }
    }
    EXPECT_EQ(keys, expectedKeys);
    EXPECT_EQ(distinct.size(), 1706u);

    EXPECT_STREQ(names.at(0), "EVENT_0000");
    EXPECT_STREQ(names.at(256), "EVENT_0256");
    EXPECT_STREQ(names.at(1825), "EVENTS_1825");
    EXPECT_STREQ(names.at(2475), "EVENT_2475");
}

} // namespace
