/*
 * Checks how the structs of entities are validated while a model loads, and how the specifiers of
 * struct fragments are parsed. WalkFixture writes a small set of text files, loads the enums and
 * then the structs and entities, and keeps the result, the log and the model for the test to
 * inspect. The load walks an entity's struct fragment by fragment, going into nested structs and
 * collecting the field ids met so far, since specifiers may refer only to those. A failed walk is
 * logged and resets the entity's struct id to -1. The last tests call describeEntity, load and
 * resolveStructSpecifiers without the fixture.
 */
#include "Legacy/cTempDB.h"

#include "Legacy/LegacyDirectory.h"
#include "Legacy/RecordingLog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Testing::LegacyDirectory;
using Testing::LegacyLines;
using Testing::LoggedMessage;
using Testing::RecordingLog;
using Messages = std::vector<LoggedMessage>;

// These levels are the first part of a LoggedMessage. In the walk a warning leaves the result
// true, while an error makes it false.
constexpr std::int32_t warning = 1;
constexpr std::int32_t error = 2;

// Fields: 1 and 2 plain numbers (code 5), 3 a string of code 9, 4 one of
// code 15, 5 an enumeration without its enum, 6 one with it.
const LegacyLines fieldLines = {
    "1^\"A\"^8^0^5^0^-1^0",  "2^\"B\"^8^0^5^0^-1^0",  "3^\"S9\"^8^0^9^0^-1^0",
    "4^\"S15\"^8^0^15^0^-1^0", "5^\"E\"^8^1^77^0^-1^0", "6^\"F\"^8^1^20^0^-1^0",
};

// The text by which the fixture's entity Foo is named.
const std::string foo = "[Diag, (12)] Foo";

// A model that reports to its own log.
struct LoggedModel {
    // The log is declared before the model, so it is built first and destroyed last, and the
    // pointer in m_pLog stays valid for the model's whole life.
    LoggedModel() { db.m_pLog = &log; }
    RecordingLog log;
    cTempDB db;
};

// A directory of the fixture fields, the given fragments and entities, the
// entity kind enum and one format specifier of each kind; loaded by the
// enum and the struct loaders.
struct WalkFixture {
    // The default entity has type 0, key 12 and struct 100, with -1 for its format specifier, so
    // only the struct rows decide the outcome.
    WalkFixture(const LegacyLines& structs, const LegacyLines& entities = {"0^\"12\"^\"Foo\"^100^-1^0"})
        : directory({{"Field.txt", fieldLines},
                     {"Struct.txt", structs},
                     {"Diag.txt", entities},
                     {"Enum.txt", {"20^\"Lamp\"^-1^0", "10004^\"Entity Kind\"^-1^0"}},
                     {"EnumEntry.txt", {"20^0^\"Off\"", "10004^0^\"Diag\""}},
                     {"FormatSpecifier.txt", {"1^\"%u\"^\"a\""}},
                     {"FormatSpecifierEx.txt", {"1^\"%u\"^\"a\""}}})
    {
        // Enums have to be loaded first: field 6 needs enum 20 during the walk, and the kind name
        // "Diag" in the messages comes from entry 0 of enum 10004.
        const std::string path = directory.legacyPath();
        EXPECT_TRUE(model.db.loadEnums(path.c_str()));
        // Whatever the enum load reported is dropped, so the tests compare only messages of the
        // second load.
        model.log.clear();
        result = model.db.loadStructsAndDiags(path.c_str());
    }

    std::int32_t structOf(const char* name) const
    {
        for (const auto& [keyIds, entity] : model.db.m_diagRows)
            if (entity.name == name)
                return entity.structId;
        // -2 means that no entity has this name, which keeps that case apart from -1, a struct id
        // that was reset.
        return -2;
    }

    LegacyDirectory directory;
    LoggedModel model;
    bool result = false;
};

