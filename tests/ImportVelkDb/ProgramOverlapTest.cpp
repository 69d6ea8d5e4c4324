// What a run may replace: only the output's own files, as they stood when
// the run began, and never a file it reads or a name another pair claims,
// whatever the order of the runs and also when they run at once.

#include "FilePublish/PublishProtocol.h"
#include "ImportVelkDb/ImportVelb.h"
#include "ImportVelkDb/ProgramFixture.h"
#include "ImportVelkDb/Run.h"
#include "ImportVelkDb/StoredOutput.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Testing::ChildResult;
using Testing::ScratchDirectory;

// The importer of the program, doing what the test asks when the legacy
// folder is loaded, the run's longest step.
class LoadingImporter : public ImportVelkDb::ImportVelb {
public:
    explicit LoadingImporter(std::function<void()> atLoad) : ImportVelb(nullptr), m_atLoad(std::move(atLoad)) {}

    bool loadTextFiles(const char* directory, bool withDescriptions) override
    {
        m_atLoad();
        return ImportVelb::loadTextFiles(directory, withDescriptions);
    }

private:
    std::function<void()> m_atLoad;
};

ChildResult runLoading(const fs::path& directory, const std::vector<std::string>& arguments,
                       const std::function<void()>& atLoad)
{
    return Testing::runInChild(directory, [&] {
        std::vector<const char*> argv{"importVelkDb"};
        for (const std::string& argument : arguments)
            argv.push_back(argument.c_str());
        const int result = ImportVelkDb::runProgram(
            static_cast<int>(argv.size()), argv.data(), [&] { return std::make_unique<LoadingImporter>(atLoad); },
            std::cout);
        std::cout.flush();
        return result;
    });
}

std::vector<std::string> runOf(bool single, const fs::path& output)
{
    if (single)
        return {"-log", "0x1A2B", "-diag", output.string()};
    return {"-velb", Testing::sampleDirectory().string(), "-diag", output.string()};
}

std::string lastLine(const std::string& text)
{
    return text.size() < 9 ? text : text.substr(text.size() - 9);
}

// What stood at the output's names is taken when the run begins: a file
// put at a free name while the legacy folder loads is another's, kept as
// it is, and a second run on the output is refused at once, not once the
// first has loaded.
TEST(ProgramOverlap, WhatTheNamesHeldIsTakenWhenTheRunBegins)
{
    const ScratchDirectory scratch;
    for (const bool single : {false, true}) {
        for (const bool companion : {false, true}) {
            SCOPED_TRACE(std::string(single ? "single item, " : "full, ") +
                         (companion ? "the companion" : "the main file"));
            const fs::path output =
                scratch.path() / (std::to_string(single) + (companion ? "c" : "m")) / "out.bin";
            fs::create_directories(output.parent_path());
            const fs::path put = output.parent_path() / (companion ? "out.db" : "out.bin");
            const ChildResult run = runLoading(scratch.path(), runOf(single, output),
                                               [&] { Testing::writeBytes(put, "another run's"); });
            EXPECT_EQ(run.status, 1) << run.out;
            EXPECT_EQ(run.errors, "The output \"" + output.string() +
                                      "\" was changed by another run or process while this run wrote it.\n");
            EXPECT_EQ(lastLine(run.out), "\nFailed.\n");
            EXPECT_EQ(Testing::bytesOf(put), "another run's");
            EXPECT_EQ(Testing::namesIn(output.parent_path()), std::set<std::string>{put.filename().string()});
        }

        // The child's second run tells the test in files.
        const fs::path output = scratch.path() / (std::to_string(single) + "second") / "out.bin";
        fs::create_directories(output.parent_path());
        const fs::path told = scratch.path() / (std::to_string(single) + "second.txt");
        const ChildResult first = runLoading(scratch.path(), runOf(single, output), [&] {
            const ChildResult second = Testing::runProgram({"-event", "256", "-diag", output.string()});
            Testing::writeBytes(told, std::to_string(second.status) + "\n" + second.errors);
        });
        EXPECT_EQ(first.status, 0) << first.out << first.errors;
        EXPECT_EQ(Testing::bytesOf(told), "1\nAnother run is writing the output \"" + output.string() + "\".\n");
        EXPECT_TRUE(Testing::Stored::openForReading(output)) << "the pair does not open";
    }
}

// The legacy folder's files are the run's input, whatever name the output
// gives them: the run is refused before it reads them, and they stay.
TEST(ProgramOverlap, TheOutputIsNeverAFileTheRunReads)
{
    const ScratchDirectory scratch;
    const fs::path legacy = scratch.path() / "selfw";
    Testing::copySample(legacy);
    fs::create_directories(scratch.path() / "out");
    fs::create_hard_link(legacy / "Field.txt", scratch.path() / "out" / "copy.db");
    const struct {
        fs::path output;
        std::string reads;
    } cases[] = {
        {legacy / "LogItem.txt", legacy / "LogItem.txt"},
        {scratch.path() / "out" / "copy.db", legacy / "Field.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        const std::string bytes = Testing::bytesOf(c.output);
        const std::set<std::string> names = Testing::namesIn(c.output.parent_path());
        const ChildResult run = Testing::runConversion(legacy, c.output);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors, "Output database file is a file of the legacy database: " + c.output.string() +
                                  " (the run reads it as " + c.reads + ")\n");
        EXPECT_EQ(lastLine(run.out), "\nFailed.\n");
        EXPECT_TRUE(Testing::bytesOf(c.output) == bytes) << "the legacy file changed";
        EXPECT_EQ(Testing::namesIn(c.output.parent_path()), names);
    }
    // A file of the folder that the run does not read is the user's to replace.
    Testing::writeBytes(legacy / "Model.txt", "not read");
    const ChildResult run = Testing::runConversion(legacy, legacy / "Model.txt");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(Testing::Stored::openForReading(legacy / "Model.txt"));
}

