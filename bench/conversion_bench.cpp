// Measures how a full conversion grows with its input: synthetic legacy
// databases at several scales, each converted through the importer's own
// steps with every step timed, checked byte for byte against the
// executable's file, then 50 items imported one by one into a copy.
//
// Usage:
//   conversion_bench generate SCALE DIR       writes DIR/VendorBench and checks
//                                             that it loads clean; "key value"
//                                             lines into DIR/generate.txt
//   conversion_bench convert SCALE DIR [REF]  in DIR: converts VendorBench by
//                                             steps into program/bench.db, checks
//                                             it against REF (the executable's
//                                             file) when given, imports single
//                                             items into a copy; "key value"
//                                             lines into DIR/convert.txt
//   conversion_bench report DIR SCALE...      the table from DIR/<SCALE>/, where
//                                             the script added the executable's
//                                             "exe_ms" and "exe_peak_kib", with
//                                             the totals of an earlier build's
//                                             run from DIR/base/<SCALE>/ if there
//   conversion_bench legacy SCALE DIR         writes the database of SCALE into
//                                             DIR (new, or an empty directory)
//                                             and checks that it loads clean;
//                                             "key value" lines to standard
//                                             output (scripts/make-legacy)
//   conversion_bench smoke EXE                a small database: generate, load
//                                             check and equality with the file
//                                             EXE writes; measures nothing
//   conversion_bench shape NAME SIZE DIR      writes DIR/Shape, a database of
//                                             one shape (chain, wide or deep),
//                                             and checks its load; "key value"
//                                             lines into DIR/shape.txt
//   conversion_bench shapes DIR NAME:SMALL:LARGE...
//                                             the shapes table from
//                                             DIR/NAME-SIZE/, where the script
//                                             added the executable's results

#include "Conversion/LoadCheck.h"
#include "Conversion/PhasedConversion.h"
#include "Conversion/ProcessIo.h"
#include "Conversion/SameFile.h"
#include "LegacyGenerator.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace ConversionBench;

// The legacy directory's name: the built-in structs are made only for a
// directory named so, given relative to the working directory.
const char* const legacyName = "VendorBench";
// Both outputs have this file name, which the header keeps.
const char* const outputName = "bench.db";
constexpr std::size_t singleItemCount = 50;
// The smoke test's scale: a few hundred items.
constexpr double smokeScale = 0.04;

int usage()
{
    std::cerr << "usage: conversion_bench generate SCALE DIR | convert SCALE DIR [REF] | report DIR SCALE... | "
                 "legacy SCALE DIR | smoke EXE | shape chain|wide|deep SIZE DIR | shapes DIR NAME:SMALL:LARGE...\n";
    return 2;
}

bool readScale(const std::string& text, double& scale)
{
    char* end = nullptr;
    scale = std::strtod(text.c_str(), &end);
    return end != text.c_str() && *end == '\0' && scale > 0 && scale <= Bench::LegacyGenerator::maxScale;
}

std::uintmax_t directoryBytes(const fs::path& directory, std::string& largest, std::uintmax_t& largestBytes)
{
    std::uintmax_t total = 0;
    largestBytes = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        const std::uintmax_t bytes = entry.file_size();
        total += bytes;
        if (bytes > largestBytes) {
            largestBytes = bytes;
            largest = entry.path().filename().string();
        }
    }
    return total;
}

// Writes the database of scale into legacy and checks it; false with the
// faults on standard error.
bool writeChecked(double scale, const fs::path& legacy, std::ostream& results)
{
    const Bench::LegacyGenerator::RowCounts written = Bench::LegacyGenerator::write(legacy, scale);
    std::vector<std::string> faults;
    const bool clean = checkLoad(legacy, written, faults);
    for (const std::string& fault : faults)
        std::cerr << "conversion_bench: " << legacy.string() << ": " << fault << "\n";
    std::size_t rows = 0;
    for (const auto& [name, count] : written)
        if (name != Bench::LegacyGenerator::entitiesWithStruct)
            rows += count;
    std::string largest;
    std::uintmax_t largestBytes = 0;
    results << "legacy_bytes " << directoryBytes(legacy, largest, largestBytes) << "\nlegacy_rows " << rows
            << "\nlargest_file_bytes " << largestBytes << "\nlargest_file " << largest << "\n";
    return clean;
}

