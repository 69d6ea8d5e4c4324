// A run checks what stands at the output's names once, in the folder it
// opens once; the staging goes through that folder and judges again only
// a name that holds another file than the checks saw.

#include "FilePublish/OutputChecks.h"
#include "FilePublish/StagingDirectory.h"
#include "Platform/FolderAccess.h"

#include "FolderSnapshot.h"
#include "HeaderRules.h"
#include "Support/ScratchDirectory.h"
#include "System/HostPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The output of that host name, typed as its host name.
FilePublish::OutputNames namesOf(const std::string& output)
{
    const System::Path path = System::systemPath(output);
    const System::Path companion = Testing::companionOf(path);
    return {path, companion, output, companion.str().empty() ? std::string() : System::hostFileName(companion),
            output};
}

std::string stagingOf(const std::string& output)
{
    return FilePublish::directoryName(Platform::effectiveUser(), fs::path(output).filename().string());
}

// Each change comes after the checks passed and before the staging: what
// they would refuse is refused by the staging, with the same line and
// nothing made; what they would take is staged as it now is. Names left as
// they were are not judged again.
TEST(OutputChecks, OnlyANameChangedSinceTheChecksIsJudgedAgain)
{
    const struct {
        const char* name;
        std::function<void(const Testing::ScratchDirectory&)> change;
        std::string refusal; // "%" stands for the scratch folder; empty: staged
        std::uint64_t size;  // of the main file staged
    } rows[] = {
        {"nothing", [](const Testing::ScratchDirectory&) {}, "", Testing::databaseHeader.size() + 14},
        {"a link at the companion's name",
         [](const Testing::ScratchDirectory& scratch) {
             fs::remove(scratch.path() / "out.db");
             fs::create_symlink("elsewhere", scratch.path() / "out.db");
         },
         "Output database companion file is a symbolic link: %/out.db", 0},
        {"a database at the companion's name",
         [](const Testing::ScratchDirectory& scratch) { scratch.write("out.db", Testing::databaseHeader); },
         "Output database companion file holds a database of its own: %/out.db (the output %/out.bin would "
         "replace it)", 0},
        {"a main file that holds no database",
         [](const Testing::ScratchDirectory& scratch) { scratch.write("out.bin", "no header"); },
         "Output database companion file is present without its database: %/out.db (the output %/out.bin holds "
         "no database)", 0},
        {"a main file written again",
         [](const Testing::ScratchDirectory& scratch) {
             scratch.write("out.bin", Testing::databaseHeader + " written again, longer");
         },
         "", Testing::databaseHeader.size() + 22},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Testing::ScratchDirectory scratch;
        scratch.write("out.bin", Testing::databaseHeader + " of the output");
        scratch.write("out.db", "its companion");
        const Testing::HeaderRules rules;
        FilePublish::OutputChecks checks(namesOf(scratch.file("out.bin")), rules);
        std::ostringstream errors;
        ASSERT_TRUE(checks.check(errors)) << errors.str();
        EXPECT_EQ(errors.str(), "");
        const int probes = rules.probes;
        row.change(scratch);
        const auto before = Testing::snapshot(scratch.path());
        std::string refusal = row.refusal;
        for (std::size_t at; (at = refusal.find('%')) != std::string::npos;)
            refusal.replace(at, 1, scratch.path().string());
        if (refusal.empty()) {
            const std::unique_ptr<FilePublish::StagedOutput> staged = checks.stage();
            EXPECT_TRUE(staged->holdsOutput());
            EXPECT_TRUE(staged->holdsCompanion());
            EXPECT_EQ(staged->heldOutput().size, row.size);
            // Judged again: the probes of the files' check ran once more.
            EXPECT_EQ(rules.probes > probes, std::string(row.name) != "nothing");
        } else {
            try {
                checks.stage();
                ADD_FAILURE() << "staged";
            } catch (const FilePublish::StagingRefused& e) {
                EXPECT_EQ(std::string(e.what()), refusal);
            }
            EXPECT_EQ(Testing::snapshot(scratch.path()), before);
        }
    }
}

// Whoever may rename in the folder's parent swaps the folder once the
// checks passed: the staging is made in the folder that was checked, and
// the folder now at the path is not touched.
TEST(OutputChecks, TheStagingGoesThroughTheFolderTheChecksOpened)
{
    const Testing::ScratchDirectory scratch;
    fs::create_directory(scratch.path() / "out");
    const std::string output = (scratch.path() / "out" / "x.bin").string();
    const Testing::HeaderRules rules;
    FilePublish::OutputChecks checks(namesOf(output), rules);
    std::ostringstream errors;
    ASSERT_TRUE(checks.check(errors)) << errors.str();
    fs::rename(scratch.path() / "out", scratch.path() / "checked");
    fs::create_directory(scratch.path() / "out");
    scratch.write("out/x.bin", Testing::databaseHeader + " of another pair");
    scratch.write("out/x.db", "its companion");
    const auto swapped = Testing::snapshot(scratch.path() / "out");

    const std::unique_ptr<FilePublish::StagedOutput> staged = checks.stage();
    EXPECT_FALSE(staged->holdsOutput());
    EXPECT_FALSE(staged->holdsCompanion());
    EXPECT_TRUE(fs::is_directory(scratch.path() / "checked" / stagingOf(output)));
    EXPECT_EQ(Testing::snapshot(scratch.path() / "out"), swapped);
}

} // namespace
