#pragma once

// A buffered host file stream. Every operation that can fail returns 0 or the
// host error number (errno) saved right after the failing call.

#include "Platform/FileHandle.h"
#include "Platform/OpenOptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace Platform {

class BufferedFile {
public:
    BufferedFile() = default;
    ~BufferedFile(); // closes

    BufferedFile(const BufferedFile&) = delete;
    BufferedFile& operator=(const BufferedFile&) = delete;

    // Opens hostName (UTF-8) as FileHandle::open does; the stream reads and
    // writes as the options allow. An exclusive lock held elsewhere gives
    // EACCES, as buffered streams report a sharing violation. REQUIRES: not
    // open (else EBUSY). Metadata-only options give EINVAL.
    int open(const std::string& hostName, const OpenOptions& options);

    // Opens the file name in folder in the same way, through
    // FileHandle::open(folder, ...): no link followed, a regular file only.
    int open(const DirectoryHandle& folder, const std::string& name, const OpenOptions& options);

    // Creates hostName for reading and writing, in one exclusive step with
    // mode 0600 (EEXIST when the name is taken); the file is removed when closed.
    int openTemporary(const std::string& hostName);

    bool isOpen() const { return m_stream != nullptr; }

    // Reads up to size bytes; count receives how many arrived. A short count
    // is the end of the file unless an error is returned.
    // REQUIRES: open, buffer not null.
    int read(void* buffer, std::size_t size, std::size_t& count);

    // Writes up to size bytes; count receives how many went.
    // REQUIRES: open, buffer not null.
    int write(const void* buffer, std::size_t size, std::size_t& count);

    // Reads up to size bytes (writes size bytes) at offset in one host call
    // where the host allows, past the stream's buffer: data the stream
    // still buffers is handed over first, so the two never disagree. The
    // stream's position is neither used nor moved. count receives how many
    // bytes moved; a short read is the end of the file unless an error is
    // returned. Writing past the end extends the file. A stream opened to
    // append refuses writeAt with EINVAL, writing nothing: the host would put
    // the bytes at the end instead.
    // REQUIRES: open, buffer not null.
    int readAt(void* buffer, std::size_t size, std::uint64_t offset, std::size_t& count);
    int writeAt(const void* buffer, std::size_t size, std::uint64_t offset, std::size_t& count);

    // REQUIRES: open.
    int seek(std::int64_t offset, SeekOrigin origin);
    int tell(std::int64_t& position);
    int flush();
    // Hands the buffered data to the host and pushes it to the device: a
    // write error the host reports late (a full disk) shows here.
    int sync();
    bool atEnd() const;
    // The length of the open file on the device, buffered data not counted.
    int size(std::uint64_t& bytes) const;

    // Closes the stream and removes a temporary file; the stream is closed
    // afterwards even when an error is returned. Closing a closed stream returns 0.
    int close();

private:
    // Takes the open handle's descriptor as the stream.
    int adopt(FileHandle& handle, const OpenOptions& options);

    std::FILE* m_stream = nullptr; // the stream, null while closed
    std::string m_removeOnClose;   // host name of a temporary file, empty otherwise
    bool m_append = false;         // every write goes to the end of the file
};

} // namespace Platform