// A chain of count structs from 100, each nesting the next; the last holds
// field 1.
LegacyLines chain(std::uint32_t count)
{
    // Needs a count of at least 1. chain(3) gives 100 nesting 101, 101 nesting 102, and 102
    // holding field 1; chain(1) gives only struct 100 with the field.
    LegacyLines lines;
    for (std::uint32_t id = 100; id + 1 < 100 + count; ++id)
        lines.push_back(std::to_string(id) + "^0^1^" + std::to_string(id + 1) + "^\"n\"^-1^0^\"\"");
    lines.push_back(std::to_string(99 + count) + "^0^0^1^\"a\"^-1^0^\"\"");
    return lines;
}

// The message that closes a failed walk. It follows the errors found inside the struct and names
// the entity whose struct id is reset.
LoggedMessage invalidStruct(const std::string& entity = foo, std::int32_t id = 100)
{
    return {error, "DB [Struct] Invalid struct " + entity + ", ID " + std::to_string(id)};
}

// One set of Struct.txt rows with the complete log expected from it, in order. A structId of -1
// also stands for a load that returns false.
struct WalkCase {
    const char* what;
    LegacyLines structs;
    Messages messages;
    std::int32_t structId; // the entity's struct id after the load
};

// A Struct.txt row starts with the struct id, the fragment index, the element kind and the id it
// refers to; its last two columns are the specifier kind and its text. Element kind 0 refers to a
// field and 1 to a nested struct, while the pad cases use 3 and 4.
TEST(LegacyStructWalkTest, EntityStructsAreWalkedAndBrokenOnesReset)
{
    // Makes field 1 a seen field, so that a later fragment's specifier can refer to it.
    const std::string a = "100^0^0^1^\"a\"^-1^0^\"\"";
    // Depths 0 to 31 are allowed: chain(32) ends with struct 131 at depth 31 and passes, chain(33)
    // reaches 132 at depth 32 and fails. Seen fields are shared between a struct and those nested
    // in it, so 200 may test field 1 of 100, and 100 may then test field 2 of 200. A fragment's
    // specifier is checked before its element, and both are checked even if the first fails, but
    // the fragments after it are skipped. The count text "abc" reads as id 0, which no fragment
    // has supplied.
    const WalkCase cases[] = {
        {"self-nesting",
         {"100^0^1^100^\"self\"^-1^0^\"\""},
         {{error, "DB [Struct] Max depth exceeded, possible loop, struct ID 100"}, invalidStruct()},
         -1},
        {"32 levels", chain(32), {}, 100},
        {"33 levels",
         chain(33),
         {{error, "DB [Struct] Max depth exceeded, possible loop, struct ID 132"}, invalidStruct()},
         -1},
        {"fragments from index 1",
         {"100^1^0^1^\"a\"^-1^0^\"\""},
         {{error, "DB [Struct] Missing initial fragment, struct ID 100"}, invalidStruct()},
         -1},
        {"condition on a later fragment's field",
         {"100^0^0^1^\"a\"^-1^5^\"2 = 1\"", "100^1^0^2^\"b\"^-1^0^\"\""},
         {{error, "DB [Struct] Invalid optional specifier, struct ID 100, unknown field ID 2/2 = 1"},
          invalidStruct()},
         -1},
        {"conditions on a nested struct's field and the enclosing struct's earlier one",
         {a, "100^1^1^200^\"n\"^-1^0^\"\"", "100^2^0^3^\"s\"^-1^5^\"2 f= 1\"", "200^0^0^2^\"b\"^-1^5^\"1 != 0\""},
         {},
         100},
        {"operation naming an unseen field",
         {a, "100^1^0^2^\"b\"^-1^7^\"9 + 1\""},
         {{error, "DB [Struct] Invalid array specifier, struct ID 100, unknown field ID 9/9 + 1"}, invalidStruct()},
         -1},
        {"unreadable operation",
         {a, "100^1^0^2^\"b\"^-1^7^\"1 ~ 1\""},
         {{error, "DB [Struct] Invalid array specifier, struct ID 100, 1 ~ 1"}, invalidStruct()},
         -1},
        {"unseen f value",
         {a, "100^1^0^2^\"b\"^-1^5^\"1 f= 9\""},
         {{error, "DB [Struct] Invalid optional specifier, struct ID 100, unknown field ID 9/1 f= 9"},
          invalidStruct()},
         -1},
        {"field difference with one id",
         {a, "100^1^0^2^\"b\"^-1^6^\"1\""},
         {{error, "DB [Struct] Invalid array specifier, struct ID 100, 1"}, invalidStruct()},
         -1},
        {"field difference with an unseen id",
         {a, "100^1^0^2^\"b\"^-1^6^\"1 7\""},
         {{error, "DB [Struct] Invalid array specifier, struct ID 100, IDs 1 7"}, invalidStruct()},
         -1},
        {"field difference of seen fields", {a, "100^1^0^2^\"b\"^-1^0^\"\"", "100^2^0^3^\"s\"^-1^6^\"2 1\""}, {}, 100},
        {"count field in hexadecimal", {a, "100^1^0^2^\"b\"^-1^2^\"0x01\""}, {}, 100},
        {"count field without digits",
         {a, "100^1^0^2^\"b\"^-1^2^\"abc\""},
         {{error, "DB [Struct] Invalid modifier specifier, struct ID 100, ID 0"}, invalidStruct()},
         -1},
        {"string length on code 5",
         {a, "100^1^0^2^\"b\"^-1^8^\"1\""},
         {{error, "DB [Struct] Invalid string modifier, struct ID 100, ID 2"}, invalidStruct()},
         -1},
        {"kind 10 on code 15",
         {a, "100^1^0^4^\"s\"^-1^10^\"1\""},
         {{error, "DB [Struct] Invalid string modifier, struct ID 100, ID 4"}, invalidStruct()},
         -1},
        {"kind 9 on code 15 and kind 10 on code 9",
         {a, "100^1^0^4^\"s\"^-1^9^\"1\"", "100^2^0^3^\"t\"^-1^10^\"1\""},
         {},
         100},
        {"string length on an enumeration field",
         {a, "100^1^0^6^\"e\"^-1^8^\"1\""},
         {{error, "DB [Struct] Invalid string modifier, struct ID 100, ID 6"}, invalidStruct()},
         -1},
        {"string length on an unknown field",
         {a, "100^1^0^9^\"x\"^-1^8^\"7\""},
         {{error, "DB [Struct] Invalid modifier specifier, struct ID 100, ID 7"},
          {error, "DB [Struct] Invalid field, struct ID 100, ID 9"},
          invalidStruct()},
         -1},
        {"a failed specifier still walks its nested struct",
         {a, "100^1^1^200^\"n\"^-1^2^\"7\"", "200^1^0^2^\"b\"^-1^0^\"\""},
         {{error, "DB [Struct] Invalid modifier specifier, struct ID 100, ID 7"},
          {error, "DB [Struct] Missing initial fragment, struct ID 200"},
          invalidStruct()},
         -1},
        {"the walk stops after the first failed fragment",
         {"100^0^0^8^\"x\"^-1^0^\"\"", "100^1^0^9^\"y\"^-1^0^\"\""},
         {{error, "DB [Struct] Invalid field, struct ID 100, ID 8"}, invalidStruct()},
         -1},
        {"pad on an unseen field",
         {"100^0^3^1^\"len\"^-1^0^\"\"", "100^1^0^1^\"a\"^-1^0^\"\""},
         {{error, "DB [Struct] Invalid pad, struct ID 100, field ID 1"}, invalidStruct()},
         -1},
        {"pad on a seen field", {a, "100^1^4^1^\"len\"^-1^0^\"\""}, {}, 100},
        {"enumeration without its enum",
         {"100^0^0^5^\"e\"^-1^0^\"\"", "100^1^0^6^\"f\"^-1^0^\"\""},
         {{warning, "DB [Field] Invalid enumeration ID, field ID 5, enum ID 77"}},
         100},
    };
    for (const WalkCase& test : cases) {
        SCOPED_TRACE(test.what);
        WalkFixture fixture(test.structs);
        EXPECT_EQ(fixture.model.log.messages(), test.messages);
        EXPECT_EQ(fixture.structOf("Foo"), test.structId);
        // A lone warning, as in the last case, leaves the struct id at 100 and the result true;
        // only a reset struct makes the load fail here.
        EXPECT_EQ(fixture.result, test.structId != -1);
    }
}

