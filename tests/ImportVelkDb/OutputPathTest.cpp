// The output the program writes is the file the typed path names: a path
// that names a directory in any spelling, a symbolic link or a special file,
// as the output or as its companion, is refused before anything is read or
// made, in both modes, and every file beside it stays as it was.

#include "ProgramFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Testing::ChildResult;
using Testing::ScratchDirectory;

// Every entry below root, links not followed: its kind, and a link's target
// or a regular file's length and a hash of its bytes.
std::map<std::string, std::string> snapshot(const fs::path& root)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::path relative = fs::relative(entry.path(), root);
        const fs::file_status status = fs::symlink_status(entry.path());
        std::string& shown = entries[relative.string()];
        switch (status.type()) {
        case fs::file_type::symlink:
            shown = "link to " + fs::read_symlink(entry.path()).string();
            break;
        case fs::file_type::regular: {
            const std::string bytes = Testing::bytesOf(entry.path());
            shown = "file of " + std::to_string(bytes.size()) + " bytes, hash " +
                    std::to_string(std::hash<std::string>{}(bytes));
            break;
        }
        case fs::file_type::directory:
            shown = "directory";
            break;
        default:
            shown = "special";
            break;
        }
    }
    return entries;
}

// The program in scratch on output, converting everything or one item.
ChildResult runOn(const ScratchDirectory& scratch, const std::string& output, bool single)
{
    Testing::ChildOptions options;
    options.workingDirectory = scratch.path();
    options.timeLimit = 60; // an open of a named pipe would block for ever
    const std::vector<std::string> arguments =
        single ? std::vector<std::string>{"-log", "0x1A2B", "-diag", output}
               : std::vector<std::string>{"-velb", Testing::sampleDirectory().string(), "-diag", output};
    return Testing::runProgram(arguments, options);
}

TEST(OutputPath, WhatNamesNoFileOfItsOwnIsRefusedAndLeftAsItWas)
{
    const ScratchDirectory scratch;
    const fs::path d = scratch.path() / "d";
    fs::create_directories(d / "deep");
    fs::create_directories(scratch.path() / "e");
    Testing::writeBytes(d / "sub.db", Testing::goodSampleOutput());
    fs::create_directory(d / "c.db");
    fs::create_symlink("sub.db", d / "link.db");
    fs::create_symlink("sub.db", d / "pair.db");
    fs::create_symlink("sub.db", d / "\u0436.db"); // a name beyond Windows-1252
    fs::create_symlink("gone.db", d / "dangling.db");
    fs::create_symlink("../d/deep", scratch.path() / "e" / "ln");
    ASSERT_EQ(::mkfifo((d / "q.db").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((d / "qc.db").c_str(), 0600), 0);
    // The null device's numbers; only a privileged test may make the node.
    const bool device = ::mknod((d / "n.db").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    const std::map<std::string, std::string> before = snapshot(scratch.path());

    const struct {
        std::string output;
        std::string errors;
    } cases[] = {
        // Tidying "d/sub/." to "d/sub" would replace d/sub.db by the companion.
        {"d/sub/.", "Output database file names a directory: d/sub/.\n"},
        {"d/sub/x/..", "Output database file names a directory: d/sub/x/..\n"},
        {"d/sub.db/.", "Output database file names a directory: d/sub.db/.\n"},
        {"d\\sub\\.", "Output database file names a directory: d/sub/.\n"},
        {"\"d/sub/.\"", "Output database file names a directory: \"d/sub/.\"\n"},
        // The path reader trims a no-break space as it trims a blank.
        {"d/sub/.\u00A0", "Output database file names a directory: d/sub/.\u00A0\n"},
        {"d/sub.db/x/../y.db", "Output database folder not found: d/sub.db/x/../y.db\n"},
        {"d/none/../sub.db", "Output database folder not found: d/none/../sub.db\n"},
        // The host reads e/ln/.. as d; the path's rules as e.
        {"e/ln/../sub.db", "Output database path leaves a linked folder by \"..\": e/ln/../sub.db\n"},
        {"d/link.db", "Output database file is a symbolic link: d/link.db\n"},
        {"d/dangling.db", "Output database file is a symbolic link: d/dangling.db\n"},
        {"d/pair.bin", "Output database companion file is a symbolic link: d/pair.db\n"},
        {"d/\u0436.bin", "Output database companion file is a symbolic link: d/\u0436.db\n"},
        {"d/q.db", "Output database file is not a regular file: d/q.db\n"},
        {"d/qc.bin", "Output database companion file is not a regular file: d/qc.db\n"},
        {"./d/qc.bin", "Output database companion file is not a regular file: ./d/qc.db\n"},
        {"d/c.bin", "Output database companion file names a directory: d/c.db\n"},
        {"d/n.db", "Output database file is not a regular file: d/n.db\n"},
        {"/dev/null", "Output database file is not a regular file: /dev/null\n"},
    };
    for (const auto& c : cases) {
        if (c.output == "d/n.db" && !device)
            continue;
        for (const bool single : {false, true}) {
            SCOPED_TRACE(c.output + (single ? " (one item)" : " (everything)"));
            const ChildResult run = runOn(scratch, c.output, single);
            EXPECT_EQ(run.signal, 0);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.out, "\nFailed.\n");
            EXPECT_EQ(run.errors, c.errors);
            EXPECT_EQ(snapshot(scratch.path()), before);
        }
    }
}

// A "." or ".." that the host reads as the path's rules do is no reason to
// refuse: the file is made where both put it, and nothing else changes.
TEST(OutputPath, DotsThatNameTheSameFolderAreTaken)
{
    const ScratchDirectory scratch;
    const fs::path d = scratch.path() / "d";
    fs::create_directories(d / "deep");
    Testing::writeBytes(d / "sub.db", Testing::goodSampleOutput());
    const ChildResult run = runOn(scratch, "./d/deep/../out.db", false);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(Testing::namesIn(d), (std::set<std::string>{"deep", "out.db", "sub.db"}));
    EXPECT_TRUE(fs::is_empty(d / "deep"));
    EXPECT_EQ(Testing::bytesOf(d / "sub.db"), Testing::goodSampleOutput());
    // The sample's own conversion into a file named out.db.
    EXPECT_EQ(Testing::withoutGuid(Testing::bytesOf(d / "out.db")),
              Testing::withoutGuid(Testing::goodSampleOutput()));
}

} // namespace
