// Measures the storage engine against SQLite on the same records: bulk
// insert, point lookups after a reopen, a range scan by a secondary key, the
// file size and the peak memory. Both engines must read the same records
// with the same checksums, or the run fails.
//
// Usage:
//   storage_bench run engine|sqlite N DIR   one engine at N records in DIR,
//                                           its results as "key value" lines
//   storage_bench report DIR N...           the table from DIR/<engine>-<N>.txt,
//                                           each with a "peak_kib" line added
//   storage_bench smoke                     both engines at 1,000 records;
//                                           fails only when their reads differ

#include "Storage/EngineStore.h"
#include "Storage/RunResult.h"
#include "Storage/SqliteStore.h"
#include "Storage/Workload.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

using StorageBench::RunResult;
using StorageBench::Workload;

// Returns 2, so a wrong command line can be told from a failed run, which exits with 1.
int usage()
{
    std::cerr << "usage: storage_bench run engine|sqlite N DIR | report DIR N... | smoke\n";
    return 2;
}

// Accepts 1 to 100,000,000 and leaves count alone otherwise. The end pointer refuses empty text
// and trailing characters such as "12x"; a number too large for strtoull comes back as its maximum
// and fails the upper limit, as does "-5", which wraps to a huge value. The limit also keeps every
// id within an int32.
bool readCount(const char* text, std::uint32_t& count)
{
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0' || value == 0 || value > 100000000ull)
        return false;
    count = static_cast<std::uint32_t>(value);
    return true;
}

RunResult runOne(const std::string& engine, std::uint32_t records, const std::string& directory)
{
    const Workload workload(records);
    // Any other name runs SQLite, so main checks the name before calling.
    if (engine == "engine")
        return StorageBench::runEngine(workload, directory);
    return StorageBench::runSqlite(workload, directory);
}

std::string ratio(double engine, double sqlite)
{
    // No quotient without a positive divisor. Otherwise two decimals: 300 against 200 gives
    // "1.50".
    if (sqlite <= 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", engine / sqlite);
    return text;
}

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

void row(const std::string& label, double engine, double sqlite)
{
    // The strings number and ratio return are temporaries that live until the printf call is over,
    // so their c_str pointers hold.
    std::printf("| %-33s | %14s | %14s | %13s |\n", label.c_str(), number(engine).c_str(), number(sqlite).c_str(),
                ratio(engine, sqlite).c_str());
}

// Prints five rows per count. A missing or incomplete result file ends the report at once, with
// the rows before it already printed; differing reads are only remembered, so the remaining counts
// still appear before the exit code 1.
int report(const std::string& directory, const std::vector<std::uint32_t>& counts)
{
    bool agree = true;
    std::printf("| %-33s | %14s | %14s | %13s |\n", "N x measure", "engine", "SQLite", "engine/SQLite");
    // Each dash run is its column's width plus the two spaces around it: 33 + 2 = 35, 14 + 2 = 16,
    // 13 + 2 = 15.
    std::printf("|%s|%s|%s|%s|\n", std::string(35, '-').c_str(), std::string(16, '-').c_str(),
                std::string(16, '-').c_str(), std::string(15, '-').c_str());
    for (const std::uint32_t n : counts) {
        RunResult results[2];
        const char* engines[] = {"engine", "sqlite"};
        for (int i = 0; i < 2; ++i) {
            // For the directory out and 1000 records the names are out/engine-1000.txt and
            // out/sqlite-1000.txt.
            std::ifstream in(directory + "/" + engines[i] + "-" + std::to_string(n) + ".txt");
            if (!in || !results[i].read(in)) {
                std::cerr << "storage_bench: no complete results of " << engines[i] << " at " << n << "\n";
                return 1;
            }
        }
        const RunResult& e = results[0];
        const RunResult& s = results[1];
        const std::string at = std::to_string(n) + " ";
        row(at + "insert (records/s)", e.insertRate, s.insertRate);
        row(at + "point lookup (lookups/s)", e.lookupRate, s.lookupRate);
        row(at + "range scan (records/s)", e.scanRate, s.scanRate);
        // File sizes are kept in bytes and divided here; the peak below is already in KiB.
        row(at + "file size (KiB)", static_cast<double>(e.fileBytes) / 1024, static_cast<double>(s.fileBytes) / 1024);
        row(at + "peak memory (KiB)", static_cast<double>(e.peakKib), static_cast<double>(s.peakKib));
        if (!e.sameReads(s)) {
            std::cerr << "storage_bench: at " << n << " the engines read different records: engine " << e.lookups
                      << "/" << e.lookupSum << " and " << e.scanned << "/" << e.scanSum << ", SQLite " << s.lookups
                      << "/" << s.lookupSum << " and " << s.scanned << "/" << s.scanSum << "\n";
            agree = false;
        }
    }
    std::printf("Above 1 is better for the rates, worse for file size and peak memory.\n");
    return agree ? 0 : 1;
}

int smoke()
{
    std::random_device random;
    // The random suffix keeps runs at the same time out of each other's files.
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("storage-bench-smoke-" + std::to_string(random()));
    // Both directories are made first, since SQLite creates a database file but not the directory
    // it goes into.
    std::filesystem::create_directories(directory / "engine");
    std::filesystem::create_directories(directory / "sqlite");
    // Failure is assumed; only the matching case below sets 0, so an exception also leaves 1.
    int status = 1;
    try {
        const RunResult engine = runOne("engine", 1000, (directory / "engine").string());
        const RunResult sqlite = runOne("sqlite", 1000, (directory / "sqlite").string());
        // Equal reads alone would also hold if both engines had read nothing, so the counts are
        // checked against 1000. The scan reaches 1000 too, because each record belongs to exactly
        // one parent.
        if (engine.sameReads(sqlite) && engine.lookups == 1000 && engine.scanned == 1000) {
            std::cout << "storage_bench smoke: both engines read the same 1000 records\n";
            status = 0;
        } else {
            std::cerr << "storage_bench smoke: the engines read different records\n";
        }
    } catch (const std::exception& error) {
        std::cerr << "storage_bench smoke: " << error.what() << "\n";
    }
    // By now both runs have returned or unwound and their files are closed. An error while
    // removing them is dropped, so it neither throws nor changes the status.
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Exceptions from the engines or from parsing a result file end here as a message and exit
    // code 1.
    try {
        if (args.size() == 1 && args[0] == "smoke")
            return smoke();
        if (args.size() == 4 && args[0] == "run" && (args[1] == "engine" || args[1] == "sqlite")) {
            std::uint32_t records = 0;
            if (!readCount(args[2].c_str(), records))
                return usage();
            // The run finishes before anything is written, so one that throws leaves no partial
            // results on standard output.
            runOne(args[1], records, args[3]).write(std::cout);
            return 0;
        }
        if (args.size() >= 3 && args[0] == "report") {
            std::vector<std::uint32_t> counts;
            // Counts start after the command and the directory. All are checked before report
            // prints its first line, so one bad count gives the usage text and no table.
            for (std::size_t i = 2; i < args.size(); ++i) {
                std::uint32_t records = 0;
                if (!readCount(args[i].c_str(), records))
                    return usage();
                counts.push_back(records);
            }
            return report(args[1], counts);
        }
    } catch (const std::exception& error) {
        std::cerr << "storage_bench: " << error.what() << "\n";
        return 1;
    }
    // Reached by an unknown command, a wrong number of arguments or an unknown engine name.
    return usage();
}
