/*
 * Checks how the category, description, format specifier, enum and enum entry rows read and write
 * their lines. Each table pairs an input with the canonical form it must settle into, and
 * checkLine reads it, compares the written form and reads that once more. The parse and write
 * methods are passed in as member pointers, so one helper also serves the plain and extended pairs
 * of FormatSpecifierRow. The last test goes the other way: it starts from rows and checks which
 * texts toLine refuses.
 */
#include "Legacy/CategoryRow.h"
#include "Legacy/DescriptionRow.h"
#include "Legacy/EnumEntryRow.h"
#include "Legacy/EnumRow.h"
#include "Legacy/FormatSpecifierRow.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A line, whether it reads, and the line the row it gives is written as.
struct LineCase {
    std::string line;
    bool parses;
    std::string written; // the canonical form, when it parses
};

// Row cannot be deduced from the arguments, so the caller names it. The row is returned after a
// refused line too, so callers must look at c.parses before they rely on its values.
template <class Row, class Parse, class Write>
Row checkLine(const LineCase& c, Parse parse, Write write)
{
    Row row;
    LineNotes notes;
    EXPECT_EQ((row.*parse)(c.line, notes), c.parses) << c.line;
    if (c.parses) {
        Lang::String line;
        EXPECT_TRUE((row.*write)(line)) << c.line;
        EXPECT_EQ(line, c.written) << c.line;
        // What is written reads back as the same row.
        Row again;
        // The first reading may have noted something about the odd input. The canonical line must
        // read without notes, so it gets notes of its own.
        LineNotes againNotes;
        EXPECT_TRUE((again.*parse)(line, againNotes)) << line;
        Lang::String lineAgain;
        EXPECT_TRUE((again.*write)(lineAgain));
        EXPECT_EQ(lineAgain, line);
        EXPECT_FALSE(againNotes.invalidNumber || againNotes.emptyField) << line;
    }
    return row;
}

// Four columns are needed and further ones are ignored. Description id and parent id may be -1 but
// nothing lower, while -1 as the row's own id turns into 4294967295.
TEST(CategoryRowTest, ReadsItsFourColumnsUnderItsRule)
{
    const LineCase cases[] = {
        {"1^\"Root\"^-1^-1", true, "1^\"Root\"^-1^-1"},
        {"2^\"Child\"^\"\"^1", true, "2^\"Child\"^-1^1"},      // an empty quoted description keeps -1
        {"3^\"A\"^\"5\"^1", true, "3^\"A\"^-1^1"},             // a quoted number is not read either
        {"4^\"say \"hi\"\"^12^3", true, "4^\"say \"hi\"\"^12^3"}, // an inner quote stays
        {"5^\"a\"   ^-1^-1", true, "5^\"a\"^-1^-1"},           // blanks after the quote go
        {"-1^\"a\"^-1^-1", true, "4294967295^\"a\"^-1^-1"},
        {"6^\"a\"^-1^-1^more", true, "6^\"a\"^-1^-1"},
        {"7^\"a\"^-1^-2", false, ""},
        {"8^\"a\"^-2^-1", false, ""},
        {"9^\"\"^-1^-1", false, ""},
        {"10^Name^-1^-1", false, ""},                          // an unquoted text
        {"11^\"a\"^-1", false, ""},
        {"12^^\"a\"^-1", false, ""},                           // the empty field moves the columns
        {"   ", false, ""},
    };
    for (const LineCase& c : cases)
        checkLine<CategoryRow>(c, &CategoryRow::parse, &CategoryRow::toLine);

    // The description id comes before the parent id in the line, so 12 and 3 must not be swapped.
    CategoryRow row;
    LineNotes notes;
    ASSERT_TRUE(row.parse("4^\"say \"hi\"\"^12^3", notes));
    EXPECT_EQ(row.id, 4u);
    EXPECT_EQ(row.name, "say \"hi\"");
    EXPECT_EQ(row.descriptionId, 12);
    EXPECT_EQ(row.parentId, 3);
}

// The caret splits the line before quotes count, so the second line falls into three columns and
// its text column holds only an opening quote and an a.
TEST(DescriptionRowTest, NeedsAQuotedNonEmptyText)
{
    const LineCase cases[] = {
        {"1^\"Some text\"", true, "1^\"Some text\""},
        {"2^\"a^b\"", false, ""},                     // "^" separates even inside quotes
        {"3^\"\"", false, ""},
        {"4^text", false, ""},
        {"5", false, ""},
    };
    for (const LineCase& c : cases)
        checkLine<DescriptionRow>(c, &DescriptionRow::parse, &DescriptionRow::toLine);
}

// The plain rule wants both texts quoted and the format not empty, while the arguments may be
// empty. The extended rule takes an unquoted text as empty and wants at least one of the two to be
// non-empty, so x^y is refused.
TEST(FormatSpecifierRowTest, TheTwoFilesHoldTheirOwnRules)
{
    const LineCase plain[] = {
        {"1^\"%d\"^\"a\"", true, "1^\"%d\"^\"a\""},
        {"2^\"%d\"^\"\"", true, "2^\"%d\"^\"\""},
        {"3^\"\"^\"a\"", false, ""},
        {"4^\"%d\"^a", false, ""},
        {"5^\"%d\"", false, ""},
    };
    for (const LineCase& c : plain)
        checkLine<FormatSpecifierRow>(c, &FormatSpecifierRow::parse, &FormatSpecifierRow::toLine);

    const LineCase extended[] = {
        {"1^\"\"^\"a\"", true, "1^\"\"^\"a\""},
        {"2^\"%d\"^a", true, "2^\"%d\"^\"\""},          // unquoted counts as empty, written as ""
        {"3^x^\"a\"", true, "3^\"\"^\"a\""},
        {"4^\"\"^\"\"", false, ""},
        {"5^x^y", false, ""},
    };
    for (const LineCase& c : extended)
        checkLine<FormatSpecifierRow>(c, &FormatSpecifierRow::parseExtended, &FormatSpecifierRow::toLineExtended);
}

