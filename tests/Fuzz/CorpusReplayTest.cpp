#include "Targets/ByteCodeTarget.h"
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

const Harness harnesses[] = {
    {"database-file", Fuzz::runDatabaseFile},
    {"legacy-database", Fuzz::runLegacyDatabase},
    {"formula-text", Fuzz::runFormulaText},
    {"byte-code", Fuzz::runByteCode},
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
    EXPECT_GT(inputs, 0u) << "the corpus has no inputs for this harness";
}

INSTANTIATE_TEST_SUITE_P(Harnesses, CorpusReplay, testing::ValuesIn(harnesses),
                         [](const testing::TestParamInfo<Harness>& info) {
                             std::string name = info.param.folder;
                             std::erase(name, '-');
                             return name;
                         });

} // namespace
