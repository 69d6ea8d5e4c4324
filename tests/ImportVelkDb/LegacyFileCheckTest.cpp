/*
 * Builds a directory for each case, runs checkLegacyFiles on it and compares both the verdict and
 * the exact text written. A CheckCase carries the function that fills a fresh scratch directory,
 * the directory to check and the line expected; runCases fills, checks, compares and then restores
 * permissions, in that order. Cases that rest on a denied permission go through a child process
 * when the tests run as root, and the child hands back its verdict as the exit status and its
 * messages as standard output.
 */
#include "ImportVelkDb/LegacyFileCheck.h"

#include "Legacy/SampleDatabase.h"
#include "Platform/ErrorText.h"
#include "Support/ChildProcess.h"
#include "Support/ScratchDirectory.h"
#include "System/HostPath.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A file of size bytes that takes no room on disk.
void writeSparse(const Testing::ScratchDirectory& scratch, const std::string& name, std::uintmax_t size)
{
    // The file has to exist first: resize_file changes the length of a file but does not create
    // one.
    std::ofstream(scratch.file(name), std::ios::binary).close();
    fs::resize_file(scratch.file(name), size);
}

System::Path pathOf(const std::string& hostName)
{
    return System::systemPath(hostName);
}

struct CheckCase {
    const char* what;                                         // the case
    std::function<void(const Testing::ScratchDirectory&)> make; // fills the scratch directory
    const char* directory;                                    // the directory checked, inside the scratch one ("" itself)
    const char* message;                                      // the line's start, "" when the check passes
    const char* shown;                                        // the path the line ends with, inside the scratch directory
    bool refusedToRoot;                                       // passes for root, who reads anything
    // Kept last and given a default, so that a case without a cause can end its initialiser at
    // refusedToRoot.
    std::string cause = "";                                   // what follows the path and ": "; "" for nothing
};

// Lets a case name an error number such as EACCES instead of spelling out a wording that may
// differ between hosts.
std::string hostText(int error)
{
    return Platform::errorText(error).value();
}

// The limit is inclusive: a Struct.txt of 8388608 bytes passes and one of 8388609 is refused. Both
// sizes are written out in the cases below, so they must change together with this text.
const std::string limitCause = "larger than the reader's limit of 8388608 bytes";

// An empty message means that the check must pass and write nothing; any other means that it must
// fail with exactly one line.
void runCases(const std::vector<CheckCase>& cases)
{
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Root reads anything: such a case is checked by a child that is not root.
        const bool unprivileged = c.refusedToRoot && ::geteuid() == 0;
        // Without a child that can give up root the check would pass where a refusal is expected,
        // so the case is passed over and the loop goes on to the next.
        if (unprivileged && !Testing::canRunUnprivileged())
            continue;
        // Made anew in each round, so that no file of one case can decide the result of another.
        const Testing::ScratchDirectory scratch;
        c.make(scratch);
        const std::string directory = *c.directory ? scratch.file(c.directory) : scratch.path().string();
        // Takes the stream as a parameter because the child has to print to std::cout, which the
        // parent can capture, while a check in this process writes to a string.
        const auto check = [&](std::ostream& errors) {
            return ImportVelkDb::checkLegacyFiles(pathOf(directory), errors);
        };
        bool passed = false;
        std::string errors;
        if (unprivileged) {
            // Comes after make, once the files of the case exist, and before the child that must
            // work among them.
            Testing::giveToUnprivileged(scratch.path());
            const Testing::ChildResult child = Testing::runInChild(
                scratch.path(), [&] { return check(std::cout) ? 0 : 1; }, true);
            // 0 stands for passed and 1 for refused. Any other status means that the check gave no
            // verdict, and it must not be taken for a refusal.
            ASSERT_TRUE(child.status == 0 || child.status == 1) << child.errors;
            passed = child.status == 0;
            errors = child.out;
        } else {
            std::ostringstream written;
            passed = check(written);
            errors = written.str();
        }
        if (*c.message == '\0') {
            EXPECT_TRUE(passed);
            EXPECT_EQ(errors, "");
        } else {
            EXPECT_FALSE(passed);
            // The whole text is compared, so a second message would fail the case too. For the
            // oversized file it is "Legacy database file cannot be read: ", the full path of
            // Struct.txt, ": ", limitCause and a line feed.
            EXPECT_EQ(errors, std::string(c.message) + scratch.file(c.shown) + (c.cause.empty() ? "" : ": " + c.cause) +
                                  "\n");
        }
        // So that the scratch directory can be removed.
        for (const auto& entry : fs::directory_iterator(scratch.path()))
            if (entry.is_directory())
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    }
}

