/*
 * Checks the in-memory model by itself, without reading or writing a file. The tests fill its
 * public tables directly and then look at the order of keys, the default values of rows, what
 * clear() removes and the texts that two lookup methods return. Each test builds its own model, so
 * nothing carries over between them. The tables of file names are checked here too, because their
 * positions are what the file indexes refer to.
 */
#include "Legacy/cTempDB.h"

#include "Legacy/LegacyFiles.h"
#include "Legacy/RecordingLog.h"
#include "Legacy/cDB2TraceLog.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

namespace {

// A violation stops the build of this file instead of failing a test.
static_assert(!std::is_copy_constructible_v<cTempDB> && !std::is_copy_assignable_v<cTempDB>);

TEST(LegacyFilesTest, NameTablesHoldTheFilesInTheirPlaces)
{
    // An assertion and not an expectation, since the lines below use the indexes to read from the
    // tables.
    ASSERT_EQ(legacyFileCount, 35u);
    struct Case {
        LegacyFileIndex index;
        const char* file;
        const char* display;
    };
    // The samples are spread over the list, so a file inserted or removed in the middle shifts at
    // least one of them. Several have a display name that differs from the file name in more than
    // its ending, such as DiagRspCategory.txt and "Diag Response Category".
    const Case cases[] = {
        {FieldFile, "Field.txt", "Field"},
        {EnumEntryFile, "EnumEntry.txt", "Enum Entry"},
        {FormatSpecifierExFile, "FormatSpecifierEx.txt", "Extended Format Specifier"},
        {DiagRspCategoryFile, "DiagRspCategory.txt", "Diag Response Category"},
        {SubsysReqCategoryFile, "SubsysReqCategory.txt", "Subsystem Request Category"},
        {EventIdFile, "EventID.txt", "Event ID"},
        {OtaTypeFile, "OTAType.txt", "OTA Type"},
        {NvItemFile, "NVItem.txt", "NV Item"},
        {DescriptionFile, "Description.txt", "Description"},
        {CellDataFile, "CellData.txt", "Cell Data"},
        {DisplayCategoryFile, "DisplayCategory.txt", "Display Category"},
        {DisplayFile, "Display.txt", "Display"},
        {UserDisplayExclusionsFile, "UserDisplayExclusions.txt", "User Display Exclusions"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(legacyFileNames[c.index], c.file);
        EXPECT_STREQ(legacyDisplayNames[c.index], c.display);
    }
    // The save tests use this index as the upper bound of the files written, so moving it changes
    // which files they expect.
    EXPECT_EQ(static_cast<int>(DisplayFile), 28);
    EXPECT_STREQ(proprietaryName, "Brantic Proprietary");
    EXPECT_STREQ(fieldSeparator, "^");
    EXPECT_STREQ(listSeparator, ",");
}

// References and kinds start at -1, which stands for none, while plain quantities such as
// offsetBits and auxValue start at 0.
TEST(TempDbTest, RowsDefaultToTheirNoneValues)
{
    const FieldRow field;
    EXPECT_EQ(field.kind, -1);
    EXPECT_EQ(field.descriptionId, -1);
    EXPECT_EQ(field.name, Lang::String());
    const StructRow fragment;
    EXPECT_EQ(fragment.elementKind, -1);
    EXPECT_EQ(fragment.specifierKind, -1);
    EXPECT_EQ(fragment.offsetBits, 0);
    EXPECT_EQ(fragment.specifierText, Lang::String());
    const DiagRow entity;
    EXPECT_EQ(entity.type, -1);
    EXPECT_EQ(entity.structId, -1);
    EXPECT_EQ(entity.extFormatSpecifierId, -1);
    EXPECT_EQ(entity.auxValue, 0);
    const EnumEntryRow entry;
    // For an enum entry -1 can also be a real value, so this default does not prove that the value
    // was left unset.
    EXPECT_EQ(entry.value, -1);
    EXPECT_FALSE(entry.hexValue);
    const CategoryRow category;
    EXPECT_EQ(category.parentId, -1);
    EXPECT_EQ(category.descriptionId, -1);
    EXPECT_EQ(LogItemRow().descriptionId, -1);
    EXPECT_TRUE(OtaTypeRow().ids.empty());
}

TEST(TempDbTest, TablesKeepTheirKeyOrders)
{
    cTempDB db;
    // The smallest value is written as a subtraction because 2147483648 does not fit in an int.
    // Values sort as signed numbers, so it comes before -5.
    for (std::int32_t value : {3, -5, 0x7FFFFFFF, -2147483647 - 1})
        db.m_enumEntries.emplace(EnumEntryRow::Key{5, value}, EnumEntryRow());
    // Enum ids sort as unsigned numbers: 0x80000000 comes last, where a signed comparison would
    // put it first.
    db.m_enumEntries.emplace(EnumEntryRow::Key{0x80000000u, -1}, EnumEntryRow());
    db.m_enumEntries.emplace(EnumEntryRow::Key{4, 100}, EnumEntryRow());
    std::vector<EnumEntryRow::Key> entryKeys;
    for (const auto& [key, row] : db.m_enumEntries)
        entryKeys.push_back(key);
    EXPECT_EQ(entryKeys, (std::vector<EnumEntryRow::Key>{
                             {4, 100}, {5, -2147483647 - 1}, {5, -5}, {5, 3}, {5, 0x7FFFFFFF}, {0x80000000u, -1}}));

    // Diag keys: element by element, a prefix first, equal keys in the order added.
    auto diag = [](IdList keys, const char* name) {
        // The key list must not be empty, as its first element becomes the type.
        DiagRow row;
        row.keyIds = keys;
        row.type = static_cast<std::int32_t>(keys[0]);
        row.name = name;
        return row;
    };
    // {4, 4294967295} comes first because 4 is less than 5, whatever follows. {5} precedes the
    // longer keys it begins, {5, 9, 9} precedes {5, 10} because 9 is less than 10, and b stays
    // ahead of c, which has the same key.
    for (const DiagRow& row : {diag({5, 10}, "b"), diag({5}, "a"), diag({5, 10, 1}, "d"), diag({5, 10}, "c"),
                               diag({4, 4294967295u}, "z"), diag({5, 9, 9}, "x")})
        db.m_diagRows.emplace(row.key(), row);
    std::vector<std::string> names;
    for (const auto& [key, row] : db.m_diagRows)
        names.push_back(*row.name);
    EXPECT_EQ(names, (std::vector<std::string>{"z", "a", "x", "b", "c", "d"}));

    OtaTypeRow ota;
    ota.code = 7;
    ota.ids = {2, 2};
    // The code goes in front of the ids, and a repeated id is kept.
    EXPECT_EQ(ota.key(), (IdList{7, 2, 2}));

    // Names: the entity and event indexes ignore case, the enum index does not.
    db.m_enumsByName.emplace("Mode", EnumNameEntry{1, {}});
    db.m_enumsByName.emplace("MODE", EnumNameEntry{2, {}});
    db.m_eventIdsByName.emplace("Mode", 1);
    db.m_eventIdsByName.emplace("MODE", 2);
    EXPECT_EQ(db.m_enumsByName.size(), 2u);
    ASSERT_EQ(db.m_eventIdsByName.size(), 1u);
    // The second emplace finds an equal key and changes nothing, so the id added first remains.
    EXPECT_EQ(db.m_eventIdsByName.begin()->second, 1u);
}

TEST(TempDbTest, ClearEmptiesEveryTableIndexAndThePath)
{
    cTempDB fresh;
    // Clearing a model that was never filled must work too, and it leaves the default sink in
    // place.
    fresh.clear();
    EXPECT_TRUE(fresh.m_diagRows.empty());
    EXPECT_EQ(fresh.m_path, "");
    EXPECT_EQ(fresh.m_pLog, &cDB2TraceLog::shared());

    cTempDB db;
    Testing::RecordingLog log;
    db.m_pLog = &log;
    // From here on every container checked below receives one element, so one that clear() misses
    // shows up as not empty. A table added to the model needs a line here and one in the checks.
    db.m_path = "C:\\Legacy\\";
    db.m_diagRows.emplace(IdList{0, 1}, DiagRow());
    db.m_diagByName.emplace("a", DiagNameEntry{"a", {0, 1}});
    db.m_structRows.emplace(StructRow::Key{1, 0}, StructRow());
    db.m_fieldRows.emplace(1, FieldRow());
    db.m_formatSpecifiers.emplace(1, FormatSpecifierRow());
    db.m_extFormatSpecifiers.emplace(1, FormatSpecifierRow());
    for (CategoryTable* table :
         {&db.m_diagRequestCategories, &db.m_diagResponseCategories, &db.m_subsysRequestCategories,
          &db.m_subsysResponseCategories, &db.m_eventCategories, &db.m_logCategories, &db.m_messageCategories,
          &db.m_otaCategories, &db.m_nvCategories, &db.m_displayCategories})
        table->emplace(1, CategoryRow());
    db.m_diagRequests.emplace(1, DiagRequestRow());
    db.m_diagResponses.emplace(1, DiagRequestRow());
    db.m_subsysRequests.emplace(SubsysRequestRow::Key{1, 2}, SubsysRequestRow());
    db.m_subsysResponses.emplace(SubsysRequestRow::Key{1, 2}, SubsysRequestRow());
    db.m_events.emplace(1, EventIdRow());
    db.m_eventIdsByName.emplace("e", 1);
    db.m_logItems.emplace(1, LogItemRow());
    db.m_messageLevels.emplace(MessageLevelRow::Key{1, 2}, MessageLevelRow());
    db.m_otaTypes.emplace(IdList{1}, OtaTypeRow());
    db.m_nvItems.emplace(1, NvItemRow());
    db.m_displays.emplace(1, DisplayRow());
    db.m_enums.emplace(1, EnumRow());
    db.m_enumEntries.emplace(EnumEntryRow::Key{1, 1}, EnumEntryRow());
    db.m_enumsByName.emplace("n", EnumNameEntry{1, {{1, "one"}}});
    db.m_descriptions.emplace(1, DescriptionRow());
    db.m_conditionSpecifiers.emplace(StructRow::Key{1, 0}, ParsedSpecifier());
    db.m_operationSpecifiers.emplace(StructRow::Key{1, 0}, ParsedSpecifier());
    db.m_specifierFieldPairs.emplace(StructRow::Key{1, 0}, SpecifierFieldPair());

    db.clear();
    // The conditions are joined, so a failure tells only which group holds a leftover and not
    // which table.
    EXPECT_TRUE(db.m_diagRows.empty() && db.m_diagByName.empty() && db.m_structRows.empty() &&
                db.m_fieldRows.empty() && db.m_formatSpecifiers.empty() && db.m_extFormatSpecifiers.empty());
    for (const CategoryTable* table :
         {&db.m_diagRequestCategories, &db.m_diagResponseCategories, &db.m_subsysRequestCategories,
          &db.m_subsysResponseCategories, &db.m_eventCategories, &db.m_logCategories, &db.m_messageCategories,
          &db.m_otaCategories, &db.m_nvCategories, &db.m_displayCategories})
        EXPECT_TRUE(table->empty());
    EXPECT_TRUE(db.m_diagRequests.empty() && db.m_diagResponses.empty() && db.m_subsysRequests.empty() &&
                db.m_subsysResponses.empty() && db.m_events.empty() && db.m_eventIdsByName.empty() &&
                db.m_logItems.empty() && db.m_messageLevels.empty() && db.m_otaTypes.empty() &&
                db.m_nvItems.empty() && db.m_displays.empty());
    EXPECT_TRUE(db.m_enums.empty() && db.m_enumEntries.empty() && db.m_enumsByName.empty() &&
                db.m_descriptions.empty() && db.m_conditionSpecifiers.empty() &&
                db.m_operationSpecifiers.empty() && db.m_specifierFieldPairs.empty());
    EXPECT_EQ(db.m_path, "");
    EXPECT_EQ(db.m_pLog, &log); // the sink stays
}

TEST(TempDbTest, DescriptionTextOfNoneKnownAndUnknownIds)
{
    cTempDB db;
    DescriptionRow row;
    row.id = 7;
    row.text = "Seven";
    db.m_descriptions.emplace(7, row);

    struct Case {
        std::int32_t id;
        bool found;
        std::string text;
    };
    // -1 means no description and counts as found, with an empty text. Other unknown ids, negative
    // ones included, return false and leave the caller's text as it was.
    const Case cases[] = {{-1, true, ""}, {7, true, "Seven"}, {-2, false, "kept"}, {8, false, "kept"},
                          {-2147483647 - 1, false, "kept"}};
    for (const Case& c : cases) {
        // Set anew for each case, so that an untouched text can be told from one that was emptied.
        Lang::String text = "kept";
        EXPECT_EQ(db.getDescriptionText(c.id, text), c.found) << c.id;
        EXPECT_EQ(text, c.text) << c.id;
    }
}

TEST(TempDbTest, EnumValueTextNamesTheEntryOrWritesTheValue)
{
    cTempDB db;
    EnumEntryRow named;
    named.enumId = 10004;
    named.value = 4;
    named.name = "Event";
    db.m_enumEntries.emplace(named.key(), named);
    // Copied from the named entry for its enum id; the value has to change before key() is taken,
    // or the emplace would meet the existing key.
    EnumEntryRow unnamed = named;
    unnamed.value = 6;
    unnamed.name = "";
    db.m_enumEntries.emplace(unnamed.key(), unnamed);

    struct Case {
        std::uint32_t enumId;
        std::int32_t value;
        bool numberWhenUnnamed;
        bool hex;
        std::string text;
    };
    // A named entry wins over both flags. Without a name, hex decides first and gives 0x5, then
    // numberWhenUnnamed gives 5, and with neither flag the text is Unknown with the enum id in
    // decimal and the value in hexadecimal. Negative values appear in hexadecimal as unsigned
    // 32-bit numbers: -1 becomes 0xFFFFFFFF and -2 becomes 0xFFFFFFFE.
    const Case cases[] = {
        {10004, 4, false, false, "Event"},
        {10004, 4, true, true, "Event"},
        {10004, 5, false, false, "Unknown [10004/0x5]"},
        {10004, 6, false, false, "Unknown [10004/0x6]"}, // an empty name counts as none
        {10004, 5, false, true, "0x5"},
        {10004, 5, true, true, "0x5"},
        {10004, 5, true, false, "5"},
        {10004, -1, true, false, "-1"},
        {10004, -1, false, true, "0xFFFFFFFF"},
        {4294967295u, -2, false, false, "Unknown [4294967295/0xFFFFFFFE]"},
        {10005, 4, false, false, "Unknown [10005/0x4]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db.enumValueText(c.enumId, c.value, c.numberWhenUnnamed, c.hex), c.text) << c.text;
}

} // namespace
