#include "Platform/FolderAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace Platform {

int folderWriteAccess(const std::string& hostFolder) noexcept
{
    const char* folder = hostFolder.empty() ? "." : hostFolder.c_str();
    struct stat info {};
    if (::stat(folder, &info) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return ENOTDIR;
    return ::faccessat(AT_FDCWD, folder, W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

int folderSearchAccess(const std::string& hostFolder) noexcept
{
    return ::faccessat(AT_FDCWD, hostFolder.empty() ? "." : hostFolder.c_str(), X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

bool stickyFolderKeeps(const std::string& hostFolder, const std::string& hostName) noexcept
{
    const uid_t user = ::geteuid();
    if (user == 0)
        return false;
    struct stat folder {};
    struct stat entry {};
    if (::stat(hostFolder.empty() ? "." : hostFolder.c_str(), &folder) != 0 || (folder.st_mode & S_ISVTX) == 0)
        return false;
    if (::lstat(hostName.c_str(), &entry) != 0)
        return false;
    return entry.st_uid != user && folder.st_uid != user;
}

unsigned effectiveUser() noexcept
{
    return static_cast<unsigned>(::geteuid());
}

unsigned effectiveGroup() noexcept
{
    return static_cast<unsigned>(::getegid());
}

} // namespace Platform
