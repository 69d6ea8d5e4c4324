/*
 * Merges one cTempDB into another with only the definition phase switched on, and checks which ids
 * the copied rows get and how the references between them follow. The phase goes from format
 * specifiers and enums to fields, structs and at last entities, so that the new ids of one table
 * are known when a later one refers to it. A row with a reference that has no new id is not
 * copied, and what depends on it fails in turn. Both models are built straight from file lines,
 * and modelLines turns the result, name indexes included, back into lines to compare.
 */
#include "Legacy/cTempDB.h"

#include "Legacy/LegacyFiles.h"
#include "Legacy/ModelLines.h"
#include "Legacy/RecordingLog.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Testing::LoggedMessage;
using Testing::RecordingLog;
using Lines = std::vector<std::string>;
using Messages = std::vector<LoggedMessage>;

// The definition tables of a model, each as the lines of its file.
using Definitions = std::map<LegacyFileIndex, Lines>;

// The parser is passed in because format specifiers have two of them for one row type. ASSERT_TRUE
// returns from fill only, so after a bad line the rest of that table is missing while the test
// goes on. In a table with unique keys, emplace keeps the first of two rows with the same key.
template <class Table, class Row = typename Table::mapped_type>
void fill(Table& table, const Lines& lines, bool (Row::*parse)(const Lang::String&, LineNotes&))
{
    for (const std::string& line : lines) {
        Row row;
        LineNotes notes;
        ASSERT_TRUE((row.*parse)(line, notes)) << line;
        table.emplace(row.key(), row);
    }
}

// Fills db's definition tables from the lines, without a load's checks, and
// rebuilds the name indexes as a load leaves them.
void fillModel(cTempDB& db, const Definitions& d, const std::string& path = "")
{
    const auto lines = [&](LegacyFileIndex file) {
        const auto found = d.find(file);
        return found == d.end() ? Lines() : found->second;
    };
    fill(db.m_fieldRows, lines(FieldFile), &FieldRow::parse);
    fill(db.m_structRows, lines(StructFile), &StructRow::parse);
    fill(db.m_diagRows, lines(DiagFile), &DiagRow::parse);
    fill(db.m_enums, lines(EnumFile), &EnumRow::parse);
    fill(db.m_enumEntries, lines(EnumEntryFile), &EnumEntryRow::parse);
    fill(db.m_formatSpecifiers, lines(FormatSpecifierFile), &FormatSpecifierRow::parse);
    fill(db.m_extFormatSpecifiers, lines(FormatSpecifierExFile), &FormatSpecifierRow::parseExtended);
    // The two checks build the name indexes that merge needs to find enums and entities by name,
    // but they also log what they find. A throwaway log keeps that out of the messages a test
    // expects, and the old pointer must be back in place before ignored goes out of scope.
    cDB2StatusLog* saved = db.m_pLog;
    RecordingLog ignored;
    db.m_pLog = &ignored;
    db.validateEnums();
    db.checkDiagNames();
    db.m_pLog = saved;
    db.m_path = path;
}

struct DefinitionCase {
    const char* what;       // the behaviour
    Definitions mine;       // this database
    Definitions theirs;     // the other database
    const char* theirPath;  // the other's m_path
    Lines after;            // this database's model lines after the phase
    Messages messages;      // what the phase reports
    bool result;            // what the phase returns
};

