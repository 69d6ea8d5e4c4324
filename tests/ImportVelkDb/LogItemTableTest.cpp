/*
 * Checks that prepareLogItems sorts log items by code and numbers them by name, and that
 * findLogItem and logItemName look codes up in the result. A view is a pair of pointers into an
 * array held elsewhere, so preparing works in place and the tests read the outcome from the array
 * itself. PreparedFixture prepares a small array before each of its tests; the others use a large
 * array or the built-in table, which logItemTable hands out already prepared.
 */
#include "ImportVelkDb/LogItemTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

namespace {

using ImportVelkDb::LogItemEntry;
using ImportVelkDb::LogItemView;

constexpr std::uint32_t unsupported = 0x80000000u;

// Codes out of order; "Same" twice, its earlier entry with the higher code.
std::array<LogItemEntry, 6> fixture()
{
    return {{
        {0x5000, 0, 0xFFFFFFFF, "Same", 0, 0, 0},
        {0xB002, 4, 8, "Last", 0, 0, 0},
        {0x1000, 0, 10, "Zulu", 0, 0, 0},
        {0x2000, 1, 1, "Same", 0, 0, 0},
        {0x3000, 0, 0xFFFFFFFF, "Alpha", 0, unsupported, 0},
        {0x1002, 2, 2, "alpha", 1, 0x4000, 0},
    }};
}

struct PreparedFixture : ::testing::Test {
    std::array<LogItemEntry, 6> entries = fixture();
    // Points into entries of this same object, so sorting through the view reorders entries, and a
    // copy of the fixture would still view the first one's array.
    LogItemView view{entries.data(), entries.data() + entries.size()};

    void SetUp() override { ImportVelkDb::prepareLogItems(view); }
};

// Names compare by character value, capitals first, so "alpha" gets 5, after "Zulu" with 4. The
// two "Same" entries are numbered in the order they had before the sort: 0x5000 stood first and
// gets 2, 0x2000 gets 3.
TEST_F(PreparedFixture, SortsByCodeAndNumbersByName)
{
    // Name order: Alpha, Last, Same (0x5000), Same (0x2000), Zulu, alpha.
    const struct {
        std::uint16_t code;
        std::string name;
        std::uint32_t ordinal;
    } expected[] = {
        {0x1000, "Zulu", 4}, {0x1002, "alpha", 5}, {0x2000, "Same", 3},
        {0x3000, "Alpha", 0}, {0x5000, "Same", 2}, {0xB002, "Last", 1},
    };
    ASSERT_EQ(view.size(), std::size(expected));
    for (std::size_t i = 0; i < view.size(); ++i) {
        EXPECT_EQ(entries[i].code, expected[i].code) << i;
        EXPECT_EQ(entries[i].name, expected[i].name) << i;
        EXPECT_EQ(entries[i].ordinal, expected[i].ordinal) << i;
    }
    // The other fields travel with their entry.
    EXPECT_EQ(entries[3].filter, unsupported);
    EXPECT_EQ(entries[5].minSize, 4u);
    EXPECT_EQ(entries[5].maxSize, 8u);
}

TEST_F(PreparedFixture, FindsByTheLowSixteenBitsOfTheCode)
{
    // Misses lie below the lowest code, above the highest and in the gaps. 0x11000 loses its upper
    // half and finds 0x1000. 0 can stand for "none" because no entry of the fixture has that code.
    const struct {
        std::uint32_t code;
        std::uint16_t found; // 0: none
    } cases[] = {
        {0x1000, 0x1000}, {0xB002, 0xB002}, {0x2000, 0x2000},
        {0x3000, 0x3000}, // unsupported, still found: the caller reads bit 31
        {0x0FFF, 0}, {0xB003, 0}, {0x1001, 0}, {0x4000, 0}, {0xFFFF, 0}, {0, 0},
        {0x11000, 0x1000}, {0xFFFFB002, 0xB002},
    };
    for (const auto& c : cases) {
        const LogItemEntry* entry = ImportVelkDb::findLogItem(view, c.code);
        if (c.found == 0) {
            EXPECT_EQ(entry, nullptr) << std::hex << c.code;
        } else {
            ASSERT_NE(entry, nullptr) << std::hex << c.code;
            EXPECT_EQ(entry->code, c.found);
        }
    }
    EXPECT_EQ(ImportVelkDb::findLogItem(LogItemView{}, 0x1000), nullptr);
    // An empty range with valid pointers has to give no entry, just like the default view.
    EXPECT_EQ(ImportVelkDb::findLogItem(LogItemView{entries.data(), entries.data()}, 0x1000), nullptr);
}

TEST_F(PreparedFixture, NamesPresentCodesOnly)
{
    EXPECT_EQ(ImportVelkDb::logItemName(0x1002, view), "alpha");
    // 0x12000 is cut to 0x2000, so the name lookup ignores the upper bits as well.
    EXPECT_EQ(ImportVelkDb::logItemName(0x12000, view), "Same");
    EXPECT_EQ(ImportVelkDb::logItemName(0x1001, view), "");
    EXPECT_EQ(ImportVelkDb::logItemName(0x1000, LogItemView{}), "");
}

TEST(LogItemTable, EqualNamesAreNumberedInArrayOrderInLargeTables)
{
    // Enough entries that an unstable sort would reorder the equal names.
    const char* const names[] = {"B", "A", "C", "A"};
    std::vector<LogItemEntry> entries;
    // Codes fall from 0x9000 to 0x8F39 as i rises, so sorting must reverse the array. "A" stands
    // at 1 and 3: code 0x8FFF gets ordinal 0 and 0x8FFD gets 1, which read by rising code is 1,
    // then 0.
    for (std::uint16_t i = 0; i < 200; ++i)
        entries.push_back({static_cast<std::uint16_t>(0x9000 - i), 0, 0, names[i % 4], 0, 0, 0});
    ImportVelkDb::prepareLogItems({entries.data(), entries.data() + entries.size()});

    // Sorted by code, the array order is reversed: within one name the
    // ordinals must fall as the codes rise.
    std::map<std::string, std::uint32_t> previousOrdinal;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) {
            ASSERT_LT(entries[i - 1].code, entries[i].code);
        }
        const auto previous = previousOrdinal.find(entries[i].name);
        if (previous != previousOrdinal.end()) {
            ASSERT_GT(previous->second, entries[i].ordinal) << std::hex << entries[i].code;
        }
        previousOrdinal[entries[i].name] = entries[i].ordinal;
    }
}

TEST(LogItemTable, BuiltinViewIsPreparedOnce)
{
    const LogItemView table = ImportVelkDb::logItemTable();
    const LogItemView again = ImportVelkDb::logItemTable();
    // Equal pointers show that both calls view the same array, not two prepared copies.
    EXPECT_EQ(table.first, again.first);
    EXPECT_EQ(table.last, again.last);

    for (std::size_t i = 1; i < table.size(); ++i)
        EXPECT_LT(table.first[i - 1].code, table.first[i].code) << i;
    std::vector<std::uint32_t> ordinals;
    for (const LogItemEntry& entry : table)
        ordinals.push_back(entry.ordinal);
    // Once sorted, the ordinals must equal their indexes, so a duplicate or a gap fails. A
    // separate vector is sorted because the table has to stay in code order.
    std::sort(ordinals.begin(), ordinals.end());
    for (std::size_t i = 0; i < ordinals.size(); ++i)
        EXPECT_EQ(ordinals[i], i);
}

} // namespace
