#pragma once

// The names in one host directory that match a pattern.

#include <cstddef>
#include <string>
#include <string_view>

namespace Platform {

// Whether a name matches a pattern: '*' matches any run of characters, '?'
// exactly one character (one UTF-8 sequence), every other byte itself. Host
// names are case-sensitive, and so is the match.
bool matchesPattern(std::string_view name, std::string_view pattern);

class DirectoryListing {
public:
    DirectoryListing() = default;
    ~DirectoryListing(); // closes

    DirectoryListing(const DirectoryListing&) = delete;
    DirectoryListing& operator=(const DirectoryListing&) = delete;

    // Starts a listing of the names in hostDirectory (UTF-8; empty: the
    // working directory) that match pattern; "." and ".." are names like any
    // other. Returns 0, or the host error number when the directory cannot be
    // listed; ENOENT when nothing matches. On success, name holds the first name.
    // A pattern without '*' or '?' names one entry, which is looked up
    // directly rather than listed.
    int open(const std::string& hostDirectory, const std::string& pattern, std::string& name);

    // Moves to the next matching name; false when none is left, and the
    // listing is then closed.
    bool next(std::string& name);

    bool isOpen() const { return m_directory >= 0 || m_single; }

    void close();

private:
    // The host's entries are read into a buffer of the listing's own, so
    // that a listing allocates nothing: a case-blind search lists a folder
    // for every name it does not find.
    static constexpr std::size_t bufferSize = 4096;

    int m_directory = -1;           // the directory's descriptor, -1 when not listing
    char m_entries[bufferSize];     // the host's entry records, as last read
    std::size_t m_read = 0;         // the bytes of m_entries that hold records
    std::size_t m_at = 0;           // the offset in m_entries of the next record
    std::string m_pattern;          // the pattern names are matched against
    bool m_single = false;          // a direct lookup that found its one entry
};

} // namespace Platform