// The benchmark's own database in its scratch directory, made afresh.
bool generate(double scale, const fs::path& directory, std::ostream& results)
{
    const fs::path legacy = directory / legacyName;
    fs::remove_all(legacy);
    return writeChecked(scale, legacy, results);
}

// A database where the user says: nothing there is replaced, so the
// directory must be new or empty.
int writeLegacy(double scale, const fs::path& directory)
{
    if (fs::exists(directory) && !(fs::is_directory(directory) && fs::is_empty(directory))) {
        std::cerr << "conversion_bench: " << directory.string() << " exists and is not an empty directory\n";
        return 1;
    }
    return writeChecked(scale, directory, std::cout) ? 0 : 1;
}

// Standard error kept while a conversion runs.
class KeptErrors {
public:
    KeptErrors() : m_saved(std::cerr.rdbuf(m_text.rdbuf())) {}
    ~KeptErrors() { std::cerr.rdbuf(m_saved); }
    KeptErrors(const KeptErrors&) = delete;
    KeptErrors& operator=(const KeptErrors&) = delete;
    std::string text() const { return m_text.str(); }

private:
    std::ostringstream m_text;  // what was written
    std::streambuf* m_saved;    // the stream's own buffer
};

// The conversion by steps into program/bench.db of the working directory;
// false with the reason on standard error when it wrote to standard error
// or differs from reference.
bool convertChecked(const fs::path& reference, PhaseTimes& times, std::vector<SingleItem>& items, ProcessIo& io)
{
    fs::remove_all("program");
    fs::create_directories("program");
    std::string errors;
    {
        const KeptErrors kept;
        const ProcessIo before = ProcessIo::now();
        times = convertInPhases(legacyName, std::string("program/") + outputName, singleItemCount, items);
        io = ProcessIo::now().since(before);
        errors = kept.text();
    }
    if (!errors.empty()) {
        std::cerr << "conversion_bench: the conversion wrote to standard error:\n" << errors;
        return false;
    }
    if (reference.empty())
        return true;
    std::string difference;
    if (!sameApartFromGuid(fs::path("program") / outputName, reference, difference)) {
        std::cerr << "conversion_bench: program/" << outputName << " differs from " << reference.string() << ": "
                  << difference << "\n";
        return false;
    }
    return true;
}

