#include "Platform/FileHandle.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Platform {

namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::uint64_t epochDifference = 11644473600u;

std::uint64_t fileTime(const struct timespec& t)
{
    if (t.tv_sec < 0 && static_cast<std::uint64_t>(-(t.tv_sec + 1)) >= epochDifference)
        return 0; // before 1601: the record cannot hold it
    const std::uint64_t seconds = static_cast<std::uint64_t>(t.tv_sec) + epochDifference; // wraps back for negatives
    return seconds * 10000000u + static_cast<std::uint64_t>(t.tv_nsec) / 100u;
}

// One host transfer is limited to what ssize_t can report.
constexpr std::size_t maxChunk = static_cast<std::size_t>(SSIZE_MAX);

// Repeats step(done, chunk), which moves at most chunk bytes starting done
// bytes in and returns the host's count, until size bytes have moved, the
// host moves nothing (the end of a read) or fails other than by interruption.
// Returns 0 or the host's error number.
template <class Step>
int transferAll(std::size_t size, std::size_t& transferred, Step step)
{
    transferred = 0;
    while (transferred < size) {
        const ssize_t n = step(transferred, std::min(size - transferred, maxChunk));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            break;
        transferred += static_cast<std::size_t>(n);
    }
    return 0;
}

// The host offset of byte done of a positioned transfer; false (errno EINVAL)
// when it lies beyond what the host can address.
bool hostOffset(std::uint64_t offset, std::size_t done, off_t& at)
{
    const std::uint64_t position = offset + done;
    if (position < offset || position > static_cast<std::uint64_t>(INT64_MAX)) {
        errno = EINVAL;
        return false;
    }
    at = static_cast<off_t>(position);
    return true;
}

// A record lock over the whole file that another process holds counts as
// its flock does: EBUSY. Otherwise the file is held with a lock of the kind
// its access allows, which keeps record locks of others out.
int holdRecordLock(int fd, bool writable)
{
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0)
        return errno == EINVAL || errno == ENOLCK ? 0 : errno; // a host without such locks
    if (probe.l_type != F_UNLCK)
        return EBUSY;
    struct flock hold {};
    hold.l_type = writable ? F_WRLCK : F_RDLCK;
    hold.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &hold) == 0)
        return 0;
    if (errno == EAGAIN || errno == EACCES)
        return EBUSY;
    return errno == EINVAL || errno == ENOLCK ? 0 : errno;
}

} // namespace

int hostSeekOrigin(SeekOrigin origin)
{
    switch (origin) {
    case SeekOrigin::begin:
        return SEEK_SET;
    case SeekOrigin::current:
        return SEEK_CUR;
    case SeekOrigin::end:
        return SEEK_END;
    }
    return -1;
}

FileHandle::~FileHandle()
{
    close();
}

FileHandle::FileHandle(FileHandle&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_append(std::exchange(other.m_append, false))
{
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_append = std::exchange(other.m_append, false);
    }
    return *this;
}

int FileHandle::open(const std::string& hostName, const OpenOptions& options)
{
    return openAt(AT_FDCWD, hostName, options, false);
}

int FileHandle::open(const DirectoryHandle& folder, const std::string& name, const OpenOptions& options)
{
    return openAt(folder.descriptor(), name, options, true);
}