TEST(LegacyStructWalkTest, UnknownFormatSpecifiersAreReportedAndReset)
{
    // Foo asks for format specifier 9 and extended one 8, which do not exist. Bar asks for 1 and
    // 1, which the fixture supplies.
    WalkFixture fixture({"100^0^0^1^\"a\"^-1^0^\"\""},
                        {"0^\"12\"^\"Foo\"^100^9^0^8^0^0", "0^\"13\"^\"Bar\"^100^1^0^1^0^0"});
    EXPECT_FALSE(fixture.result);
    // Both specifiers are checked even though the first is already unknown. These messages end in
    // a line feed, unlike those about the struct itself.
    EXPECT_EQ(fixture.model.log.messages(),
              (Messages{{error, "DB [Struct] Invalid format specifier " + foo + ", ID 9\n"},
                        {error, "DB [Struct] Invalid ex format specifier " + foo + ", ID 8\n"}}));
    for (const auto& [keyIds, entity] : fixture.model.db.m_diagRows) {
        const bool isFoo = entity.name == "Foo";
        // The struct passed its own walk, so an unknown specifier costs the entity only that
        // specifier and not its struct id.
        EXPECT_EQ(entity.structId, 100);
        EXPECT_EQ(entity.formatSpecifierId, isFoo ? -1 : 1);
        EXPECT_EQ(entity.extFormatSpecifierId, isFoo ? -1 : 1);
    }
}

