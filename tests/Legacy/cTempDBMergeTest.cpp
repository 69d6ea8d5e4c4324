/*
 * Merges categories, items and descriptions between small models made in memory, and then from the
 * loaded sample into an empty one. Items are rewritten with the ids that their categories got. The
 * description id of a copied row is first marked by adding 0x0F000000, and the description phase
 * then replaces the mark with the id that the text got in this database; if that phase is off, the
 * marks stay. A message of level 2 goes with a false result, while a note of level 1 leaves the
 * result true.
 */
#include "Legacy/MergeSteps.h"
#include "Legacy/RecordingLog.h"
#include "Legacy/SampleDatabase.h"
#include "Legacy/cTempDB.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Testing::LoggedMessage;
using Testing::RecordingLog;

// -1 stands for no parent and for no description.
CategoryRow category(std::uint32_t id, std::int32_t parentId, const char* name, std::int32_t descriptionId = -1)
{
    CategoryRow row;
    row.id = id;
    row.parentId = parentId;
    row.name = Lang::String(name);
    row.descriptionId = descriptionId;
    return row;
}

EventIdRow event(std::uint32_t id, IdSet categoryIds, const char* name, std::int32_t descriptionId = -1)
{
    EventIdRow row;
    row.id = id;
    row.categoryIds = categoryIds;
    row.name = Lang::String(name);
    row.descriptionId = descriptionId;
    return row;
}

DescriptionRow description(std::uint32_t id, const char* text)
{
    DescriptionRow row;
    row.id = id;
    row.text = Lang::String(text);
    return row;
}

void addCategories(CategoryTable& table, const std::vector<CategoryRow>& rows)
{
    for (const CategoryRow& row : rows)
        table[row.id] = row;
}

// Each category as (id, parent, name).
std::vector<std::tuple<std::uint32_t, std::int32_t, std::string>> categoriesOf(const CategoryTable& table)
{
    std::vector<std::tuple<std::uint32_t, std::int32_t, std::string>> out;
    for (const auto& entry : table)
        out.emplace_back(entry.first, entry.second.parentId, *entry.second.name);
    return out;
}

struct CategoryCase {
    const char* what;                                                        // the behaviour
    std::vector<CategoryRow> mine;                                           // this database's event categories
    std::vector<CategoryRow> theirs;                                         // the other's event categories
    IdSet eventCategories;                                                   // the other's event 7 lists these
    std::vector<std::tuple<std::uint32_t, std::int32_t, std::string>> after; // this database's categories after
    IdSet eventCategoriesAfter;                                              // the copied event 7 lists these
    std::vector<LoggedMessage> messages;                                     // what the merge reports
};

TEST(MergeEntitiesTest, CategoriesTakeTheirIdsAndItemsFollow)
{
    // Categories are matched by name, with case. Root 1 meets Root 4, so the child's parent and
    // the event's list both change 1 to 4. Without a match a free id stays and a taken one goes
    // above the highest: X moves from 1 to 3, and Y, whose 3 is now taken, gets 4. In the last
    // case parent 9 has no new id and becomes -1; category 3 is not copied, so the event's 3 turns
    // into -1 as well and falls together with the -1 already in the set.
    const std::vector<CategoryCase> cases = {
        {"a name match is reused and its children follow it",
         {category(4, -1, "Root")},
         {category(1, -1, "Root"), category(2, 1, "Child")},
         {1, 2},
         {{2, 4, "Child"}, {4, -1, "Root"}},
         {2, 4},
         {{1, "DB Merge [Event ID] Duplicate category 'Root' detected, using existing ID 4"}}},
        {"a name that differs in case is a new category",
         {category(4, -1, "Root")},
         {category(1, -1, "ROOT")},
         {1},
         {{1, -1, "ROOT"}, {4, -1, "Root"}},
         {1},
         {}},
        {"a clashing id moves above the highest id",
         {category(1, -1, "Mine"), category(5, -1, "Other")},
         {category(1, -1, "Theirs")},
         {1},
         {{1, -1, "Mine"}, {5, -1, "Other"}, {6, -1, "Theirs"}},
         {6},
         {}},
        {"a kept id never meets one handed out",
         {category(1, -1, "A"), category(2, -1, "B")},
         {category(1, -1, "X"), category(3, -1, "Y")},
         {1, 3},
         {{1, -1, "A"}, {2, -1, "B"}, {3, -1, "X"}, {4, -1, "Y"}},
         {3, 4},
         {}},
        {"an unmapped reference becomes -1",
         {},
         {category(2, 9, "Orphan"), category(3, -1, "")},
         {3, -1},
         {{2, -1, "Orphan"}},
         {-1},
         {}},
    };
    for (const CategoryCase& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingLog log;
        cTempDB mine;
        mine.m_pLog = &log;
        cTempDB theirs;
        addCategories(mine.m_eventCategories, c.mine);
        addCategories(theirs.m_eventCategories, c.theirs);
        theirs.m_events[7] = event(7, c.eventCategories, "Ev");
        EXPECT_TRUE(mine.merge(theirs, 1, 0, 0));
        EXPECT_EQ(categoriesOf(mine.m_eventCategories), c.after);
        ASSERT_EQ(mine.m_events.count(7), 1u);
        EXPECT_EQ(mine.m_events.at(7).categoryIds, c.eventCategoriesAfter);
        EXPECT_EQ(log.messages(), c.messages);
        EXPECT_EQ(theirs.m_eventCategories.size(), c.theirs.size());
    }
}