// Each case has a single thing wrong. Most place it under a file name the check looks for; the
// first ones spoil the directory itself.
TEST(CheckLegacyFiles, RefusesWhatTheReaderCouldNotReadWhole)
{
    const auto nothing = [](const Testing::ScratchDirectory&) {};
    runCases({
        {"missing directory", nothing, "missing", "Legacy database directory not found: ", "missing", false},
        {"file as directory", [](const auto& s) { s.write("Legacy", "x"); }, "Legacy",
         "Legacy database path is not a directory: ", "Legacy", false},
        {"directory that cannot be listed",
         [](const auto& s) {
             fs::create_directory(s.path() / "closed");
             // Write and enter but not read: the directory can be found and entered, yet listing
             // it fails with EACCES.
             fs::permissions(s.path() / "closed", fs::perms::owner_write | fs::perms::owner_exec);
         },
         "closed", "Legacy database directory cannot be read: ", "closed", true, hostText(EACCES)},
        {"directory in a folder that may not be entered",
         [](const auto& s) {
             fs::create_directories(s.path() / "closed" / "legacy");
             // Here the parent is closed, so even looking up "legacy" fails. The expected line
             // says that it cannot be read, not that it was not found, since the lookup was denied
             // and proves nothing about absence.
             fs::permissions(s.path() / "closed", fs::perms::none);
         },
         "closed/legacy", "Legacy database directory cannot be read: ", "closed/legacy", true, hostText(EACCES)},
        {"directory named as a file", [](const auto& s) { fs::create_directory(s.path() / "Field.txt"); }, "",
         "Legacy database file names a directory: ", "Field.txt", false, ""},
        {"directory named as a file in another case",
         [](const auto& s) { fs::create_directory(s.path() / "field.TXT"); }, "",
         "Legacy database file names a directory: ", "field.TXT", false, ""},
        {"file one byte over the limit", [](const auto& s) { writeSparse(s, "Struct.txt", 8388609); }, "",
         "Legacy database file cannot be read: ", "Struct.txt", false, limitCause},
        {"file without read permission",
         [](const auto& s) {
             s.write("Field.txt", "1^\"x\"");
             fs::permissions(s.file("Field.txt"), fs::perms::none);
         },
         "", "Legacy database file cannot be read: ", "Field.txt", true, hostText(EACCES)},
        {"pipe, which is no regular file",
         [](const auto& s) { ASSERT_EQ(::mkfifo(s.file("Diag.txt").c_str(), 0600), 0); }, "",
         "Legacy database file is not a regular file: ", "Diag.txt", false, ""},
        {"link to a device, which is not followed",
         [](const auto& s) { fs::create_symlink("/dev/zero", s.file("Enum.txt")); }, "",
         "Legacy database file is a symbolic link: ", "Enum.txt", false, ""},
        {"link to a regular file, which is not followed either",
         [](const auto& s) {
             // The target holds the same text as the Enum.txt that passes in the next test, so the
             // link alone is the reason for the refusal.
             s.write("real", "20^\"Lamp State\"^-1^0");
             fs::create_symlink(s.file("real"), s.file("Enum.txt"));
         },
         "", "Legacy database file is a symbolic link: ", "Enum.txt", false, ""},
        {"dangling link, which is there all the same",
         [](const auto& s) { fs::create_symlink(s.file("none"), s.file("LogItem.txt")); }, "",
         "Legacy database file is a symbolic link: ", "LogItem.txt", false, ""},
        {"unreadable description file, which is always read",
         [](const auto& s) { fs::create_directory(s.path() / "Description.txt"); }, "",
         "Legacy database file names a directory: ", "Description.txt", false, ""},
    });
}

TEST(CheckLegacyFiles, PassesWhatTheReaderReadsOrDoesNotLookFor)
{
    const auto nothing = [](const Testing::ScratchDirectory&) {};
    runCases({
        {"empty directory", nothing, "", "", "", false},
        {"file at the limit", [](const auto& s) { writeSparse(s, "Struct.txt", 8388608); }, "", "", "", false},
        {"files the converter does not read",
         [](const auto& s) {
             // A directory under a name that is looked for would be refused, as Field.txt is
             // above; these two names must be ignored, and so must a file without any permission.
             fs::create_directory(s.path() / "OTAType.txt");
             fs::create_directory(s.path() / "Display.txt");
             s.write("Unrelated.txt", "");
             fs::permissions(s.file("Unrelated.txt"), fs::perms::none);
         },
         "", "", "", false},
        {"directory reached through a link",
         [](const auto& s) {
             // A link may lead to the directory being checked, although a link in place of a file
             // inside it is refused.
             fs::create_directory(s.path() / "real");
             s.write("real/Enum.txt", "20^\"Lamp State\"^-1^0");
             fs::create_directory_symlink(s.path() / "real", s.path() / "legacy");
         },
         "legacy", "", "", false},
        {"empty file", [](const auto& s) { s.write("LogItem.txt", ""); }, "", "", "", false},
    });
}

TEST(CheckLegacyFiles, TheSamplePassesGivenWithBackslashes)
{
    std::string text = Testing::sampleDirectory().string();
    // Turns a path such as /a/b into \a\b, and the call below adds a closing backslash. The text
    // goes straight to System::Path, not through pathOf, so it is the path class that has to read
    // backslashes as separators.
    for (char& c : text)
        if (c == '/')
            c = '\\';
    std::ostringstream errors;
    EXPECT_TRUE(ImportVelkDb::checkLegacyFiles(System::Path(Lang::String(text + "\\")), errors));
    EXPECT_EQ(errors.str(), "");
}

TEST(CheckLegacyFiles, ADriveRootIsNoDirectoryHere)
{
    // The message shows the path with a forward slash, C:/Legacy, although it was given with a
    // backslash.
    std::ostringstream errors;
    EXPECT_FALSE(ImportVelkDb::checkLegacyFiles(System::Path(u"C:\\Legacy"), errors));
    EXPECT_EQ(errors.str(), "Legacy database directory not found: C:/Legacy\n");
}

} // namespace
