/*
 * Puts a stdio stream over a descriptor that FileHandle has opened and reports failures as errno
 * values. Both open calls end in adopt, which moves the descriptor into m_stream; from then on the
 * stream owns it until close. read, write, seek and tell go through the stream's buffer, while
 * readAt, writeAt, sync and size act on the descriptor beneath it. All of those but size flush the
 * buffer first, so the descriptor sees what the stream has taken in.
 */
#include "Platform/BufferedFile.h"

#include <cassert>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Platform {

namespace {

// The mode must ask for no more than the descriptor's own access, or fdopen may refuse it. Reading
// and writing without append gives "r+b", writing with append alone gives "ab".
const char* streamMode(const OpenOptions& options)
{
    if (options.read && options.write)
        return options.append ? "a+b" : "r+b";
    if (options.write)
        return options.append ? "ab" : "wb"; // fdopen never truncates
    return "rb";
}

// Runs one fread or fwrite of size bytes on stream, count receiving its
// result. A stale error indicator would make this call report an earlier
// failure, so it is cleared first; errno is taken right after the call.
template <class Call>
int transfer(std::FILE* stream, std::size_t size, std::size_t& count, Call call)
{
    std::clearerr(stream);
    errno = 0;
    count = call();
    const int error = errno;
    // A short count without the error indicator is the end of the file: asking for 10 bytes with 4
    // left gives count 4 and result 0. EIO stands in when errno stayed 0, so a failure is not
    // returned as success.
    if (count < size && std::ferror(stream))
        return error != 0 ? error : EIO;
    return 0;
}

} // namespace

BufferedFile::~BufferedFile()
{
    close();
}

int BufferedFile::open(const std::string& hostName, const OpenOptions& options)
{
    if (m_stream != nullptr)
        return EBUSY;
    if (!options.read && !options.write)
        return EINVAL;
    FileHandle handle;
    if (const int error = handle.open(hostName, options))
        return error == EBUSY ? EACCES : error; // a held lock reads as a stream runtime's sharing violation
    return adopt(handle, options);
}

int BufferedFile::open(const DirectoryHandle& folder, const std::string& name, const OpenOptions& options)
{
    if (m_stream != nullptr)
        return EBUSY;
    if (!options.read && !options.write)
        return EINVAL;
    FileHandle handle;
    if (const int error = handle.open(folder, name, options))
        return error == EBUSY ? EACCES : error;
    return adopt(handle, options);
}

int BufferedFile::adopt(FileHandle& handle, const OpenOptions& options)
{
    // detach ends the handle's ownership, so a failed fdopen has to close fd here or it leaks;
    // errno is saved first because close may change it.
    const int fd = handle.detach();
    std::FILE* stream = ::fdopen(fd, streamMode(options));
    if (stream == nullptr) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    m_stream = stream;
    m_append = options.append;
    return 0;
}

int BufferedFile::openTemporary(const std::string& hostName)
{
    OpenOptions options;
    options.read = true;
    options.write = true;
    options.create = OpenOptions::Create::exclusive;
    options.ownerOnly = true;
    if (const int error = open(hostName, options))
        return error;
    // Recorded only once the exclusive open has succeeded: after EEXIST the name belongs to
    // someone else's file, which close must not remove.
    m_removeOnClose = hostName;
    return 0;
}

int BufferedFile::read(void* buffer, std::size_t size, std::size_t& count)
{
    assert(m_stream != nullptr && buffer != nullptr);
    return transfer(m_stream, size, count, [&] { return std::fread(buffer, 1, size, m_stream); });
}

int BufferedFile::write(const void* buffer, std::size_t size, std::size_t& count)
{
    assert(m_stream != nullptr && buffer != nullptr);
    return transfer(m_stream, size, count, [&] { return std::fwrite(buffer, 1, size, m_stream); });
}

int BufferedFile::readAt(void* buffer, std::size_t size, std::uint64_t offset, std::size_t& count)
{
    assert(m_stream != nullptr && buffer != nullptr);
    count = 0;
    // Costs no host call unless the stream holds data of its own.
    if (std::fflush(m_stream) != 0)
        return errno;
    return readAtDescriptor(::fileno(m_stream), buffer, size, offset, count);
}

int BufferedFile::writeAt(const void* buffer, std::size_t size, std::uint64_t offset, std::size_t& count)
{
    assert(m_stream != nullptr && buffer != nullptr);
    count = 0;
    if (m_append)
        return EINVAL;
    if (std::fflush(m_stream) != 0)
        return errno;
    return writeAtDescriptor(::fileno(m_stream), buffer, size, offset, count);
}

int BufferedFile::seek(std::int64_t offset, SeekOrigin value)
{
    assert(m_stream != nullptr);
    return ::fseeko(m_stream, static_cast<off_t>(offset), hostSeekOrigin(value)) == 0 ? 0 : errno;
}

int BufferedFile::tell(std::int64_t& position)
{
    assert(m_stream != nullptr);
    // Counts bytes still in the buffer: after writing 10 bytes to a new file this can give 10
    // while size still gives 0.
    const off_t result = ::ftello(m_stream);
    if (result < 0)
        return errno;
    position = result;
    return 0;
}

int BufferedFile::flush()
{
    assert(m_stream != nullptr);
    return std::fflush(m_stream) == 0 ? 0 : errno;
}

int BufferedFile::sync()
{
    if (std::fflush(m_stream) != 0)
        return errno;
    return ::fsync(::fileno(m_stream)) == 0 ? 0 : errno;
}

bool BufferedFile::atEnd() const
{
    // Set only once a read has tried to go past the end; a read that takes exactly the last byte
    // leaves it false.
    return std::feof(m_stream) != 0;
}

int BufferedFile::size(std::uint64_t& bytes) const
{
    struct stat info {};
    if (::fstat(::fileno(m_stream), &info) != 0)
        return errno;
    bytes = static_cast<std::uint64_t>(info.st_size);
    return 0;
}

int BufferedFile::close()
{
    if (m_stream == nullptr)
        return 0;
    // fclose gives up the stream even when it fails, so m_stream is nulled beforehand. Its error,
    // perhaps from the last flush, takes precedence over one from unlink.
    int error = std::fclose(std::exchange(m_stream, nullptr)) == 0 ? 0 : errno;
    if (!m_removeOnClose.empty()) {
        if (::unlink(m_removeOnClose.c_str()) != 0 && error == 0)
            error = errno;
        m_removeOnClose.clear();
    }
    return error;
}

} // namespace Platform
