#include "ImportVelkDb/CommandLine.h"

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
        Ids ids;
        std::uint8_t given;
    } cases[] = {
        {{"-log", "1", "0x1098", "017"}, CommandLine::LogOption, {1, 0x1098, 15}, 0x04},
        {{"-log", "0x100000005", "1.9", "abc"}, CommandLine::LogOption, {5, 1, 0xFFFFFFFF}, 0x04},
        {{"-event", "65536", "true"}, CommandLine::EventOption, {65536, 1}, 0x08},
        {{"-req", "300", "101b"}, CommandLine::RequestOption, {300, 5}, 0x10},
        {{"-rsp", "5", "-rsp", "6"}, CommandLine::ResponseOption, {5, 6}, 0x20},
        {{"-sreq", "18/3", "7", "0x12/0x3/9"}, CommandLine::SubsysRequestOption, {0x00120003, 0x00070007, 0x00120003}, 0x40},
        {{"-srsp", "70000/3", "/5", "18/300"}, CommandLine::SubsysResponseOption, {0x11700003, 0xFFFF0005, 0x0012012C}, 0x80},
        {{"-log"}, CommandLine::LogOption, {}, 0x00},           // a word without values sets no bit
        {{"-velb", "a", "-diag", "b"}, CommandLine::LogOption, {}, 0x00},
        {{"-nv", "5"}, CommandLine::NvOption, {}, 0x00},
    };
    for (const auto& c : cases) {
        CommandLine options;
        ASSERT_TRUE(parse(options, c.argv)) << c.argv[0];
        EXPECT_EQ(options.identifiers(c.option), c.ids) << c.argv[0];
        EXPECT_EQ(options.optionsGiven(), c.given) << c.argv[0];
    }
}

TEST(CommandLine, ReadsPathsAsHostNames)
{
    const struct {
        std::vector<const char*> argv;
        std::u16string database;
        std::u16string output;
    } cases[] = {
        {{"-velb", "samples/legacy", "-diag", "out.db"}, u"samples\\legacy", u"out.db"},
        {{"-diag", "  /tmp/x.db ", "-velb"}, u"", u"\\tmp\\x.db"},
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

    std::vector<std::string> numbers;
    for (int i = 0; i < 513; ++i)
        numbers.push_back(std::to_string(i));
    std::vector<const char*> argv{"-log"};
    for (const std::string& number : numbers)
        argv.push_back(number.c_str());
    CommandLine tooMany;
    EXPECT_FALSE(parse(tooMany, argv));
    argv.pop_back();
    CommandLine enough;
    ASSERT_TRUE(parse(enough, argv));
    EXPECT_EQ(enough.identifiers(CommandLine::LogOption).size(), 512u);
}

TEST(CommandLine, NamesTheOptionsByIndex)
{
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
        printed << "|";
        CommandLine::printIdKind(c.index, printed);
        EXPECT_EQ(printed.str(), std::string(c.word) + "|" + c.kind);
    }
}

} // namespace
