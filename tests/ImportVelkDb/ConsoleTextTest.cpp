/*
 * Checks two steps towards console output: narrow text with character references becomes UTF-8,
 * and paths get the host's separators.
 */
#include "ImportVelkDb/ConsoleText.h"

#include <gtest/gtest.h>

namespace {

TEST(ConsoleText, NarrowTextBecomesUtf8)
{
    // Bytes are read as Windows-1252, so 80 becomes the euro sign; a malformed reference stays as
    // typed.
    const struct {
        std::string narrow;
        std::string console;
    } cases[] = {
        {"Done.\n", "Done.\n"},
        {"caf\xE9", "caf\xC3\xA9"},
        {"\x80 \x9F", "\xE2\x82\xAC \xC5\xB8"},
        {"&#x65E5;&#x10FFFF;", "\xE6\x97\xA5\xF4\x8F\xBF\xBF"},
        {"&#233;", "\xC3\xA9"},
        {"Tag &#65;\xE9 z&", "Tag A\xC3\xA9 z&"}, // plain runs around a reference, a byte and a last '&'
        {"&#x; &amp", "&#x; &amp"}, // not references: byte by byte
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImportVelkDb::consoleText(c.narrow), c.console) << c.narrow;
}

TEST(ShownPath, SeparatorsBecomeTheHosts)
{
    EXPECT_EQ(ImportVelkDb::shownPath(System::Path(u"\\tmp\\legacy\\Field.txt")), "/tmp/legacy/Field.txt");
    // The result is still narrow text, with one byte for the accented letter.
    EXPECT_EQ(ImportVelkDb::shownPath(System::Path(u"samples/caf\u00E9")), "samples/caf\xE9");
    EXPECT_EQ(ImportVelkDb::shownPath(System::Path()), "");
}

} // namespace
