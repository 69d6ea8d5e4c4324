/*
 * Calls runProgram in this process with a fake importer and checks what it prints, what it returns
 * and what it asks of the importer. A table of command lines is the core: each row goes through
 * run, which builds an argv, captures the standard streams and collects the fake's log, and the
 * test compares the outcome with the row's expected values. Expected texts hold placeholders for
 * the default paths, which are replaced only while the test body runs. The remaining tests look at
 * the paths themselves: how they are decoded, which bytes are refused and what the defaults look
 * like.
 */
#include "ImportVelkDb/Defaults.h"
#include "ImportVelkDb/Run.h"

#include "FakeImporter.h"
#include "Support/StreamCapture.h"
#include "System/HostPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Testing::FakeImporter;
using Testing::FakeLog;
using Testing::FakeScript;

using Capture = Testing::StreamCapture;

// What one run left behind. console is the text written to the stream handed to runProgram, while
// out and errors are what went to std::cout and std::cerr. log.console points at a stream local to
// run, so it must not be used once run has returned; the strings are copies and stay valid.
struct RunOutcome {
    std::string console;
    std::string out;
    std::string errors;
    int exitCode = 0;
    FakeLog log;
};

// The factory passed to runProgram refers to script and outcome.log, so the log fills while the
// program works. A run that ends before it asks for an importer leaves log.made at 0, which is how
// the tests tell a rejected command line from a failed import.
RunOutcome run(const std::vector<std::string>& arguments, const FakeScript& script)
{
    // The first entry takes the place of the program's name, so the arguments under test start at
    // index 1. The other pointers borrow from the caller's strings, which outlive the call.
    std::vector<const char*> argv{"/opt/tools/importVelkDb"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());

    RunOutcome outcome;
    std::ostringstream console;
    // Set before the run starts, because the log records what the console shows at each importer
    // call.
    outcome.log.console = &console;
    {
        // The captured text has to be taken inside this block, since the captures end with it.
        Capture out(std::cout);
        Capture errors(std::cerr);
        outcome.exitCode = ImportVelkDb::runProgram(
            static_cast<int>(argv.size()), argv.data(),
            [&] { return std::make_unique<FakeImporter>(script, outcome.log); }, console);
        outcome.out = out.text();
        outcome.errors = errors.text();
    }
    outcome.console = console.str();
    return outcome;
}

// The defaults in a case's texts: <dir> and <out> as the console shows them
// (the host's names), [dir] and [out] as the importer's paths print.
std::string expand(std::string text)
{
    const std::pair<std::string, std::string> names[] = {
        {"<dir>", System::hostFileName(ImportVelkDb::defaultLegacyDirectory())},
        {"<out>", System::hostFileName(ImportVelkDb::defaultOutputFile())},
        {"[dir]", ImportVelkDb::defaultLegacyDirectory().toString()},
        {"[out]", ImportVelkDb::defaultOutputFile().toString()},
    };
    // The search goes on behind the inserted value, not at its start, so a path that happened to
    // contain a placeholder would not be expanded again and the loop always ends. A name may occur
    // several times, as in the row with three log items, where each banner has its own <dir> and
    // <out>.
    for (const auto& [name, value] : names)
        for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size()))
            text.replace(at, name.size(), value);
    return text;
}

// Lets a table row set single fields of the script inside its initializer: a lambda without
// captures converts to the function pointer. A null pointer gives the default script.
FakeScript script(void (*change)(FakeScript&))
{
    FakeScript s;
    if (change)
        change(s);
    return s;
}

// This string and the next must stay above runCases, whose initializer reads them: globals of one
// source file are initialized in the order of their definition.
const std::string usageLine = "\nimportVelkDb.exe -velb PathOfYourDatabaseToBeConverted -diag NameOfOutputFile.db\n";
const std::string wait = "Please wait .........\n";

// console and calls go through expand before they are compared, errors is compared as it stands.
// The same path can look different in the two: the console shows it in UTF-8, while calls has the
// importer's printed form, where the euro sign is the single byte 0x80 and U+65E5 becomes
// &#x65E5;.
struct RunCase {
    const char* title;
    std::vector<std::string> arguments;
    FakeScript script;
    std::string console;
    std::string errors;
    int exitCode;
    int importersMade;
    std::vector<std::string> calls;
};