// A struct that failed is walked again for the next entity. Otherwise Bar would keep a broken
// struct id, or lose it without the reason being logged.
TEST(LegacyStructWalkTest, SharedFailingStructIsReportedForEveryEntity)
{
    WalkFixture fixture({"100^0^0^5^\"e\"^-1^0^\"\"", "100^1^0^9^\"x\"^-1^0^\"\""},
                        {"0^\"12\"^\"Foo\"^100^-1^0", "0^\"13\"^\"Bar\"^100^-1^0"});
    const Messages walk = {{warning, "DB [Field] Invalid enumeration ID, field ID 5, enum ID 77"},
                           {error, "DB [Struct] Invalid field, struct ID 100, ID 9"}};
    // The complete walk, warning included, is expected twice, each time followed by the message
    // for its own entity.
    Messages expected = walk;
    expected.push_back(invalidStruct());
    expected.insert(expected.end(), walk.begin(), walk.end());
    expected.push_back(invalidStruct("[Diag, (13)] Bar"));
    EXPECT_EQ(fixture.model.log.messages(), expected);
    EXPECT_EQ(fixture.structOf("Foo"), -1);
    EXPECT_EQ(fixture.structOf("Bar"), -1);
}

TEST(LegacyStructWalkTest, DoublingNestingOf31LevelsIsWalkedOnce)
{
    // Each level nests the next twice: 2^31 walks of the leaf unless a
    // struct that passed is not walked again.
    LegacyLines structs;
    // Structs 100 to 130 hold two nesting fragments each, which puts the leaf 131 at depth 31, the
    // deepest level that is allowed.
    for (std::uint32_t id = 100; id < 131; ++id)
        for (const char* index : {"0", "1"})
            structs.push_back(std::to_string(id) + "^" + index + "^1^" + std::to_string(id + 1) + "^\"n\"^-1^0^\"\"");
    structs.push_back("131^0^0^1^\"a\"^-1^0^\"\"");
    // Fragment 2 of struct 100 tests field 1, which occurs only in the leaf. It passes only if
    // fields found 31 levels down reach the outermost struct.
    structs.push_back("100^2^0^2^\"b\"^-1^5^\"1 = 0\"");
    WalkFixture fixture(structs);
    EXPECT_TRUE(fixture.result);
    EXPECT_EQ(fixture.model.log.messages(), Messages{});
    EXPECT_EQ(fixture.structOf("Foo"), 100);
}