// User and system time of this process so far.
double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& time) { return time.tv_sec * 1000.0 + time.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

int convert(const fs::path& directory, const fs::path& reference)
{
    const fs::path absoluteReference = reference.empty() ? reference : fs::absolute(reference);
    fs::current_path(directory);
    PhaseTimes times;
    std::vector<SingleItem> items;
    const double cpuBefore = processCpuMs();
    ProcessIo io;
    const bool same = convertChecked(absoluteReference, times, items, io);
    const double cpuMs = processCpuMs() - cpuBefore;

    // Singles into a copy of the output.
    fs::remove_all("single");
    fs::create_directories("single");
    const std::string copy = std::string("single/") + outputName;
    fs::copy_file(fs::path("program") / outputName, copy);
    std::size_t failed = 0;
    const std::vector<double> singles = importSingles(legacyName, copy, items, failed);

    std::ofstream results("convert.txt");
    for (std::size_t i = 0; i < phaseNames.size(); ++i)
        results << "phase" << i << "_ms " << times.ms[i] << "\n";
    results << "total_ms " << times.totalMs << "\ncpu_ms " << cpuMs << "\noutput_bytes " << fs::file_size(fs::path("program") / outputName)
            << "\nsingle_items " << singles.size() << "\nsingle_failed " << failed << "\n";
    // An item the copy already holds may be refused (its record or its
    // union member is there): it is timed all the same.
    if (singles.size() > 1)
        results << "single_ms " << std::accumulate(singles.begin() + 1, singles.end(), 0.0) / (singles.size() - 1)
                << "\n";
    // Missing keys read as unknown in the report.
    if (io.known)
        results << "io_read_bytes " << io.readBytes << "\nio_write_bytes " << io.writeBytes << "\nio_rchar " << io.rchar
                << "\nio_wchar " << io.wchar << "\n";
    results << "same_as_executable " << (absoluteReference.empty() ? "unchecked" : same ? "yes" : "no") << "\n";
    fs::remove_all("single");
    if (failed != 0)
        std::cerr << "conversion_bench: " << failed << " of " << singles.size() << " single imports failed\n";
    return same ? 0 : 1;
}

// "key value" lines of a file.
std::map<std::string, std::string> readValues(const fs::path& file)
{
    std::map<std::string, std::string> values;
    std::ifstream in(file);
    std::string key, value;
    while (in >> key >> value)
        values[key] = value;
    return values;
}

double number(const std::map<std::string, std::string>& values, const std::string& key)
{
    const auto found = values.find(key);
    return found == values.end() ? NAN : std::strtod(found->second.c_str(), nullptr);
}

std::string shown(double value, int decimals)
{
    if (std::isnan(value))
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

int report(const fs::path& directory, const std::vector<std::string>& scales)
{
    std::vector<std::map<std::string, std::string>> runs;
    for (const std::string& scale : scales) {
        std::map<std::string, std::string> values = readValues(directory / scale / "convert.txt");
        for (const auto& [key, value] : readValues(directory / scale / "generate.txt"))
            values[key] = value;
        if (values.count("total_ms") == 0 || values.count("exe_ms") == 0) {
            std::cerr << "conversion_bench: no complete results at " << scale << "x\n";
            return 1;
        }
        runs.push_back(values);
        // The base's run when the script made one: its totals only.
        const fs::path base = directory / "base" / scale / "convert.txt";
        if (fs::exists(base))
            for (const auto& [key, value] : readValues(base))
                if (key == "total_ms" || key == "exe_ms" || key == "cpu_ms" || key == "exe_cpu_ms")
                    runs.back()["base_" + key] = value;
    }
    const auto row = [&](const std::string& label, const std::function<double(const std::map<std::string, std::string>&)>& of,
                         int decimals) {
        std::printf("| %-30s |", label.c_str());
        for (const auto& run : runs)
            std::printf(" %10s |", shown(of(run), decimals).c_str());
        const double first = of(runs.front());
        const double last = of(runs.back());
        // A step of almost nothing has no meaningful ratio.
        std::printf(" %9s |\n", first >= 0.5 ? shown(last / first, 2).c_str() : "-");
    };
    const auto value = [](const char* key) {
        return [key](const std::map<std::string, std::string>& run) { return number(run, key); };
    };
    constexpr double mib = 1024.0 * 1024.0;

    std::printf("| %-30s |", "measure");
    for (const std::string& scale : scales)
        std::printf(" %10s |", (scale + "x").c_str());
    std::printf(" %9s |\n|%s|", (scales.back() + "x / " + scales.front() + "x").c_str(), std::string(32, '-').c_str());
    for (std::size_t i = 0; i <= scales.size(); ++i)
        std::printf("%s|", std::string(i == scales.size() ? 11 : 12, '-').c_str());
    std::printf("\n");
    row("legacy input (MiB)", [&](const auto& run) { return number(run, "legacy_bytes") / mib; }, 2);
    for (std::size_t i = 0; i < phaseNames.size(); ++i)
        row(std::string(phaseNames[i]) + " (ms)", value(("phase" + std::to_string(i) + "_ms").c_str()), 0);
    row("total (ms)", value("total_ms"), 0);
    row("executable total (ms)", value("exe_ms"), 0);
    row("program CPU time (ms)", value("cpu_ms"), 0);
    row("executable CPU time (ms)", value("exe_cpu_ms"), 0);
    row("peak memory (MiB)", [&](const auto& run) { return number(run, "exe_peak_kib") / 1024; }, 1);
    row("output size (MiB)", [&](const auto& run) { return number(run, "output_bytes") / mib; }, 1);
    row("peak memory / output size",
        [&](const auto& run) { return number(run, "exe_peak_kib") * 1024 / number(run, "output_bytes"); }, 2);
    row("ms per single item", value("single_ms"), 1);
    // The conversion's own bytes through the host, where the host counts them.
    const auto ioRow = [&](const std::string& label, const char* key, bool perOutput) {
        const bool known = std::all_of(runs.begin(), runs.end(), [&](const auto& run) { return run.count(key) != 0; });
        if (!known) {
            std::printf("| %-30s |", label.c_str());
            for (std::size_t i = 0; i <= runs.size(); ++i)
                std::printf(" %*s |", i == runs.size() ? 9 : 10, "n/a");
            std::printf("\n");
            return;
        }
        row(label, [&](const auto& run) { return number(run, key) / (perOutput ? number(run, "output_bytes") : mib); },
            perOutput ? 2 : 1);
    };
    ioRow("written to device (MiB)", "io_write_bytes", false);
    ioRow("written / output size", "io_write_bytes", true);
    ioRow("read from device (MiB)", "io_read_bytes", false);
    ioRow("read / output size", "io_read_bytes", true);
    ioRow("written by calls (MiB)", "io_wchar", false);
    ioRow("written by calls / output size", "io_wchar", true);
    ioRow("read by calls (MiB)", "io_rchar", false);
    ioRow("read by calls / output size", "io_rchar", true);
    if (std::all_of(runs.begin(), runs.end(), [](const auto& run) { return run.count("base_total_ms") != 0; })) {
        row("base total (ms)", value("base_total_ms"), 0);
        row("total / base total", [&](const auto& run) { return number(run, "total_ms") / number(run, "base_total_ms"); }, 2);
        row("base executable total (ms)", value("base_exe_ms"), 0);
        row("executable / base executable",
            [&](const auto& run) { return number(run, "exe_ms") / number(run, "base_exe_ms"); }, 2);
        row("base program CPU time (ms)", value("base_cpu_ms"), 0);
        row("base executable CPU time (ms)", value("base_exe_cpu_ms"), 0);
    }

    // The goals: 10x the input within 11x the time, peak memory under twice
    // the output size.
    const double inputGrowth = number(runs.back(), "legacy_bytes") / number(runs.front(), "legacy_bytes");
    const double scaleGrowth = std::strtod(scales.back().c_str(), nullptr) / std::strtod(scales.front().c_str(), nullptr);
    const double timeLimit = scaleGrowth * 1.1;
    const double programGrowth = number(runs.back(), "total_ms") / number(runs.front(), "total_ms");
    const double executableGrowth = number(runs.back(), "exe_ms") / number(runs.front(), "exe_ms");
    double worstMemory = 0;
    for (const auto& run : runs)
        worstMemory = std::max(worstMemory, number(run, "exe_peak_kib") * 1024 / number(run, "output_bytes"));
    const bool timeMet = programGrowth <= timeLimit && executableGrowth <= timeLimit;
    const bool memoryMet = worstMemory < 2;
    std::printf("\nGoals: %sx the input (%.1fx the bytes) within %.1fx the time: program %.2fx, executable %.2fx: %s. "
                "Peak memory under twice the output size: at most %.2fx: %s.\n",
                shown(scaleGrowth, 0).c_str(), inputGrowth, timeLimit, programGrowth, executableGrowth,
                timeMet ? "met" : "missed", worstMemory, memoryMet ? "met" : "missed");
    std::printf("In CPU time: program %.2fx, executable %.2fx.\n",
                number(runs.back(), "cpu_ms") / number(runs.front(), "cpu_ms"),
                number(runs.back(), "exe_cpu_ms") / number(runs.front(), "exe_cpu_ms"));
    for (std::size_t i = 0; i < runs.size(); ++i)
        if (runs[i]["same_as_executable"] == "no")
            std::printf("At %sx the program's file differs from the executable's.\n", scales[i].c_str());
    return 0;
}

// The shapes by their names on the command line.
constexpr std::pair<const char*, Bench::LegacyGenerator::Shape> shapesByName[] = {
    {"chain", Bench::LegacyGenerator::Shape::categoryChain},
    {"wide", Bench::LegacyGenerator::Shape::wideStruct},
    {"deep", Bench::LegacyGenerator::Shape::deepNesting},
};

bool readShape(const std::string& text, Bench::LegacyGenerator::Shape& shape)
{
    for (const auto& [name, value] : shapesByName)
        if (text == name) {
            shape = value;
            return true;
        }
    return false;
}

// The struct walk of the legacy checks refuses a struct nested more than 32
// levels deep, so a deep shape past that loads with its struct cut.
constexpr std::size_t deepestWalkedNesting = 32;

// Writes and checks a shape; false with the faults on standard error.
int generateShape(Bench::LegacyGenerator::Shape shape, std::size_t size, const fs::path& directory)
{
    const fs::path legacy = directory / "Shape";
    fs::remove_all(legacy);
    const Bench::LegacyGenerator::RowCounts written = Bench::LegacyGenerator::writeShape(legacy, shape, size);
    std::vector<std::string> faults;
    const bool clean = checkLoad(legacy, written, faults);
    // Past that depth the walk's refusal, the entity's lost struct and the
    // load's false are all it may say.
    const auto saysRefusal = [&faults](const char* start) {
        return std::any_of(faults.begin(), faults.end(),
                           [start](const std::string& fault) { return fault.rfind(start, 0) == 0; });
    };
    const bool refusedDeep = shape == Bench::LegacyGenerator::Shape::deepNesting && size > deepestWalkedNesting &&
                             saysRefusal("reported: DB [Struct] Max depth exceeded") &&
                             std::all_of(faults.begin(), faults.end(), [](const std::string& fault) {
                                 return fault == "the load gives false" || fault == "entities with a struct: 0 loaded" ||
                                        fault.rfind("reported: DB [Struct] Max depth exceeded", 0) == 0 ||
                                        fault.rfind("reported: DB [Struct] Invalid struct", 0) == 0;
                             });
    std::string largest;
    std::uintmax_t largestBytes = 0;
    std::ofstream results(directory / "shape.txt");
    results << "legacy_bytes " << directoryBytes(legacy, largest, largestBytes) << "\nload_check "
            << (clean ? "clean" : refusedDeep ? "struct-refused" : "faulty") << "\n";
    if (clean || refusedDeep)
        return 0;
    for (const std::string& fault : faults)
        std::cerr << "conversion_bench: " << legacy.string() << ": " << fault << "\n";
    return 1;
}

// "12,345" for 12345.
std::string grouped(double value)
{
    std::string digits = shown(value, 0);
    if (digits == "-")
        return digits;
    for (std::size_t at = digits.size(); at > 3 && std::isdigit(static_cast<unsigned char>(digits[at - 4])); at -= 3)
        digits.insert(at - 3, 1, ',');
    return digits;
}

// One row a shape: both sizes, the input, wall and CPU times of the
// executable, their growth, peak memory and what the legacy checks said.
int reportShapes(const fs::path& directory, const std::vector<std::string>& specs)
{
    std::printf("| %-14s | %-17s | %-15s | %-17s | %-10s | %-17s | %-15s | %-26s |\n", "shape", "sizes",
                "input (MiB)", "time (ms)", "time ratio", "CPU time (ms)", "peak (MiB)", "legacy check, run");
    std::printf("|----------------|-------------------|-----------------|-------------------|------------|"
                "-------------------|-----------------|----------------------------|\n");
    std::string misses; // the shapes that missed the goal
    for (const std::string& spec : specs) {
        const std::size_t first = spec.find(':');
        const std::size_t second = spec.find(':', first + 1);
        Bench::LegacyGenerator::Shape shape{};
        if (first == std::string::npos || second == std::string::npos || !readShape(spec.substr(0, first), shape)) {
            std::cerr << "conversion_bench: not a shape: " << spec << "\n";
            return 1;
        }
        const std::string name = spec.substr(0, first);
        const std::string small = spec.substr(first + 1, second - first - 1);
        const std::string large = spec.substr(second + 1);
        const auto valuesOf = [&](const std::string& size) {
            return readValues(directory / (name + "-" + size) / "shape.txt");
        };
        const auto a = valuesOf(small);
        const auto b = valuesOf(large);
        if (a.count("exe_run") == 0 || b.count("exe_run") == 0) {
            std::cerr << "conversion_bench: no complete results for " << spec << "\n";
            return 1;
        }
        const auto pair = [&](const char* key, double scale, int decimals) {
            const auto one = [&](const std::map<std::string, std::string>& run) {
                const double value = number(run, key) / scale;
                return decimals == 0 ? grouped(value) : shown(value, decimals);
            };
            return one(a) + " / " + one(b);
        };
        const double ratio = number(b, "exe_ms") / number(a, "exe_ms");
        const double sizeRatio = std::strtod(large.c_str(), nullptr) / std::strtod(small.c_str(), nullptr);
        const auto both = [&](const char* key) {
            return a.at(key) == b.at(key) ? a.at(key) : a.at(key) + " / " + b.at(key);
        };
        const std::string check = both("load_check") + ", " + both("exe_run");
        std::printf("| %-14s | %-17s | %-15s | %-17s | %10s | %-17s | %-15s | %-26s |\n",
                    Bench::LegacyGenerator::shapeNames[static_cast<int>(shape)],
                    (grouped(std::strtod(small.c_str(), nullptr)) + " / " + grouped(std::strtod(large.c_str(), nullptr))).c_str(),
                    pair("legacy_bytes", 1024.0 * 1024.0, 2).c_str(), pair("exe_ms", 1, 0).c_str(),
                    shown(ratio, 2).c_str(), pair("exe_cpu_ms", 1, 0).c_str(), pair("exe_peak_kib", 1024, 1).c_str(),
                    check.c_str());
        if (!(ratio <= sizeRatio * 1.2) || a.at("exe_run") != "done" || b.at("exe_run") != "done")
            misses += std::string(misses.empty() ? "" : ", ") +
                      Bench::LegacyGenerator::shapeNames[static_cast<int>(shape)];
    }
    std::printf("\nGoal: 10x the size within 12x the time, and no crash: %s.\n",
                misses.empty() ? "met" : ("missed by " + misses).c_str());
    return 0;
}

// Runs the executable in directory with its output in exe/bench.db; its
// exit code, standard output and standard error into the given strings.
int runExecutable(const std::string& executable, const fs::path& directory, std::string& errors)
{
    const fs::path errorFile = directory / "exe.err";
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        const int out = open("/dev/null", O_WRONLY);
        const int err = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || chdir(directory.c_str()) != 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(127);
        const std::string output = std::string("exe/") + outputName;
        const char* const argv[] = {executable.c_str(), "-velb", legacyName, "-diag", output.c_str(), nullptr};
        execv(executable.c_str(), const_cast<char* const*>(argv));
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -1;
    std::ifstream in(errorFile);
    errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int smoke(const std::string& executable)
{
    char pattern[] = "/tmp/conversion-bench-smoke-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::cerr << "conversion_bench smoke: no scratch directory\n";
        return 1;
    }
    const fs::path directory = pattern;
    const fs::path start = fs::current_path();
    int status = 1;
    try {
        std::ostringstream ignored;
        if (generate(smokeScale, directory, ignored)) {
            fs::create_directories(directory / "exe");
            std::string errors;
            const int exit = runExecutable(fs::absolute(executable).string(), directory, errors);
            if (exit != 0 || !errors.empty()) {
                std::cerr << "conversion_bench smoke: the executable gave " << exit << " and wrote:\n" << errors;
            } else {
                fs::current_path(directory);
                PhaseTimes times;
                std::vector<SingleItem> items;
                ProcessIo io;
                if (convertChecked(directory / "exe" / outputName, times, items, io)) {
                    std::cout << "conversion_bench smoke: the database loads clean and both files are the same\n";
                    status = 0;
                }
            }
        }
    } catch (const std::exception& error) {
        std::cerr << "conversion_bench smoke: " << error.what() << "\n";
    }
    std::error_code ignoredError;
    fs::current_path(start, ignoredError);
    fs::remove_all(directory, ignoredError);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        double scale = 0;
        if (args.size() == 3 && args[0] == "generate" && readScale(args[1], scale)) {
            fs::create_directories(args[2]);
            std::ofstream results(fs::path(args[2]) / "generate.txt");
            return generate(scale, args[2], results) ? 0 : 1;
        }
        if (args.size() == 3 && args[0] == "legacy" && readScale(args[1], scale))
            return writeLegacy(scale, args[2]);
        if ((args.size() == 3 || args.size() == 4) && args[0] == "convert" && readScale(args[1], scale))
            return convert(args[2], args.size() == 4 ? fs::path(args[3]) : fs::path());
        if (args.size() >= 3 && args[0] == "report")
            return report(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
        if (args.size() == 2 && args[0] == "smoke")
            return smoke(args[1]);
        Bench::LegacyGenerator::Shape shape{};
        if (args.size() == 4 && args[0] == "shape" && readShape(args[1], shape)) {
            const unsigned long long size = std::strtoull(args[2].c_str(), nullptr, 10);
            fs::create_directories(args[3]);
            return generateShape(shape, static_cast<std::size_t>(size), args[3]);
        }
        if (args.size() >= 3 && args[0] == "shapes")
            return reportShapes(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    } catch (const std::exception& error) {
        std::cerr << "conversion_bench: " << error.what() << "\n";
        return 1;
    }
    return usage();
}
