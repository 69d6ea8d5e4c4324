/*
 * Checks the validity rules and the line form of FieldRow, StructRow and DiagRow with tables of
 * cases. Text goes in through parse and comes out through toLine, where carets separate the
 * columns and texts stand in quotes. Accepted lines are then passed through roundTrip, which
 * demands that a written line reads back and is written the same way again. The last test starts
 * from rows built by fragment and sends them through translateIds, where an id without a mapping
 * must give a row that toLine refuses.
 */
#include "Legacy/DiagRow.h"
#include "Legacy/FieldRow.h"
#include "Legacy/StructRow.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes the row, reads the line back into a fresh row, and checks that
// the second row writes the same line; returns the line.
template <class Row>
std::string roundTrip(const Row& row)
{
    Lang::String line;
    EXPECT_TRUE(row.toLine(line));
    // A fresh row is used so that no value left over from the first one can hide a column that the
    // line lost.
    Row again;
    LineNotes notes;
    EXPECT_TRUE(again.parse(line, notes)) << line;
    // A written line must read without notes, or the writer would be giving a form that its own
    // reader objects to.
    EXPECT_FALSE(notes.invalidNumber || notes.emptyField) << line;
    Lang::String lineAgain;
    EXPECT_TRUE(again.toLine(lineAgain)) << line;
    EXPECT_EQ(lineAgain, line);
    return line;
}

// Groups with an upper limit are tried at both bounds and one step past each, with the codes of a
// group taking turns. Groups ruled by a multiple get a size that is large enough but does not
// divide: code 15 takes 4096 and refuses 12, which is no multiple of 8.
TEST(FieldRowTest, SizeRuleAtTheBoundsOfEveryGroupOfTypeCodes)
{
    // The value that -1 in the size column turns into as an unsigned number. It stands for no
    // fixed size, so only the type codes without a size limit accept it.
    constexpr std::uint32_t unsized = 4294967295u;
    struct Case {
        std::int32_t kind;
        // A type code when kind is 0 and an enum id when kind is 1 or 2.
        std::uint32_t type;
        std::uint32_t sizeBits;
        bool valid;
    };
    // The case {1, 11, unsized} shows that kind is looked at before type: under kind 0 code 11
    // takes any size, but as an enum id 11 falls under the limit of 32 bits.
    const Case cases[] = {
        // 1, 2: 1 to 8
        {0, 1, 1, true}, {0, 1, 0, false}, {0, 2, 8, true}, {0, 2, 9, false}, {0, 1, unsized, false},
        // 3, 4: 1 to 16
        {0, 3, 1, true}, {0, 3, 0, false}, {0, 4, 16, true}, {0, 4, 17, false}, {0, 4, unsized, false},
        // 5, 6, 13: 1 to 32
        {0, 5, 1, true}, {0, 6, 0, false}, {0, 13, 32, true}, {0, 13, 33, false}, {0, 5, unsized, false},
        // 9, 15: at least 8, a multiple of 8
        {0, 9, 8, true}, {0, 9, 0, false}, {0, 15, 4096, true}, {0, 15, 12, false}, {0, 9, unsized, false},
        // 10: at least 16, a multiple of 16
        {0, 10, 16, true}, {0, 10, 8, false}, {0, 10, 48, true}, {0, 10, 40, false}, {0, 10, unsized, false},
        // 11, 12, 16: anything
        {0, 11, 0, true}, {0, 12, 1000001, true}, {0, 16, unsized, true}, {0, 11, unsized, true},
        {0, 12, unsized, true},
        // 17: 16 to 64
        {0, 17, 16, true}, {0, 17, 15, false}, {0, 17, 64, true}, {0, 17, 65, false}, {0, 17, unsized, false},
        // 0, 7, 8, 14: 1 to 64
        {0, 0, 1, true}, {0, 7, 0, false}, {0, 8, 64, true}, {0, 14, 65, false}, {0, 0, unsized, false},
        // no such type code
        {0, 18, 8, false}, {0, unsized, 8, false},
        // enumerations: 1 to 32, whatever the enum id
        {1, 10004, 1, true}, {1, 10004, 0, false}, {2, 7, 32, true}, {2, 7, 33, false}, {1, 11, unsized, false},
        // no such kind
        {3, 1, 8, false}, {-1, 1, 8, false},
    };
    for (const Case& c : cases) {
        FieldRow row;
        // An empty name is refused as well, so a name is set to leave the size rule as the thing
        // that decides.
        row.name = "F";
        row.kind = c.kind;
        row.type = c.type;
        row.sizeBits = c.sizeBits;
        EXPECT_EQ(row.isValid(), c.valid) << "kind " << c.kind << " type " << c.type << " size " << c.sizeBits;
    }
}

