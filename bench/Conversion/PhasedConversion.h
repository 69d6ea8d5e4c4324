#pragma once

// The full conversion run step by step: the importer's own operations in the
// order importAll runs them, each step timed on its own.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class cTempDB;

namespace ConversionBench {

// The steps of a full conversion, in their order.
inline constexpr std::array<const char*, 8> phaseNames{
    "load", "open", "enums", "categories", "records", "structs", "built-in structs", "finish"};

// Milliseconds of each step, and of the whole from the first to the last.
struct PhaseTimes {
    std::array<double, phaseNames.size()> ms{}; // by phaseNames
    double totalMs = 0;                         // the whole conversion
};

// One item for a single-item import: its entity kind and identifier as the
// command line gives them.
struct SingleItem {
    std::uint32_t kind;       // 0 request, 1 response, 2 and 3 subsystem, 4 event, 5 log item
    std::uint32_t identifier; // subsystem items: subsystem id << 16 | command code
};

// Converts legacyDirectory (as the command line names it, relative to the
// working directory) into outputFile, as importAll does; what the steps
// write to standard output and standard error goes there. Fills items with
// up to itemCount items of the loaded database that have a payload struct,
// spread over the kinds and over each kind's rows. Throws std::runtime_error
// when the legacy files are refused or the finishing pass fails, and what
// the importer throws.
PhaseTimes convertInPhases(const std::string& legacyDirectory, const std::string& outputFile, std::size_t itemCount,
                           std::vector<SingleItem>& items);

// Imports items one by one with one importer into outputFile, an existing
// database, from legacyDirectory, then finishes. The milliseconds of each
// import, in order; failed counts the imports that gave no success.
std::vector<double> importSingles(const std::string& legacyDirectory, const std::string& outputFile,
                                  const std::vector<SingleItem>& items, std::size_t& failed);

} // namespace ConversionBench
