// Refusals of the output's place for its folder's access and what other
// users or another output left there, through the program: each names the
// file as typed and its real cause in one line, ends the run "Failed." with 1
// and leaves the output and its folder as they were, in both modes. What the
// console shows for the other refusals is in ProgramUserTextsTest.

#include "FilePublish/StagingDirectory.h"

#include "ProgramFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Testing::ChildOptions;
using Testing::ChildResult;
using Testing::ScratchDirectory;

// What a row made in the scratch directory, which is the run's working directory.
struct Place {
    std::string typed;         // the output as typed, relative
    bool unprivileged = false; // the run is another user's than the files'
};

// The test calls make once per mode, each time on a fresh scratch directory, so a row may close or
// damage its folder without regard to the next run. What make leaves behind is the state that the
// run must not change.
struct RefusalRow {
    const char* what;
    bool needsRoot;                                      // the files must be another user's than the run's
    std::function<void(const fs::path& scratch, Place& place)> make;
    std::string errors; // standard error, <out> standing for the output as typed
};

// The output scratch/<folder>/<name> as a good earlier conversion left it.
void earlierOutput(const fs::path& scratch, const std::string& folder, Place& place,
                   const std::string& name = "out.db")
{
    fs::create_directories(scratch / folder);
    Testing::writeBytes(scratch / folder / name, Testing::goodSampleOutput());
    place.typed = folder + "/" + name;
}

const std::vector<RefusalRow>& refusalRows()
{
    // Built once, on the first call. The lambdas capture nothing, so whatever a row has to pass on
    // to the test goes through its Place.
    static const std::vector<RefusalRow> rows{
        {"a folder the run may not write", false,
         [](const fs::path& scratch, Place& place) {
             earlierOutput(scratch, "ro", place);
             // The earlier output has to be in place before the folder is given away and loses its
             // write bits. The mode ends as 0555, which denies writing to the owner too, so the
             // row also holds when the test is not root and the run keeps the test's own user.
             Testing::giveToUnprivileged(scratch / "ro");
             fs::permissions(scratch / "ro", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                                 fs::perms::group_exec | fs::perms::others_read |
                                                 fs::perms::others_exec);
             place.unprivileged = true;
         },
         "The output \"<out>\" cannot be replaced: its folder \"ro\" cannot be written: Permission denied\n"},
        {"a new output in a folder the run may not write", false,
         [](const fs::path& scratch, Place& place) {
             fs::create_directories(scratch / "ro");
             // No file is made at this name, so the expected text says "created" where the row
             // above says "replaced".
             place.typed = "ro/new.db";
             Testing::giveToUnprivileged(scratch / "ro");
             fs::permissions(scratch / "ro", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                                 fs::perms::group_exec | fs::perms::others_read |
                                                 fs::perms::others_exec);
             place.unprivileged = true;
         },
         "The output \"<out>\" cannot be created: its folder \"ro\" cannot be written: Permission denied\n"},
        {"a folder the run cannot look into", true,
         [](const fs::path& scratch, Place& place) {
             earlierOutput(scratch, "hidden", place);
             // Mode 0700 leaves the folder to its owner alone. The run's user has no search
             // permission there and cannot learn whether out.db exists, and the expected text says
             // "written", neither "created" nor "replaced".
             fs::permissions(scratch / "hidden", fs::perms::owner_all);
             place.unprivileged = true;
         },
         "The output \"<out>\" cannot be written: its folder \"hidden\" cannot be looked into: Permission denied\n"},
        {"a new output in a folder the run cannot look into", true,
         [](const fs::path& scratch, Place& place) {
             fs::create_directories(scratch / "hidden" / "inner");
             place.typed = "hidden/inner/new.db";
             // Only the outer folder is closed. Reaching inner needs search permission on hidden,
             // so the text names hidden/inner, the output's own folder, although its own mode was
             // left alone.
             fs::permissions(scratch / "hidden", fs::perms::owner_all);
             place.unprivileged = true;
         },
         "The output \"<out>\" cannot be written: its folder \"hidden/inner\" cannot be looked into: Permission "
         "denied\n"},
        {"a sticky folder and another user's output", true,
         [](const fs::path& scratch, Place& place) {
             earlierOutput(scratch, "sticky", place);
             // Everyone may write here, but under the sticky bit an entry can be renamed or
             // removed only by its owner, the folder's owner or root. Write permission alone
             // therefore does not let the run replace out.db.
             fs::permissions(scratch / "sticky", fs::perms::all | fs::perms::sticky_bit);
             place.unprivileged = true;
         },
         "The output \"<out>\" cannot be replaced: its folder \"sticky\" is sticky and \"sticky/out.db\" belongs "
         "to another user\n"},
        {"another user's staging left in the way", true,
         [](const fs::path& scratch, Place& place) {
             earlierOutput(scratch, "shared", place);
             // The expected text builds the name from the same two arguments, so change both
             // together. The directory is made by the test itself, which is root whenever this row
             // runs, hence "the user of id 0" in the text.
             const std::string staging = FilePublish::directoryName(65534, "out.db");
             fs::create_directory(scratch / "shared" / staging);
             fs::permissions(scratch / "shared" / staging, fs::perms::owner_all);
             fs::permissions(scratch / "shared", fs::perms::all);
             place.unprivileged = true;
         },
         "The output \"<out>\" cannot be staged: \"shared/" + FilePublish::directoryName(65534, "out.db") +
             "\" belongs to the user of id 0, not to this run's user; only that user or root can remove it.\n"},
        {"another user's staging in a sticky folder", true,
         [](const fs::path& scratch, Place& place) {
             earlierOutput(scratch, "shared", place);
             const std::string staging = FilePublish::directoryName(65534, "out.db");
             fs::create_directory(scratch / "shared" / staging);
             fs::permissions(scratch / "shared" / staging, fs::perms::owner_all);
             // Two causes hold at once here: the sticky folder with another user's output, and the
             // foreign staging. The row pins down that the staging is the one reported.
             fs::permissions(scratch / "shared", fs::perms::all | fs::perms::sticky_bit);
             place.unprivileged = true;
         },
         "The output \"<out>\" cannot be staged: \"shared/" + FilePublish::directoryName(65534, "out.db") +
             "\" belongs to the user of id 0, not to this run's user; only that user or root can remove it.\n"},
        {"a pair over a one-file output at its companion's name", false,
         [](const fs::path& scratch, Place& place) {
             fs::create_directories(scratch / "sq");
             // A conversion to x.db gives one file, while an output x.bin would need x.db as its
             // companion. ASSERT_EQ leaves only this lambda, not the test.
             ASSERT_EQ(Testing::runConversion(Testing::sampleDirectory(), scratch / "sq" / "x.db").status, 0);
             place.typed = "sq/x.bin";
         },
         "Output database companion file holds a database of its own: sq/x.db (the output <out> would replace "
         "it)\n"},
    };
    return rows;
}

