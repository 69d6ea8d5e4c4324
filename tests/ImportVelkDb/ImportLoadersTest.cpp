/*
 * Checks that the import loader fills the tables the converter uses, clears the rest, and reports
 * a failure without stopping. A full load of the same sample folder serves as the yardstick for
 * the first test, while the second uses a small folder with a broken line.
 */
#include "ImportVelkDb/ImportLoaders.h"

#include "Legacy/LegacyDirectory.h"
#include "Legacy/SampleDatabase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives the folder with backslashes and a closing one, the form in which both loads receive it.
std::string folderText(const std::filesystem::path& directory)
{
    std::string text = directory.string();
    for (char& c : text)
        if (c == '/')
            c = '\\';
    return text + "\\";
}

TEST(LoadForImport, ReadsWhatTheConverterNeedsWithDescriptionsAndNothingElse)
{
    const std::string folder = folderText(Testing::sampleDirectory());
    cTempDB full;
    full.loadTextFiles(folder.c_str(), true);
    cTempDB imported;
    // Leftovers are planted so that the checks below can tell clearing from merely not loading.
    imported.m_path = "left over";
    imported.m_otaTypes = full.m_otaTypes; // cleared first

    EXPECT_TRUE(ImportVelkDb::loadForImport(imported, folder.c_str()));
    EXPECT_EQ(imported.m_path, "");
    EXPECT_TRUE(imported.m_otaTypes.empty());
    EXPECT_TRUE(imported.m_otaCategories.empty());
    EXPECT_TRUE(imported.m_displays.empty());
    EXPECT_TRUE(imported.m_displayCategories.empty());
    // The sample has rows for these tables, so their emptiness in the import means they were
    // skipped.
    ASSERT_FALSE(full.m_otaTypes.empty());
    ASSERT_FALSE(full.m_displays.empty());

    // Every other table holds what a whole load gives.
    const auto sameSize = [](const auto& mine, const auto& theirs, const char* table) {
        // Two empty tables would match and prove nothing, so the full load must have rows. Row
        // counts are compared, not contents.
        EXPECT_FALSE(theirs.empty()) << table;
        EXPECT_EQ(mine.size(), theirs.size()) << table;
    };
    sameSize(imported.m_descriptions, full.m_descriptions, "descriptions");
    sameSize(imported.m_enums, full.m_enums, "enums");
    sameSize(imported.m_enumEntries, full.m_enumEntries, "enum entries");
    sameSize(imported.m_enumsByName, full.m_enumsByName, "enum names");
    sameSize(imported.m_events, full.m_events, "events");
    sameSize(imported.m_eventCategories, full.m_eventCategories, "event categories");
    sameSize(imported.m_fieldRows, full.m_fieldRows, "fields");
    sameSize(imported.m_structRows, full.m_structRows, "structs");
    sameSize(imported.m_diagRows, full.m_diagRows, "entities");
    sameSize(imported.m_formatSpecifiers, full.m_formatSpecifiers, "format specifiers");
    sameSize(imported.m_logItems, full.m_logItems, "log items");
    sameSize(imported.m_diagRequests, full.m_diagRequests, "requests");
    sameSize(imported.m_diagResponses, full.m_diagResponses, "responses");
    sameSize(imported.m_subsysRequests, full.m_subsysRequests, "subsystem requests");
    sameSize(imported.m_subsysResponses, full.m_subsysResponses, "subsystem responses");
    sameSize(imported.m_messageLevels, full.m_messageLevels, "message levels");
    sameSize(imported.m_nvItems, full.m_nvItems, "NV items");
    sameSize(imported.m_nvCategories, full.m_nvCategories, "NV categories");
}

TEST(LoadForImport, EveryLoaderRunsAfterAFailure)
{
    // The second line of Enum.txt fails to parse. Its good first line is kept, and the tables of
    // the other two files are still filled, so a false result can come with usable data.
    const Testing::LegacyDirectory directory({
        {"Enum.txt", {"20^\"Lamp State\"^-1^0", "not an enum line"}},
        {"NVItem.txt", {"100^\"Backlight Level\"^\"2\"^2"}},
        {"Description.txt", {"2^\"How bright.\""}},
    });
    cTempDB database;
    EXPECT_FALSE(ImportVelkDb::loadForImport(database, directory.legacyPath().c_str()));
    EXPECT_EQ(database.m_enums.size(), 1u);
    EXPECT_EQ(database.m_nvItems.size(), 1u);
    EXPECT_EQ(database.m_descriptions.size(), 1u);
}

} // namespace