// All four columns are needed. An empty quoted description gives -1, and a number below -1 is
// refused.
TEST(EnumRowTest, ReadsNameDescriptionAndFlag)
{
    const LineCase cases[] = {
        {"10004^\"Types\"^-1^0", true, "10004^\"Types\"^-1^0"},
        {"1^\"E\"^\"\"^1", true, "1^\"E\"^-1^1"},
        {"2^\"E\"^3^2", true, "2^\"E\"^3^1"},         // any flag other than 0 is set
        {"3^\"\"^-1^0", false, ""},
        {"4^\"E\"^-5^0", false, ""},
        {"5^\"E\"^-1", false, ""},
    };
    for (const LineCase& c : cases)
        checkLine<EnumRow>(c, &EnumRow::parse, &EnumRow::toLine);
}

// The row remembers in hexValue whether the value began with 0x, and the writer uses this to give
// the same form back. The description id may be missing and is then -1.
TEST(EnumEntryRowTest, ReadsTheValueStrictlyAndWritesItAsItWasWritten)
{
    struct Case {
        LineCase line;
        std::int32_t value;
        bool hexValue;
    };
    // A leading zero means octal, so 010 is 8 and is written in decimal. A value without digits,
    // such as abc or a bare 0x, gives -1. 0XFFFFFFFF has all 32 bits set, which is -1 as a signed
    // number. With a blank in front, 0x10 still reads as 16 but loses its hexadecimal form.
    const Case cases[] = {
        {{"5^abc^\"A\"", true, "5^-1^\"A\"^-1"}, -1, false},
        {{"5^0x10^\"B\"", true, "5^0x10^\"B\"^-1"}, 16, true},
        {{"5^010^\"C\"", true, "5^8^\"C\"^-1"}, 8, false},
        {{"5^0XFFFFFFFF^\"D\"^3", true, "5^0xFFFFFFFF^\"D\"^3"}, -1, true},
        {{"5^ 0x10^\"E\"", true, "5^16^\"E\"^-1"}, 16, false}, // no white space is skipped for the form
        {{"5^0x^\"F\"", true, "5^0xFFFFFFFF^\"F\"^-1"}, -1, true},
        {{"5^-5^\"G\"^7", true, "5^-5^\"G\"^7"}, -5, false},
        {{"5^1^\"H\"^-2", false, ""}, 0, false},
        {{"5^1^\"\"", false, ""}, 0, false},
        {{"5^1", false, ""}, 0, false},
    };
    for (const Case& c : cases) {
        const EnumEntryRow row = checkLine<EnumEntryRow>(c.line, &EnumEntryRow::parse, &EnumEntryRow::toLine);
        if (c.line.parses) {
            EXPECT_EQ(row.value, c.value) << c.line.line;
            EXPECT_EQ(row.hexValue, c.hexValue) << c.line.line;
        }
    }
}

// The caret would split a column and the line feed would end the line, so neither text could be
// read back as it was.
TEST(SimpleRowsTest, LinesRefuseTextsThatALineCannotCarry)
{
    for (const char* text : {"a^b", "a\nb", "\n"}) {
        CategoryRow category;
        category.name = text;
        DescriptionRow description;
        description.text = text;
        EnumRow enumeration;
        enumeration.name = text;
        EnumEntryRow entry;
        entry.name = text;
        FormatSpecifierRow format;
        // The plain rule needs a non-empty format, so one is set to leave the arguments as the
        // reason for the refusal.
        format.printFormat = "%d";
        format.printArgs = text;
        // The six calls share this string, and the check after them shows that none of the
        // refusals touched it.
        Lang::String line = "unchanged";
        EXPECT_FALSE(category.toLine(line));
        EXPECT_FALSE(description.toLine(line));
        EXPECT_FALSE(enumeration.toLine(line));
        EXPECT_FALSE(entry.toLine(line));
        EXPECT_FALSE(format.toLine(line));
        EXPECT_FALSE(format.toLineExtended(line));
        EXPECT_EQ(line, "unchanged");
    }
    DescriptionRow withZero;
    // The length is passed so that the zero byte and the b after it become part of the text.
    withZero.text = Lang::String("a\0b", 3);
    Lang::String line;
    EXPECT_FALSE(withZero.toLine(line));

    // A carriage return or a quote reads back unchanged, so it is written.
    DescriptionRow carried;
    carried.id = 3;
    carried.text = "a\r\"b\"";
    ASSERT_TRUE(carried.toLine(line));
    // Inner quotes are written as they are, without doubling or escaping, because the reader takes
    // the last quote of the column as the end of the text.
    EXPECT_EQ(line, "3^\"a\r\"b\"\"");
    DescriptionRow back;
    LineNotes notes;
    ASSERT_TRUE(back.parse(line, notes));
    EXPECT_EQ(back.text, carried.text);

    CategoryRow broken;
    EXPECT_FALSE(broken.toLine(line)); // a default row has no name
}

} // namespace