// In a single(...) call the last two values are the option's kind and the identifier. A subsystem
// pair is packed with the subsystem in the high 16 bits: 18/3 gives 18 * 65536 + 3 = 1179651, and
// a lone 7 counts as 7/7, giving 458759. Request 300 passes because its low byte is 44, below 156.
// An invalid identifier is reported and skipped, and the run still succeeds if another item is
// imported; an item whose import fails makes the whole run fail, and it is then finished without
// publishing.
const RunCase runCases[] = {
    {"no arguments", {}, {}, usageLine, "", 1, 0, {}},
    {"five arguments", {"-velb", "a", "-diag", "b.db", "-log"}, {}, usageLine, "", 1, 0, {}},
    {"a path option twice", {"-velb", "a", "-velb", "b"}, {}, "Usage: importVelkDb \n", "", 1, 0, {}},
    {"a path with three values", {"-velb", "a", "b", "c"}, {}, "Usage: importVelkDb \n", "", 1, 0, {}},
    {"three log items with both defaults",
     {"-log", "1", "2", "3"},
     {},
     "\nImporting LogId = 0x0001\nfrom VELB = <dir> to <out>\n" + wait +
         "\nImporting LogId = 0x0002\nfrom VELB = <dir> to <out>\n" + wait +
         "\nImporting LogId = 0x0003\nfrom VELB = <dir> to <out>\n" + wait + "\nDone.\n",
     "",
     0,
     1,
     {"single([out], [dir], 5, 1)", "single([out], [dir], 5, 2)", "single([out], [dir], 5, 3)", "finish"}},
    {"an unknown option and its value", {"-nv", "5", "-diag", "out.db"}, {}, "Usage: importVelkDb \n", "", 1, 0, {}},
    {"four unknown words", {"-a", "-b", "-c", "-d"}, {}, "Usage: importVelkDb \n", "", 1, 0, {}},
    {"a negative identifier, an option word", {"-diag", "keep.db", "-log", "-5"}, {}, "Usage: importVelkDb \n", "", 1,
     0, {}},
    {"an identifier that is no whole number", {"-diag", "keep.db", "-log", "6699abc"}, {}, "Usage: importVelkDb \n",
     "", 1, 0, {}},
    {"a path in the system's form, another name here",
     {"-velb", "samples\\legacy", "-diag", "out.db"},
     {},
     "\nFailed.\n",
     "Legacy database path \"samples\\legacy\" is not taken as typed: the program would read \"samples/legacy\", "
     "but this host reads a backslash as part of a name\n",
     1,
     1,
     {"finish without publishing"}},
    {"an invalid request before a response",
     {"-rsp", "5", "-req", "200"},
     {},
     "ReqCmdId = 200 is invalid: its command code (the low byte, 200) is 156 or more\n"
     "\nImporting RspCmdId = 5\nfrom VELB = <dir> to <out>\n" +
         wait + "\nDone.\n",
     "",
     0,
     1,
     {"single([out], [dir], 1, 5)", "finish"}},
    {"a request whose low byte is valid",
     {"-req", "300", "-diag", "out.db"},
     {},
     "\nImporting ReqCmdId = 300\nfrom VELB = <dir> to out.db\n" + wait + "\nDone.\n",
     "",
     0,
     1,
     {"single(out.db, [dir], 0, 300)", "finish"}},
    {"every identifier invalid for its kind",
     {"-req", "156", "-rsp", "200"},
     {},
     "ReqCmdId = 156 is invalid: its command code (the low byte, 156) is 156 or more\n"
     "RspCmdId = 200 is invalid: its command code (the low byte, 200) is 156 or more\n\nFailed.\n",
     "",
     1,
     1,
     {"finish without publishing"}},
    {"subsystem pairs",
     {"-sreq", "18/3", "-srsp", "7"},
     {},
     "\nImporting SubsysReqCmdId = 18/3\nfrom VELB = <dir> to <out>\n" + wait +
         "\nImporting SubsysRspCmdId = 7/7\nfrom VELB = <dir> to <out>\n" + wait + "\nDone.\n",
     "",
     0,
     1,
     {"single([out], [dir], 2, 1179651)", "single([out], [dir], 3, 458759)", "finish"}},
    {"a subsystem command above 255",
     {"-sreq", "18/300", "0x1234", "7"},
     {},
     "\nImporting SubsysReqCmdId = 18/300\nfrom VELB = <dir> to <out>\n" + wait +
         "\nImporting SubsysReqCmdId = 4660/4660\nfrom VELB = <dir> to <out>\n" + wait +
         "\nImporting SubsysReqCmdId = 7/7\nfrom VELB = <dir> to <out>\n" + wait + "\nDone.\n",
     "",
     0,
     1,
     {"single([out], [dir], 2, 1179948)", "single([out], [dir], 2, 305402420)", "single([out], [dir], 2, 458759)",
      "finish"}},
    {"events by their low 16 bits",
     {"-event", "65536", "1", "65537"},
     {},
     "\nImporting EventId = 65536\nfrom VELB = <dir> to <out>\n" + wait +
         "EventId = 1 is invalid: the built-in event table does not know event 1\n"
         "EventId = 65537 is invalid: the built-in event table does not know event 1 (the low 16 bits of 65537)\n\nDone.\n",
     "",
     0,
     1,
     {"single([out], [dir], 4, 65536)", "finish"}},
    {"log codes in whole bytes, options in index order",
     {"-req", "5", "-log", "0x12345"},
     {},
     "\nImporting LogId = 0x012345\nfrom VELB = <dir> to <out>\n" + wait +
         "\nImporting ReqCmdId = 5\nfrom VELB = <dir> to <out>\n" + wait + "\nDone.\n",
     "",
     0,
     1,
     {"single([out], [dir], 5, 74565)", "single([out], [dir], 0, 5)", "finish"}},
    {"two failures, then an import",
     {"-log", "0x1098", "4", "5"},
     script([](FakeScript& s) { s.singleResults = {1, 1, 0}; }),
     "\nImporting LogId = 0x1098\nfrom VELB = <dir> to <out>\n" + wait +
         "\nImporting LogId = 0x0004\nfrom VELB = <dir> to <out>\n" + wait +
         "\nImporting LogId = 0x0005\nfrom VELB = <dir> to <out>\n" + wait +
         "\nNot written: LogId = 0x0005 was imported, but a run in which an item failed leaves the output as it "
         "was.\n\nFailed.\n",
     "",
     1,
     1,
     {"single([out], [dir], 5, 4248)", "single([out], [dir], 5, 4)", "single([out], [dir], 5, 5)",
      "finish without publishing"}},
    {"an importer without a database is not finished",
     {"-velb", "a", "-log", "5"},
     script([](FakeScript& s) { s.hasDatabase = false; s.singleResults = {1}; }),
     "\nImporting LogId = 0x0005\nfrom VELB = a to <out>\n" + wait + "\nFailed.\n",
     "",
     1,
     1,
     {"single([out], a, 5, 5)"}},
    {"a system exception",
     {"-velb", "a", "-diag", "b.db"},
     script([](FakeScript& s) { s.throwIn = "importAll"; s.throws = FakeScript::Throw::LangException; }),
     "\nImporting VELB at a => b.db\n" + wait + "\nFailed.\n",
     "Exception: Cannot open caf\xC3\xA9\n   fake.cpp(1) : Fake::importAll\n",
     1,
     1,
     {"importAll(a, b.db)"}},
    {"a standard exception while finishing",
     {"-log", "5", "-diag", "b.db"},
     script([](FakeScript& s) { s.throwIn = "finish"; s.throws = FakeScript::Throw::StdException; }),
     "\nImporting LogId = 0x0005\nfrom VELB = <dir> to b.db\n" + wait + "\nFailed.\n",
     "Exception: out of luck\n",
     1,
     1,
     {"single(b.db, [dir], 5, 5)", "finish"}},
    {"something else thrown",
     {"-log", "5", "-diag", "b.db"},
     script([](FakeScript& s) { s.throwIn = "single"; s.throws = FakeScript::Throw::Other; }),
     "\nImporting LogId = 0x0005\nfrom VELB = <dir> to b.db\n" + wait + "\nFailed.\n",
     "Exception: unknown exception\n",
     1,
     1,
     {"single(b.db, [dir], 5, 5)"}},
    {"a finishing pass that fails",
     {"-velb", "a", "-diag", "b.db"},
     script([](FakeScript& s) { s.finishResult = false; }),
     "\nImporting VELB at a => b.db\n" + wait + "\nFailed.\n",
     "",
     1,
     1,
     {"importAll(a, b.db)", "finish"}},
    {"a failed conversion",
     {"-velb", "a", "-diag", "b.db"},
     script([](FakeScript& s) { s.importAllResult = 1; }),
     "\nImporting VELB at a => b.db\n" + wait + "\nFailed.\n",
     "",
     1,
     1,
     {"importAll(a, b.db)", "finish without publishing"}},
    {"a directory named outside ASCII",
     {"-velb", "caf\xC3\xA9 \xE2\x82\xAC \xE6\x97\xA5", "-diag", "b.db"},
     {},
     "\nImporting VELB at caf\xC3\xA9 \xE2\x82\xAC \xE6\x97\xA5 => b.db\n" + wait + "\nDone.\n",
     "",
     0,
     1,
     {"importAll(caf\xE9 \x80 &#x65E5;, b.db)", "finish"}},
};

