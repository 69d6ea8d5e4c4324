// The converter's command lines that the README and docs/ show in their
// shell blocks, run as typed and in the order shown, from a folder laid
// out as the project root is: each must convert.

#include "ProgramFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef IVDB_SOURCE_DIRECTORY
#error "The build defines IVDB_SOURCE_DIRECTORY"
#endif

namespace {

namespace fs = std::filesystem;
using Testing::ChildOptions;
using Testing::ChildResult;
using Testing::ScratchDirectory;

// How the pages call the program: the build the README's commands make.
const std::string shownProgram = "build/release/src/importVelkDb";

// A command line of a page: where it stands and its arguments.
struct ShownCommand {
    std::string where;                  // "<page>:<line>"
    std::vector<std::string> arguments; // after the program's name
};

// The lines of page's ```sh blocks that run the program, in their order;
// the rest of a line after " #" is a comment. A line that a shell would
// read otherwise than split at blanks (quotes, variables, escapes) is
// taken whole, so that its run fails and shows it.
std::vector<ShownCommand> commandsOf(const fs::path& page, const std::string& pageName)
{
    std::vector<ShownCommand> commands;
    std::ifstream in(page);
    std::string line;
    bool inShell = false;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.rfind("```", 0) == 0) {
            inShell = !inShell && line == "```sh";
            continue;
        }
        if (!inShell || line.rfind(shownProgram + " ", 0) != 0)
            continue;
        const std::size_t comment = line.find(" #");
        std::istringstream words(line.substr(shownProgram.size(), comment == std::string::npos ? std::string::npos
                                                                                                : comment - shownProgram.size()));
        ShownCommand command{pageName + ":" + std::to_string(number), {}};
        if (line.find_first_of("'\"$\\`") != std::string::npos) {
            command.arguments.push_back(line);
        } else {
            for (std::string word; words >> word;)
                command.arguments.push_back(word);
        }
        commands.push_back(command);
    }
    return commands;
}

TEST(DocumentedCommands, EveryConverterLineOfTheReadmeAndDocsConvertsInTheOrderShown)
{
    const fs::path source = IVDB_SOURCE_DIRECTORY;
    std::vector<std::pair<fs::path, std::string>> pages{{source / "README.md", "README.md"}};
    std::vector<fs::path> docs;
    for (const auto& entry : fs::directory_iterator(source / "docs"))
        if (entry.path().extension() == ".md")
            docs.push_back(entry.path());
    std::sort(docs.begin(), docs.end());
    for (const fs::path& doc : docs)
        pages.emplace_back(doc, "docs/" + doc.filename().string());

    // Each page's lines run in a fresh root of their own, as a newcomer
    // types them after cloning.
    bool readmeShowsOne = false;
    for (const auto& [page, name] : pages) {
        const std::vector<ShownCommand> commands = commandsOf(page, name);
        readmeShowsOne = readmeShowsOne || (name == "README.md" && !commands.empty());
        const ScratchDirectory root;
        Testing::copySample(root.path() / "samples" / "legacy");
        ChildOptions options;
        options.workingDirectory = root.path();
        for (const ShownCommand& command : commands) {
            SCOPED_TRACE(command.where);
            const ChildResult run = Testing::runProgram(command.arguments, options);
            EXPECT_EQ(run.status, 0) << run.out << run.errors;
            EXPECT_EQ(run.errors, "");
            const std::string done = "\nDone.\n";
            EXPECT_TRUE(run.out.size() >= done.size() && run.out.compare(run.out.size() - done.size(), done.size(), done) == 0)
                << run.out;
        }
    }
    // The README's example block is what this test is for.
    EXPECT_TRUE(readmeShowsOne);
}

} // namespace
