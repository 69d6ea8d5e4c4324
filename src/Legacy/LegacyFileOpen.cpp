#include "Legacy/LegacyFileOpen.h"

#include "Legacy/NameOrder.h"
#include "Platform/DirectoryListing.h"
#include "Platform/FileStatus.h"

#include <cassert>
#include <cerrno>

namespace {

Platform::OpenOptions readOnly()
{
    Platform::OpenOptions options;
    options.read = true;
    return options;
}

// The entry of directory equal to name without regard to case, first in
// byte order; empty when there is none.
std::string caseBlindMatch(const std::string& directory, const std::string& name)
{
    std::string best;
    std::string entry;
    Platform::DirectoryListing listing;
    if (listing.open(directory, "*", entry) != 0)
        return best;
    do {
        if (equalNoCase(entry.c_str(), name.c_str()) && (best.empty() || entry < best))
            best = entry;
    } while (listing.next(entry));
    return best;
}

} // namespace

std::string findLegacyFile(const std::string& hostName)
{
    const Platform::FileStatus status = Platform::queryFileStatus(hostName);
    if (status.exists || status.error != ENOENT)
        return hostName; // there, or refused for another reason that opening tells

    const std::size_t slash = hostName.rfind('/');
    const std::string name = slash == std::string::npos ? hostName : hostName.substr(slash + 1);
    const std::string directory =
        slash == std::string::npos ? std::string() : (slash == 0 ? std::string("/") : hostName.substr(0, slash));
    if (name.empty())
        return std::string();
    const std::string match = caseBlindMatch(directory, name);
    if (match.empty() || match == name)
        return std::string();
    const std::string prefix = slash == std::string::npos ? std::string() : hostName.substr(0, slash + 1);
    return prefix + match;
}

int openLegacyFile(const std::string& hostName, Platform::FileHandle& file)
{
    assert(!file.isOpen());
    const std::string found = findLegacyFile(hostName);
    if (found.empty())
        return ENOENT;
    return file.open(found, readOnly());
}
