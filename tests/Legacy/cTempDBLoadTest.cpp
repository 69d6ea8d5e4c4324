/*
 * Reads directories of text files into cTempDB and checks the tables, the name indexes built from
 * them, the return values and the exact log messages. The tests write a small directory or use the
 * sample, load it into a model with its own recording log, and compare; whole models are flattened
 * to lines by modelLines so that two loads compare as one vector. Some tests skip the files and
 * run a check function on rows changed in memory. Messages are compared in order, so the order in
 * which tables are read and checked is part of what is tested.
 */
#include "Legacy/cTempDB.h"

#include "Legacy/CategoryLinks.h"

#include "Legacy/LegacyDirectory.h"
#include "Legacy/ModelLines.h"
#include "Legacy/RecordingLog.h"
#include "Legacy/SampleDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace {

using Testing::LegacyDirectory;
using Testing::LegacyForm;
using Testing::LoggedMessage;
using Testing::RecordingLog;
using Messages = std::vector<LoggedMessage>;

// A model that reports to its own log.
struct LoggedModel {
    // The pointer refers to the member beside it, so a copied LoggedModel would still report to
    // the log of the one it was copied from. log is declared before db and therefore destroyed
    // after it, which keeps the pointer valid for the whole life of db.
    LoggedModel() { db.m_pLog = &log; }
    RecordingLog log;
    cTempDB db;
};

TEST(LegacyLoadTest, SampleLoadsCleanWithEveryTableFilled)
{
    LoggedModel model;
    const std::string sample = Testing::sampleDirectory().string();
    EXPECT_TRUE(model.db.load(sample.c_str(), true));
    EXPECT_EQ(model.log.messages(), Messages{});
    EXPECT_EQ(model.db.m_path, sample);
    const cTempDB& db = model.db;
    for (std::size_t size :
         {db.m_fieldRows.size(), db.m_structRows.size(), db.m_diagRows.size(), db.m_enums.size(),
          db.m_enumEntries.size(), db.m_formatSpecifiers.size(), db.m_extFormatSpecifiers.size(),
          db.m_diagRequestCategories.size(), db.m_diagResponseCategories.size(), db.m_diagRequests.size(),
          db.m_diagResponses.size(), db.m_subsysRequestCategories.size(), db.m_subsysResponseCategories.size(),
          db.m_subsysRequests.size(), db.m_subsysResponses.size(), db.m_eventCategories.size(), db.m_events.size(),
          db.m_logCategories.size(), db.m_logItems.size(), db.m_messageCategories.size(), db.m_messageLevels.size(),
          db.m_otaCategories.size(), db.m_otaTypes.size(), db.m_nvCategories.size(), db.m_nvItems.size(),
          db.m_displays.size(), db.m_displayCategories.size(), db.m_descriptions.size()})
        EXPECT_GT(size, 0u);
    // Equal sizes mean that no row was left out of an index, be it for a shared name or for
    // breaking a rule. Enums are indexed only when they have entries, so the third check also says
    // that each sample enum has at least one.
    EXPECT_EQ(db.m_diagByName.size(), db.m_diagRows.size());
    EXPECT_EQ(db.m_eventIdsByName.size(), db.m_events.size());
    EXPECT_EQ(db.m_enumsByName.size(), db.m_enums.size());
    EXPECT_EQ(db.enumValueText(10004, 5, false, false), "Log Item");

    // Without descriptions the description table stays empty.
    LoggedModel bare;
    EXPECT_TRUE(bare.db.load(sample.c_str(), false));
    EXPECT_TRUE(bare.db.m_descriptions.empty());
    EXPECT_EQ(bare.log.messages(), Messages{});
}

TEST(LegacyLoadTest, SampleInUtf16UnderLowerCaseNamesLoadsTheSameTables)
{
    LoggedModel original;
    const std::string sample = Testing::sampleDirectory().string();
    ASSERT_TRUE(original.db.load(sample.c_str(), true));
    const auto expected = Testing::modelLines(original.db);

    for (LegacyForm form : {LegacyForm::utf16LittleMarked, LegacyForm::utf16Little, LegacyForm::narrowCrLf}) {
        LegacyDirectory dir;
        for (const auto& [name, bytes] : Testing::sampleFiles()) {
            std::string lower = name;
            // std::tolower is defined only for EOF and the values of unsigned char, so a char with
            // its top bit set must be converted before the call.
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            dir.writeLines(lower, Testing::linesOf(bytes), form);
        }
        // With the trailing "\" and without it.
        std::string withoutSeparator = dir.legacyPath();
        withoutSeparator.pop_back();
        for (const std::string& path : {dir.legacyPath(), withoutSeparator}) {
            LoggedModel copy;
            EXPECT_TRUE(copy.db.load(path.c_str(), true)) << path;
            EXPECT_EQ(copy.log.messages(), Messages{}) << path;
            EXPECT_EQ(Testing::modelLines(copy.db), expected) << path;
            // m_path keeps the spelling that was passed in, with or without the last separator.
            EXPECT_EQ(copy.db.m_path, path);
        }
    }
}

