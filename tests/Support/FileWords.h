#pragma once

// The 32-bit words of a file's bytes held in a string, as a test reads and
// bends them (the host's byte order, as the file is written).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace Testing {

// The word at byte at; at + 4 must lie within bytes.
inline std::uint32_t wordAt(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// Writes value at byte at; at + 4 must lie within bytes.
inline void putWord(std::string& bytes, std::size_t at, std::uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

} // namespace Testing
