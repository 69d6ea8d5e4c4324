#include "Legacy/cTempDB.h"

#include "Legacy/LegacyDirectory.h"
#include "Legacy/ModelLines.h"
#include "Legacy/RecordingLog.h"
#include "Legacy/SampleDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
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
    dir.writeLines(prefix + "EventID.txt", {std::to_string(eventId) + "^\"" + eventName + "\"^\"0\"^-1"});
}

TEST(UserDatabasesTest, OnlyDirectoriesNotEndingInADotAreMergedInTheOrderOfTheirNames)
{
    LegacyDirectory dir;
    writeEvents(dir, "", "Main", 1, "Main event");
    writeEvents(dir, "b", "From b", 3, "B event");
    writeEvents(dir, "a", "From a", 2, "A event");
    writeEvents(dir, "x.", "From x.", 4, "Dot event");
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
    const std::vector<std::tuple<std::uint32_t, std::string>> expectedCategories = {
        {0, "Main"}, {1, "From a"}, {2, "From b"}};
    EXPECT_EQ(categories, expectedCategories);
    std::vector<std::tuple<std::uint32_t, std::string, IdSet>> events;
    for (const auto& [id, row] : db.m_events)
        events.emplace_back(id, *row.name, row.categoryIds);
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
    const bool loadResult = loaded.load(dir.legacyPath().c_str(), true);

    RecordingLog log;
    cTempDB db;
    db.m_pLog = &log;
    EXPECT_EQ(db.loadWithUserDatabases(dir.legacyPath().c_str(), true), loadResult);
    EXPECT_EQ(Testing::modelLines(db), Testing::modelLines(loaded));
    EXPECT_EQ(db.m_conditionSpecifiers.size(), loaded.m_conditionSpecifiers.size());
    EXPECT_EQ(db.m_operationSpecifiers.size(), loaded.m_operationSpecifiers.size());
    EXPECT_EQ(db.m_specifierFieldPairs.size(), loaded.m_specifierFieldPairs.size());
    EXPECT_EQ(log.messages(), loadLog.messages());
}

} // namespace
