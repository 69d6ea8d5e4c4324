#pragma once

// The bundled sample legacy database, as the tests find it.

#include "Legacy/LegacyDirectory.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#ifndef IVDB_SAMPLE_LEGACY_DIRECTORY
#error "The build defines IVDB_SAMPLE_LEGACY_DIRECTORY"
#endif

namespace Testing {

inline std::filesystem::path sampleDirectory()
{
    return IVDB_SAMPLE_LEGACY_DIRECTORY;
}

// Every file of the sample by name, with its bytes.
inline std::map<std::string, std::string> sampleFiles()
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(sampleDirectory())) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// The lines of a sample file's bytes (line feeds between and after lines).
inline LegacyLines linesOf(const std::string& bytes)
{
    LegacyLines lines;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace Testing