// Items are matched by id. A copy has to pass before the old row gives way: the caret separates
// columns, so 'Bad^name' is refused and event 2 keeps its old row. One refused item makes the
// whole result false, although event 1 was replaced.
TEST(MergeEntitiesTest, ADuplicateItemIsReplacedOnlyByACopyThatPasses)
{
    RecordingLog log;
    cTempDB mine;
    mine.m_pLog = &log;
    mine.m_events[1] = event(1, {-1}, "Old one");
    mine.m_events[2] = event(2, {-1}, "Old two");
    cTempDB theirs;
    theirs.m_events[1] = event(1, {-1}, "New one", 3);
    theirs.m_events[2] = event(2, {-1}, "Bad^name");

    EXPECT_FALSE(mine.merge(theirs, 1, 0, 0));
    EXPECT_EQ(*mine.m_events.at(1).name, "New one");
    EXPECT_EQ(mine.m_events.at(1).descriptionId, 0x0F000003);
    EXPECT_EQ(*mine.m_events.at(2).name, "Old two");
    const std::vector<LoggedMessage> expected = {
        {1, "DB Merge [Event ID] Duplicate item 'New one' detected, replacing 'Old one'"},
        {2, "DB Merge [Event ID] Error copying item 'Bad^name'"},
    };
    EXPECT_EQ(log.messages(), expected);
}

// New ids start above the highest one here, 4, so 'zero' gets 5 and 'five' gets 6; description 1
// is not copied. The event's 0 is marked as 0x0F000000 and then becomes 5, which is also an old id
// in the other database. The mark tells the two apart; without it that 5 could be taken for an old
// id and turned into 6.
TEST(MergeDescriptionsTest, DescriptionsGetNewIdsAndRowsArePointedAtThem)
{
    RecordingLog log;
    cTempDB mine;
    mine.m_pLog = &log;
    mine.m_descriptions[4] = description(4, "kept");
    cTempDB theirs;
    theirs.m_descriptions[0] = description(0, "zero");
    theirs.m_descriptions[1] = description(1, "");
    theirs.m_descriptions[5] = description(5, "five");
    addCategories(theirs.m_displayCategories, {category(0, -1, "Shown", 5)});
    theirs.m_events[1] = event(1, {-1}, "Ev", 0);

    EXPECT_TRUE(mine.merge(theirs, 1, 0, 1));
    ASSERT_EQ(mine.m_descriptions.size(), 3u);
    EXPECT_EQ(*mine.m_descriptions.at(5).text, "zero");
    EXPECT_EQ(*mine.m_descriptions.at(6).text, "five");
    EXPECT_EQ(mine.m_displayCategories.at(0).descriptionId, 6);
    EXPECT_EQ(mine.m_events.at(1).descriptionId, 5);
    EXPECT_TRUE(log.messages().empty());
}

TEST(MergeDescriptionsTest, WithoutThePhaseTheMarksStay)
{
    cTempDB mine;
    RecordingLog log;
    mine.m_pLog = &log;
    cTempDB theirs;
    addCategories(theirs.m_nvCategories, {category(0, -1, "Nv", 2)});
    // -1 has to stay unmarked: with 0x0F000000 added it would be 0x0EFFFFFF, which is an ordinary
    // id.
    theirs.m_events[1] = event(1, {-1}, "Ev", -1);
    EXPECT_TRUE(mine.merge(theirs, 1, 0, 0));
    EXPECT_EQ(mine.m_nvCategories.at(0).descriptionId, 0x0F000002);
    EXPECT_EQ(mine.m_events.at(1).descriptionId, -1);
    EXPECT_TRUE(mine.m_descriptions.empty());
}

