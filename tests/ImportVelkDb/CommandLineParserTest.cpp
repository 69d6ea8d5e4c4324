/*
 * Checks a parser that sorts the words of argv into named lists of values and then accepts or
 * refuses the line by the registered counts. Tables of cases go through the helper parse, which
 * returns the verdict together with the usage text, so a refusal shows in both. Options have to be
 * registered before parsing, and the lists are read back from the same parser afterwards. Table
 * cases get a fresh parser, so values from one cannot leak into the next.
 */
#include "ImportVelkDb/CommandLineParser.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using ImportVelkDb::CommandLineParser;

// A parser whose options may be required and have a least count.
class StrictParser : public CommandLineParser {
public:
    // Needs an earlier addOption for the name. ASSERT_NE leaves this function on failure, before
    // the null pointer is used, but the calling test carries on.
    void require(const std::string& name, std::int32_t minCount)
    {
        Option* option = findOption(name);
        ASSERT_NE(option, nullptr);
        option->required = 1;
        option->minCount = minCount;
    }
};

struct Parsed {
    bool accepted;
    std::string usage;
};

// The usage stream is new for each call, so an empty string means that this parse printed nothing.
// Unlike main's argv, the vector has no null pointer after its last entry, so the parser has to go
// by the count.
Parsed parse(CommandLineParser& parser, std::vector<const char*> argv)
{
    std::ostringstream usage;
    const bool accepted = parser.parse(usage, static_cast<int>(argv.size()), argv.data());
    return {accepted, usage.str()};
}

using Values = std::vector<std::string>;