TEST(LegacyLoadTest, SampleWithTheUtf8MarkLoadsTheSameTables)
{
    LoggedModel original;
    const std::string sample = Testing::sampleDirectory().string();
    ASSERT_TRUE(original.db.load(sample.c_str(), true));

    // As an editor that writes the mark saves each file: the first row of
    // each stays a row of its own.
    LegacyDirectory dir;
    for (const auto& [name, bytes] : Testing::sampleFiles())
        dir.write(name, "\xEF\xBB\xBF" + bytes);
    LoggedModel marked;
    EXPECT_TRUE(marked.db.load(dir.legacyPath().c_str(), true));
    EXPECT_EQ(marked.log.messages(), Messages{});
    EXPECT_EQ(Testing::modelLines(marked.db), Testing::modelLines(original.db));
}

TEST(LegacyLoadTest, DirectoryIsTheGivenOneOrTheCurrentOneForNone)
{
    LegacyDirectory dir;
    dir.write("Field.txt", "");
    const std::string path = dir.path().string();
    const std::string file = dir.file("Field.txt");
    const std::string missing = dir.file("missing");
    EXPECT_EQ(cTempDB::resolveDirectory(path.c_str()), path);
    EXPECT_EQ(cTempDB::resolveDirectory(dir.legacyPath().c_str()), dir.legacyPath());
    EXPECT_EQ(cTempDB::resolveDirectory(""), ".");
    EXPECT_EQ(cTempDB::resolveDirectory(nullptr), ".");
    EXPECT_EQ(cTempDB::resolveDirectory(file.c_str()), std::nullopt);
    EXPECT_EQ(cTempDB::resolveDirectory(missing.c_str()), std::nullopt);
    EXPECT_EQ(cTempDB::resolveDirectory("\\\\server\\share"), std::nullopt);
}

// A full load that cannot read still empties the model and records the path. The event put in
// beforehand shows the first, m_path at the end the second.
TEST(LegacyLoadTest, MissingDirectoryReadsNothingAndEachLoaderSaysSoOnce)
{
    LegacyDirectory dir;
    const std::string missing = dir.legacyFile("missing");
    LoggedModel model;
    model.db.m_events.emplace(1, EventIdRow()); // cleared first
    EXPECT_FALSE(model.db.loadTextFiles(missing.c_str(), true));
    Messages expected;
    // The names stand in the order in which the loaders run. There is one message for each loader
    // and not for each file: Diag Request also covers the subsystem tables, which the same loader
    // reads.
    for (const char* name : {"Diag Request", "Event ID", "Log Item", "Message Level", "OTA Type", "NV Item",
                             "Display", "Enum", "Field", "Description"})
        expected.emplace_back(2, "DB [" + std::string(name) + "] Invalid directory (" + missing + ")");
    EXPECT_EQ(model.log.messages(), expected);
    EXPECT_EQ(Testing::modelLines(model.db), std::vector<std::string>{});
    EXPECT_EQ(model.db.m_path, missing);
}

