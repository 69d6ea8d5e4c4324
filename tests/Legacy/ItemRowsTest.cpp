/*
 * Checks the row classes on single lines: which lines parse, which key each row yields and which
 * canonical line it writes back. A table of cases goes through readItem, which picks the row
 * class, and readAs, which parses, writes and then parses the written line again. Further tests
 * fill rows by hand to reach states a reader would refuse, and check how id sets and lists are
 * joined into text.
 */
#include "Legacy/DiagRequestRow.h"
#include "Legacy/DisplayRow.h"
#include "Legacy/EventIdRow.h"
#include "Legacy/IdLists.h"
#include "Legacy/LogItemRow.h"
#include "Legacy/MessageLevelRow.h"
#include "Legacy/NvItemRow.h"
#include "Legacy/OtaTypeRow.h"
#include "Legacy/SubsysRequestRow.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Lets one table of cases cover all row classes; a new value also needs a branch in readItem.
enum class Item { diagRequest, subsysRequest, event, logItem, messageLevel, otaType, nvItem, display };

std::string keyText(std::uint32_t key)
{
    return std::to_string(key);
}

std::string keyText(const std::pair<std::uint32_t, std::uint32_t>& key)
{
    // Rows with a two-part key show it as "18/4"; the overload is chosen by the type that key()
    // returns.
    return std::to_string(key.first) + "/" + std::to_string(key.second);
}

std::string keyText(const IdList& key)
{
    // The id list key of an OTA row is shown in its stored order, as in "16,1,2,1".
    Lang::String text;
    joinIdVector(key, ",", text);
    return text;
}

// What reading a line as a row gives: whether it parsed, its key and the
// line it writes back.
struct ItemRead {
    bool parses = false;
    std::string key;
    std::string written;
};

template <class Row>
ItemRead readAs(const std::string& line)
{
    Row row;
    LineNotes notes;
    ItemRead read;
    read.parses = row.parse(line, notes);
    // For a refused line the key and the written text stay empty, which is what the failing cases
    // expect.
    if (read.parses) {
        read.key = keyText(row.key());
        Lang::String written;
        EXPECT_TRUE(row.toLine(written)) << line;
        read.written = written;
        // The written line must parse to the same key and be written unchanged a second time. This
        // catches a canonical form that the parser would read differently.
        Row again;
        LineNotes againNotes;
        EXPECT_TRUE(again.parse(written, againNotes)) << written;
        EXPECT_EQ(keyText(again.key()), read.key) << written;
        Lang::String writtenAgain;
        EXPECT_TRUE(again.toLine(writtenAgain));
        EXPECT_EQ(writtenAgain, written);
    }
    return read;
}

ItemRead readItem(Item item, const std::string& line)
{
    switch (item) {
    case Item::diagRequest:
        return readAs<DiagRequestRow>(line);
    case Item::subsysRequest:
        return readAs<SubsysRequestRow>(line);
    case Item::event:
        return readAs<EventIdRow>(line);
    case Item::logItem:
        return readAs<LogItemRow>(line);
    case Item::messageLevel:
        return readAs<MessageLevelRow>(line);
    case Item::otaType:
        return readAs<OtaTypeRow>(line);
    case Item::nvItem:
        return readAs<NvItemRow>(line);
    case Item::display:
        return readAs<DisplayRow>(line);
    }
    // Reached only by a value that matches no branch; the empty result then reads as a failed
    // parse.
    return {};
}