// Having passed at one depth does not settle a deeper visit, because the nested levels could then
// exceed the depth limit. The condition on field 5 in struct 300 also needs that field to be known
// at that point.
TEST(LegacyStructWalkTest, RepeatedStructKeepsFieldsAndLosesOnlyRepeatedWarnings)
{
    // Struct 200 passes inside 100 at depth 1, then nests again at depth 1
    // and depth 2: only the deeper walk repeats its warning.
    WalkFixture fixture({"100^0^1^200^\"n\"^-1^0^\"\"", "100^1^1^200^\"n\"^-1^0^\"\"", "100^2^1^300^\"n\"^-1^0^\"\"",
                         "200^0^0^5^\"e\"^-1^0^\"\"", "300^0^1^200^\"n\"^-1^0^\"\"",
                         "300^1^0^2^\"b\"^-1^5^\"5 = 0\""});
    // The first warning comes from fragment 0 of struct 100 and the second from struct 300, where
    // 200 lies at depth 2. Fragment 1 adds none, as 200 has already passed at depth 1.
    const LoggedMessage enumWarning = {warning, "DB [Field] Invalid enumeration ID, field ID 5, enum ID 77"};
    EXPECT_EQ(fixture.model.log.messages(), (Messages{enumWarning, enumWarning}));
    EXPECT_EQ(fixture.structOf("Foo"), 100);
}

TEST(LegacyStructWalkTest, ValidateStructAddsTheFieldsItMeets)
{
    WalkFixture fixture({"100^0^0^1^\"a\"^-1^0^\"\"", "100^1^1^200^\"n\"^-1^0^\"\"", "200^0^0^2^\"b\"^-1^0^\"\""});
    // The set is extended in place and not emptied first: 9 stays, 1 comes from struct 100 and 2
    // from the nested 200.
    std::set<std::uint32_t> seen = {9};
    EXPECT_TRUE(fixture.model.db.validateStruct(100, seen, 0));
    EXPECT_EQ(seen, (std::set<std::uint32_t>{1, 2, 9}));
    // At depth 31 the nested struct is one level too deep.
    fixture.model.log.clear();
    // The last argument is the depth of the struct itself: 100 is still accepted at 31, but its
    // nested struct 200 would be at 32.
    EXPECT_FALSE(fixture.model.db.validateStruct(100, seen, 31));
    EXPECT_EQ(fixture.model.log.messages(),
              (Messages{{error, "DB [Struct] Max depth exceeded, possible loop, struct ID 200"}}));
}

TEST(LegacyStructWalkTest, DescribeEntityNamesTheEntityFound)
{
    cTempDB db;
    // The type is also the first element of the key, so callers give it twice.
    const auto addEntity = [&](std::int32_t type, IdList keyIds, const char* name) {
        DiagRow row;
        row.type = type;
        row.keyIds = keyIds;
        row.name = Lang::String(name);
        db.m_diagRows.emplace(keyIds, row);
    };
    addEntity(5, {5, 0x1A2B}, "Foo");
    addEntity(5, {5, 0x1A2B}, "FOO"); // the first of equal keys counts
    addEntity(2, {2, 3, 4}, "Pair");
    // Gives type 5 the kind name Log. Type 2 gets no entry, which leads to the text "Unknown
    // [10004/0x2]".
    EnumEntryRow entry;
    entry.enumId = 10004;
    entry.value = 5;
    entry.name = Lang::String("Log");
    db.m_enumEntries.emplace(entry.key(), entry);

    struct Case {
        RowText name;
        IdList keyIds;
        bool withKind;
        std::string expected;
    };
    // Names match without regard to case, but the result has the stored spelling. The key must
    // match in full: {2, 3} does not find {2, 3, 4}. The type is left out of the listed ids, which
    // are hexadecimal for the entity of type 5 and decimal for that of type 2. An entity that is
    // not found, like an empty or absent name, gives an empty text.
    const Case cases[] = {
        {"Foo", {5, 0x1A2B}, true, "[Log, (0x1A2B)] Foo"},
        {"Foo", {5, 0x1A2B}, false, "[0x1A2B] Foo"},
        {"fOO", {5, 0x1A2B}, true, "[Log, (0x1A2B)] Foo"},
        {"Pair", {2, 3, 4}, true, "[Unknown [10004/0x2], (3, 4)] Pair"},
        {"Pair", {2, 3, 4}, false, "[3, 4] Pair"},
        {"Nope", {5, 0x1A2B}, true, ""},
        {"Pair", {2, 3}, true, ""},
        {"Foo", {}, true, ""},
        {"", {5, 0x1A2B}, true, ""},
        {std::nullopt, {5, 0x1A2B}, true, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.expected);
        EXPECT_EQ(db.describeEntity(test.name, test.keyIds, test.withKind), test.expected);
    }
}