TEST(CommandLineParser, CollectsValuesUnderTheLastOptionWord)
{
    // One leading dash marks a word and is dropped from its name, both when parsing and when
    // asking. So "--x" is stored as "-x": asking for "--x" finds it, asking for "x" does not.
    const struct {
        const char* title;
        std::vector<const char*> argv;
        std::vector<std::pair<std::string, Values>> values; // by name as asked
    } cases[] = {
        {"a word twice collects on", {"p", "-log", "1", "-log", "2"}, {{"log", {"1", "2"}}, {"-log", {"1", "2"}}}},
        {"values before any word go to the empty name", {"p", "x", "y", "-log", "1"}, {{"", {"x", "y"}}, {"log", {"1"}}}},
        {"a negative number is a word", {"p", "-log", "-5"}, {{"log", {}}, {"5", {}}}},
        {"a last word has no values", {"p", "-log"}, {{"log", {}}, {"velb", {}}}},
        {"two dashes keep one", {"p", "--x", "v"}, {{"--x", {"v"}}, {"x", {}}}},
        {"a lone dash names the empty option", {"p", "a", "-", "b"}, {{"", {"a", "b"}}, {"-", {"a", "b"}}}},
        {"names are case-sensitive", {"p", "-LOG", "1"}, {{"LOG", {"1"}}, {"log", {}}}},
        {"unknown words keep their values", {"p", "-nv", "5"}, {{"nv", {"5"}}}},
        {"an empty argument is a value", {"p", "-log", ""}, {{"log", {""}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        CommandLineParser parser;
        // One name is registered with its dash and one without, and both are found by the bare
        // name. The limit of 512 keeps the counts from refusing a case here.
        parser.addOption("-log", 512, "LogId").addOption("velb", 1, "VelkDb");
        const Parsed parsed = parse(parser, c.argv);
        EXPECT_TRUE(parsed.accepted);
        EXPECT_EQ(parsed.usage, "");
        // A registered option that was not given and a name that was not seen both read as an
        // empty list with count 0.
        for (const auto& [name, values] : c.values) {
            EXPECT_EQ(parser.values(name), values) << name;
            EXPECT_EQ(parser.valueCount(name), values.size()) << name;
        }
    }
}

// The count is the total over repeated words: "-velb a -velb b" makes two values against a maximum
// of one. There is no least count by default, so "-velb" alone passes.
TEST(CommandLineParser, RefusesCountsOutsideTheRegisteredRange)
{
    const struct {
        std::vector<const char*> argv;
        bool accepted;
    } cases[] = {
        {{"p", "-velb", "a"}, true},
        {{"p", "-velb", "a", "b"}, false},
        {{"p", "-velb", "a", "-velb", "b"}, false},
        {{"p", "-velb"}, true},
        {{"p"}, true},
        {{"p", "-log", "1", "2", "3"}, false},
        {{"p", "-log", "1", "2"}, true},
        {{"p", "-LOG", "1", "2", "3"}, true}, // not the registered name
    };
    for (const auto& c : cases) {
        CommandLineParser parser;
        parser.addOption("velb", 1, "VelkDb").addOption("log", 2, "LogId");
        const Parsed parsed = parse(parser, c.argv);
        EXPECT_EQ(parsed.accepted, c.accepted) << c.argv.size();
        // Neither option is required, so the usage line holds just the program name and a blank.
        EXPECT_EQ(parsed.usage, c.accepted ? "" : "Usage: p \n");
    }
}

TEST(CommandLineParser, ARegistrationReplacesTheEarlierOne)
{
    CommandLineParser parser;
    // Both spellings come to the same name, so the maximum is 3; with the first registration still
    // in force, three values would be refused.
    parser.addOption("log", 1, "LogId").addOption("-log", 3, "Other");
    EXPECT_TRUE(parse(parser, {"p", "-log", "1", "2", "3"}).accepted);
}

TEST(CommandLineParser, UsageShowsRequiredOptionsWithTheirBlocks)
{
    // The usage shows as many blocks as the least count, numbered from 0 when there are several: 2
    // gives <path0> <path1>, 1 gives a plain <path>, 0 gives none. With -1 a word without values
    // passes, and the usage shows the maximum instead, here three blocks.
    const struct {
        std::int32_t minCount;
        std::int32_t maxCount;
        std::vector<const char*> argv;
        bool accepted;
        std::string usage;
    } cases[] = {
        {2, 4, {"p", "-name", "a"}, false, "Usage: p -name <path0> <path1> \n"},
        {2, 4, {"p", "-name", "a", "b"}, true, ""},
        {2, 4, {"p", "-other", "a"}, false, "Usage: p -name <path0> <path1> \n"}, // missing
        {1, 4, {"p", "-name"}, false, "Usage: p -name <path> \n"},                // a last word without its least
        {-1, 3, {"p", "-name"}, true, ""},
        {-1, 3, {"p"}, false, "Usage: p -name <path0> <path1> <path2> \n"},
        {0, 1, {"p"}, false, "Usage: p -name \n"},
    };
    for (const auto& c : cases) {
        StrictParser parser;
        // "other" is registered but not required, so it stays out of the usage text.
        parser.addOption("name", c.maxCount, "path").addOption("other", 1, "x");
        parser.require("name", c.minCount);
        const Parsed parsed = parse(parser, c.argv);
        EXPECT_EQ(parsed.accepted, c.accepted) << c.minCount << " " << c.argv.size();
        EXPECT_EQ(parsed.usage, c.usage) << c.minCount << " " << c.argv.size();
    }
}

TEST(CommandLineParser, ProgramNameIsTheLastSegmentOfArgumentZero)
{
    // Both slashes end a segment, even when mixed in one path. The UTF-8 bytes C3 A9 come out as
    // the single narrow byte E9, and an argument count of zero gives an empty name.
    const struct {
        std::vector<const char*> argv;
        std::string name;
    } cases[] = {
        {{"/usr/local/bin/importVelkDb"}, "importVelkDb"},
        {{"C:\\tools\\importVelkDb.exe"}, "importVelkDb.exe"},
        {{"build/a\\b/conv"}, "conv"},
        {{"caf\xC3\xA9"}, "caf\xE9"},
        {{"plain"}, "plain"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        CommandLineParser parser;
        std::ostringstream usage;
        ASSERT_TRUE(parser.parse(usage, static_cast<int>(c.argv.size()), c.argv.data()));
        EXPECT_EQ(parser.programName(), c.name);
        // Prints into the stream that parse was given, so the comparison also shows that parse
        // itself wrote nothing.
        parser.printUsage(usage);
        EXPECT_EQ(usage.str(), "Usage: " + c.name + " \n");
    }
}

} // namespace