// Each row is checked as a whole, and the trace names the row by its title when a check fails.
TEST(Run, CommandLinesGiveTheirRunTextExitCodeAndCalls)
{
    for (const RunCase& c : runCases) {
        SCOPED_TRACE(c.title);
        const RunOutcome outcome = run(c.arguments, c.script);
        EXPECT_EQ(outcome.console, expand(c.console));
        EXPECT_EQ(outcome.errors, c.errors);
        // The program's normal text belongs on the stream it was given, so nothing may reach
        // std::cout directly.
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(outcome.log.made, c.importersMade);
        // Each importer made must also be gone when runProgram returns, including in the rows
        // where a call throws.
        EXPECT_EQ(outcome.log.destroyed, c.importersMade);
        // The console keeps pace: at each call it shows all that was written
        // before, and an import follows its banner.
        ASSERT_EQ(outcome.log.consoleAtCalls.size(), outcome.log.calls.size());
        for (std::size_t i = 0; i < outcome.log.calls.size(); ++i) {
            const std::string& shown = outcome.log.consoleAtCalls[i];
            // What was shown at a call must be a prefix of the final console text.
            EXPECT_EQ(outcome.console.compare(0, shown.size(), shown), 0) << shown;
            // rfind with position 0 tests only the start of the string, so this leaves out both
            // "finish" and "finish without publishing", which have no banner of their own.
            if (outcome.log.calls[i].rfind("finish", 0) != 0) {
                // The min keeps the subtraction from wrapping around when less text than the wait
                // line was shown; the comparison then fails in the normal way instead of substr
                // throwing.
                EXPECT_EQ(shown.substr(shown.size() - std::min(shown.size(), wait.size())), wait) << shown;
            }
        }
        std::vector<std::string> calls;
        for (const std::string& call : c.calls)
            calls.push_back(expand(call));
        EXPECT_EQ(outcome.log.calls, calls);
    }
}

