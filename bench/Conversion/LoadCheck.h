#pragma once

#include "LegacyGenerator.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ConversionBench {

// Whether the generated database in directory loads clean as the converter
// loads it: cTempDB::load gives true and reports nothing, the generator
// wrote every file the converter's loaders read, each loaded table holds
// every line written, no entity lost its payload struct and no file passes
// the reader's size limit. Each fault found is appended to faults.
bool checkLoad(const std::filesystem::path& directory, const Bench::LegacyGenerator::RowCounts& written,
               std::vector<std::string>& faults);

} // namespace ConversionBench