// A pair x.bin/x.db and a one-file x.db, or another pair x.dat/x.db, in
// one folder at once: one of the runs writes its output, or neither; never
// both, and what is left opens.
TEST(ProgramOverlap, TwoRunsAtOnceNeverShareAName)
{
    const ScratchDirectory scratch;
    const std::set<std::string> written[][2] = {
        {{"x.bin", "x.db"}, {"x.db"}},
        {{"x.bin", "x.db"}, {"x.dat", "x.db"}},
    };
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const bool oneFile = round % 2 == 0;
        const fs::path folder = scratch.path() / std::to_string(round);
        fs::create_directories(folder);
        const fs::path outputs[] = {folder / "x.bin", folder / (oneFile ? "x.db" : "x.dat")};
        ChildResult runs[2];
        std::thread other([&] { runs[1] = Testing::runConversion(Testing::sampleDirectory(), outputs[1]); });
        runs[0] = Testing::runConversion(Testing::sampleDirectory(), outputs[0]);
        other.join();
        EXPECT_FALSE(runs[0].status == 0 && runs[1].status == 0) << "both runs replaced x.db";
        bool any = false;
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(runs[i].status == 0 || runs[i].status == 1) << runs[i].errors;
            EXPECT_EQ(runs[i].errors.find("Exception"), std::string::npos) << runs[i].errors;
            if (runs[i].status != 0)
                continue;
            any = true;
            EXPECT_EQ(Testing::namesIn(folder), written[oneFile ? 0 : 1][i]);
            EXPECT_TRUE(Testing::Stored::openForReading(outputs[i])) << outputs[i] << " does not open";
            // The run that follows is refused, whichever was written.
            const ChildResult later = Testing::runConversion(Testing::sampleDirectory(), outputs[1 - i]);
            EXPECT_EQ(later.status, 1) << later.out;
        }
        if (!any) {
            EXPECT_TRUE(Testing::namesIn(folder).empty());
        }
    }
}

// A run killed in the middle of its publish of x.bin, the companion in
// place: a one-file x.db is refused until a run on x.bin has finished
// that publish, and then as that pair's companion.
TEST(ProgramOverlap, AnEndedRunsPublishKeepsItsNames)
{
    const ScratchDirectory scratch;
    const fs::path pair = scratch.path() / "x.bin";
    const fs::path oneFile = scratch.path() / "x.db";
    const ChildResult killed = Testing::runInChild(scratch.path(), [&] {
        FilePublish::setStepHook([](FilePublish::PublishStep step) {
            if (step == FilePublish::PublishStep::FirstMoved)
                ::kill(::getpid(), SIGKILL);
        });
        const std::vector<std::string> arguments = runOf(false, pair);
        std::vector<const char*> argv{"importVelkDb"};
        for (const std::string& argument : arguments)
            argv.push_back(argument.c_str());
        return ImportVelkDb::runProgram(static_cast<int>(argv.size()), argv.data(),
                                        [] { return std::make_unique<ImportVelkDb::ImportVelb>(nullptr); },
                                        std::cout);
    });
    ASSERT_EQ(killed.signal, SIGKILL) << killed.out << killed.errors;
    ASSERT_TRUE(fs::exists(oneFile));
    ASSERT_FALSE(fs::exists(pair));
    const std::string companion = Testing::bytesOf(oneFile);

    const ChildResult refused = Testing::runConversion(Testing::sampleDirectory(), oneFile);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.errors, "The output \"" + oneFile.string() + "\" shares \"" + oneFile.string() +
                                  "\" with the output \"" + pair.string() +
                                  "\", whose publish a run which ended left unfinished; a run on \"" +
                                  pair.string() + "\" finishes or undoes it.\n");
    EXPECT_TRUE(Testing::bytesOf(oneFile) == companion) << "the companion changed";

    const ChildResult finished = Testing::runProgram(runOf(false, pair));
    EXPECT_EQ(finished.status, 0) << finished.out << finished.errors;
    EXPECT_EQ(Testing::namesIn(scratch.path()), (std::set<std::string>{"x.bin", "x.db"}));
    const ChildResult later = Testing::runConversion(Testing::sampleDirectory(), oneFile);
    EXPECT_EQ(later.errors, "Output database file is another database's companion: " + oneFile.string() +
                                " (the companion of " + pair.string() + ")\n");
    EXPECT_TRUE(Testing::Stored::openForReading(pair)) << "the pair does not open";
}

} // namespace
