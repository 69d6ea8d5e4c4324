#pragma once

#include <cstdint>

namespace Platform {

// What the host tells about an open file, in the shape the system's file
// information record has. Not a stored layout: it lives in memory only.
struct FileInformation {
    static constexpr std::uint32_t directoryAttribute = 0x10; // the entry is a directory
    static constexpr std::uint32_t normalAttribute = 0x80;    // any other entry

    std::uint32_t attributes = 0;         // directoryAttribute or normalAttribute
    std::uint64_t creationTime = 0;       // 100 ns units since 1601-01-01 UTC (the inode's change time)
    std::uint64_t lastAccessTime = 0;     // same units
    std::uint64_t lastWriteTime = 0;      // same units
    std::uint32_t volumeSerialNumber = 0; // low 32 bits of the device number
    std::uint32_t fileSizeHigh = 0;       // bits 32 to 63 of the size in bytes
    std::uint32_t fileSizeLow = 0;        // bits 0 to 31 of the size in bytes
    std::uint32_t numberOfLinks = 0;      // hard links to the file
    std::uint32_t fileIndexHigh = 0;      // bits 32 to 63 of the inode number
    std::uint32_t fileIndexLow = 0;       // bits 0 to 31 of the inode number

    std::uint64_t fileSize() const { return (std::uint64_t{fileSizeHigh} << 32) | fileSizeLow; }
    bool isDirectory() const { return (attributes & directoryAttribute) != 0; }
};

} // namespace Platform
