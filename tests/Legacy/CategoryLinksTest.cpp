/*
 * Checks CategoryLinks::cutLoops, which breaks loops among category parents, against a slow but
 * simple reference and against one result written out by hand. Parent lists are turned into
 * tables, both checks run on equal copies, and the return value, the log messages and the
 * remaining links must all agree. Random graphs give breadth, while named cases cover rings, long
 * chains, missing parents and ids at the edge of the range. A parent of -1 means none.
 */
#include "Legacy/CategoryLinks.h"

#include "Legacy/LegacyReport.h"
#include "Legacy/RecordingLog.h"
#include "Xtl/Format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Testing::LoggedMessage;
using Testing::RecordingLog;
using Parents = std::vector<std::pair<std::uint32_t, std::int32_t>>;

// The loop check as first written: every category walks its ancestors
// again, remembering the ids passed. Quadratic, and the measure of what the
// check must cut and say.
bool referenceCutLoops(CategoryTable& categories, const char* itemDisplayName, cDB2StatusLog* sink)
{
    bool result = true;
    for (auto& [id, category] : categories) {
        // Holds the ids seen on this walk, starting with the category itself. It ends walks that
        // enter a ring the category is not part of, which would otherwise go round for good.
        std::set<std::uint32_t> passed{id};
        std::int32_t parent = category.parentId;
        while (parent != -1) {
            // Ids are unsigned but parents signed, so a parent of -2 names the id 4294967294; -1
            // alone never gets here.
            const auto next = static_cast<std::uint32_t>(parent);
            // This test must come before the insert below: id is already in passed, so the insert
            // would fail and the loop would end the walk unreported.
            if (next == id) {
                // Reported before the link is cut, because the message prints the old parent.
                reportLegacy(sink, Xtl::format("DB [%s] Loop in category, parent ID %u", itemDisplayName,
                                               static_cast<std::uint32_t>(category.parentId)),
                             LegacyLevel::error);
                // The cut is made in the table itself, so later walks over the same ring end here.
                // That is why each ring is reported once, for the first of its ids visited.
                category.parentId = -1;
                result = false;
                break;
            }
            const auto found = categories.find(next);
            // Stops without a report at a repeated id or at a parent that has no row; neither
            // makes this category part of a loop.
            if (!passed.insert(next).second || found == categories.end())
                break;
            parent = found->second.parentId;
        }
    }
    return result;
}

CategoryTable tableOf(const Parents& parents)
{
    CategoryTable categories;
    for (const auto& [id, parent] : parents) {
        CategoryRow row;
        row.id = id;
        row.parentId = parent;
        row.name = "C";
        // If an id is listed twice, the later parent replaces the earlier one.
        categories.insert_or_assign(id, row);
    }
    return categories;
}

// Brings a table back to plain pairs, so that two tables compare by their links alone and a
// failure prints them.
Parents parentsOf(const CategoryTable& categories)
{
    Parents parents;
    for (const auto& [id, row] : categories)
        parents.emplace_back(id, row.parentId);
    return parents;
}

// Runs both checks on copies of parents: the same result, messages and links.
void expectSameAsReference(const Parents& parents, const std::string& what)
{
    CategoryTable checked = tableOf(parents);
    // Copied before either check runs, since both change the table they are given.
    CategoryTable reference = checked;
    RecordingLog checkedLog;
    RecordingLog referenceLog;
    const bool checkedResult = CategoryLinks::cutLoops(checked, "Log Item", &checkedLog);
    const bool referenceResult = referenceCutLoops(reference, "Log Item", &referenceLog);
    EXPECT_EQ(checkedResult, referenceResult) << what;
    // Comparing whole messages also fixes their order and the parent id each one names.
    EXPECT_EQ(checkedLog.messages(), referenceLog.messages()) << what;
    EXPECT_EQ(parentsOf(checked), parentsOf(reference)) << what;
}

// A graph of sparse ids whose parents are drawn among: none, itself, another
// category, an id no category has, or the next or previous id (chains and
// rings).
Parents randomParents(std::mt19937& random)
{
    // From 1 to 40 categories are aimed at, spread over ids 1 to span, where span lies between
    // count and twice count.
    const std::uint32_t count = 1 + random() % 40;
    const std::uint32_t span = count + random() % (count + 1);
    std::vector<std::uint32_t> ids;
    // Each id is kept with a chance of count / (span + 1), which leaves gaps in the numbering.
    for (std::uint32_t id = 1; id <= span; ++id)
        if (random() % (span + 1) < count)
            ids.push_back(id);
    if (ids.empty())
        ids.push_back(1);
    Parents parents;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Of 100 draws, about 15 give no parent, 7 the category itself, 8 an id above span that no
        // row has, 25 the next id, 10 the previous one and 35 any category. Next and previous wrap
        // around at the ends, so rings can form.
        const std::uint32_t draw = random() % 100;
        std::int32_t parent;
        if (draw < 15)
            parent = -1;
        else if (draw < 22)
            parent = static_cast<std::int32_t>(ids[i]);
        else if (draw < 30)
            parent = static_cast<std::int32_t>(span + 1 + random() % 5);
        else if (draw < 55)
            parent = static_cast<std::int32_t>(ids[(i + 1) % ids.size()]);
        else if (draw < 65)
            parent = static_cast<std::int32_t>(ids[(i + ids.size() - 1) % ids.size()]);
        else
            parent = static_cast<std::int32_t>(ids[random() % ids.size()]);
        parents.emplace_back(ids[i], parent);
    }
    return parents;
}

