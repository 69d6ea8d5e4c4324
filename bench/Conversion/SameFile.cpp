/*
 * Reads two files whole into memory and compares them byte by byte, skipping the range that holds
 * the GUID.
 */
#include "Conversion/SameFile.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace ConversionBench {
namespace {

bool readAll(const std::filesystem::path& file, std::vector<char>& bytes)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

bool sameApartFromGuid(const std::filesystem::path& a, const std::filesystem::path& b, std::string& difference)
{
    std::vector<char> first, second;
    if (!readAll(a, first) || !readAll(b, second)) {
        difference = "cannot read " + a.string() + " or " + b.string();
        return false;
    }
    // Equal sizes are needed before the loop, which indexes second by first's length.
    if (first.size() != second.size()) {
        difference = "sizes " + std::to_string(first.size()) + " and " + std::to_string(second.size());
        return false;
    }
    for (std::size_t i = 0; i < first.size(); ++i) {
        // Skips bytes 700 to 715; a difference at 699 or 716 is still reported.
        if (i >= guidOffset && i < guidOffset + guidLength)
            continue;
        if (first[i] != second[i]) {
            difference = "first difference at byte " + std::to_string(i);
            return false;
        }
    }
    // difference keeps the caller's text here; only a false result sets it.
    return true;
}

} // namespace ConversionBench