int FileHandle::openAt(int directory, const std::string& name, const OpenOptions& options, bool regularOnly)
{
    if (m_fd >= 0)
        return EBUSY;
    const bool metadataOnly = !options.read && !options.write;
    if (metadataOnly && (options.create != OpenOptions::Create::never || options.truncate || options.append))
        return EINVAL;
    if (options.truncate && !options.write)
        return EINVAL;

    int flags = O_CLOEXEC;
    if (metadataOnly)
        flags |= O_PATH;
    else if (options.read && options.write)
        flags |= O_RDWR;
    else
        flags |= options.write ? O_WRONLY : O_RDONLY;
    if (options.append)
        flags |= O_APPEND;
    if (options.create == OpenOptions::Create::ifMissing)
        flags |= O_CREAT;
    else if (options.create == OpenOptions::Create::exclusive)
        flags |= O_CREAT | O_EXCL;
    const bool lock = options.exclusiveLock && !metadataOnly;
    // Under a lock the truncation waits until the lock is ours, and for a
    // regular file only until the file is known to be one.
    const bool truncateLater = options.truncate && (lock || regularOnly);
    if (options.truncate && !truncateLater)
        flags |= O_TRUNC;
    const mode_t mode = options.ownerOnly ? 0600 : 0666;
    // A link is not followed, and a pipe or device planted at the name
    // cannot make the open wait.
    if (regularOnly)
        flags |= O_NOFOLLOW | O_NONBLOCK;

    int fd;
    do {
        fd = ::openat(directory, name.c_str(), flags, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    if (regularOnly) {
        struct stat info {};
        const int error = ::fstat(fd, &info) != 0 ? errno : !S_ISREG(info.st_mode) ? EINVAL : 0;
        if (error != 0 || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
            const int failed = error != 0 ? error : errno;
            ::close(fd);
            return failed;
        }
    }

    if (lock) {
        int result;
        do {
            result = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            const int error = errno == EWOULDBLOCK ? EBUSY : errno;
            ::close(fd);
            return error;
        }
        if (const int error = holdRecordLock(fd, options.write)) {
            ::close(fd);
            return error;
        }
    }
    if (truncateLater && ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    m_fd = fd;
    m_append = options.append;
    return 0;
}

int FileHandle::read(void* buffer, std::size_t size, std::size_t& transferred)
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    return transferAll(size, transferred,
                       [&](std::size_t done, std::size_t chunk) { return ::read(m_fd, bytes + done, chunk); });
}

int FileHandle::write(const void* buffer, std::size_t size, std::size_t& transferred)
{
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    return transferAll(size, transferred,
                       [&](std::size_t done, std::size_t chunk) { return ::write(m_fd, bytes + done, chunk); });
}

int FileHandle::readAt(void* buffer, std::size_t size, std::uint64_t offset, std::size_t& transferred)
{
    return readAtDescriptor(m_fd, buffer, size, offset, transferred);
}

int FileHandle::writeAt(const void* buffer, std::size_t size, std::uint64_t offset, std::size_t& transferred)
{
    transferred = 0;
    if (m_append)
        return EINVAL;
    return writeAtDescriptor(m_fd, buffer, size, offset, transferred);
}

int readAtDescriptor(int fd, void* buffer, std::size_t size, std::uint64_t offset, std::size_t& transferred)
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    return transferAll(size, transferred, [&](std::size_t done, std::size_t chunk) -> ssize_t {
        off_t at;
        if (!hostOffset(offset, done, at))
            return -1;
        return ::pread(fd, bytes + done, chunk, at);
    });
}

int writeAtDescriptor(int fd, const void* buffer, std::size_t size, std::uint64_t offset, std::size_t& transferred)
{
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    return transferAll(size, transferred, [&](std::size_t done, std::size_t chunk) -> ssize_t {
        off_t at;
        if (!hostOffset(offset, done, at))
            return -1;
        return ::pwrite(fd, bytes + done, chunk, at);
    });
}

int FileHandle::seek(std::int64_t offset, SeekOrigin origin, std::uint64_t& position)
{
    const off_t result = ::lseek(m_fd, static_cast<off_t>(offset), hostSeekOrigin(origin));
    if (result < 0)
        return errno;
    position = static_cast<std::uint64_t>(result);
    return 0;
}

int FileHandle::setSize(std::uint64_t size)
{
    if (size > static_cast<std::uint64_t>(INT64_MAX))
        return EFBIG;
    int result;
    do {
        result = ::ftruncate(m_fd, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

int FileHandle::sync()
{
    return ::fsync(m_fd) == 0 ? 0 : errno;
}

int FileHandle::information(FileInformation& info) const
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        return errno;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    const auto index = static_cast<std::uint64_t>(st.st_ino);
    info.attributes = S_ISDIR(st.st_mode) ? FileInformation::directoryAttribute : FileInformation::normalAttribute;
    info.creationTime = fileTime(st.st_ctim);
    info.lastAccessTime = fileTime(st.st_atim);
    info.lastWriteTime = fileTime(st.st_mtim);
    info.volumeSerialNumber = static_cast<std::uint32_t>(st.st_dev);
    info.fileSizeHigh = static_cast<std::uint32_t>(size >> 32);
    info.fileSizeLow = static_cast<std::uint32_t>(size);
    info.numberOfLinks = static_cast<std::uint32_t>(st.st_nlink);
    info.fileIndexHigh = static_cast<std::uint32_t>(index >> 32);
    info.fileIndexLow = static_cast<std::uint32_t>(index);
    return 0;
}

int FileHandle::close()
{
    if (m_fd < 0)
        return 0;
    const int fd = std::exchange(m_fd, -1);
    // The descriptor is gone after close even when it reports EINTR; never retry.
    return ::close(fd) == 0 ? 0 : errno;
}

int FileHandle::detach()
{
    return std::exchange(m_fd, -1);
}

} // namespace Platform
