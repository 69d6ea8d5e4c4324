/*
 * Writes small databases as text files into a LegacyDirectory, loads them with
 * loadWithUserDatabases and compares the tables, the rows turned back into text and the log
 * messages with what merging the subdirectories should give. The cases run from which
 * subdirectories take part, through a directory that has none to offer, to references that must
 * follow a renumbered row. A test lays out its files first and gives the model a RecordingLog
 * before it loads, so that the messages of the load can be compared too.
 */
#include "Legacy/cTempDB.h"

#include "Legacy/LegacyDirectory.h"
#include "Legacy/ModelLines.h"
#include "Legacy/RecordingLog.h"
#include "Legacy/SampleDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Testing::LegacyDirectory;
using Testing::LoggedMessage;
using Testing::RecordingLog;
using Messages = std::vector<LoggedMessage>;

// Writes a database of one event category and one event into folder
// (relative to dir, "" for dir itself).
void writeEvents(const LegacyDirectory& dir, const std::string& folder, const std::string& categoryName,
                 unsigned eventId, const std::string& eventName)
{
    const std::string prefix = folder.empty() ? "" : folder + "/";
    if (!folder.empty())
        std::filesystem::create_directories(dir.path() / folder);
    dir.writeLines(prefix + "EventCategory.txt", {"0^\"" + categoryName + "\"^-1^-1"});
    // The third column puts the event into category 0, the id that every database written here
    // gives to its own category. Merging therefore has to give the category a new id and take the
    // event along.
    dir.writeLines(prefix + "EventID.txt", {std::to_string(eventId) + "^\"" + eventName + "\"^\"0\"^-1"});
}

TEST(UserDatabasesTest, OnlyDirectoriesNotEndingInADotAreMergedInTheOrderOfTheirNames)
{
    LegacyDirectory dir;
    writeEvents(dir, "", "Main", 1, "Main event");
    // b is written before a, so the expected order a, b is not simply that of creation.
    writeEvents(dir, "b", "From b", 3, "B event");
    writeEvents(dir, "a", "From a", 2, "A event");
    writeEvents(dir, "x.", "From x.", 4, "Dot event");
    // Events 4 and 5 must be missing from the result: x. ends in a dot, and a/nested lies one
    // level below the directories that are looked at.
    writeEvents(dir, "a/nested", "Nested", 5, "Nested event");
    dir.write("plain", "not a database");

    RecordingLog log;
    cTempDB db;
    db.m_pLog = &log;
    db.loadWithUserDatabases(dir.legacyPath().c_str(), false);

    const Messages expected = {
        {0, "DB Found user database 'a'"},
        {0, "DB Found user database 'b'"},
    };
    EXPECT_EQ(log.messages(), expected);
    std::vector<std::tuple<std::uint32_t, std::string>> categories;
    for (const auto& [id, row] : db.m_eventCategories)
        categories.emplace_back(id, *row.name);
    // All three categories were written with id 0. The main one keeps it, a is merged next and
    // gets 1, then b gets 2.
    const std::vector<std::tuple<std::uint32_t, std::string>> expectedCategories = {
        {0, "Main"}, {1, "From a"}, {2, "From b"}};
    EXPECT_EQ(categories, expectedCategories);
    std::vector<std::tuple<std::uint32_t, std::string, IdSet>> events;
    for (const auto& [id, row] : db.m_events)
        events.emplace_back(id, *row.name, row.categoryIds);
    // The event ids 1, 2 and 3 do not clash and stay, while the category sets follow the
    // renumbering: A event was written with 0 and now holds 1.
    const std::vector<std::tuple<std::uint32_t, std::string, IdSet>> expectedEvents = {
        {1, "Main event", {0}}, {2, "A event", {1}}, {3, "B event", {2}}};
    EXPECT_EQ(events, expectedEvents);
    EXPECT_EQ(db.m_path, dir.legacyPath());
}