TEST(ItemRowsTest, EachKindReadsItsColumnsAndWritesItsCanonicalLine)
{
    struct Case {
        Item item;
        std::string line;
        bool parses;
        std::string key;
        std::string written;
    };
    // Written lines show the normal form. Category ids are sorted and lose repeats and bad tokens
    // ("10,-1,2" gives "-1,2,10"), while OTA ids keep order and repeats. Log and OTA ids become
    // hexadecimal with at least four digits, so 10 gives 0x000A and 0x12345 keeps five. A log flag
    // of 2 becomes 1. A description that is no number becomes -1, but -2 is refused. An extra
    // column at the end is ignored and left out when writing.
    const Case cases[] = {
        {Item::diagRequest, "255^\"Last\"^\"1\"", true, "255", "255^\"Last\"^\"1\""},
        {Item::diagRequest, "256^\"Over\"^\"1\"", false, "", ""},
        {Item::diagRequest, "7^\"R\"^\"10,-1,2\"", true, "7", "7^\"R\"^\"-1,2,10\""},
        {Item::diagRequest, "7^\"R\"^\"-1\"", true, "7", "7^\"R\"^\"-1\""},   // listed in no category
        {Item::diagRequest, "7^\"R\"^\"\"", false, "", ""},                  // an empty list breaks the rule
        {Item::diagRequest, "7^\"R\"^\"-2\"", false, "", ""},
        {Item::diagRequest, "7^\"R\"^\"3,x,3\"", true, "7", "7^\"R\"^\"3\""},
        {Item::diagRequest, "7^\"R\"^5", true, "7", "7^\"R\"^\"5\""},         // the quotes are optional
        {Item::diagRequest, "7^\"\"^\"1\"", false, "", ""},
        {Item::diagRequest, "7^R^\"1\"", false, "", ""},
        {Item::diagRequest, "7^\"R\"", false, "", ""},
        {Item::subsysRequest, "18^4^\"Sub\"^\"2\"", true, "18/4", "18^4^\"Sub\"^\"2\""},
        {Item::subsysRequest, "18^4^\"Sub\"", false, "", ""},
        {Item::subsysRequest, "18^4^\"Sub\"^\"2\"^9", true, "18/4", "18^4^\"Sub\"^\"2\""},
        {Item::event, "300^\"Ev\"^\"1,2\"^5", true, "300", "300^\"Ev\"^\"1,2\"^5"},
        {Item::event, "300^\"Ev\"^\"1\"^\"\"", true, "300", "300^\"Ev\"^\"1\"^-1"},
        {Item::event, "300^\"Ev\"^\"1\"^-2", false, "", ""},
        {Item::event, "300^\"Ev\"^\"1\"", false, "", ""},
        {Item::logItem, "0x1A2B^\"Log\"^\"1\"^0", true, "6699", "0x1A2B^\"Log\"^\"1\"^0"},
        {Item::logItem, "10^\"Log\"^\"1\"^2", true, "10", "0x000A^\"Log\"^\"1\"^1"},
        {Item::logItem, "010^\"Log\"^\"1\"^0", true, "8", "0x0008^\"Log\"^\"1\"^0"},
        {Item::logItem, "0x12345^\"Log\"^\"1\"^0", true, "74565", "0x12345^\"Log\"^\"1\"^0"},
        {Item::messageLevel, "5^2^\"Msg\"^\"3\"", true, "5/2", "5^2^\"Msg\"^\"3\""},
        {Item::messageLevel, "5^2^\"\"^\"3\"", false, "", ""},
        {Item::otaType, "0x10^\"1,2,1\"^\"Ota\"^\"4\"", true, "16,1,2,1", "0x0010^\"1,2,1\"^\"Ota\"^\"4\""},
        {Item::otaType, "0x10^7^\"Ota\"^\"4\"", true, "16,7", "0x0010^\"7\"^\"Ota\"^\"4\""},
        {Item::otaType, "0x10^-1^\"Ota\"^\"4\"", true, "16,4294967295", "0x0010^\"4294967295\"^\"Ota\"^\"4\""},
        {Item::otaType, "0x10^\"\"^\"Ota\"^\"4\"", true, "16", "0x0010^\"\"^\"Ota\"^\"4\""},
        {Item::otaType, "0x10^\"0x20,x\"^\"Ota\"^\"4\"", true, "16,32", "0x0010^\"32\"^\"Ota\"^\"4\""},
        {Item::otaType, "0x10^\"1\"^\"Ota\"", false, "", ""},
        {Item::nvItem, "65535^\"Nv\"^\"1\"^\"x\"", true, "65535", "65535^\"Nv\"^\"1\"^-1"},
        {Item::nvItem, "1^\"Nv\"^\"\"^3", false, "", ""},
        {Item::display, "2^\"Disp\"^\"1\"^9", true, "2", "2^\"Disp\"^\"1\"^9"},
        {Item::display, "2^\"Disp\"^\"1\"^-3", false, "", ""},
    };
    for (const Case& c : cases) {
        // The line is the failure text throughout, because many cases differ in a single column.
        const ItemRead read = readItem(c.item, c.line);
        EXPECT_EQ(read.parses, c.parses) << c.line;
        EXPECT_EQ(read.key, c.key) << c.line;
        EXPECT_EQ(read.written, c.written) << c.line;
    }
}