// The columns are id, name, size, kind, type, hex flag, description id and internal flag. A line
// may stop after the sixth; the description id is then -1 and the internal flag 0, and the writer
// still puts out all eight.
TEST(FieldRowTest, ReadsItsColumnsAndWritesAllEight)
{
    struct Case {
        std::string line;
        bool parses;
        std::string written;
    };
    // A flag is kept as a bool, so the 3 in the last column of the third line comes back as 1. The
    // final line fails because type code 1 takes at most 8 bits and 9 are asked for.
    const Case cases[] = {
        {"1^\"Len\"^16^0^4^0", true, "1^\"Len\"^16^0^4^0^-1^0"},
        {"1^\"Len\"^16^0^4^1^7", true, "1^\"Len\"^16^0^4^1^7^0"},
        {"1^\"Len\"^16^0^4^1^7^3", true, "1^\"Len\"^16^0^4^1^7^1"},
        {"2^\"Text\"^-1^0^16^0", true, "2^\"Text\"^4294967295^0^16^0^-1^0"}, // no fixed size
        {"3^\"Mode\"^8^1^10004^0^-1^0", true, "3^\"Mode\"^8^1^10004^0^-1^0"},
        {"4^\"a,b\"^8^0^1^0", false, ""},
        {"4^\"\"^8^0^1^0", false, ""},
        {"4^Name^8^0^1^0", false, ""},
        {"4^\"N\"^8^0^1^0^-2", false, ""},
        {"4^\"N\"^8^0^1", false, ""},
        {"4^\"N\"^8^3^1^0", false, ""},
        {"4^\"N\"^9^0^1^0", false, ""},  // too wide for its type code
    };
    for (const Case& c : cases) {
        FieldRow row;
        LineNotes notes;
        EXPECT_EQ(row.parse(c.line, notes), c.parses) << c.line;
        // A refused line has no canonical form to compare with, so the round trip is left out.
        if (!c.parses)
            continue;
        EXPECT_EQ(roundTrip(row), c.written) << c.line;
    }

    FieldRow row;
    LineNotes notes;
    // Twelve bits pass because type code 8 takes 1 to 64. The line has seven columns, so
    // internalFlag must come out false without being read.
    ASSERT_TRUE(row.parse("9^\"Flags\"^12^0^8^1^5", notes));
    EXPECT_EQ(row.id, 9u);
    EXPECT_EQ(row.name, "Flags");
    EXPECT_EQ(row.sizeBits, 12u);
    EXPECT_EQ(row.kind, 0);
    EXPECT_EQ(row.type, 8u);
    EXPECT_TRUE(row.hexDisplay);
    EXPECT_EQ(row.descriptionId, 5);
    EXPECT_FALSE(row.internalFlag);

    FieldRow caret;
    // Kind, type and size are given values that pass the size rule, which leaves the caret in the
    // name as the reason for the refusal. Written out, it would split the name into two columns.
    caret.kind = 0;
    caret.type = 1;
    caret.sizeBits = 8;
    caret.name = "a^b";
    Lang::String line = "unchanged";
    EXPECT_FALSE(caret.toLine(line));
    // A toLine that refuses must leave the caller's string as it was.
    EXPECT_EQ(line, "unchanged");
}