TEST(MergeDescriptionsTest, AnIdTooLargeToMarkRefusesTheCopy)
{
    // Loaded without descriptions, nothing checks the id; the mark must not
    // overflow, and the copy is refused.
    RecordingLog log;
    cTempDB mine;
    mine.m_pLog = &log;
    cTempDB theirs;
    // 0x7F000000 plus 0x0F000000 is 0x8E000000, more than the 0x7FFFFFFF that a signed 32-bit id
    // can hold.
    theirs.m_events[1] = event(1, {-1}, "Huge", 0x7F000000);
    EXPECT_FALSE(mine.merge(theirs, 1, 0, 0));
    EXPECT_TRUE(mine.m_events.empty());
    const std::vector<LoggedMessage> expected = {{2, "DB Merge [Event ID] Error copying item 'Huge'"}};
    EXPECT_EQ(log.messages(), expected);
}

TEST(MergeDescriptionsTest, AMarkedIdWithoutAMappingStaysAndFails)
{
    RecordingLog log;
    cTempDB mine;
    mine.m_pLog = &log;
    // Carries a mark before the merge starts, for id 9 of the other database. That database has no
    // descriptions, so the id is reported without its offset and the mark is left in the row.
    mine.m_enums[3].descriptionId = 0x0F000009;
    mine.m_enums[3].name = Lang::String("E");
    cTempDB theirs;
    EXPECT_FALSE(mine.merge(theirs, 0, 0, 1));
    EXPECT_EQ(mine.m_enums.at(3).descriptionId, 0x0F000009);
    const std::vector<LoggedMessage> expected = {
        {2, "DB Merge [Enum] Error reassigning description ID 9, new ID not found"},
    };
    EXPECT_EQ(log.messages(), expected);
}

TEST(MergeTest, IntoAnEmptyModelEveryRowKeepsItsIdAndDescriptionsCountFromZero)
{
    RecordingLog log;
    cTempDB theirs;
    theirs.m_pLog = &log;
    theirs.load(Testing::sampleDirectory().string().c_str(), true);
    cTempDB mine;
    mine.m_pLog = &log;
    // Drops whatever the load reported, since both models share this log.
    log.clear();
    EXPECT_TRUE(mine.merge(theirs, 1, 0, 1));
    EXPECT_TRUE(log.messages().empty());
    EXPECT_EQ(categoriesOf(mine.m_eventCategories), categoriesOf(theirs.m_eventCategories));
    EXPECT_EQ(categoriesOf(mine.m_logCategories), categoriesOf(theirs.m_logCategories));
    EXPECT_EQ(mine.m_events.size(), theirs.m_events.size());
    EXPECT_EQ(mine.m_nvItems.size(), theirs.m_nvItems.size());
    std::vector<std::string> theirTexts;
    for (const auto& entry : theirs.m_descriptions)
        if (isNonEmpty(entry.second.text))
            theirTexts.push_back(*entry.second.text);
    std::vector<std::string> myTexts;
    // In an empty table the new ids count from 0. Empty texts are not copied, so the ids must run
    // without a gap even where such a text is left out, and the other texts keep their order.
    std::uint32_t next = 0;
    for (const auto& entry : mine.m_descriptions) {
        EXPECT_EQ(entry.first, next++);
        myTexts.push_back(*entry.second.text);
    }
    EXPECT_EQ(myTexts, theirTexts);
}

// The merge is refused without a message. It would otherwise add rows to the very tables it reads
// from and mark its own description ids; the 0 that is still there shows that no mark was written.
TEST(MergeTest, ADatabaseMergedIntoItselfChangesNothing)
{
    RecordingLog log;
    cTempDB db;
    db.m_pLog = &log;
    addCategories(db.m_eventCategories, {category(0, -1, "Root", 0)});
    db.m_descriptions[0] = description(0, "text");
    EXPECT_FALSE(db.merge(db, 1, 0, 1));
    EXPECT_EQ(db.m_eventCategories.size(), 1u);
    EXPECT_EQ(db.m_eventCategories.at(0).descriptionId, 0);
    EXPECT_EQ(db.m_descriptions.size(), 1u);
    EXPECT_TRUE(log.messages().empty());
}

TEST(AssignMapTest, CopiesTheSet)
{
    cTempDB db;
    EXPECT_TRUE(db.assignMap({3, 1}));
    EXPECT_EQ(db.m_idSet, (std::set<std::uint32_t>{1, 3}));
    // The argument is the member itself. If it is passed by reference, clearing the set before
    // copying would lose its contents.
    EXPECT_TRUE(db.assignMap(db.m_idSet));
    EXPECT_EQ(db.m_idSet, (std::set<std::uint32_t>{1, 3}));
}

} // namespace