TEST(ItemRowsTest, LinesRefuseRowsThatBreakTheirRuleOrCannotBeCarried)
{
    DiagRequestRow request;
    request.id = 1;
    request.name = "R";
    // The old text must survive the failed toLine calls, so a refused row may not leave a partial
    // line behind.
    Lang::String line = "unchanged";
    EXPECT_FALSE(request.toLine(line)); // no category
    request.categoryIds = {1};
    // A caret in the name would be read back as a column separator.
    request.name = "a^b";
    EXPECT_FALSE(request.toLine(line));
    // A line break would split the row in two when the file is read.
    request.name = "a\nb";
    EXPECT_FALSE(request.toLine(line));
    EXPECT_EQ(line, "unchanged");
    // Parsing refuses 256 and above, but a row filled by hand may carry 300 and still be written.
    request.id = 300; // the limit is the reader's, not the rule's
    request.name = "R";
    EXPECT_TRUE(request.toLine(line));
    EXPECT_EQ(line, "300^\"R\"^\"1\"");

    EventIdRow event;
    event.categoryIds = {1};
    event.name = "E";
    // -1 stands for no description; anything lower breaks the rule.
    event.descriptionId = -2;
    EXPECT_FALSE(event.toLine(line));
    DisplayRow display;
    // One bad id is enough to make the row invalid, even beside a good one.
    display.categoryIds = {-2, 1};
    display.name = "D";
    EXPECT_FALSE(display.isValid());
    LogItemRow log;
    log.categoryIds = {1};
    // A name that is absent is refused just as an empty one is.
    log.name = std::nullopt;
    EXPECT_FALSE(log.toLine(line));
    OtaTypeRow ota;
    ota.categoryIds = {1};
    ota.name = "O";
    // The repeated id must be kept, since the list is part of the key. The id was never set, so
    // the line starts with 0x0000.
    ota.ids = {1, 1};
    EXPECT_TRUE(ota.toLine(line));
    EXPECT_EQ(line, "0x0000^\"1,1\"^\"O\"^\"1\"");
    SubsysRequestRow sub;
    sub.categoryIds = {1};
    sub.name = "S";
    // The description is checked here although the text line of this row has no column for it.
    sub.descriptionId = -2;
    EXPECT_FALSE(sub.isValid());
    MessageLevelRow level;
    level.categoryIds = {1};
    level.name = "";
    EXPECT_FALSE(level.isValid());
    NvItemRow nv;
    // -1 on its own is accepted as a category list, whereas an empty list is not.
    nv.categoryIds = {-1};
    nv.name = "N";
    EXPECT_TRUE(nv.isValid());
}

TEST(IdListsTest, JoinWritesIdsWithTheSeparatorBetweenThem)
{
    struct SetCase {
        IdSet ids;
        std::string text;
    };
    // The lowest 32-bit value is written as a subtraction because 2147483648 alone does not fit an
    // int.
    const SetCase sets[] = {{{}, ""}, {{7}, "7"}, {{10, -1, 2}, "-1,2,10"}, {{-2147483647 - 1}, "-2147483648"}};
    for (const SetCase& c : sets) {
        // The old text must be replaced, not added to, even when there are no ids to write.
        Lang::String text = "old";
        joinIdSet(c.ids, ",", text);
        EXPECT_EQ(text, c.text);
    }
    struct ListCase {
        IdList ids;
        std::string text;
    };
    // The list keeps its order and repeats, and its ids are unsigned, so the largest one prints
    // without a sign.
    const ListCase lists[] = {{{}, ""}, {{10, 2, 10}, "10,2,10"}, {{4294967295u}, "4294967295"}};
    for (const ListCase& c : lists) {
        Lang::String text = "old";
        joinIdVector(c.ids, ",", text);
        EXPECT_EQ(text, c.text);
    }
    Lang::String text;
    // The separator is free to choose and is not written after the last id.
    joinIdVector({1, 2}, " ", text);
    EXPECT_EQ(text, "1 2");
}

} // namespace
