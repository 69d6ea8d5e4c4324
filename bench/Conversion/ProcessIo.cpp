/*
 * Reads this process's I/O counters by name from /proc/self/io and subtracts two such readings to
 * give what was moved between them.
 */
#include "Conversion/ProcessIo.h"

#include <fstream>
#include <string>

namespace ConversionBench {

ProcessIo ProcessIo::now()
{
    ProcessIo io;
    std::ifstream in("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    int found = 0;
    while (in >> key >> value) {
        std::uint64_t* target = key == "read_bytes:"    ? &io.readBytes
                                : key == "write_bytes:" ? &io.writeBytes
                                : key == "rchar:"       ? &io.rchar
                                : key == "wchar:"       ? &io.wchar
                                                        : nullptr;
        if (target != nullptr) {
            *target = value;
            ++found;
        }
    }
    // Each counter has one line, so 4 means none is missing; a file that fails to open leaves
    // found at 0.
    io.known = found == 4;
    return io;
}

ProcessIo ProcessIo::since(const ProcessIo& earlier) const
{
    ProcessIo moved;
    // An unknown reading gives zeros with known false, not a difference against missing counters.
    if (!known || !earlier.known)
        return moved;
    moved.known = true;
    moved.readBytes = readBytes - earlier.readBytes;
    moved.writeBytes = writeBytes - earlier.writeBytes;
    moved.rchar = rchar - earlier.rchar;
    moved.wchar = wchar - earlier.wchar;
    return moved;
}

} // namespace ConversionBench
