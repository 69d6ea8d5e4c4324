#pragma once

// Which 512-byte blocks of one file the pages reached so far cover. A page
// that starts on a block already covered, or runs past the file's end, is a
// fault: no page is reached twice and none overlaps another.

#include "RawBytes.h"

#include <cstdint>
#include <map>
#include <string>

namespace RawFile {

constexpr std::uint64_t blockBytes = 512;

class RawBlockMap {
public:
    RawBlockMap(const RawBytes& file, std::string name) : m_file(file), m_name(std::move(name)) {}
    RawBlockMap(const RawBlockMap&) = delete;
    RawBlockMap& operator=(const RawBlockMap&) = delete;

    // Marks the page of pageBytes at block id as reached by what (for the
    // report). Throws RawFault when it lies outside the file or meets a
    // page reached before.
    void claim(std::uint32_t id, std::uint64_t pageBytes, const std::string& what)
    {
        const std::uint64_t start = std::uint64_t{id} * blockBytes;
        if (!m_file.holds(start, pageBytes))
            throw RawFault(what + ": page " + std::to_string(id) + " lies outside " + m_name);
        const std::uint64_t blocks = (pageBytes + blockBytes - 1) / blockBytes;
        for (std::uint64_t block = id; block < id + blocks; ++block) {
            const auto [at, fresh] = m_owners.emplace(block, what);
            if (!fresh)
                throw RawFault(what + ": page " + std::to_string(id) + " of " + m_name + " meets block " +
                               std::to_string(block) + " of " + at->second);
        }
    }

    // Blocks covered so far.
    std::uint64_t blocksClaimed() const noexcept { return m_owners.size(); }

    // The lowest block covered; none when nothing is.
    bool lowest(std::uint64_t& block) const
    {
        if (m_owners.empty())
            return false;
        block = m_owners.begin()->first;
        return true;
    }

private:
    const RawBytes& m_file;                      // the file the pages lie in
    std::string m_name;                          // the file's name in reports
    std::map<std::uint64_t, std::string> m_owners; // block -> what reached it
};

} // namespace RawFile
