// The output the program writes is the file the typed path names: a path
// that names a directory in any spelling, a symbolic link or a special file,
// as the output or as its companion, is refused before anything is read or
// made, in both modes, and every file beside it stays as it was.

#include "ProgramFixture.h"
#include "System/HostPath.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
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
        // Read as typed, these name other files here; tidied, d/sub.
        {"d\\sub\\.", "Output database path \"d\\sub\\.\" is not taken as typed: the program would read \"d/sub\", "
                      "but this host reads a backslash as part of a name\n"},
        {"\"d/sub/.\"", "Output database path \"\"d/sub/.\"\" is not taken as typed: the program would read \"d/sub\", "
                        "but this host keeps blanks and quotes at either end in a name\n"},
        // The path reader trims a no-break space as it trims a blank.
        {"d/sub/.\u00A0", "Output database path \"d/sub/.\u00A0\" is not taken as typed: the program would read "
                          "\"d/sub\", but this host keeps blanks and quotes at either end in a name\n"},
        {"d/sub.db/x/../y.db",
         "The output \"d/sub.db/x/../y.db\" cannot be created: its folder \"d/sub.db\" is not a folder\n"},
        {"d/none/../sub.db", "The output \"d/none/../sub.db\" cannot be created: its folder \"d/none\" does not exist\n"},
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

// The companion is replaced with the output, so only the output's own is
// taken: a database of its own at the companion's name, a companion
// beside no database, or another pair's companion (as the output or its
// companion), is refused in both modes and nothing changes.
TEST(OutputPath, TheCompanionIsTheOutputsOwnOrNothing)
{
    const ScratchDirectory scratch;
    const fs::path d = scratch.path();
    Testing::ChildOptions options;
    options.workingDirectory = d;
    const ChildResult made = Testing::runProgram({"-event", "256", "-diag", "pair.bin"}, options);
    ASSERT_EQ(made.status, 0) << made.errors;
    const std::string companion = Testing::bytesOf(d / "pair.db");
    Testing::writeBytes(d / "mine.db", Testing::goodSampleOutput());
    Testing::writeBytes(d / "notes.db", Testing::goodSampleOutput());
    Testing::writeBytes(d / "lone.db", companion);
    Testing::writeBytes(d / "text.bin", "a note, not a database\n");
    Testing::writeBytes(d / "text.db", companion);
    Testing::writeBytes(d / "short.bin", "");
    Testing::writeBytes(d / "short.db", companion);
    const std::map<std::string, std::string> before = snapshot(d);

    const struct {
        std::string output;
        std::string errors;
    } cases[] = {
        {"mine", "Output database companion file holds a database of its own: mine.db (the output mine would "
                 "replace it)\n"},
        {"notes.txt", "Output database companion file holds a database of its own: notes.db (the output notes.txt "
                      "would replace it)\n"},
        {"./mine.bin", "Output database companion file holds a database of its own: ./mine.db (the output "
                       "./mine.bin would replace it)\n"},
        {"lone.bin", "Output database companion file is present without its database: lone.db (the output "
                     "lone.bin does not exist)\n"},
        {"pair", "Output database companion file is another database's companion: pair.db (the companion of "
                 "pair.bin; the output pair would replace it)\n"},
        {"pair.db", "Output database file is another database's companion: pair.db (the companion of pair.bin)\n"},
        {"text.bin", "Output database companion file is present without its database: text.db (the output "
                     "text.bin holds no database)\n"},
        {"short.bin", "Output database companion file is present without its database: short.db (the output "
                      "short.bin holds no database)\n"},
    };
    for (const auto& c : cases) {
        for (const bool single : {false, true}) {
            SCOPED_TRACE(c.output + (single ? " (one item)" : " (everything)"));
            const ChildResult run = runOn(scratch, c.output, single);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.out, "\nFailed.\n");
            EXPECT_EQ(run.errors, c.errors);
            EXPECT_EQ(snapshot(d), before);
        }
    }

    // The pair's own companion goes with it, and nothing else changes.
    for (const bool single : {true, false}) {
        SCOPED_TRACE(single ? "one item" : "everything");
        const ChildResult run = runOn(scratch, "pair.bin", single);
        EXPECT_EQ(run.status, 0) << run.errors;
        std::map<std::string, std::string> after = snapshot(d);
        EXPECT_NE(after["pair.db"], before.at("pair.db"));
        after["pair.bin"] = before.at("pair.bin");
        after["pair.db"] = before.at("pair.db");
        EXPECT_EQ(after, before);
    }
}