// The specifier kind decides what the text may be, and the element kind decides what index and
// element id may be. Specifier kinds -1 and 11 and element kinds -1 and 8 lie just outside the
// accepted ranges.
TEST(StructRowTest, RuleOfElementAndSpecifierKinds)
{
    struct Case {
        std::uint32_t index;
        std::int32_t elementKind;
        std::uint32_t elementId;
        std::int32_t specifierKind;
        // An absent text is not the same as an empty one: specifier kind 0 accepts the empty text
        // and refuses the absent one.
        RowText text;
        bool valid;
    };
    const RowText absent;
    // For element kind 2 the id column holds a bit count, so {1, 2, 0} is refused and {1, 2, 1}
    // passes. Kinds 6 and 7 pass with index 0 and fail with 1 and 2.
    const Case cases[] = {
        {1, 0, 5, 0, "", true},
        {1, 0, 5, 0, absent, false},     // kind 0 needs the empty text, not an absent one
        {1, 0, 5, 0, "3", false},
        {1, 0, 5, 1, "4", true},
        {1, 0, 5, 1, "", false},
        {1, 1, 5, 2, "12", true},
        {1, 0, 5, 3, "", true},
        {1, 0, 5, 4, "anything at all", true},
        {1, 0, 5, 4, absent, false},
        {1, 0, 5, 5, "12 < 3", true},
        {1, 0, 5, 5, "", false},
        {1, 0, 5, 6, "12 13", true},
        {1, 0, 5, 7, "", false},
        {1, 0, 5, 8, "12", true},
        {1, 0, 5, 9, "12", true},
        {1, 1, 5, 10, "12", false},      // a string length only on a field
        {1, 0, 5, 10, "", false},
        {1, 0, 5, 11, "12", false},
        {1, 0, 5, -1, "", false},
        {0, 6, 0, 0, "", true},
        {0, 7, 0, 0, "", true},
        {1, 6, 0, 0, "", false},         // byte order only on the first fragment
        {2, 7, 0, 0, "", false},
        {1, 2, 0, 0, "", false},         // padding of no bits
        {1, 2, 1, 0, "", true},
        {1, 5, 0, 0, "", true},
        {1, 8, 5, 0, "", false},
        {1, -1, 5, 0, "", false},
    };
    for (const Case& c : cases) {
        StructRow row;
        row.index = c.index;
        row.elementKind = c.elementKind;
        row.elementId = c.elementId;
        row.specifierKind = c.specifierKind;
        row.specifierText = c.text;
        EXPECT_EQ(row.isValid(), c.valid) << "index " << c.index << " element " << c.elementKind << " id "
                                          << c.elementId << " specifier " << c.specifierKind << " text "
                                          << c.text.value_or("<absent>");
    }

    StructRow unnamed;
    unnamed.elementKind = 0;
    unnamed.specifierKind = 0;
    // The cases above leave the name at its default, which passes. Here it is made absent, which
    // is refused.
    unnamed.name = std::nullopt;
    EXPECT_FALSE(unnamed.isValid());
}

// The columns are struct id, index, element kind, element id, name, offset in bits, specifier kind
// and specifier text. None of them may be left out, and both texts must be quoted.
TEST(StructRowTest, ReadsItsEightColumns)
{
    StructRow row;
    LineNotes notes;
    ASSERT_TRUE(row.parse("100^2^0^7^\"count\"^-1^5^\"12 F<= 0x10\"", notes));
    EXPECT_EQ(row.key(), (StructRow::Key{100, 2}));
    EXPECT_EQ(row.elementKind, 0);
    EXPECT_EQ(row.elementId, 7u);
    EXPECT_EQ(row.name, "count");
    EXPECT_EQ(row.offsetBits, -1);
    EXPECT_EQ(row.specifierKind, 5);
    EXPECT_EQ(row.specifierText, "12 F<= 0x10");
    // The condition keeps its 0x10 when it is only read and written; it is translateIds that
    // brings such a number to decimal.
    EXPECT_EQ(roundTrip(row), "100^2^0^7^\"count\"^-1^5^\"12 F<= 0x10\"");

    // The fourth line fails because specifier kind 1 needs a non-empty text. Its empty name is
    // allowed, as the lines accepted further down show.
    const char* failing[] = {
        "100^2^0^7^\"count\"^-1^0",         // seven fields
        "100^2^0^7^\"count\"^-1^0^x",       // an unquoted specifier text is absent
        "100^2^0^7^count^-1^0^\"\"",
        "100^2^0^7^\"\"^-1^1^\"\"",
        "100^2^2^0^\"\"^-1^0^\"\"",          // padding of no bits
        "100^2^2^2147483648^\"\"^-1^0^\"\"", // padding past a stored bit count
    };
    for (const char* line : failing) {
        StructRow bad;
        LineNotes badNotes;
        EXPECT_FALSE(bad.parse(line, badNotes)) << line;
    }
    // 2147483647 is the largest signed 32-bit number and still passes as a padding size, while one
    // more is refused above.
    StructRow widest;
    EXPECT_TRUE(widest.parse("100^2^2^2147483647^\"\"^-1^0^\"\"", notes));
    // Element kind 6 is accepted here because the index is 0.
    StructRow empty;
    ASSERT_TRUE(empty.parse("100^0^6^0^\"\"^0^0^\"\"", notes));
    EXPECT_EQ(roundTrip(empty), "100^0^6^0^\"\"^0^0^\"\"");
}

