#pragma once

// What this process has moved through the host so far, from /proc/self/io.

#include <cstdint>

namespace ConversionBench {

struct ProcessIo {
    bool known = false;         // false where /proc/self/io is missing or unreadable
    std::uint64_t readBytes = 0;  // read_bytes: fetched from the storage device
    std::uint64_t writeBytes = 0; // write_bytes: sent to the storage device
    std::uint64_t rchar = 0;      // bytes read through system calls
    std::uint64_t wchar = 0;      // bytes written through system calls

    // The counters now; known is false when any of the four is missing.
    static ProcessIo now();

    // The counters moved since earlier; unknown when either is.
    ProcessIo since(const ProcessIo& earlier) const;
};

} // namespace ConversionBench
