#pragma once

// What one engine's run at one record count measured, written as "key value"
// lines so that a run in its own process hands it to the report.

#include <cstdint>
#include <istream>
#include <map>
#include <ostream>
#include <string>

namespace StorageBench {

struct RunResult {
    double insertRate = 0;          // records per second
    double lookupRate = 0;          // lookups per second
    double scanRate = 0;            // records per second
    std::uint64_t fileBytes = 0;    // after close
    std::uint64_t peakKib = 0;      // peak resident set, added by the script
    std::uint64_t lookups = 0;      // records found by id
    std::uint64_t lookupSum = 0;    // their checksum
    std::uint64_t scanned = 0;      // records read by parent
    std::uint64_t scanSum = 0;      // their checksum

    void write(std::ostream& out) const
    {
        out << "insert_rate " << insertRate << "\nlookup_rate " << lookupRate << "\nscan_rate " << scanRate
            << "\nfile_bytes " << fileBytes << "\nlookups " << lookups << "\nlookup_sum " << lookupSum
            << "\nscanned " << scanned << "\nscan_sum " << scanSum << "\n";
    }

    // Reads the lines write gives and "peak_kib"; false when one is missing.
    bool read(std::istream& in)
    {
        std::map<std::string, std::string> values;
        std::string key, value;
        while (in >> key >> value)
            values[key] = value;
        for (const char* name : {"insert_rate", "lookup_rate", "scan_rate", "file_bytes", "peak_kib", "lookups",
                                 "lookup_sum", "scanned", "scan_sum"})
            if (values.count(name) == 0)
                return false;
        insertRate = std::stod(values["insert_rate"]);
        lookupRate = std::stod(values["lookup_rate"]);
        scanRate = std::stod(values["scan_rate"]);
        fileBytes = std::stoull(values["file_bytes"]);
        peakKib = std::stoull(values["peak_kib"]);
        lookups = std::stoull(values["lookups"]);
        lookupSum = std::stoull(values["lookup_sum"]);
        scanned = std::stoull(values["scanned"]);
        scanSum = std::stoull(values["scan_sum"]);
        return true;
    }

    // The same records read in both phases.
    bool sameReads(const RunResult& other) const
    {
        return lookups == other.lookups && lookupSum == other.lookupSum && scanned == other.scanned &&
               scanSum == other.scanSum;
    }
};

} // namespace StorageBench