// In a struct fragment, kinds 0 and 3 point at a field and kind 1 at a struct. The criteria text
// follows too: '1 f< 2' turns into '2 f< 3' once fields 1 and 2 have become 2 and 3. Failure
// spreads upwards: struct 201 uses an unknown field, so 200, which nests it, and 202, which nests
// 200, are dropped as well, although 200 comes before 201.
TEST(MergeDefinitionsTest, DefinitionsTakeFreeIdsAndTheirReferencesFollow)
{
    // A free id is kept and a taken one moves above the highest id in use. With 1 and 2 present,
    // the other's specifier 1 becomes 3, so its own 3 is now taken and becomes 4. Structs move as
    // whole groups of fragments: 50 becomes 51, 51 becomes 52, and 100 stays.
    const std::vector<DefinitionCase> cases = {
        {"a free format specifier id stays, a taken one moves and the id it took moves on",
         {{FormatSpecifierFile, {"1^\"mine one\"^\"\"", "2^\"mine two\"^\"\""}}},
         {{FormatSpecifierFile, {"0^\"zero\"^\"z\"", "1^\"one\"^\"o\"", "3^\"three\"^\"t\""}}},
         "",
         {"Format Specifier: 0^\"zero\"^\"z\"", "Format Specifier: 1^\"mine one\"^\"\"",
          "Format Specifier: 2^\"mine two\"^\"\"", "Format Specifier: 3^\"one\"^\"o\"",
          "Format Specifier: 4^\"three\"^\"t\""},
         {},
         true},
        {"extended format specifiers take the last segment of the other's path as prefix",
         {{FormatSpecifierExFile, {"1^\"mine.xsl\"^\"\""}}},
         {{FormatSpecifierExFile, {"1^\"a.xsl\"^\"\"", "2^\"\"^\"b.xsl\""}}},
         "C:\\main\\userdb\\",
         {"Extended Format Specifier: 1^\"mine.xsl\"^\"\"", "Extended Format Specifier: 2^\"userdb\\a.xsl\"^\"\"",
          "Extended Format Specifier: 3^\"\"^\"userdb\\b.xsl\""},
         {},
         true},
        {"without a path segment the texts stay",
         {},
         {{FormatSpecifierExFile, {"1^\"a.xsl\"^\"\""}}},
         "",
         {"Extended Format Specifier: 1^\"a.xsl\"^\"\""},
         {},
         true},
        {"an enum matched by name takes the entries, a same-named enum without entries is new",
         {{EnumFile, {"20^\"Lamp\"^-1^0", "21^\"Empty\"^-1^0"}}, {EnumEntryFile, {"20^0^\"Off\"", "20^1^\"On\""}}},
         {{FieldFile, {"3^\"Lamp State\"^8^1^5^0^-1^0", "4^\"Mode\"^8^2^21^0^-1^0", "6^\"Lost\"^8^1^99^0^-1^0"}},
          {EnumFile, {"5^\"Lamp\"^-1^0", "21^\"Empty\"^2^1"}},
          {EnumEntryFile, {"5^1^\"Lit\"^4", "5^2^\"Blink\"", "21^0x10^\"Sixteen\""}}},
         "",
         {"Field: 3^\"Lamp State\"^8^1^20^0^-1^0", "Field: 4^\"Mode\"^8^2^22^0^-1^0", "Enum: 20^\"Lamp\"^-1^0",
          "Enum: 21^\"Empty\"^-1^0", "Enum: 22^\"Empty\"^251658242^1", "Enum Entry: 20^0^\"Off\"^-1",
          "Enum Entry: 20^1^\"Lit\"^251658244", "Enum Entry: 20^2^\"Blink\"^-1", "Enum Entry: 22^0x10^\"Sixteen\"^-1",
          "enum name: Empty 22 with 1", "enum name: Lamp 20 with 3"},
         {{1, "DB Merge [Enum] Duplicate enum 'Lamp' detected, using existing ID 20"},
          {1, "DB Merge [Enum Entry] Duplicate enum entry 'Lit' detected, replacing 'On' for enum ID 20"},
          {2, "DB Merge [Field] Error copying field 'Lost'"}},
         false},
        {"a free struct id stays unless the counter handed it out; fragments follow their fields",
         {{FieldFile, {"1^\"Mine\"^8^0^2^0^-1^0"}}, {StructFile, {"50^0^0^1^\"mine\"^-1^0^\"\""}}},
         {{FieldFile, {"1^\"Count\"^8^0^2^0^-1^0", "2^\"Item\"^8^0^2^0^-1^0"}},
          {StructFile,
           {"50^0^0^1^\"count\"^-1^0^\"\"", "50^1^0^2^\"items\"^-1^2^\"1\"", "51^0^1^50^\"inner\"^-1^0^\"\"",
            "100^0^0^2^\"item\"^-1^5^\"1 f< 2\""}}},
         "",
         {"Field: 1^\"Mine\"^8^0^2^0^-1^0", "Field: 2^\"Count\"^8^0^2^0^-1^0", "Field: 3^\"Item\"^8^0^2^0^-1^0",
          "Struct: 50^0^0^1^\"mine\"^-1^0^\"\"", "Struct: 51^0^0^2^\"count\"^-1^0^\"\"",
          "Struct: 51^1^0^3^\"items\"^-1^2^\"2\"", "Struct: 52^0^1^51^\"inner\"^-1^0^\"\"",
          "Struct: 100^0^0^3^\"item\"^-1^5^\"2 f< 3\""},
         {},
         true},
        {"a struct with an unmapped field is not copied and its entities fail",
         {},
         {{FieldFile, {"1^\"Known\"^8^0^2^0^-1^0"}},
          {StructFile, {"100^0^0^1^\"known\"^-1^0^\"\"", "100^1^0^9^\"unknown\"^-1^0^\"\""}},
          {DiagFile, {"0^\"12\"^\"Uses broken\"^100^-1^0", "0^\"13\"^\"Unknown specifier\"^-1^7^0^5^0^0"}}},
         "",
         {"Field: 1^\"Known\"^8^0^2^0^-1^0"},
         {{2, "DB Merge [Diag] Error copying DIAG entity 'Uses broken', unable to find structure ID 100"},
          {2, "DB Merge [Diag] Error copying DIAG entity 'Unknown specifier', unable to find format specifier ID 7"},
          {2, "DB Merge [Diag] Error copying DIAG entity 'Unknown specifier', unable to find format specifier ID 5"}},
         false},
        {"a duplicate entity by name is refused, another name with the same keys is added",
         {{DiagFile, {"0^\"12\"^\"Version Query\"^-1^-1^0"}}},
         {{FieldFile, {"1^\"F\"^8^0^2^0^-1^0"}},
          {StructFile, {"7^0^0^1^\"f\"^-1^0^\"\""}},
          {DiagFile,
           {"0^\"12\"^\"VERSION QUERY\"^7^-1^0", "0^\"12\"^\"Another\"^7^-1^0", "1^\"13\"^\"Plain\"^-1^-1^1"}}},
         "",
         {"Field: 1^\"F\"^8^0^2^0^-1^0", "Struct: 7^0^0^1^\"f\"^-1^0^\"\"", "Diag: 0^\"12\"^\"Version Query\"^-1^-1^0",
          "Diag: 0^\"12\"^\"Another\"^7^-1^0", "Diag: 1^\"13\"^\"Plain\"^-1^-1^1", "entity name: Another",
          "entity name: Plain", "entity name: Version Query"},
         {{2, "DB Merge [Diag] Duplicate DIAG entity 'VERSION QUERY' detected, using existing entity"}},
         false},
        {"a pad's length field is re-pointed",
         {{FieldFile, {"1^\"Mine\"^8^0^2^0^-1^0"}}},
         {{FieldFile, {"1^\"Length\"^8^0^2^0^-1^0"}},
          {StructFile, {"9^0^0^1^\"length\"^-1^0^\"\"", "9^1^3^1^\"pad\"^-1^0^\"\""}}},
         "",
         {"Field: 1^\"Mine\"^8^0^2^0^-1^0", "Field: 2^\"Length\"^8^0^2^0^-1^0", "Struct: 9^0^0^2^\"length\"^-1^0^\"\"",
          "Struct: 9^1^3^2^\"pad\"^-1^0^\"\""},
         {},
         true},
        {"a struct nesting one that was not copied is dropped with its entity",
         {},
         {{FieldFile, {"1^\"F\"^8^0^2^0^-1^0"}},
          {StructFile,
           {"200^0^1^201^\"inner\"^-1^0^\"\"", "201^0^0^9^\"broken\"^-1^0^\"\"", "202^0^1^200^\"outer\"^-1^0^\"\""}},
          {DiagFile, {"5^\"1\"^\"Nests\"^202^-1^0"}}},
         "",
         {"Field: 1^\"F\"^8^0^2^0^-1^0"},
         {{2, "DB Merge [Diag] Error copying DIAG entity 'Nests', unable to find structure ID 202"}},
         false},
        {"a struct id with leftover fragments here is taken",
         {{FieldFile, {"1^\"F\"^8^0^2^0^-1^0"}}, {StructFile, {"60^1^0^1^\"leftover\"^-1^0^\"\""}}},
         {{FieldFile, {"5^\"G\"^8^0^2^0^-1^0"}}, {StructFile, {"60^0^0^5^\"g\"^-1^0^\"\""}}},
         "",
         {"Field: 1^\"F\"^8^0^2^0^-1^0", "Field: 5^\"G\"^8^0^2^0^-1^0", "Struct: 60^1^0^1^\"leftover\"^-1^0^\"\"",
          "Struct: 61^0^0^5^\"g\"^-1^0^\"\""},
         {},
         true},
    };
    // Enums are matched through the name index, which holds only those with entries. Lamp 5
    // therefore joins Lamp 20, while Empty 21 finds no match and, its id being taken, becomes 22.
    // Description ids of copied rows are marked by adding 0x0F000000 until descriptions are
    // merged: 2 becomes 251658242.
    for (const DefinitionCase& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingLog log;
        cTempDB mine;
        mine.m_pLog = &log;
        fillModel(mine, c.mine);
        cTempDB theirs;
        fillModel(theirs, c.theirs, c.theirPath);
        // Taken before the merge, so that the last check can show that the other database was left
        // unchanged.
        const Lines theirLines = Testing::modelLines(theirs);
        // The three flags switch on the phases for items with their categories, for definitions
        // and for descriptions, in that order.
        EXPECT_EQ(mine.merge(theirs, 0, 1, 0), c.result);
        EXPECT_EQ(Testing::modelLines(mine), c.after);
        EXPECT_EQ(log.messages(), c.messages);
        EXPECT_EQ(Testing::modelLines(theirs), theirLines);
    }
}

