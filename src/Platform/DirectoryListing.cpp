#include "Platform/DirectoryListing.h"

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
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

DIR* stream(void* directory)
{
    return static_cast<DIR*>(directory);
}

} // namespace

bool matchesPattern(std::string_view name, std::string_view pattern)
{
    // Greedy match with one back-track point: the last '*' seen.
    std::size_t n = 0, p = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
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
        if (::lstat(entry.c_str(), &st) != 0)
            return errno;
        m_single = true;
        name = pattern;
        return 0;
    }
    DIR* directory = ::opendir(hostDirectory.empty() ? "." : hostDirectory.c_str());
    if (directory == nullptr)
        return errno;
    m_directory = directory;
    m_pattern = pattern;
    return next(name) ? 0 : ENOENT;
}

bool DirectoryListing::next(std::string& name)
{
    if (m_single) {
        m_single = false;
        return false;
    }
    if (m_directory == nullptr)
        return false;
    for (;;) {
        const dirent* entry = ::readdir(stream(m_directory));
        if (entry == nullptr) {
            close();
            return false;
        }
        if (matchesPattern(entry->d_name, m_pattern)) {
            name = entry->d_name;
            return true;
        }
    }
}

void DirectoryListing::close()
{
    m_single = false;
    if (m_directory != nullptr)
        ::closedir(stream(std::exchange(m_directory, nullptr)));
}

} // namespace Platform