TEST(UserDatabasesTest, WithoutUserDatabasesTheTablesAreThoseOfTheLoad)
{
    LegacyDirectory dir;
    for (const auto& [name, bytes] : Testing::sampleFiles())
        dir.write(name, bytes);
    dir.write("plain", "not a database");
    std::filesystem::create_directory(dir.path() / "ignored.");

    RecordingLog loadLog;
    cTempDB loaded;
    loaded.m_pLog = &loadLog;
    // A plain load of the same directory gives the reference. Its result is compared below, not
    // assumed to be true.
    const bool loadResult = loaded.load(dir.legacyPath().c_str(), true);

    RecordingLog log;
    cTempDB db;
    db.m_pLog = &log;
    EXPECT_EQ(db.loadWithUserDatabases(dir.legacyPath().c_str(), true), loadResult);
    EXPECT_EQ(Testing::modelLines(db), Testing::modelLines(loaded));
    // These three maps are compared by size only, not entry by entry.
    EXPECT_EQ(db.m_conditionSpecifiers.size(), loaded.m_conditionSpecifiers.size());
    EXPECT_EQ(db.m_operationSpecifiers.size(), loaded.m_operationSpecifiers.size());
    EXPECT_EQ(db.m_specifierFieldPairs.size(), loaded.m_specifierFieldPairs.size());
    EXPECT_EQ(log.messages(), loadLog.messages());
}

// A model whose own load is told apart from the base one.
class CountingModel : public cTempDB {
public:
    bool loadTextFiles(const char* directory, bool withDescriptions) override
    {
        // Recorded before the base class loads, so a directory counts even if its load fails.
        m_loaded.push_back(directory);
        return cTempDB::loadTextFiles(directory, withDescriptions);
    }
    std::vector<std::string> m_loaded; // the directories this override loaded
};

TEST(UserDatabasesTest, TheModelsOwnLoadReadsOnlyTheMainDirectory)
{
    LegacyDirectory dir;
    writeEvents(dir, "", "Main", 1, "Main event");
    writeEvents(dir, "user", "From user", 2, "User event");
    RecordingLog log;
    CountingModel db;
    db.m_pLog = &log;
    db.loadWithUserDatabases(dir.legacyPath().c_str(), false);
    // There is one entry although two databases were read: the user database comes in without
    // passing through this override.
    EXPECT_EQ(db.m_loaded, std::vector<std::string>{dir.legacyPath()});
    EXPECT_EQ(db.m_events.size(), 2u);
}

// A user database with a definition of every kind, whose ids partly meet the
// sample's and whose names meet none of them; its other files are empty.
void writeUserDatabase(const LegacyDirectory& dir, const std::string& folder)
{
    std::filesystem::create_directories(dir.path() / folder);
    // Every sample file name first gets an empty file; the loop at the end overwrites those that
    // have rows.
    for (const auto& entry : Testing::sampleFiles())
        dir.write(folder + "/" + entry.first, "");
    // The rows refer to one another by id. In Struct.txt the third column tells what the fourth
    // one names: 0 a field, as 14 in the first row, and 1 another struct, as 107 in the first row
    // of 200. The quoted last column can hold field ids as well, so a new field id has to be put
    // into that text too.
    const std::map<std::string, Testing::LegacyLines> files = {
        {"Field.txt",
         {"14^\"Frame Length\"^16^0^3^0^-1^0", "50^\"Frame Kind\"^8^1^30^0^0^0", "51^\"Frame Payload\"^8^0^2^0^-1^0"}},
        {"Struct.txt",
         {"107^0^0^14^\"length\"^-1^0^\"\"", "107^1^0^51^\"payload\"^-1^2^\"14\"",
          "107^2^0^50^\"kind\"^-1^5^\"14 > 0\"", "200^0^1^107^\"frame\"^-1^0^\"\"",
          "200^1^0^51^\"tail\"^-1^6^\"51 14\""}},
        {"Diag.txt", {"5^\"0x2000\"^\"Frame Report\"^200^1^0^1^0^0"}},
        {"FormatSpecifier.txt", {"1^\"Frame %u\"^\"length\""}},
        {"FormatSpecifierEx.txt", {"1^\"frame.xsl\"^\"\""}},
        {"Enum.txt", {"30^\"Frame Kind\"^-1^0"}},
        {"EnumEntry.txt", {"30^0^\"Short\"", "30^1^\"Long\""}},
        {"Description.txt", {"0^\"How a frame is framed.\""}},
    };
    for (const auto& [name, lines] : files)
        dir.writeLines(folder + "/" + name, lines);
}

