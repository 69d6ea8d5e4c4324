/*
 * Walks the raw entry records of one host directory and hands out the names that fit a wildcard
 * pattern, one per call. open either looks up a wildcard-free name directly or opens a descriptor
 * and lets next find the first match. next refills a fixed buffer from the kernel once its records
 * are used up, and close resets the descriptor and offsets they share.
 */
#include "Platform/DirectoryListing.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Platform {

namespace {

// Length of the UTF-8 sequence that begins at name[i]: the lead byte and its
// continuation bytes.
std::size_t sequenceLength(std::string_view name, std::size_t i)
{
    std::size_t n = 1;
    while (i + n < name.size() && (static_cast<unsigned char>(name[i + n]) & 0xC0) == 0x80)
        ++n;
    return n;
}

bool hasWildcard(std::string_view pattern)
{
    return pattern.find_first_of("*?") != std::string_view::npos;
}

} // namespace

// Each '*' first stands for nothing; on a mismatch the last one takes one more character and
// matching resumes behind it. With "abcb" and "*b", the b at 1 matches but leaves "cb" over, so
// the star grows until the b at 3 ends both.
bool matchesPattern(std::string_view name, std::string_view pattern)
{
    // Greedy match with one back-track point: the last '*' seen.
    std::size_t n = 0, p = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        // Tested before the literal case, or a '*' in the name would use up the pattern's star as
        // a plain byte.
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n += sequenceLength(name, n);
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            starN += sequenceLength(name, starN);
            n = starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

DirectoryListing::~DirectoryListing()
{
    close();
}

int DirectoryListing::open(const std::string& hostDirectory, const std::string& pattern, std::string& name)
{
    close();
    if (!hasWildcard(pattern)) {
        if (pattern.empty())
            return ENOENT;
        const std::string entry = hostDirectory.empty() ? pattern : hostDirectory + "/" + pattern;
        struct stat st {};
        // lstat does not follow a link, so a dangling one still counts as an entry.
        if (::lstat(entry.c_str(), &st) != 0)
            return errno;
        m_single = true;
        name = pattern;
        return 0;
    }
    int directory;
    do {
        directory = ::open(hostDirectory.empty() ? "." : hostDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (directory < 0 && errno == EINTR);
    if (directory < 0)
        return errno;
    m_directory = directory;
    m_read = m_at = 0;
    m_pattern = pattern;
    // When nothing matches, next has already closed the descriptor.
    return next(name) ? 0 : ENOENT;
}

bool DirectoryListing::next(std::string& name)
{
    // open already gave out the one name, so the first call after it only ends the listing.
    if (m_single) {
        m_single = false;
        return false;
    }
    if (m_directory < 0)
        return false;
    for (;;) {
        if (m_at >= m_read) {
            const ssize_t bytes = ::getdents64(m_directory, m_entries, sizeof m_entries);
            if (bytes < 0 && errno == EINTR)
                continue;
            if (bytes <= 0) { // the end, or a failure, which ends a listing alike
                close();
                return false;
            }
            m_read = static_cast<std::size_t>(bytes);
            m_at = 0;
        }
        // A record: the kernel's dirent64 header and the name, zero-ended.
        unsigned short length = 0;
        std::memcpy(&length, m_entries + m_at + offsetof(struct dirent64, d_reclen), sizeof length);
        // A zero length would repeat the same record forever, and one beyond the bytes read would
        // step past the valid records.
        if (length == 0 || length > m_read - m_at) {
            close();
            return false;
        }
        const char* entry = m_entries + m_at + offsetof(struct dirent64, d_name);
        m_at += length;
        if (matchesPattern(entry, m_pattern)) {
            name = entry;
            return true;
        }
    }
}

void DirectoryListing::close()
{
    m_single = false;
    if (m_directory >= 0)
        ::close(std::exchange(m_directory, -1));
    m_read = m_at = 0;
}

} // namespace Platform