// A companion that the run cannot read cannot be told to be the output's
// own.
TEST(OutputPath, AnUnreadableCompanionIsRefused)
{
    if (!Testing::canRunUnprivileged(IVDB_PROGRAM))
        GTEST_SKIP() << "root cannot give up root here, or the program lies where others may not run it";
    const ScratchDirectory scratch;
    Testing::ChildOptions options;
    options.workingDirectory = scratch.path();
    const ChildResult made = Testing::runProgram({"-event", "256", "-diag", "pair.bin"}, options);
    ASSERT_EQ(made.status, 0) << made.errors;
    Testing::giveToUnprivileged(scratch.path());
    fs::permissions(scratch.path() / "pair.db", fs::perms::none);
    const std::map<std::string, std::string> before = snapshot(scratch.path());
    options.unprivileged = true;
    const ChildResult run =
        Testing::runProgram({"-velb", Testing::sampleDirectory().string(), "-diag", "pair.bin"}, options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "Output database companion file cannot be read: pair.db (the output pair.bin would "
                          "replace it)\n");
    EXPECT_EQ(snapshot(scratch.path()), before);
}

// A path whose text the path rules would tidy into another name than this
// host reads is refused, for the output and for the legacy directory, in
// both modes, and nothing changes: each of these is a legal name here.
TEST(OutputPath, PathsAreTakenAsTypedOrRefused)
{
    const ScratchDirectory scratch;
    const fs::path d = scratch.path();
    for (const char* name : {"out.db", "lead.db", "q.db", "s.db"})
        Testing::writeBytes(d / name, Testing::goodSampleOutput());
    fs::create_directories(d / "out");
    Testing::writeBytes(d / "out" / "x.db", Testing::goodSampleOutput());
    Testing::copySample(d / "legacy");
    const std::map<std::string, std::string> before = snapshot(d);

    const std::string blanks = "\", but this host keeps blanks and quotes at either end in a name\n";
    const std::string backslash = "\", but this host reads a backslash as part of a name\n";
    const std::string root = "\" is not taken as typed: the program would read it as a drive or network path, "
                             "which this host does not have\n";
    const auto unheld = [](const std::string& character) {
        return "\" is not taken as typed: the program cannot hold " + character +
               " in a path, but this host would take it as part of a name\n";
    };
    const struct {
        bool legacy; // the text is "-velb"'s, else "-diag"'s
        std::string typed;
        std::string errors;
    } cases[] = {
        {false, "out.db ", "Output database path \"out.db \" is not taken as typed: the program would read \"out.db" + blanks},
        {false, " lead.db", "Output database path \" lead.db\" is not taken as typed: the program would read \"lead.db" + blanks},
        {false, "\"q.db\"", "Output database path \"\"q.db\"\" is not taken as typed: the program would read \"q.db" + blanks},
        {false, "'s.db'", "Output database path \"'s.db'\" is not taken as typed: the program would read \"s.db" + blanks},
        {false, "out\\x.db", "Output database path \"out\\x.db\" is not taken as typed: the program would read \"out/x.db" + backslash},
        {false, "C:/x.db", "Output database path \"C:/x.db" + root},
        {false, "//srv/share/x.db", "Output database path \"//srv/share/x.db" + root},
        {true, "legacy ", "Legacy database path \"legacy \" is not taken as typed: the program would read \"legacy" + blanks},
        {true, "'legacy'", "Legacy database path \"'legacy'\" is not taken as typed: the program would read \"legacy" + blanks},
        {true, "legacy\\", "Legacy database path \"legacy\\\" is not taken as typed: the program would read \"legacy" + backslash},
        {true, " ", "Legacy database path \" \" is not taken as typed: the program would read \"." + blanks},
        // Names the path rules cannot hold, told by their first such character.
        {false, "a:b.db", "Output database path \"a:b.db" + unheld("\":\"")},
        {false, "sub/a:b.db", "Output database path \"sub/a:b.db" + unheld("\":\"")},
        {false, "a*b?.db", "Output database path \"a*b?.db" + unheld("\"*\"")},
        {false, "x<y>.db", "Output database path \"x<y>.db" + unheld("\"<\"")},
        {false, "pipe|.db", "Output database path \"pipe|.db" + unheld("\"|\"")},
        {false, "say \"hi\".db", "Output database path \"say \"hi\".db" + unheld("\"\"\"")},
        {false, "line\nend.db", "Output database path \"line\nend.db" + unheld("a line feed")},
        {true, "le:gacy", "Legacy database path \"le:gacy" + unheld("\":\"")},
        {true, "sub/le*gacy", "Legacy database path \"sub/le*gacy" + unheld("\"*\"")},
    };
    for (const auto& c : cases) {
        for (const bool single : {false, true}) {
            SCOPED_TRACE("[" + c.typed + "]" + (single ? " (one item)" : " (everything)"));
            ChildResult run;
            if (!c.legacy) {
                run = runOn(scratch, c.typed, single);
            } else {
                Testing::ChildOptions options;
                options.workingDirectory = d;
                run = Testing::runProgram(single ? std::vector<std::string>{"-velb", c.typed, "-log", "0x1A2B"}
                                                 : std::vector<std::string>{"-velb", c.typed, "-diag", "new.db"},
                                          options);
            }
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.out, "\nFailed.\n");
            EXPECT_EQ(run.errors, c.errors);
            EXPECT_EQ(snapshot(d), before);
        }
    }
}

