/*
 * Tests two edits of a database: stripProprietary, which removes internal entities and disguises
 * internal fields, and setEnum10002Entries, which replaces the entries of one enumeration from a
 * description table. Most tests fill the row tables by hand, run the edit, then compare the tables
 * and the recorded messages, and in places the name indexes kept beside the tables. One test
 * instead strips a loaded sample, saves it and reloads it, so the edited rows must also survive
 * the text format.
 */
#include "Legacy/cTempDB.h"

#include "Legacy/LegacyDirectory.h"
#include "Legacy/RecordingLog.h"
#include "Legacy/RowEquality.h"
#include "Legacy/SampleDatabase.h"

#include <gtest/gtest.h>

namespace {

using Testing::LegacyDirectory;
using Testing::LoggedMessage;
using Testing::RecordingLog;
using Messages = std::vector<LoggedMessage>;

// The key starts with the type and the given ids follow, so type 1 with id 10 gives the key {1,
// 10}.
DiagRow entity(std::int32_t type, IdList ids, const char* name, bool internal)
{
    DiagRow row;
    row.type = type;
    row.keyIds = {static_cast<std::uint32_t>(type)};
    row.keyIds.insert(row.keyIds.end(), ids.begin(), ids.end());
    row.name = Lang::String(name);
    row.internalFlag = internal;
    return row;
}

// The names of the entities in table order.
std::vector<std::string> entityNames(const cTempDB& db)
{
    std::vector<std::string> names;
    for (const auto& [key, row] : db.m_diagRows)
        names.push_back(*row.name);
    return names;
}

// The index is ordered by name, so Open comes before Public here but after it in entityNames.
std::vector<std::string> indexedNames(const cTempDB& db)
{
    std::vector<std::string> names;
    for (const auto& [name, entry] : db.m_diagByName)
        names.push_back(name);
    return names;
}

TEST(StripProprietaryTest, InternalEntitiesGoWithTheirIndexEntries)
{
    RecordingLog log;
    cTempDB db;
    db.m_pLog = &log;
    // Four entities share the key {1, 10}, two of them internal, so the strip has to choose rows
    // by their flag and not by key. The survivors must keep the order in which they were added.
    for (DiagRow row : {entity(1, {10}, "Secret", true), entity(1, {10}, "Public", false),
                        entity(1, {10}, "Hidden", true), entity(1, {10}, "Open", false),
                        entity(2, {5}, "Inner", true), entity(0, {7, 1}, "First", false)})
        db.m_diagRows.emplace(row.keyIds, std::move(row));
    db.m_structRows[{4, 0}] = StructRow{4, 0, 0, 0, 9, 0, Lang::String(), Lang::String("m")};
    // The rows were put straight into the table, so the name index is filled here; without it the
    // strip would have no index entries to remove.
    db.checkDiagNames();
    ASSERT_EQ(indexedNames(db).size(), 6u);

    EXPECT_TRUE(db.stripProprietary());
    EXPECT_EQ(entityNames(db), (std::vector<std::string>{"First", "Public", "Open"}));
    EXPECT_EQ(indexedNames(db), (std::vector<std::string>{"First", "Open", "Public"}));
    // The entry must still lead to its key although other entities under the same key are gone.
    EXPECT_EQ(db.m_diagByName.at("Open").keyIds, (IdList{1, 10}));
    EXPECT_EQ(db.m_structRows.size(), 1u);
    EXPECT_TRUE(log.messages().empty());
}

TEST(StripProprietaryTest, InternalFieldsTakeTheProprietaryNameAndAPlainType)
{
    struct Case {
        std::int32_t kind;
        std::uint32_t type;
        std::uint32_t sizeBits;
        bool internal;
        std::int32_t strippedKind;
        std::uint32_t strippedType;
    };
    // Internal rows of kind 1 or 2 become kind 0 with a type that fits their size: the 8-bit row
    // gets type 6 and the 32-bit row type 5. The internal row of kind 0 keeps its type 3.
    const Case cases[] = {
        {0, 3, 16, true, 0, 3},
        {1, 10002, 8, true, 0, 6},
        {2, 77, 32, true, 0, 5},
        {7, 4, 8, true, 7, 4},   // a kind outside the rule keeps kind and type
        {1, 10002, 8, false, 1, 10002},
        {0, 11, FieldRow::unsized, false, 0, 11},
    };
    cTempDB db;
    RecordingLog log;
    db.m_pLog = &log;
    std::uint32_t id = 100;
    for (const Case& c : cases) {
        FieldRow field;
        field.id = id++;
        field.kind = c.kind;
        field.type = c.type;
        field.sizeBits = c.sizeBits;
        field.internalFlag = c.internal;
        field.descriptionId = 3;
        field.name = Lang::String("Original");
        db.m_fieldRows.emplace(field.id, field);
    }
    EXPECT_TRUE(db.stripProprietary());
    // Counting from 100 again in the same order pairs each case with the row made from it.
    id = 100;
    for (const Case& c : cases) {
        const FieldRow& field = db.m_fieldRows.at(id++);
        // The internal row of kind 7 is renamed too, although its kind and type stay.
        EXPECT_EQ(field.name, c.internal ? "Brantic Proprietary" : "Original") << field.id;
        // The rows above never set hexDisplay, so a true value comes from the strip.
        EXPECT_EQ(field.hexDisplay, c.internal) << field.id;
        EXPECT_EQ(field.kind, c.strippedKind) << field.id;
        EXPECT_EQ(field.type, c.strippedType) << field.id;
        EXPECT_EQ(field.sizeBits, c.sizeBits) << field.id;
        EXPECT_EQ(field.descriptionId, 3) << field.id;
        // The flag survives, so a stripped field stays marked as internal and the second strip
        // below meets it again.
        EXPECT_EQ(field.internalFlag, c.internal) << field.id;
        EXPECT_EQ(field.isValid(), c.kind != 7) << field.id;
    }

    // A second strip finds nothing left to change.
    const FieldTable once = db.m_fieldRows;
    const DiagTable entitiesOnce = db.m_diagRows;
    EXPECT_TRUE(db.stripProprietary());
    EXPECT_TRUE(Testing::sameRows(db.m_fieldRows, once));
    EXPECT_TRUE(Testing::sameRows(db.m_diagRows, entitiesOnce));
    EXPECT_TRUE(log.messages().empty());
}

TEST(StripProprietaryTest, AStrippedSampleSavesAndReloadsClean)
{
    RecordingLog log;
    cTempDB db;
    db.m_pLog = &log;
    const std::string sample = Testing::sampleDirectory().string();
    ASSERT_TRUE(db.loadTextFiles(sample.c_str(), true));
    db.m_fieldRows.at(3).internalFlag = true; // an enumeration of 8 bits
    db.m_fieldRows.at(6).internalFlag = true;
    // Marks the entities whose name begins with Lamp and clears the flag on the others; rfind with
    // position 0 can match only at the start.
    for (auto& [key, entity] : db.m_diagRows)
        entity.internalFlag = entity.name->rfind("Lamp", 0) == 0;
    EXPECT_TRUE(db.stripProprietary());

    LegacyDirectory saved;
    EXPECT_TRUE(db.saveTextFiles(saved.legacyPath().c_str(), true));
    cTempDB reloaded;
    // Both databases write to one log, so the single check for no messages covers load, strip,
    // save and reload.
    reloaded.m_pLog = &log;
    EXPECT_TRUE(reloaded.loadTextFiles(saved.legacyPath().c_str(), true));
    EXPECT_TRUE(log.messages().empty());
    EXPECT_TRUE(Testing::sameRows(reloaded.m_diagRows, db.m_diagRows));
    EXPECT_TRUE(Testing::sameRows(reloaded.m_fieldRows, db.m_fieldRows));
    // The index left by the strip must equal the one that a fresh load builds from the saved
    // files.
    EXPECT_EQ(indexedNames(reloaded), indexedNames(db));
    EXPECT_EQ(reloaded.m_diagByName.count("Lamp Control"), 0u);
    EXPECT_EQ(reloaded.m_diagRows.size(), 14u);
    // The 8, 0 and 6 after the name are the size, kind and type that the strip leaves on an 8-bit
    // enumeration.
    EXPECT_NE(saved.read("Field.txt").find("3^\"Brantic Proprietary\"^8^0^6^1^-1^1\r\n"), std::string::npos);
    EXPECT_NE(saved.read("Field.txt").find("6^\"Brantic Proprietary\"^8^0^6^1^-1^1\r\n"), std::string::npos);
}

EnumEntryRow entry(std::uint32_t enumId, std::int32_t value, const char* name, std::int32_t descriptionId = -1)
{
    EnumEntryRow row;
    row.enumId = enumId;
    row.value = value;
    // Replacement entries come out with hexValue false, so true marks a row that the edit left in
    // place.
    row.hexValue = true;
    row.name = Lang::String(name);
    row.descriptionId = descriptionId;
    return row;
}

// The entries as (enumId, value, name, hexValue, descriptionId) in key order.
using EntryView = std::tuple<std::uint32_t, std::int32_t, std::string, bool, std::int32_t>;
std::vector<EntryView> entriesOf(const cTempDB& db)
{
    std::vector<EntryView> view;
    for (const auto& [key, row] : db.m_enumEntries)
        view.emplace_back(row.enumId, row.value, row.name.value_or("<absent>"), row.hexValue, row.descriptionId);
    return view;
}

TEST(SetEnum10002EntriesTest, ReplacesTheEntriesOfEnum10002)
{
    RecordingLog log;
    cTempDB db;
    db.m_pLog = &log;
    // The enums on either side show that the edit keeps to 10002, and all three must exist because
    // validation reports entries whose enum is missing.
    for (std::uint32_t id : {10001u, 10002u, 10003u})
        db.m_enums.emplace(id, EnumRow{id, false, -1, Lang::String(std::string("E").append(std::to_string(id)))});
    // The two rows passed over end differently: value 3 stays because nothing replaces it, while
    // value 4 gives way to the replacement with the same key. Value 2 is valid and has no
    // replacement, so it disappears.
    for (EnumEntryRow row : {entry(10001, 1, "Keep"), entry(10002, 1, "Old one"), entry(10002, 2, "Old two"),
                             entry(10002, 3, ""),                 // passed over: no name
                             entry(10002, 4, "Broken", -2),      // passed over: bad description id
                             entry(10003, 1, "Keep too")})
        db.m_enumEntries.emplace(row.key(), std::move(row));

    DescriptionTable replacement;
    replacement.emplace(1, DescriptionRow{1, Lang::String("New one")});
    replacement.emplace(4, DescriptionRow{4, Lang::String("New four")});
    replacement.emplace(5, DescriptionRow{5, Lang::String()});                  // dropped
    replacement.emplace(6, DescriptionRow{6, Lang::String("a^b")});             // its line fails: dropped
    // The unsigned id becomes a signed value: 2147483649 - 4294967296 = -2147483647, which sorts
    // first within the enum.
    replacement.emplace(0x80000001u, DescriptionRow{0x80000001u, Lang::String("High")});

    // Dropping descriptions 5 and 6 neither fails the call nor logs a message.
    EXPECT_TRUE(db.setEnum10002Entries(replacement));
    EXPECT_EQ(entriesOf(db), (std::vector<EntryView>{
                                 {10001, 1, "Keep", true, -1},
                                 {10002, -2147483647, "High", false, -1},
                                 {10002, 1, "New one", false, -1},
                                 {10002, 3, "", true, -1},
                                 {10002, 4, "New four", false, -1},
                                 {10003, 1, "Keep too", true, -1},
                             }));
    EXPECT_TRUE(log.messages().empty());
    // The index by enum name must follow the edit, or a lookup would still miss the new text for
    // value 4.
    EXPECT_EQ(db.m_enumsByName.at("E10002").entries.at(4), "New four");
}

TEST(SetEnum10002EntriesTest, StopsAtTheFirstValidEntryOfALaterEnum)
{
    RecordingLog log;
    cTempDB db;
    db.m_pLog = &log;
    // A key that disagrees with its row: the walk reads the row's own enum id.
    EnumEntryRow misplaced = entry(10003, 0, "Later");
    db.m_enumEntries.emplace(EnumEntryRow::Key{10002, 0}, misplaced);
    // This row sorts after the misplaced one, where the walk has already ended, so it survives
    // although it belongs to enum 10002.
    db.m_enumEntries.emplace(EnumEntryRow::Key{10002, 1}, entry(10002, 1, "Stays"));

    // Without an enum 10002 the validation reports it, and nothing makes it.
    EXPECT_FALSE(db.setEnum10002Entries(DescriptionTable{{7, DescriptionRow{7, Lang::String("Seven")}}}));
    // A false result does not undo the edit, as the entry for 7 is in the table. The first row
    // shows 10003 because the view takes the id from the row, while the order follows the key.
    EXPECT_EQ(entriesOf(db), (std::vector<EntryView>{{10003, 0, "Later", true, -1},
                                                     {10002, 1, "Stays", true, -1},
                                                     {10002, 7, "Seven", false, -1}}));
    EXPECT_TRUE(db.m_enums.empty());
    // One message is expected although two rows name the missing enum.
    EXPECT_EQ(log.messages(), (Messages{{2, "DB [Enum] Missing enum ID detected 10002"}}));
}

} // namespace