TEST(CategoryLinksLoops, RandomGraphsCutWhatTheWalkOfEveryCategoryCuts)
{
    // A fixed seed makes a failing round repeatable. The standard defines the sequence of mt19937,
    // and plain remainders are used, so the graphs do not depend on the library.
    std::mt19937 random(20261216);
    for (int round = 0; round < 3000; ++round)
        expectSameAsReference(randomParents(random), "round " + std::to_string(round));
}

TEST(CategoryLinksLoops, RingsChainsAndSelfParentsCutAsTheWalkOfEveryCategory)
{
    struct Case {
        const char* what;
        Parents parents;
    };
    const auto ring = [](std::uint32_t first, std::uint32_t size, bool downward) {
        Parents parents;
        for (std::uint32_t i = 0; i < size; ++i) {
            // Adding size before subtracting 1 keeps the unsigned value from wrapping at i = 0:
            // for size 4 the parent is 3.
            const std::uint32_t next = downward ? (i + size - 1) % size : (i + 1) % size;
            parents.emplace_back(first + i, static_cast<std::int32_t>(first + next));
        }
        return parents;
    };
    const auto join = [](Parents a, const Parents& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // A chain that climbs towards higher ids and ends in a ring of three
    // whose smallest id is the chain's far end.
    Parents chainIntoRing;
    for (std::uint32_t id = 1; id < 500; ++id)
        chainIntoRing.emplace_back(id, static_cast<std::int32_t>(id + 1));
    // The ring runs 500, 502, 501 and back to 500. Ids 1 to 499 walk into it but are not part of
    // it, so they keep their links and 500 loses its own.
    chainIntoRing = join(chainIntoRing, {{500, 502}, {501, 500}, {502, 501}});
    Parents longChain;
    for (std::uint32_t id = 1; id <= 500; ++id)
        longChain.emplace_back(id, id == 500 ? -1 : static_cast<std::int32_t>(id + 1));
    // In the last case -2 read as unsigned is 0xFFFFFFFE, so that category is its own parent,
    // while 0xFFFFFFFF with -1 is a root and not a self-parent.
    const Case cases[] = {
        {"self-parents beside a tree", {{1, 1}, {2, -1}, {3, 2}, {4, 4}, {5, 3}}},
        {"a ring climbing", ring(1, 500, false)},
        {"a ring descending", ring(10, 500, true)},
        {"two rings and a tail into each", join(join(ring(1, 3, false), ring(20, 4, true)), {{7, 2}, {8, 21}})},
        {"a long chain to a root", longChain},
        {"a long chain into a ring", chainIntoRing},
        {"a chain to a missing parent", {{1, 2}, {2, 3}, {3, 99}}},
        {"a ring reached from a missing parent's child", {{1, 50}, {2, 1}, {3, 4}, {4, 3}, {5, 3}}},
        {"the largest ids", {{0xFFFFFFFE, -2}, {0xFFFFFFFF, -1}, {0x7FFFFFFF, 0x7FFFFFFF}}},
    };
    for (const Case& c : cases)
        expectSameAsReference(c.parents, c.what);
}

TEST(CategoryLinksLoops, EachRingLosesTheLinkOfItsSmallestId)
{
    // The rings are 4-9-6, 2-3 and 7 alone; 8 hangs on 6 from outside and keeps its parent.
    CategoryTable categories = tableOf({{4, 9}, {9, 6}, {6, 4}, {2, 3}, {3, 2}, {7, 7}, {8, 6}});
    RecordingLog log;
    EXPECT_FALSE(CategoryLinks::cutLoops(categories, "Event ID", &log));
    // Messages come in order of the cut ids 2, 4 and 7, and each names the parent that was
    // removed: 3, 9 and 7.
    EXPECT_EQ(log.messages(), (std::vector<LoggedMessage>{{2, "DB [Event ID] Loop in category, parent ID 3"},
                                                          {2, "DB [Event ID] Loop in category, parent ID 9"},
                                                          {2, "DB [Event ID] Loop in category, parent ID 7"}}));
    EXPECT_EQ(parentsOf(categories), (Parents{{2, -1}, {3, 2}, {4, -1}, {6, 4}, {7, -1}, {8, 6}, {9, 6}}));
}

} // namespace