TEST(LegacyStructWalkTest, LoadResolvesSpecifiersOfValidFragments)
{
    // Of the six fragments only 0, 1 and 2 leave an entry. Fragment 3 has an operator that cannot
    // be read, 4 has three ids where two belong, and 5 is of kind 2, which has no table among the
    // three checked here.
    LegacyDirectory directory({{"Struct.txt",
                                {"300^0^0^1^\"a\"^-1^5^\"1 f<= 0x2\"", "300^1^0^2^\"b\"^-1^7^\"1 MAX -3\"",
                                 "300^2^0^3^\"c\"^-1^6^\"1 2\"", "300^3^0^3^\"d\"^-1^5^\"1 ~ 2\"",
                                 "300^4^0^3^\"e\"^-1^6^\"1 2 3\"", "300^5^0^3^\"f\"^-1^2^\"1\""}}});
    LoggedModel model;
    EXPECT_FALSE(model.db.load(directory.legacyPath().c_str(), false)); // most files are missing
    // Neither the missing files nor the two malformed specifiers are logged by this load.
    EXPECT_EQ(model.log.messages(), Messages{});
    const cTempDB& db = model.db;
    ASSERT_EQ(db.m_conditionSpecifiers.size(), 1u);
    // From "1 f<= 0x2": the f makes the right side a field id instead of a number, and 0x2 is read
    // as hexadecimal.
    const ParsedSpecifier& condition = db.m_conditionSpecifiers.at({300, 0});
    EXPECT_EQ(condition.fieldId, 1u);
    EXPECT_EQ(condition.op, 1);
    EXPECT_EQ(condition.value, 2);
    EXPECT_TRUE(condition.valueIsField);
    ASSERT_EQ(db.m_operationSpecifiers.size(), 1u);
    // From "1 MAX -3": without the f the right side is a plain number, and it may be negative.
    const ParsedSpecifier& operation = db.m_operationSpecifiers.at({300, 1});
    EXPECT_EQ(operation.fieldId, 1u);
    EXPECT_EQ(operation.op, 6);
    EXPECT_EQ(operation.value, -3);
    EXPECT_FALSE(operation.valueIsField);
    ASSERT_EQ(db.m_specifierFieldPairs.size(), 1u);
    EXPECT_EQ(db.m_specifierFieldPairs.at({300, 2}).firstFieldId, 1u);
    EXPECT_EQ(db.m_specifierFieldPairs.at({300, 2}).secondFieldId, 2u);

    // A fragment changed in the table leaves no entry behind.
    model.db.m_structRows.at({300, 0}).specifierKind = StructRow::operation;
    model.db.m_structRows.at({300, 0}).specifierText = Lang::String("1 + 2");
    model.db.m_structRows.at({300, 1}).specifierKind = StructRow::noSpecifier;
    model.db.m_structRows.at({300, 1}).specifierText = Lang::String();
    model.db.m_structRows.at({300, 2}).specifierKind = StructRow::unchecked3;
    // The specifier tables are derived from the struct rows, so they have to be resolved again
    // after a row is edited. Fragment 0 moves from the conditions to the operations. Fragment 2
    // still has the text "1 2" but loses its pair because its kind changed.
    EXPECT_TRUE(model.db.resolveStructSpecifiers());
    EXPECT_TRUE(db.m_conditionSpecifiers.empty());
    EXPECT_TRUE(db.m_specifierFieldPairs.empty());
    ASSERT_EQ(db.m_operationSpecifiers.size(), 1u);
    EXPECT_EQ(db.m_operationSpecifiers.at({300, 0}).op, 0);
    EXPECT_EQ(model.log.messages(), Messages{});
}

} // namespace
