/*
 * Copies a file's bytes in chunks through a stack buffer and syncs the result. copyFile works by
 * name: it opens the source, creates the target, runs the descriptor loop and removes the target
 * on failure. The FileHandle overload runs a similar loop on handles its caller opened and leaves
 * a partial copy in place.
 */
#include "Platform/FileCopy.h"

#include "Platform/FileHandle.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {
namespace {

// Bytes moved per read.
constexpr std::size_t chunkBytes = 16384;

int openRetrying(const char* name, int flags, mode_t mode)
{
    int fd;
    do {
        fd = ::open(name, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Writes all size bytes; 0 or the host error number.
int writeAll(int fd, const unsigned char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // write may take fewer bytes than asked: if 10000 of 16384 go, the next round sends the
        // remaining 6384.
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

// Moves every byte of in to out, then syncs out; 0 or the host error number.
int copyContents(int in, int out)
{
    static_assert(chunkBytes <= 65536, "the buffer lives on the stack");
    unsigned char buffer[chunkBytes];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            break;
        if (const int error = writeAll(out, buffer, static_cast<std::size_t>(n)))
            return error;
    }
    return ::fsync(out) == 0 ? 0 : errno;
}

} // namespace

int copyFile(const std::string& from, const std::string& to) noexcept
{
    const int in = openRetrying(from.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (in < 0)
        return errno;
    struct stat info {};
    if (::fstat(in, &info) != 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    // A directory can be opened for reading, so it is turned away here, before the target is made.
    if (S_ISDIR(info.st_mode)) {
        ::close(in);
        return EISDIR;
    }
    const int out = openRetrying(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 0777);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    int error = copyContents(in, out);
    // close can report a late write error, which is kept only when the copy had not failed
    // already.
    if (::close(out) != 0 && error == 0)
        error = errno;
    ::close(in);
    // O_EXCL fails the open on an existing target, so a copy refused for that reason never reaches
    // this removal.
    if (error != 0)
        ::unlink(to.c_str());
    return error;
}

int copyContents(FileHandle& from, FileHandle& to) noexcept
{
    unsigned char buffer[chunkBytes];
    for (std::uint64_t offset = 0;;) {
        std::size_t got = 0;
        if (const int error = from.readAt(buffer, sizeof buffer, offset, got))
            return error;
        if (got == 0)
            break;
        std::size_t wrote = 0;
        if (const int error = to.write(buffer, got, wrote))
            return error;
        // A 40000-byte file is read at 0, 16384 and 32768, the last giving 7232 bytes; the read at
        // 40000 gives none and ends the loop.
        offset += got;
    }
    return to.sync();
}

} // namespace Platform
