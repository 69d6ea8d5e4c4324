/*
 * Runs the files of a fuzzing corpus through the fuzz targets as ordinary tests. The harnesses
 * table pairs a corpus folder with a target, and the parameterised suite turns each row into a
 * test that reads the folder's files whole, as binary, and fails if the target throws. A second
 * test takes a subset of the database files and runs them with a stricter agreement setting. Both
 * count their inputs, so a folder with nothing to run fails too.
 */
#include "Targets/ByteCodeTarget.h"
#include "Targets/ConverterTarget.h"
#include "Targets/DatabaseFileTarget.h"
#include "Targets/FormulaTextTarget.h"
#include "Targets/LegacyDatabaseTarget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef IVDB_FUZZ_CORPUS_DIRECTORY
#error "The build defines IVDB_FUZZ_CORPUS_DIRECTORY"
#endif

namespace {

struct Harness {
    const char* folder;                            // under the corpus directory
    void (*run)(const std::uint8_t*, std::size_t); // the harness's target
};

// The target is also called below with a third argument. A function pointer carries no default
// arguments, so this wrapper gives the table a function of exactly run's type.
void runDatabaseFile(const std::uint8_t* data, std::size_t size) { Fuzz::runDatabaseFile(data, size); }

// A row added here gets its own test through ValuesIn; its folder must exist, since
// directory_iterator throws when it does not.
const Harness harnesses[] = {
    {"database-file", runDatabaseFile},
    {"legacy-database", Fuzz::runLegacyDatabase},
    {"formula-text", Fuzz::runFormulaText},
    {"byte-code", Fuzz::runByteCode},
    {"converter", Fuzz::runConverter},
};

class CorpusReplay : public testing::TestWithParam<Harness> {};

// Every seed and every input a fuzzer once broke the code with runs clean
// through the same target the harness calls.
TEST_P(CorpusReplay, EveryInputRunsClean)
{
    const std::filesystem::path folder = std::filesystem::path(IVDB_FUZZ_CORPUS_DIRECTORY) / GetParam().folder;
    std::size_t inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_NO_THROW(GetParam().run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        ++inputs;
    }
    // Without this count an empty folder would pass with nothing run.
    EXPECT_GT(inputs, 0u) << "the corpus has no inputs for this harness";
}

// The seeds the engine wrote and nobody changed (named "sound-"): their
// indexes agree with their records.
TEST(CorpusReplay, SoundDatabaseFilesAgreeWithTheirIndexes)
{
    const std::filesystem::path folder = std::filesystem::path(IVDB_FUZZ_CORPUS_DIRECTORY) / "database-file";
    std::size_t sound = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Searching backwards from position 0 matches a prefix alone: "sound-a" gives 0,
        // "unsound-a" gives npos.
        if (entry.path().filename().string().rfind("sound-", 0) != 0)
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_NO_THROW(Fuzz::runDatabaseFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                              Fuzz::Agreement::required));
        ++sound;
    }
    EXPECT_GE(sound, 2u) << "the converted sample and a populated database";
}

INSTANTIATE_TEST_SUITE_P(Harnesses, CorpusReplay, testing::ValuesIn(harnesses),
                         [](const testing::TestParamInfo<Harness>& info) {
                             // GoogleTest takes letters, digits and underscores in these names, so
                             // "database-file" becomes "databasefile"; folder names must still
                             // differ once their dashes are gone.
                             std::string name = info.param.folder;
                             std::erase(name, '-');
                             return name;
                         });

} // namespace
