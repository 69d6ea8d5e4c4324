#include "Legacy/LegacyFileOpen.h"

#include "Legacy/NameOrder.h"
#include "Platform/DirectoryHandle.h"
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

// A host name cut before its last segment: the folder ("" for the working
// directory) and the name in it.
struct FolderAndName {
    std::string folder;
    std::string name;

    explicit FolderAndName(const std::string& hostName)
    {
        const std::size_t slash = hostName.rfind('/');
        if (slash == std::string::npos) {
            name = hostName;
            return;
        }
        folder = slash == 0 ? std::string("/") : hostName.substr(0, slash);
        name = hostName.substr(slash + 1);
    }
};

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

// The name in parts.folder that findLegacyFile finds for parts.name, with
// folder opened on parts.folder when it can be; empty when no entry
// matches. A folder that cannot be opened for another cause than its
// absence gives parts.name, for the open to tell.
std::string foundName(const FolderAndName& parts, Platform::DirectoryHandle& folder)
{
    if (const int error = folder.openForNames(parts.folder); error != 0)
        return error == ENOENT || error == ENOTDIR ? std::string() : parts.name;
    Platform::EntryStatus entry;
    if (folder.status(parts.name, entry) != 0 || entry.kind != Platform::EntryStatus::Missing)
        return parts.name; // there, or refused for a reason that opening tells
    const std::string match = caseBlindMatch(parts.folder, parts.name);
    return match == parts.name ? std::string() : match;
}

} // namespace

std::string findLegacyFile(const std::string& hostName)
{
    const FolderAndName parts(hostName);
    if (parts.name.empty()) // a folder's name, which no case search can give
        return Platform::queryFileStatus(hostName).exists ? hostName : std::string();
    Platform::DirectoryHandle folder;
    const std::string name = foundName(parts, folder);
    if (name.empty())
        return name;
    const std::size_t slash = hostName.rfind('/');
    return (slash == std::string::npos ? std::string() : hostName.substr(0, slash + 1)) + name;
}

int openLegacyFile(const std::string& hostName, Platform::FileHandle& file)
{
    assert(!file.isOpen());
    const FolderAndName parts(hostName);
    if (parts.name.empty())
        return Platform::queryFileStatus(hostName).exists ? EISDIR : ENOENT;
    Platform::DirectoryHandle folder;
    if (const int error = folder.openForNames(parts.folder))
        return error == ENOTDIR ? ENOENT : error;
    // The name as written is tried first: only a missing one is searched for.
    std::string name = parts.name;
    int error = file.open(folder, name, readOnly());
    if (error == ENOENT) {
        name = caseBlindMatch(parts.folder, parts.name);
        if (name.empty() || name == parts.name)
            return ENOENT;
        error = file.open(folder, name, readOnly());
    }
    Platform::EntryStatus entry;
    if (error == EINVAL && folder.status(name, entry) == 0 && entry.kind == Platform::EntryStatus::Directory)
        return EISDIR;
    return error;
}
