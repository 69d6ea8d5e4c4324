/*
 * Takes an flock on a directory's own descriptor and keeps that descriptor open for as long as the
 * lock is held; closing it releases the lock.
 */
#include "Platform/DirectoryLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

DirectoryLock::~DirectoryLock()
{
    unlock();
}

int DirectoryLock::lock(const std::string& hostName, bool wait)
{
    if (m_fd >= 0)
        return EBUSY;
    int fd;
    do {
        fd = ::open(hostName.empty() ? "." : hostName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        // Saved first, since close may overwrite errno.
        const int error = errno;
        ::close(fd);
        return error;
    }
    m_fd = fd;
    return 0;
}

bool DirectoryLock::isRemoved() const
{
    struct stat info {};
    // A link count of zero means the directory was removed; a failing fstat counts as removed too.
    return ::fstat(m_fd, &info) != 0 || info.st_nlink == 0;
}

void DirectoryLock::unlock() noexcept
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace Platform