// Segments that begin with dots and go on are names here, and are used as
// typed: the output in both modes, the legacy directory too.
TEST(OutputPath, NamesThatBeginWithDotsAreTakenAsTyped)
{
    const ScratchDirectory scratch;
    const fs::path d = scratch.path();
    fs::create_directories(d / "sub");
    Testing::copySample(d / "..legacy");
    // The database is named by its file's stem, which the header holds
    // after its first twelve bytes.
    const struct {
        const char* output;
        std::string stem;
    } cases[] = {{"..x.db", "..x"}, {"sub/..x.db", "..x"}, {"...db", ".."}, {"..pair.bin", "..pair"}};
    for (const auto& c : cases) {
        for (const bool single : {false, true}) {
            SCOPED_TRACE(std::string(c.output) + (single ? " (one item)" : " (everything)"));
            fs::remove(d / c.output);
            fs::remove(d / "..pair.db");
            const ChildResult run = runOn(scratch, c.output, single);
            EXPECT_EQ(run.status, 0) << run.errors;
            EXPECT_EQ(run.errors, "");
            EXPECT_NE(run.out.find(c.output), std::string::npos) << run.out;
            EXPECT_EQ(Testing::bytesOf(d / c.output).substr(12, c.stem.size() + 1), c.stem + '\0');
        }
    }
    // A pair's companion is named after it, as typed.
    EXPECT_TRUE(fs::is_regular_file(d / "..pair.db"));

    Testing::ChildOptions options;
    options.workingDirectory = d;
    const ChildResult run = Testing::runProgram({"-velb", "..legacy", "-diag", "out.db"}, options);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.out, Testing::conversionConsole("..legacy", "out.db", "Done."));
    EXPECT_EQ(Testing::withoutGuid(Testing::bytesOf(d / "out.db")), Testing::withoutGuid(Testing::goodSampleOutput()));
}

// The legacy directory is read where the host's path leads: a ".." after a
// link, or past a folder that is not there, is refused in both modes; one
// that leads where the path's rules do is read as before.
TEST(OutputPath, TheLegacyDirectoryIsReadWhereTheHostLeads)
{
    const ScratchDirectory scratch;
    const fs::path d = scratch.path();
    fs::create_directories(d / "real" / "inner");
    fs::create_symlink("real/inner", d / "lnk");
    Testing::copySample(d / "real" / "legacy");
    Testing::copySample(d / "legacy");
    const std::map<std::string, std::string> before = snapshot(d);
    Testing::ChildOptions options;
    options.workingDirectory = d;

    const struct {
        std::string typed;
        std::string errors;
    } cases[] = {
        // The host reads lnk/.. as real, the path's rules as the working directory.
        {"lnk/../legacy", "Legacy database path leaves a linked folder by \"..\": lnk/../legacy\n"},
        {"none/../legacy", "Legacy database directory not found: none/../legacy\n"},
    };
    for (const auto& c : cases) {
        for (const bool single : {false, true}) {
            SCOPED_TRACE(c.typed + (single ? " (one item)" : " (everything)"));
            const ChildResult run =
                Testing::runProgram(single ? std::vector<std::string>{"-velb", c.typed, "-log", "0x1A2B"}
                                           : std::vector<std::string>{"-velb", c.typed, "-diag", "out.db"},
                                    options);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.out, "\nFailed.\n");
            EXPECT_EQ(run.errors, c.errors);
            EXPECT_EQ(snapshot(d), before);
        }
    }

    const ChildResult run = Testing::runProgram({"-velb", "real/inner/../../legacy", "-diag", "out.db"}, options);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.out, Testing::conversionConsole("legacy", "out.db", "Done."));
    EXPECT_EQ(Testing::withoutGuid(Testing::bytesOf(d / "out.db")), Testing::withoutGuid(Testing::goodSampleOutput()));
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