// loadLogItems finds the category file but not the item file: it returns false, keeps the one
// category it read and logs nothing. A caller therefore has to look at the return value to notice
// a missing file. Unlike a full load, a loader called alone neither clears the other tables nor
// touches m_path.
TEST(LegacyLoadTest, MissingFilesFailTheirLoadersQuietlyAndTheRestIsRead)
{
    LegacyDirectory dir({{"LogCategory.txt", {"1^\"Logs\"^-1^-1"}},
                         {"EventID.txt", {"3^\"Ev\"^\"1\"^-1"}},
                         {"EventCategory.txt", {"1^\"Events\"^-1^-1"}}});
    LoggedModel model;
    model.db.m_nvItems.emplace(9, NvItemRow()); // the loaders alone keep what the model holds
    model.db.m_path = "kept";
    EXPECT_FALSE(model.db.loadLogItems(dir.legacyPath().c_str()));
    EXPECT_TRUE(model.db.loadEvents(dir.legacyPath().c_str()));
    EXPECT_FALSE(model.db.loadDescriptions(dir.legacyPath().c_str()));
    EXPECT_EQ(model.log.messages(), Messages{});
    EXPECT_EQ(model.db.m_logCategories.size(), 1u);
    EXPECT_TRUE(model.db.m_logItems.empty());
    EXPECT_EQ(model.db.m_eventIdsByName.at("EV"), 3u);
    EXPECT_EQ(model.db.m_nvItems.size(), 1u);
    EXPECT_EQ(model.db.m_path, "kept");
}

// One call reads requests and responses, for diag and for subsystem. The files for two of these
// are missing here, yet the subsystem responses after them are still read.
TEST(LegacyLoadTest, LoadersReportTheirTablesAndGoOnAfterAFailure)
{
    LegacyDirectory dir({{"DiagRequest.txt", {"1^\"Req\"^\"2,3\""}},
                         {"DiagReqCategory.txt", {"2^\"Requests\"^-1^7"}},
                         {"SubsysResponse.txt", {"1^2^\"Sub\"^\"1\"", "bad"}},
                         {"SubsysRspCategory.txt", {"1^\"Subs\"^-1^-1"}}});
    LoggedModel model;
    EXPECT_FALSE(model.db.loadDiagRequests(dir.legacyPath().c_str()));
    EXPECT_EQ(model.log.messages(), (Messages{{2, "DB [Diag Request] Missing ID, parent ID 7"},
                                              {2, "DB [Diag Request] Missing ID, category ID 3, reference Req"},
                                              {2, "DB [Subsystem Response] Parsing error, line 1 (bad)"}}));
    EXPECT_EQ(model.db.m_diagRequestCategories.at(2).parentId, -1);
    EXPECT_EQ(model.db.m_diagRequests.at(1).categoryIds, (IdSet{2, 3}));
    EXPECT_EQ(model.db.m_subsysResponses.size(), 1u);
}

TEST(CategoryLinksTest, ParentsLoopsAndReferences)
{
    using Parents = std::vector<std::pair<std::uint32_t, std::int32_t>>;
    struct Case {
        const char* what;
        Parents categories;     // id and parent id
        IdSet itemCategories;   // of one item named "Thing"
        Messages messages;
        Parents after;
    };
    // In the loop 5 to 6 to 5, category 5 is looked at first, its chain of parents comes back to
    // it, and its parent 6 is reported and cleared; 6 can then keep 5 as its parent. Only a member
    // of a loop is cut: in 1 to 2 to 3 to 2, category 1 keeps its parent and 2 loses parent 3. One
    // cut opens the loop, hence one message. In an item's list -1 means no category and is not
    // looked up.
    const Case cases[] = {
        {"its own parent", {{1, 1}}, {1}, {{2, "DB [Log Item] Loop in category, parent ID 1"}}, {{1, -1}}},
        {"two in a loop", {{5, 6}, {6, 5}}, {5}, {{2, "DB [Log Item] Loop in category, parent ID 6"}},
         {{5, -1}, {6, 5}}},
        {"three in a loop", {{1, 2}, {2, 3}, {3, 1}}, {1}, {{2, "DB [Log Item] Loop in category, parent ID 2"}},
         {{1, -1}, {2, 3}, {3, 1}}},
        {"below a loop", {{1, 2}, {2, 3}, {3, 2}}, {1}, {{2, "DB [Log Item] Loop in category, parent ID 3"}},
         {{1, 2}, {2, -1}, {3, 2}}},
        {"missing parent", {{1, 9}, {2, 1}}, {2}, {{2, "DB [Log Item] Missing ID, parent ID 9"}}, {{1, -1}, {2, 1}}},
        {"missing category", {{1, -1}}, {-1, 1, 3},
         {{2, "DB [Log Item] Missing ID, category ID 3, reference Thing"}}, {{1, -1}}},
        {"sound tree", {{1, -1}, {2, 1}, {3, 2}}, {-1, 3}, {}, {{1, -1}, {2, 1}, {3, 2}}},
    };
    for (const Case& c : cases) {
        CategoryTable categories;
        for (const auto& [id, parent] : c.categories) {
            CategoryRow row;
            row.id = id;
            row.parentId = parent;
            row.name = "C";
            categories.emplace(id, row);
        }
        LogItemTable items;
        LogItemRow item;
        item.name = "Thing";
        item.categoryIds = c.itemCategories;
        items.emplace(1, item);
        RecordingLog log;
        // The result is true exactly when nothing was reported, so the expected value follows from
        // the messages and needs no column of its own.
        EXPECT_EQ(checkCategoryLinks(categories, items, "Log Item", &log), c.messages.empty()) << c.what;
        EXPECT_EQ(log.messages(), c.messages) << c.what;
        Parents after;
        for (const auto& [id, row] : categories)
            after.emplace_back(id, row.parentId);
        EXPECT_EQ(after, c.after) << c.what;
        EXPECT_EQ(items.at(1).categoryIds, c.itemCategories) << c.what; // a reported id stays
    }
}

