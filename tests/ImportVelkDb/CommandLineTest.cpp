/*
 * Checks how the converter's command line becomes identifiers by option, two paths and a bit mask
 * of the options given. Cases list just the arguments, and the helper parse adds the program name
 * in front. A line that breaks the rules gives false and the usage text. A path that is not valid
 * UTF-8 throws instead, once the words and identifiers have passed.
 */
#include "ImportVelkDb/CommandLine.h"

#include "Lang/Exception.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using ImportVelkDb::CommandLine;
using Ids = std::vector<std::uint32_t>;

bool parse(CommandLine& options, std::vector<const char*> argv, std::string* usage = nullptr)
{
    argv.insert(argv.begin(), "importVelkDb");
    std::ostringstream text;
    const bool accepted = options.parse(text, static_cast<int>(argv.size()), argv.data());
    if (usage)
        *usage = text.str();
    return accepted;
}

TEST(CommandLine, ReadsIdentifiersByOption)
{
    const struct {
        std::vector<const char*> argv;
        std::int32_t option;
        // The two subsystem options pack a pair into one number, the first part in the high 16
        // bits: "18/3" gives 0x00120003. A lone number fills both halves, so "7" gives 0x00070007.
        Ids ids;
        // The bit is 1 shifted by the option's index: -log has index 2 and gives 0x04, -srsp has
        // index 7 and gives 0x80. The path options leave the mask at 0.
        std::uint8_t given;
    } cases[] = {
        {{"-log", "1", "0x1098", "0X00001a2B", "0"}, CommandLine::LogOption, {1, 0x1098, 0x1A2B, 0}, 0x04},
        {{"-log", "4294967295", "0xFFFFFFFF"}, CommandLine::LogOption, {0xFFFFFFFF, 0xFFFFFFFF}, 0x04},
        {{"-event", "65536"}, CommandLine::EventOption, {65536}, 0x08},
        {{"-req", "300", "156"}, CommandLine::RequestOption, {300, 156}, 0x10},
        {{"-rsp", "5", "6"}, CommandLine::ResponseOption, {5, 6}, 0x20},
        {{"-sreq", "18/3", "7", "0x12/0x3"}, CommandLine::SubsysRequestOption, {0x00120003, 0x00070007, 0x00120003}, 0x40},
        {{"-srsp", "65535/65535", "0/5", "18/300"}, CommandLine::SubsysResponseOption, {0xFFFFFFFF, 0x00000005, 0x0012012C}, 0x80},
        {{"-velb", "a", "-diag", "b"}, CommandLine::LogOption, {}, 0x00},
    };
    for (const auto& c : cases) {
        CommandLine options;
        ASSERT_TRUE(parse(options, c.argv)) << c.argv[0];
        EXPECT_EQ(options.identifiers(c.option), c.ids) << c.argv[0];
        EXPECT_EQ(options.optionsGiven(), c.given) << c.argv[0];
    }
}

// A mistake on the command line must not fall back on a default or select
// another item: each of these is refused with the usage text.
TEST(CommandLine, RefusesWordsAndIdentifiersThatAreNotMeantAsTyped)
{
    // The rules here are stricter than the plain parser's: a repeated option is refused even where
    // its values would fit, and so are unknown words and values before the first word. Numbers
    // must fill the whole argument and fit their width: 4294967296 is one past 32 bits, and 65536
    // is one past the 16 bits of a subsystem half. "0" is a valid identifier, but "017" with its
    // leading zero is not.
    const std::vector<std::vector<const char*>> refused{
        // option words
        {"-nv", "5"},
        {"-LOG", "0x1A30"},
        {"--log", "0x1A30"},
        {"-l", "0x1A30"},
        {"-log=0x1A30", "x"},
        {"-", "5"},
        {"-diag", "keep.db", "-log", "-5"},
        {"-diag", "o.db", "-velb", "-log"},
        {"-velb", "samples/legacy", "-diag", "-x"},
        {"-log"},
        {"-diag", "o.db", "-log"},
        {"-log", "1", "-log", "2"},
        {"-diag", "a.db", "-diag"},
        {"stray", "-log", "5"},
        // identifiers
        {"-log", "6699abc"},
        {"-log", "0x100001A2B"},
        {"-log", "4294967296"},
        {"-log", "99999999999999999999"},
        {"-log", "abc"},
        {"-log", "0x"},
        {"-log", ""},
        {"-log", " 5"},
        {"-log", "+5"},
        {"-log", "017"},
        {"-log", "101b"},
        {"-log", "1.9"},
        {"-log", "true"},
        {"-event", "5", "x"},
        {"-sreq", "18/65540"},
        {"-sreq", "65536"},
        {"-sreq", "0x12345"},
        {"-srsp", "18/"},
        {"-srsp", "/5"},
        {"-srsp", "18/3/4"},
        {"-velb", "caf\xE9", "-log", "abc"}, // refused before the path is read
    };
    for (const auto& argv : refused) {
        // The brackets make an empty argument or a leading blank visible in a failure message.
        std::string trace;
        for (const char* argument : argv)
            trace += std::string("[") + argument + "] ";
        SCOPED_TRACE(trace);
        CommandLine options;
        std::string usage;
        EXPECT_FALSE(parse(options, argv, &usage));
        EXPECT_EQ(usage, "Usage: importVelkDb \n");
    }
}

