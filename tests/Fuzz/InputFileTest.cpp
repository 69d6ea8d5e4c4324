#include "Targets/InputFile.h"
#include "Targets/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file of three pages and a bit, of bytes that differ page to page.
std::string pages()
{
    std::string bytes(3 * 4096 + 100, '\0');
    for (std::size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<char>(k * 7 + k / 4096);
    return bytes;
}

std::string changed(std::string bytes, std::vector<std::size_t> at)
{
    for (const std::size_t k : at)
        bytes[k] = static_cast<char>(bytes[k] ^ 0x5A);
    return bytes;
}

// Each input in turn, over what the one before left: the file holds exactly
// the input, whatever it shares with the one before.
TEST(InputFile, HoldsEachInputAfterTheOneBefore)
{
    const std::string base = pages();
    const std::vector<std::string> inputs = {
        base,
        base,                                       // the same
        changed(base, {5000}),                      // one byte inside a page
        changed(base, {0, base.size() - 1}),        // the first and the last byte
        changed(base, {4095, 4096, 8191, 8192}),    // either side of page ends
        base.substr(0, 6000),                       // shorter, cut inside a page
        base.substr(0, 6000) + std::string(9000, 'x'), // longer
        changed(base, {12000}).substr(0, 12300),    // shorter with a change before the cut
        "",
        "abc",
    };
    Fuzz::ScratchDirectory files("ivdb-input-file-test-");
    Fuzz::InputFile file("x.db");
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        const std::string path = file.put(files, inputs[k]);
        EXPECT_EQ(path, (files.path() / "x.db").string());
        EXPECT_EQ(contents(path), inputs[k]) << "input " << k;
    }
    // Removed, and written again in full.
    file.remove(files);
    EXPECT_FALSE(std::filesystem::exists(files.path() / "x.db"));
    EXPECT_EQ(contents(file.put(files, base)), base);
}

} // namespace