// Five columns are the least a line may have. The sixth is internalFlag, and the seventh to ninth
// are extFormatSpecifierId, auxValue and auxFlag. The writer drops these last three when they hold
// -1, 0 and false.
TEST(DiagRowTest, LinesOfFiveSixAndNineColumns)
{
    struct Case {
        std::string line;
        bool parses;
        // The type from the first column, followed by the ids of the list in the second.
        IdList keyIds;
        bool internalFlag;
        std::int32_t extFormatSpecifierId;
        std::int32_t auxValue;
        bool auxFlag;
        std::string written;
    };
    // The list is written in decimal, so 0x1A2B becomes 6699. An entry that is no number is passed
    // over: 18,x,4 under type 3 gives {3, 18, 4}. Type 11 is accepted and 12 is not, and a list
    // without quotes is read but written with them.
    const Case cases[] = {
        {"5^\"0x1A2B\"^\"Log\"^200^3", true, {5, 0x1A2B}, false, -1, 0, false, "5^\"6699\"^\"Log\"^200^3^0"},
        {"2^\"18,4\"^\"Sub\"^-1^-1^1", true, {2, 18, 4}, true, -1, 0, false, "2^\"18,4\"^\"Sub\"^-1^-1^1"},
        {"2^\"18,4\"^\"Sub\"^-1^-1^0^7^-3^1", true, {2, 18, 4}, false, 7, -3, true,
         "2^\"18,4\"^\"Sub\"^-1^-1^0^7^-3^1"},
        {"4^\"300\"^\"Ev\"^-1^-1^0^-1^0^1", true, {4, 300}, false, -1, 0, true,
         "4^\"300\"^\"Ev\"^-1^-1^0^-1^0^1"},                 // the flag alone keeps nine columns
        {"4^\"300\"^\"Ev\"^-1^-1^0^-1^0^0", true, {4, 300}, false, -1, 0, false, "4^\"300\"^\"Ev\"^-1^-1^0"},
        {"3^\"18,x,4\"^\"Rsp\"^1^2", true, {3, 18, 4}, false, -1, 0, false, "3^\"18,4\"^\"Rsp\"^1^2^0"},
        {"11^5^\"Rsp\"^1^2", true, {11, 5}, false, -1, 0, false, "11^\"5\"^\"Rsp\"^1^2^0"},
        {"12^\"1\"^\"Far\"^-1^-1", false, {}, false, -1, 0, false, ""},
        {"-1^\"1\"^\"Neg\"^-1^-1", false, {}, false, -1, 0, false, ""},
        {"0^\"\"^\"Alone\"^-1^-1", false, {}, false, -1, 0, false, ""},    // one key id only
        {"0^\"x\"^\"Alone\"^-1^-1", false, {}, false, -1, 0, false, ""},   // its one id is no number
        {"0^\"1\"^\"\"^-1^-1", false, {}, false, -1, 0, false, ""},
        {"0^\"1\"^\"R\"^-2^-1", false, {}, false, -1, 0, false, ""},
        {"0^\"1\"^\"R\"^-1^-2", false, {}, false, -1, 0, false, ""},
        {"0^\"1\"^\"R\"^-1", false, {}, false, -1, 0, false, ""},
    };
    for (const Case& c : cases) {
        DiagRow row;
        LineNotes notes;
        EXPECT_EQ(row.parse(c.line, notes), c.parses) << c.line;
        if (!c.parses)
            continue;
        EXPECT_EQ(row.keyIds, c.keyIds) << c.line;
        // The type is held twice, as a member and as the first key id, and the two must agree.
        EXPECT_EQ(row.type, static_cast<std::int32_t>(c.keyIds[0])) << c.line;
        EXPECT_EQ(row.internalFlag, c.internalFlag) << c.line;
        EXPECT_EQ(row.extFormatSpecifierId, c.extFormatSpecifierId) << c.line;
        EXPECT_EQ(row.auxValue, c.auxValue) << c.line;
        EXPECT_EQ(row.auxFlag, c.auxFlag) << c.line;
        EXPECT_EQ(roundTrip(row), c.written) << c.line;
    }

    // A refused line can still leave its values in the row. The type -1 shows up as 4294967295 in
    // the key ids, which are unsigned.
    DiagRow negative;
    LineNotes notes;
    EXPECT_FALSE(negative.parse("-1^\"1\"^\"Neg\"^-1^-1", notes));
    EXPECT_EQ(negative.type, -1);
    EXPECT_EQ(negative.keyIds, (IdList{4294967295u, 1}));

    DiagRow full;
    // Struct id and format specifier id get different numbers so that swapped columns would be
    // noticed.
    ASSERT_TRUE(full.parse("0^\"7\"^\"Req\"^12^3", notes));
    EXPECT_EQ(full.name, "Req");
    EXPECT_EQ(full.structId, 12);
    EXPECT_EQ(full.formatSpecifierId, 3);

    // The line has a single column for the type, so a row whose type is 0 while its first key id
    // is 1 cannot be written without losing one of them.
    DiagRow mismatch = full;
    mismatch.keyIds[0] = 1;
    Lang::String line = "unchanged";
    EXPECT_FALSE(mismatch.toLine(line));
    EXPECT_EQ(line, "unchanged");
}

