// The program's whole output, byte for byte apart from the GUID, for the
// bundled sample and for synthetic inputs of the benchmark's generator: a
// scale and each shape. The digests were taken from the converter as it
// stood before its schema commits were made cheaper; a change to what a
// conversion writes must show here and be meant.

#include "LegacyGenerator.h"
#include "ProgramFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;
using Testing::ChildResult;
using Testing::ScratchDirectory;

// FNV-1a over the bytes.
std::uint64_t digestOf(const std::string& bytes)
{
    std::uint64_t hash = 14695981039346656037u;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211u;
    }
    return hash;
}

std::string hexOf(std::uint64_t value)
{
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

struct Input {
    const char* name;                                    // the case
    const char* folder;                                  // the legacy directory's name
    std::function<void(const fs::path& folder)> make;    // writes the legacy files
    std::size_t bytes;                                   // the output's length
    std::uint64_t digest;                                // digestOf the output, GUID zeroed
};

using Bench::LegacyGenerator;

// The generator's names: built-in structs are made for a directory named
// VendorBench, so the scale keeps that name.
const Input inputs[] = {
    {"sample", "legacy", [](const fs::path& folder) { Testing::copySample(folder); }, 394752, 0x7a2a7480af22213e},
    {"scale", "VendorBench", [](const fs::path& folder) { LegacyGenerator::write(folder, 0.04); }, 1705472,
     0x8e9131022e238857},
    {"chain", "Shape",
     [](const fs::path& folder) { LegacyGenerator::writeShape(folder, LegacyGenerator::Shape::categoryChain, 300); },
     337408, 0xe6d49b62eb03da24},
    {"wide", "Shape",
     [](const fs::path& folder) { LegacyGenerator::writeShape(folder, LegacyGenerator::Shape::wideStruct, 300); },
     398848, 0xc9e83b89f43a84e1},
    {"deep", "Shape",
     [](const fs::path& folder) { LegacyGenerator::writeShape(folder, LegacyGenerator::Shape::deepNesting, 30); },
     259584, 0x8398deadf15f9717},
};

TEST(ProgramOutputDigest, EveryInputConvertsToItsKnownBytes)
{
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.name);
        const ScratchDirectory scratch;
        input.make(scratch.path() / input.folder);
        fs::create_directories(scratch.path() / "out");
        // Relative names, from the scratch directory: the generator's
        // built-in structs need the legacy folder so given.
        Testing::ChildOptions options;
        options.workingDirectory = scratch.path();
        const ChildResult run = Testing::runProgram({"-velb", input.folder, "-diag", "out/out.db"}, options);
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.errors, "");
        const std::string bytes = Testing::withoutGuid(Testing::bytesOf(scratch.path() / "out" / "out.db"));
        EXPECT_EQ(bytes.size(), input.bytes);
        EXPECT_EQ(hexOf(digestOf(bytes)), hexOf(input.digest));
    }
}

} // namespace
