#pragma once

// The converter's program run as a child process on scratch directories,
// and what its run text and files must look like.

#include "Legacy/SampleDatabase.h"
#include "Support/ChildProcess.h"
#include "Support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#ifndef IVDB_PROGRAM
#error "The build defines IVDB_PROGRAM"
#endif

namespace Testing {

// The header's GUID: the only bytes in which two conversions of one input
// into files of one name may differ.
constexpr std::size_t guidOffset = 700;
constexpr std::size_t guidLength = 16;

inline const char* programPath()
{
    return IVDB_PROGRAM;
}

// The importer's trace lines of a full conversion, in their order.
inline std::string conversionTrace()
{
    return "ImportVelb(497) : ImportVelkDb::ImportVelb::importEnums\n"
           "ImportVelb(3072) : ImportVelkDb::ImportVelb::importEntities\n";
}

// What a full conversion from legacy into output shows, in the order it is
// written: the banner, the importer's trace lines, and the line end and last
// ("Done." or "Failed.").
inline std::string conversionConsole(const std::string& legacy, const std::string& output, const std::string& last,
                                     const std::string& trace = conversionTrace())
{
    return "\nImporting VELB at " + legacy + " => " + output + "\nPlease wait .........\n" + trace + "\n" + last +
           "\n";
}

// The program on arguments.
inline ChildResult runProgram(const std::vector<std::string>& arguments, const ChildOptions& options = {})
{
    return runChild(programPath(), arguments, options);
}

// The program's full conversion of legacy into output.
inline ChildResult runConversion(const std::filesystem::path& legacy, const std::filesystem::path& output,
                                 const ChildOptions& options = {})
{
    return runProgram({"-velb", legacy.string(), "-diag", output.string()}, options);
}

inline std::string bytesOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The bytes with the GUID blanked.
inline std::string withoutGuid(std::string bytes)
{
    if (bytes.size() >= guidOffset + guidLength)
        bytes.replace(guidOffset, guidLength, guidLength, '\0');
    return bytes;
}

// The sample copied into directory, which is made.
inline void copySample(const std::filesystem::path& directory)
{
    std::filesystem::create_directories(directory);
    for (const auto& [name, bytes] : sampleFiles())
        writeBytes(directory / name, bytes);
}

inline std::set<std::string> namesIn(const std::filesystem::path& directory)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

// The sample converted once by the program, for rows that need a good
// earlier output: its bytes.
inline const std::string& goodSampleOutput()
{
    static const std::string bytes = [] {
        const ScratchDirectory scratch;
        const ChildResult run = runConversion(sampleDirectory(), scratch.path() / "out.db");
        EXPECT_EQ(run.status, 0) << run.errors;
        return bytesOf(scratch.path() / "out.db");
    }();
    return bytes;
}

} // namespace Testing
