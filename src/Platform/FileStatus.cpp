#include "Platform/FileStatus.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

FileStatus queryFileStatus(const std::string& hostName) noexcept
{
    struct stat info {};
    if (::stat(hostName.c_str(), &info) != 0)
        return {false, false, false, errno};
    return {true, S_ISDIR(info.st_mode), S_ISREG(info.st_mode), 0};
}

FileKind queryFileKind(const std::string& hostName, bool followLinks) noexcept
{
    struct stat info {};
    if ((followLinks ? ::stat(hostName.c_str(), &info) : ::lstat(hostName.c_str(), &info)) != 0)
        return FileKind::absent;
    if (S_ISREG(info.st_mode))
        return FileKind::regular;
    if (S_ISDIR(info.st_mode))
        return FileKind::directory;
    if (S_ISLNK(info.st_mode))
        return FileKind::symbolicLink;
    return FileKind::special;
}

int removeFile(const std::string& hostName) noexcept
{
    // Unlinking would leave an exclusive holder writing to a file no name
    // reaches any more, so such a file is refused. The check holds the lock
    // across the unlink; a name that cannot be opened for it (no read
    // permission, a symbolic link) is removed unchecked.
    int fd;
    do {
        fd = ::open(hostName.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        int locked;
        do {
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0 && errno == EWOULDBLOCK) {
            ::close(fd);
            return EBUSY;
        }
    }
    const int error = ::unlink(hostName.c_str()) == 0 ? 0 : errno;
    if (fd >= 0)
        ::close(fd);
    return error;
}

int renameFile(const std::string& from, const std::string& to) noexcept
{
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int linkFile(const std::string& from, const std::string& to) noexcept
{
    return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int syncDirectory(const std::string& hostName) noexcept
{
    int fd;
    do {
        fd = ::open(hostName.empty() ? "." : hostName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

int makePrivateDirectory(const std::string& hostName) noexcept
{
    return ::mkdir(hostName.c_str(), S_IRWXU) == 0 ? 0 : errno;
}

int removeDirectory(const std::string& hostName) noexcept
{
    return ::rmdir(hostName.c_str()) == 0 ? 0 : errno;
}

} // namespace Platform