// Builds a fragment of struct 4 at index 1, with -1 as its offset and a name. The test below maps
// struct 4 to 40, so a refusal there comes from the element or the specifier.
StructRow fragment(std::int32_t elementKind, std::uint32_t elementId, std::int32_t specifierKind,
                   const char* specifierText)
{
    StructRow row;
    row.structId = 4;
    row.index = 1;
    row.offsetBits = -1;
    row.elementKind = elementKind;
    row.elementId = elementId;
    row.specifierKind = specifierKind;
    row.specifierText = Lang::String(specifierText);
    row.name = Lang::String("member");
    return row;
}

// Field ids are looked up in the first map and struct ids in the second, and this covers the row's
// own struct id, its element id and the ids inside the specifier text. A failed lookup is reported
// through an invalid row, not through a separate result.
TEST(StructRowTest, TranslateIdsRewritesEveryIdAndRefusesAMissingOne)
{
    // Field 16 is mapped because the count text 0x10 names it; the translated text is the decimal
    // 26.
    const MergeIdMap fields = {{1, 11}, {2, 12}, {16, 26}};
    const MergeIdMap structs = {{4, 40}, {5, 50}};
    struct Case {
        const char* what;
        StructRow source;
        const char* line; // the translation's line; "" for the invalid fragment
    };
    // In "1 f>= 2" both sides are field ids and become 11 and 12, while in "2 = 0x1" the right
    // side is a constant and stays 1. The 8 of element kind 2 is a bit count and is not mapped.
    // 4294967297 is 2 to the 32nd plus 1, so cutting it to 32 bits would wrongly find field 1.
    const Case cases[] = {
        {"count field", fragment(0, 1, 2, "0x10"), "40^1^0^11^\"member\"^-1^2^\"26\""},
        {"condition on a field", fragment(1, 5, 5, "1 f>= 2"), "40^1^1^50^\"member\"^-1^5^\"11 f>= 12\""},
        {"condition on a constant", fragment(2, 8, 5, "2 = 0x1"), "40^1^2^8^\"member\"^-1^5^\"12 = 1\""},
        {"field difference", fragment(0, 2, 6, "2 1"), "40^1^0^12^\"member\"^-1^6^\"12 11\""},
        {"operation", fragment(0, 1, 7, "16 * 4"), "40^1^0^11^\"member\"^-1^7^\"26 * 4\""},
        {"string length", fragment(0, 1, 8, "2"), "40^1^0^11^\"member\"^-1^8^\"12\""},
        {"fixed count stays", fragment(0, 1, 1, "3"), "40^1^0^11^\"member\"^-1^1^\"3\""},
        {"missing element field", fragment(0, 3, 0, ""), ""},
        {"missing nested struct", fragment(1, 6, 0, ""), ""},
        {"missing count field", fragment(0, 1, 2, "3"), ""},
        {"missing field as value", fragment(0, 1, 5, "1 f= 3"), ""},
        {"value out of the id range", fragment(0, 1, 5, "1 f= 4294967297"), ""},
        {"one id of a pair", fragment(0, 1, 6, "1"), ""},
        {"unreadable condition", fragment(0, 1, 5, "1 ?? 2"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StructRow translated = c.source.translateIds(fields, structs);
        Lang::String line;
        // A refused translation is right only where the case expects the empty line, so the other
        // branch compares the expected text with an empty one.
        if (translated.toLine(line))
            EXPECT_EQ(line, c.line);
        else
            EXPECT_EQ(std::string(), c.line);
    }
    StructRow elsewhere = fragment(0, 1, 0, "");
    // Field 1 is mapped, so the unmapped struct id 9 is what makes this translation fail.
    elsewhere.structId = 9;
    EXPECT_FALSE(elsewhere.translateIds(fields, structs).isValid());
}

} // namespace