TEST(CommandLine, NamesTheArgumentOfAPathThatIsNoHostName)
{
    // Byte E9 opens a three-byte sequence that never comes, and FF does not occur in UTF-8. Each
    // case pairs the bad path with a good option, so the message has to name the right one.
    const struct {
        std::vector<const char*> argv;
        const char* message;
    } cases[] = {
        {{"-velb", "caf\xE9", "-log", "5"}, "Host file name is not valid UTF-8: the value of -velb"},
        {{"-velb", "a", "-diag", "\xFF"}, "Host file name is not valid UTF-8: the value of -diag"},
    };
    for (const auto& c : cases) {
        CommandLine options;
        try {
            parse(options, c.argv);
            // Without this line, a parse that returned normally would let the case pass unchecked.
            ADD_FAILURE() << "no exception";
        } catch (const Lang::Exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(CommandLine, ReadsPathsAsHostNames)
{
    // Blanks around a path are dropped and '/' becomes '\\', so "  /tmp/x.db " reads as \tmp\x.db.
    // An option that was not given leaves an empty path.
    const struct {
        std::vector<const char*> argv;
        std::u16string database;
        std::u16string output;
    } cases[] = {
        {{"-velb", "samples/legacy", "-diag", "out.db"}, u"samples\\legacy", u"out.db"},
        {{"-diag", "  /tmp/x.db "}, u"", u"\\tmp\\x.db"},
        {{"-velb", "caf\xC3\xA9"}, u"caf\u00E9", u""},
        {{"-log", "5"}, u"", u""},
    };
    for (const auto& c : cases) {
        CommandLine options;
        ASSERT_TRUE(parse(options, c.argv)) << c.argv[0];
        EXPECT_EQ(options.databasePath().str(), c.database) << c.argv[0];
        EXPECT_EQ(options.outputPath().str(), c.output) << c.argv[0];
    }
}

TEST(CommandLine, RefusesASecondPathAndAllowsManyIdentifiers)
{
    CommandLine twoPaths;
    std::string usage;
    EXPECT_FALSE(parse(twoPaths, {"-diag", "a", "b"}, &usage));
    EXPECT_EQ(usage, "Usage: importVelkDb \n");

    // Fill this list completely before taking pointers from it: growth may move the strings, and
    // the c_str pointers in argv would then dangle. It must also outlive both parses.
    std::vector<std::string> numbers;
    for (int i = 0; i < 513; ++i)
        numbers.push_back(std::to_string(i));
    std::vector<const char*> argv{"-log"};
    for (const std::string& number : numbers)
        argv.push_back(number.c_str());
    CommandLine tooMany;
    EXPECT_FALSE(parse(tooMany, argv));
    // Drops "512", which leaves 0 to 511: exactly the 512 values allowed.
    argv.pop_back();
    CommandLine enough;
    ASSERT_TRUE(parse(enough, argv));
    EXPECT_EQ(enough.identifiers(CommandLine::LogOption).size(), 512u);
}

TEST(CommandLine, NamesTheOptionsByIndex)
{
    // An index just outside either end gives "invalid" rather than an error. Index 8 has its names
    // here although -nv is refused on a command line.
    const struct {
        std::int32_t index;
        const char* word;
        const char* kind;
    } cases[] = {
        {-1, "invalid", "invalid"},
        {0, "-velb", "VelkDb"},
        {1, "-diag", "DiagDb"},
        {2, "-log", "LogId"},
        {3, "-event", "EventId"},
        {4, "-req", "ReqCmdId"},
        {5, "-rsp", "RspCmdId"},
        {6, "-sreq", "SubsysReqCmdId"},
        {7, "-srsp", "SubsysRspCmdId"},
        {8, "-nv", "NvItemId"},
        {9, "invalid", "invalid"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CommandLine::optionWord(c.index), c.word);
        EXPECT_EQ(CommandLine::idKindName(c.index), c.kind);
        std::ostringstream printed;
        CommandLine::printOption(c.index, printed);
        // The bar separates the two outputs, so a stray blank or line break from either print
        // function would show.
        printed << "|";
        CommandLine::printIdKind(c.index, printed);
        EXPECT_EQ(printed.str(), std::string(c.word) + "|" + c.kind);
    }
}

} // namespace