// Field 14 and struct 107 come back as 43 and 117, while 50, 51 and 200 keep their ids. Each
// reference has to move with its row, since a reference left at 14 would no longer mean Frame
// Length.
TEST(UserDatabasesTest, AUserDatabaseBringsItsDefinitionsUnderFreeIds)
{
    LegacyDirectory dir;
    for (const auto& [name, bytes] : Testing::sampleFiles())
        dir.write(name, bytes);
    writeUserDatabase(dir, "userdb");

    RecordingLog log;
    cTempDB db;
    db.m_pLog = &log;
    EXPECT_TRUE(db.loadWithUserDatabases(dir.legacyPath().c_str(), true));
    EXPECT_EQ(log.messages(), (Messages{{0, "DB Found user database 'userdb'"}}));

    // Takes the highest description id for the one just merged, which the text below confirms.
    // Field 50 was written with description 0, and its expected row is built from this id.
    const std::uint32_t description = db.m_descriptions.rbegin()->first;
    EXPECT_EQ(*db.m_descriptions.at(description).text, "How a frame is framed.");
    std::vector<std::string> lines;
    for (std::uint32_t id : {43u, 50u, 51u}) {
        Lang::String line;
        EXPECT_TRUE(db.m_fieldRows.at(id).toLine(line));
        lines.push_back(line);
    }
    // The rows are keyed by struct id and position, so lower_bound with position 0 finds the first
    // row of a struct, and the loop ends at the first row of another id.
    for (std::uint32_t id : {117u, 200u})
        for (auto row = db.m_structRows.lower_bound({id, 0}); row != db.m_structRows.end() && row->first.first == id;
             ++row) {
            Lang::String line;
            EXPECT_TRUE(row->second.toLine(line));
            lines.push_back(line);
        }
    // Where field 50 has its description id, fields 43 and 51 hold -1, which is not renumbered.
    const std::vector<std::string> expected = {
        "43^\"Frame Length\"^16^0^3^0^-1^0",
        "50^\"Frame Kind\"^8^1^30^0^" + std::to_string(description) + "^0",
        "51^\"Frame Payload\"^8^0^2^0^-1^0",
        "117^0^0^43^\"length\"^-1^0^\"\"",
        "117^1^0^51^\"payload\"^-1^2^\"43\"",
        "117^2^0^50^\"kind\"^-1^5^\"43 > 0\"",
        "200^0^1^117^\"frame\"^-1^0^\"\"",
        "200^1^0^51^\"tail\"^-1^6^\"51 43\"",
    };
    EXPECT_EQ(lines, expected);
    // The parsed form has to agree with the rewritten text: row 2 of struct 117 reads 43 > 0,
    // hence field 43 and value 0.
    const ParsedSpecifier& condition = db.m_conditionSpecifiers.at({117, 2});
    EXPECT_EQ(condition.fieldId, 43u);
    EXPECT_EQ(condition.value, 0);
    EXPECT_EQ(db.m_specifierFieldPairs.at({200, 1}).secondFieldId, 43u);

    // The key comes from the first two columns of the row, 5 and the text 0x2000 read as a
    // hexadecimal number.
    const auto entity = db.m_diagRows.find(IdList{5, 0x2000});
    ASSERT_NE(entity, db.m_diagRows.end());
    EXPECT_EQ(entity->second.structId, 200);
    // Both specifier ids were written as 1. Each table gives out its own new id, so they become 6
    // and 2.
    EXPECT_EQ(entity->second.formatSpecifierId, 6);
    EXPECT_EQ(entity->second.extFormatSpecifierId, 2);
    // The file name gains the folder of its database, joined with a backslash.
    EXPECT_EQ(*db.m_extFormatSpecifiers.at(2).printFormat, "userdb\\frame.xsl");
    EXPECT_EQ(db.m_enumsByName.at("Frame Kind").entries.size(), 2u);

    // What was merged saves and loads back as it is.
    LegacyDirectory saved;
    EXPECT_TRUE(db.saveTextFiles(saved.legacyPath().c_str(), true));
    RecordingLog reloadLog;
    cTempDB reloaded;
    reloaded.m_pLog = &reloadLog;
    // A plain load is enough here, because the merged rows were saved as part of the main tables.
    EXPECT_TRUE(reloaded.load(saved.legacyPath().c_str(), true));
    EXPECT_EQ(reloadLog.messages(), Messages{});
    EXPECT_EQ(Testing::modelLines(reloaded), Testing::modelLines(db));
    EXPECT_EQ(reloaded.m_conditionSpecifiers.size(), db.m_conditionSpecifiers.size());
    EXPECT_EQ(reloaded.m_specifierFieldPairs.size(), db.m_specifierFieldPairs.size());
}

} // namespace