TEST(ProgramRefusals, NameTheFileAndTheCauseInOneLineAndChangeNothing)
{
    const bool otherUsers = ::geteuid() == 0 && Testing::canRunUnprivileged(IVDB_PROGRAM);
    for (const RefusalRow& row : refusalRows()) {
        for (const bool single : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (single ? ", single item" : ", full"));
            if (row.needsRoot && !otherUsers)
                continue;
            const ScratchDirectory scratch;
            Testing::copySample(scratch.path() / "legacy");
            Place place;
            row.make(scratch.path(), place);
            // Root is not held back by permission bits, so a row such as "ro" would not be refused
            // if root could not switch users. An ordinary user runs it as itself, and root with a
            // working switch runs it as the other user.
            if (place.unprivileged && ::geteuid() == 0 && !otherUsers)
                continue;
            const fs::path folder = (scratch.path() / place.typed).parent_path();
            const auto namesIn = [](const fs::path& at) {
                return fs::exists(at) ? Testing::namesIn(at) : std::set<std::string>{};
            };
            const std::set<std::string> entries = namesIn(folder);
            const std::string bytes = Testing::bytesOf(scratch.path() / place.typed);

            ChildOptions options;
            options.workingDirectory = scratch.path();
            // Only root can change to another user; otherwise the folder's mode alone has to cause
            // the refusal.
            options.unprivileged = place.unprivileged && ::geteuid() == 0;
            const std::vector<std::string> arguments =
                single ? std::vector<std::string>{"-log", "0x1A2B", "-diag", place.typed}
                       : std::vector<std::string>{"-velb", (scratch.path() / "legacy").string(), "-diag", place.typed};
            const ChildResult run = Testing::runProgram(arguments, options);

            std::string errors = row.errors;
            // The search resumes at the replaced spot, which ends because no typed path contains
            // the mark.
            for (std::size_t at = errors.find("<out>"); at != std::string::npos; at = errors.find("<out>", at))
                errors.replace(at, 5, place.typed);
            EXPECT_EQ(run.status, 1);
            // The expected ending has 9 characters. With 40 characters of output the substring
            // starts at 31; with 4 it starts at 0, where a plain subtraction would wrap around and
            // make substr throw.
            EXPECT_EQ(run.out.substr(run.out.size() - std::min<std::size_t>(run.out.size(), 9)), "\nFailed.\n")
                << run.out;
            EXPECT_EQ(run.errors, errors);
            // Comparing the names also catches a staging directory or a companion that a refused
            // run left behind.
            EXPECT_EQ(namesIn(folder), entries);
            EXPECT_TRUE(Testing::bytesOf(scratch.path() / place.typed) == bytes) << "the output changed";
            // Gives the owner write access back, since an ordinary user cannot remove entries from
            // a 0555 folder. The skip after make needs no such step, as it is reached only by
            // root.
            if (fs::exists(folder))
                fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        }
    }
}

} // namespace