// The first is the first by key, not by place in the file. Event 20 (FOO) is written before event
// 10 (Foo), yet 10 gets the name and FOO is reported. Entities go by their key lists, {0, 3}
// before {5, 0x10} before {5, 0x20}, so 'other' is reported ahead of 'LAMP'; two rows with equal
// keys keep the order of their lines.
TEST(NameChecksTest, EventsAndEntitiesByNameWithoutCaseTheFirstKeepsIt)
{
    LegacyDirectory dir({{"EventID.txt", {"20^\"FOO\"^\"1\"^-1", "10^\"Foo\"^\"1\"^-1", "30^\"Bar\"^\"1\"^-1"}},
                         {"EventCategory.txt", {"1^\"Events\"^-1^-1"}},
                         {"Field.txt", {}},
                         {"Struct.txt", {}},
                         {"Diag.txt",
                          {"5^\"0x20\"^\"LAMP\"^-1^-1", "5^\"0x10\"^\"Lamp\"^-1^-1", "0^\"3\"^\"Other\"^-1^-1",
                           "0^\"3\"^\"other\"^-1^-1"}},
                         {"FormatSpecifier.txt", {}},
                         {"FormatSpecifierEx.txt", {}}});
    LoggedModel model;
    EXPECT_FALSE(model.db.loadEvents(dir.legacyPath().c_str()));
    EXPECT_FALSE(model.db.loadStructsAndDiags(dir.legacyPath().c_str()));
    EXPECT_EQ(model.log.messages(), (Messages{{2, "DB [Event ID] Duplicate event (by name) detected 'FOO'"},
                                              {2, "DB [Diag] Duplicate DIAG entity (by name) detected 'other'"},
                                              {2, "DB [Diag] Duplicate DIAG entity (by name) detected 'LAMP'"}}));
    ASSERT_EQ(model.db.m_eventIdsByName.size(), 2u);
    EXPECT_EQ(model.db.m_eventIdsByName.at("foo"), 10u);
    ASSERT_EQ(model.db.m_diagByName.size(), 2u);
    EXPECT_EQ(model.db.m_diagByName.at("LAMP").name, "Lamp");
    EXPECT_EQ(model.db.m_diagByName.at("LAMP").keyIds, (IdList{5, 0x10}));
    EXPECT_EQ(model.db.m_diagByName.at("OTHER").name, "Other");

    // Rows that break their rule take no part, and the indexes are rebuilt.
    model.log.clear();
    model.db.m_events.at(10).descriptionId = -2;
    // Erasing by key removes both rows with {0, 3}. This has to come before the next line, so that
    // begin() is then the row {5, 0x10}, named Lamp; with struct id -5 it takes no part, and LAMP
    // is left as the only holder of the name.
    model.db.m_diagRows.erase(IdList{0, 3});
    model.db.m_diagRows.begin()->second.structId = -5;
    EXPECT_TRUE(model.db.checkDuplicateEventNames());
    EXPECT_TRUE(model.db.checkDiagNames());
    EXPECT_EQ(model.log.messages(), Messages{});
    EXPECT_EQ(model.db.m_eventIdsByName.at("foo"), 20u);
    ASSERT_EQ(model.db.m_diagByName.size(), 1u);
    EXPECT_EQ(model.db.m_diagByName.at("lamp").name, "LAMP");
}