// The caret separates the columns of a line, so a text that contains one would be read back as two
// columns. Each such row is reported and left out, and merge goes on with the next table.
TEST(MergeDefinitionsTest, ARowThatNoLineCanCarryIsReportedAndNotCopied)
{
    // Made in memory: no file could hold these texts.
    cTempDB theirs;
    theirs.m_formatSpecifiers[1].printFormat = Lang::String("a^b");
    theirs.m_extFormatSpecifiers[2].printFormat = Lang::String("c^d");
    theirs.m_enums[3].name = Lang::String("E^F");
    // A sound enum for the bad entry to belong to, so that the entry fails for its text and not
    // for a missing enum.
    theirs.m_enums[4].id = 4;
    theirs.m_enums[4].name = Lang::String("Kept");
    EnumEntryRow& entry = theirs.m_enumEntries[{4, 0}];
    entry.enumId = 4;
    entry.value = 0;
    entry.name = Lang::String("G^H");
    // The table allows several rows with one key, so emplace returns an iterator and not a pair.
    DiagRow& entity = theirs.m_diagRows.emplace(IdList{0, 7}, DiagRow())->second;
    entity.type = 0;
    entity.keyIds = {0, 7};
    entity.name = Lang::String("I^J");

    RecordingLog log;
    cTempDB mine;
    mine.m_pLog = &log;
    EXPECT_FALSE(mine.merge(theirs, 0, 1, 0));
    const Messages expected = {
        {2, "DB Merge [Format Specifier] Error copying format specifier '1'"},
        {2, "DB Merge [Extended Format Specifier] Error copying format specifier '2'"},
        {2, "DB Merge [Enum] Error copying enum 'E^F'"},
        {2, "DB Merge [Enum Entry] Error copying enum entry 'G^H'"},
        {2, "DB Merge [Diag] Error copying DIAG entity 'I^J', "},
    };
    EXPECT_EQ(log.messages(), expected);
    // There is no enum name line, because Kept ends up without entries and is not indexed.
    EXPECT_EQ(Testing::modelLines(mine), Lines{"Enum: 4^\"Kept\"^-1^0"});
}

} // namespace