// The two UTF-8 bytes C3 A9 must arrive as the one code point U+00E9, not as two characters. A
// full conversion hands over the source directory first and the output second, hence the order of
// the indexes.
TEST(Run, PathsReachTheImporterAsTheirCodePoints)
{
    const RunOutcome outcome = run({"-velb", "caf\xC3\xA9", "-diag", "b.db"}, FakeScript{});
    // Stops the test here if a path is absent, since the next lines index into the list.
    ASSERT_EQ(outcome.log.paths.size(), 2u);
    EXPECT_EQ(outcome.log.paths[0].str(), u"caf\u00E9");
    EXPECT_EQ(outcome.log.paths[1].str(), u"b.db");
}

// A path that is not valid UTF-8 ends the run while the command line is parsed, so no importer is
// made and the console has no banner, only the failure line. In the first case E9 opens a
// three-byte sequence that nothing follows; in the second, FF can occur nowhere in UTF-8.
TEST(Run, PathsThatAreNoHostNamesFailTheRun)
{
    // The error names the throw site's line, which is no part of the text.
    const std::regex line(R"(\(\d+\))");
    const struct {
        std::vector<std::string> arguments;
        std::string errors;
    } cases[] = {
        {{"-velb", "caf\xE9", "-log", "5"},
         "Exception: Host file name is not valid UTF-8: the value of -velb\n"
         "   src/ImportVelkDb/CommandLine.cpp(#) : ImportVelkDb::CommandLine::parse\n"},
        {{"-velb", "a", "-diag", "\xFF"},
         "Exception: Host file name is not valid UTF-8: the value of -diag\n"
         "   src/ImportVelkDb/CommandLine.cpp(#) : ImportVelkDb::CommandLine::parse\n"},
    };
    for (const auto& c : cases) {
        const RunOutcome outcome = run(c.arguments, FakeScript{});
        EXPECT_EQ(outcome.console, "\nFailed.\n");
        // Turns a line number such as "(123)" into "(#)", so that edits to the parser's source do
        // not break the expected text.
        EXPECT_EQ(std::regex_replace(outcome.errors, line, "(#)"), c.errors);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.log.made, 0);
    }
}

// The folder in front depends on where the program is set up, so only the leading slash and the
// fixed parts of the names are checked.
TEST(Run, DefaultsAreAbsoluteHostNames)
{
    const std::string directory = System::hostFileName(ImportVelkDb::defaultLegacyDirectory());
    const std::string output = System::hostFileName(ImportVelkDb::defaultOutputFile());
    EXPECT_EQ(directory.front(), '/');
    EXPECT_NE(directory.find("/samples/legacy"), std::string::npos) << directory;
    EXPECT_EQ(output.front(), '/');
    // Compared from the last slash on, so the whole file name has to match and not just its
    // ending.
    EXPECT_EQ(output.substr(output.rfind('/')), "/importVelkDb-output.db");
}

} // namespace
