#pragma once

// The bytes of one stored file, read little-endian at given offsets. Shares
// nothing with the engine: a check built on it reads the format as written
// down, not as the engine's structures say. Every read is range-checked and
// throws RawFault past the end, so a bent file gives a report, not a crash.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace RawFile {

// One fault found in a file; the check stops the walk it came from.
class RawFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class RawBytes {
public:
    // The bytes of the file at path; an empty file when it is missing.
    static RawBytes load(const std::string& path);

    explicit RawBytes(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    std::uint64_t size() const noexcept { return m_bytes.size(); }

    // True when bytes [at, at + length) lie inside the file.
    bool holds(std::uint64_t at, std::uint64_t length) const noexcept
    {
        return at <= m_bytes.size() && length <= m_bytes.size() - at;
    }

    std::uint8_t u8(std::uint64_t at) const
    {
        require(at, 1);
        return m_bytes[at];
    }

    std::uint32_t u32(std::uint64_t at) const
    {
        require(at, 4);
        return std::uint32_t{m_bytes[at]} | std::uint32_t{m_bytes[at + 1]} << 8 |
               std::uint32_t{m_bytes[at + 2]} << 16 | std::uint32_t{m_bytes[at + 3]} << 24;
    }

    std::int32_t i32(std::uint64_t at) const { return static_cast<std::int32_t>(u32(at)); }

    // A copy of bytes [at, at + length).
    std::vector<std::uint8_t> bytes(std::uint64_t at, std::uint64_t length) const
    {
        require(at, length);
        return std::vector<std::uint8_t>(m_bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                         m_bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
    }

    // The text of the zero-ended field of length bytes at at.
    std::string text(std::uint64_t at, std::uint64_t length) const
    {
        std::string text;
        for (std::uint64_t i = 0; i < length && u8(at + i) != 0; ++i)
            text.push_back(static_cast<char>(u8(at + i)));
        return text;
    }

    // Writable access for tests that bend a file.
    std::vector<std::uint8_t>& edit() noexcept { return m_bytes; }

private:
    void require(std::uint64_t at, std::uint64_t length) const
    {
        if (!holds(at, length))
            throw RawFault("read of " + std::to_string(length) + " bytes at " + std::to_string(at) +
                           " past the end of a file of " + std::to_string(m_bytes.size()) + " bytes");
    }

    std::vector<std::uint8_t> m_bytes; // the whole file
};

} // namespace RawFile

#include <fstream>
#include <iterator>

inline RawFile::RawBytes RawFile::RawBytes::load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return RawBytes(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}
