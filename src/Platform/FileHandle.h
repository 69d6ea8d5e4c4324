#pragma once

// An open host file descriptor. Every operation that can fail returns 0 or the
// host error number (errno) saved right after the failing call.

#include "Platform/DirectoryHandle.h"
#include "Platform/FileInformation.h"
#include "Platform/OpenOptions.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Platform {

enum class SeekOrigin { begin, current, end };

// The host's SEEK_SET, SEEK_CUR or SEEK_END for origin.
int hostSeekOrigin(SeekOrigin origin);

// The positioned transfers of FileHandle on any open descriptor fd (a
// buffered stream's too): the file position is neither used nor moved.
int readAtDescriptor(int fd, void* buffer, std::size_t size, std::uint64_t offset, std::size_t& transferred);
int writeAtDescriptor(int fd, const void* buffer, std::size_t size, std::uint64_t offset, std::size_t& transferred);

class FileHandle {
public:
    FileHandle() = default;
    ~FileHandle(); // closes

    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;

    // Opens hostName (UTF-8). REQUIRES: not open (else EBUSY).
    // An exclusive lock held elsewhere gives EBUSY: an flock, or a record
    // lock (fcntl) of another process on any part of the file; the handle
    // then holds both kinds. Metadata-only opens
    // (neither read nor write) take no lock and create nothing: create,
    // truncate or append with them give EINVAL, as does truncate without
    // write. With exclusiveLock, an existing file is only truncated once the
    // lock is held, so a refused open changes nothing.
    int open(const std::string& hostName, const OpenOptions& options);

    // Opens the file name in folder as open does, following no link and
    // never waiting on a special file: a link gives ELOOP, anything but a
    // regular file EINVAL, and nothing is created or truncated then.
    int open(const DirectoryHandle& folder, const std::string& name, const OpenOptions& options);

    bool isOpen() const { return m_fd >= 0; }

    // Reads until size bytes are in or the end of the file is reached;
    // transferred tells how many arrived, also when an error ends the loop.
    int read(void* buffer, std::size_t size, std::size_t& transferred);

    // Writes all size bytes unless an error stops it; transferred tells how many went.
    int write(const void* buffer, std::size_t size, std::size_t& transferred);

    // As read and write, at the given offset; the file position is not used or moved.
    // A handle opened to append refuses writeAt with EINVAL, as the host
    // would put the bytes at the end instead.
    int readAt(void* buffer, std::size_t size, std::uint64_t offset, std::size_t& transferred);
    int writeAt(const void* buffer, std::size_t size, std::uint64_t offset, std::size_t& transferred);

    // Moves the file position; position receives the new one. A position
    // before the start gives EINVAL.
    int seek(std::int64_t offset, SeekOrigin origin, std::uint64_t& position);

    // Sets the length of the file; the position stays.
    int setSize(std::uint64_t size);

    // Pushes written data to the device.
    int sync();

    // Fills info with what the host knows of the open file; works on a
    // metadata-only open too.
    int information(FileInformation& info) const;

    // Closes; the handle is closed afterwards even when an error is returned.
    // Closing a closed handle returns 0.
    int close();

    // Gives up the descriptor to the caller, who then owns it; the handle is closed.
    int detach();

    // The open descriptor, -1 while closed; the handle keeps owning it.
    int descriptor() const { return m_fd; }

private:
    int openAt(int directory, const std::string& name, const OpenOptions& options, bool regularOnly);

    int m_fd = -1;         // the descriptor, -1 while closed
    bool m_append = false; // every write goes to the end of the file
};

} // namespace Platform