// Enum names, unlike event and entity names, are told apart by case. Enums 7, 9 and 11 are all
// called Colour, yet there is one message: 7 has the lowest id and gets the name, 9 is the
// duplicate, and 11 has no entries and so takes no part. The unknown enum 42 is reported once, not
// for each of its entries.
TEST(NameChecksTest, EnumsByNameWithCaseAndEntriesNeedTheirEnum)
{
    LegacyDirectory dir({{"Enum.txt",
                          {"9^\"Colour\"^-1^0", "7^\"Colour\"^-1^0", "8^\"colour\"^-1^0", "11^\"Colour\"^-1^0",
                           "12^\"Empty\"^-1^0"}},
                         {"EnumEntry.txt",
                          {"9^1^\"Red\"", "7^0^\"Black\"", "7^-3^\"Below\"", "8^0^\"Dark\"", "42^0^\"Lost\"",
                           "42^1^\"Lost too\""}}});
    LoggedModel model;
    EXPECT_FALSE(model.db.loadEnums(dir.legacyPath().c_str()));
    EXPECT_EQ(model.log.messages(), (Messages{{2, "DB [Enum] Duplicate enum (by name) detected 'Colour'"},
                                              {2, "DB [Enum] Missing enum ID detected 42"}}));
    ASSERT_EQ(model.db.m_enumsByName.size(), 2u);
    const EnumNameEntry& colour = model.db.m_enumsByName.at("Colour");
    EXPECT_EQ(colour.id, 7u);
    EXPECT_EQ(colour.entries, (std::map<std::int32_t, Lang::String>{{-3, "Below"}, {0, "Black"}}));
    EXPECT_EQ(model.db.m_enumsByName.at("colour").id, 8u);
}

// The two wordings tell two faults apart. 'Detected' is for an id outside -1 to 251658239,
// 'specified' for one inside that range that has no description row, as 0 and 5 here. The upper
// end is 0x0EFFFFFF because merge marks ids by adding 0x0F000000, and a real id must not look like
// a marked one.
TEST(DescriptionIdsTest, UnknownAndOutOfRangeIdsAreReset)
{
    LegacyDirectory dir({{"Description.txt", {"4^\"Four\"", "251658239^\"Last\""}}});
    LoggedModel model;
    auto field = [](std::uint32_t id, std::int32_t descriptionId) {
        FieldRow row;
        row.id = id;
        row.descriptionId = descriptionId;
        return row;
    };
    for (const FieldRow& row :
         {field(1, -1), field(2, 4), field(3, 5), field(4, 251658240), field(5, -2), field(6, 0)})
        model.db.m_fieldRows.emplace(row.id, row);
    CategoryRow category;
    category.descriptionId = 99;
    model.db.m_nvCategories.emplace(1, category);
    model.db.m_displayCategories.emplace(1, category); // not checked
    EnumEntryRow entry;
    entry.descriptionId = 251658239;
    model.db.m_enumEntries.emplace(EnumEntryRow::Key{1, 1}, entry);
    DisplayRow display;
    display.descriptionId = 2147483647;
    model.db.m_displays.emplace(1, display);

    // Called after the rows are in place, because the check runs over what the model holds at that
    // moment.
    EXPECT_FALSE(model.db.loadDescriptions(dir.legacyPath().c_str()));
    EXPECT_EQ(model.log.messages(),
              (Messages{{2, "DB [Field] Invalid description ID specified 5, resetting to -1"},
                        {2, "DB [Field] Invalid description ID detected 251658240, resetting to -1"},
                        {2, "DB [Field] Invalid description ID detected -2, resetting to -1"},
                        {2, "DB [Field] Invalid description ID specified 0, resetting to -1"},
                        {2, "DB [NV Category] Invalid description ID specified 99, resetting to -1"},
                        {2, "DB [Display] Invalid description ID detected 2147483647, resetting to -1"}}));
    std::vector<std::int32_t> ids;
    for (const auto& [id, row] : model.db.m_fieldRows)
        ids.push_back(row.descriptionId);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{-1, 4, -1, -1, -1, -1}));
    EXPECT_EQ(model.db.m_nvCategories.at(1).descriptionId, -1);
    EXPECT_EQ(model.db.m_displayCategories.at(1).descriptionId, 99);
    EXPECT_EQ(model.db.m_enumEntries.begin()->second.descriptionId, 251658239);
    EXPECT_EQ(model.db.m_displays.at(1).descriptionId, -1);
}

} // namespace
