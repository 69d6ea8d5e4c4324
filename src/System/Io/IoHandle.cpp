/*
 * Turns numbered stream calls into operations on one host file handle, and host error codes into
 * exceptions. Opening first translates the numbers into host options, and the path is kept only
 * once the host has accepted them. The read and write overloads meet in doRead and doWrite, where
 * a null record selects a transfer at the current position and a given record one at its own
 * offset. Calls that need an open file throw Lang::Exception on a closed handle, while host errors
 * travel in Win32's Exception.
 */
#include "System/Io/IoHandle.h"

#include "Lang/Exception.h"
#include "Lang/Throw.h"
#include "System/HostPath.h"
#include "System/Io/HostParameters.h"
#include "Win32/Exception.h"

#include <cerrno>

namespace Win32 {

namespace {

std::string member(const char* name)
{
    return Lang::memberName<IoHandle>(name);
}

// The numbered open parameters in the host's terms; false for a disposition
// outside 1 to 5.
bool translate(int disposition, int access, int share, Platform::OpenOptions& options)
{
    using Create = Platform::OpenOptions::Create;
    // Access 0 matches neither pair of tests, so read and write both stay false, which is the
    // metadata-only open.
    options.read = access == System::Io::accessRead || access == System::Io::accessReadWrite;
    options.write = access == System::Io::accessWrite || access == System::Io::accessReadWrite;
    options.exclusiveLock = System::Io::isExclusiveShare(share);
    // Create settles what happens to a missing name, truncate what happens to old content.
    // Disposition 2 gives ifMissing with truncate, so an existing file is emptied and a missing
    // one created; 5 gives never with truncate, so a missing file is refused.
    switch (disposition) {
    case System::Io::createNew:
        options.create = Create::exclusive;
        return true;
    case System::Io::createAlways:
        options.create = Create::ifMissing;
        options.truncate = true;
        return true;
    case System::Io::openExisting:
        options.create = Create::never;
        return true;
    case System::Io::openAlways:
        options.create = Create::ifMissing;
        return true;
    case System::Io::truncateExisting:
        options.create = Create::never;
        options.truncate = true;
        return true;
    default:
        return false;
    }
}

} // namespace

IoHandle::~IoHandle()
{
    // During destruction the virtual call resolves to this class's close, so an override in a
    // derived class is not run.
    close();
}

void IoHandle::open(const System::Path& path, int disposition, int access, int share, std::uint32_t, const void*,
                    const void*)
{
    if (isOpen())
        LANG_THROW(member("open"), Lang::Exception("IoHandle already open"));
    Platform::OpenOptions options;
    if (!translate(disposition, access, share, options))
        throw Exception(EINVAL, LANG_HERE(member("open")));
    if (const int error = m_handle.open(System::hostFileName(path), options))
        throw Exception(static_cast<std::uint32_t>(error), LANG_HERE(member("open")));
    // Reached only after the host accepted the open, so a refused one leaves the path empty.
    m_path = path;
}

std::uint32_t IoHandle::read(unsigned char* buffer, std::uint32_t size)
{
    return doRead(buffer, size, nullptr);
}

std::uint32_t IoHandle::write(const unsigned char* buffer, std::uint32_t size)
{
    return doWrite(buffer, size, nullptr);
}

std::uint32_t IoHandle::read(unsigned char* buffer, std::uint32_t size, Overlapped* overlapped)
{
    return doRead(buffer, size, overlapped);
}

std::uint32_t IoHandle::write(const unsigned char* buffer, std::uint32_t size, Overlapped* overlapped)
{
    return doWrite(buffer, size, overlapped);
}

std::uint32_t IoHandle::doRead(unsigned char* buffer, std::uint32_t size, Overlapped* overlapped)
{
    // Tested before the handle and the buffer, so an empty read may also pass a null buffer.
    if (size == 0)
        return 0;
    if (!isOpen())
        LANG_THROW(member("doRead"), Lang::Exception("IoHandle not open"));
    if (buffer == nullptr)
        LANG_THROW(member("doRead"), Lang::Exception("read buffer is NULL"));
    std::size_t count = 0;
    // The record's offset is not advanced. A caller reading 4096-byte blocks in sequence must set
    // it to 0, then 4096, and so on before each call.
    const int error = overlapped == nullptr ? m_handle.read(buffer, size, count)
                                            : m_handle.readAt(buffer, size, overlapped->offset, count);
    if (error != 0)
        throw Exception(static_cast<std::uint32_t>(error), LANG_HERE(member("doRead")));
    return static_cast<std::uint32_t>(count);
}

std::uint32_t IoHandle::doWrite(const unsigned char* buffer, std::uint32_t size, Overlapped* overlapped)
{
    if (size == 0)
        return 0;
    if (!isOpen())
        LANG_THROW(member("doWrite"), Lang::Exception("IoHandle not open"));
    // A null buffer ends in Win32's Exception here, whereas doRead reports it as Lang::Exception.
    std::size_t count = 0;
    // The host would refuse a null buffer with EFAULT; it is not handed one.
    const int error = buffer == nullptr         ? EFAULT
                      : overlapped == nullptr ? m_handle.write(buffer, size, count)
                                              : m_handle.writeAt(buffer, size, overlapped->offset, count);
    if (error != 0)
        throw Exception(static_cast<std::uint32_t>(error), LANG_HERE(member("doWrite")));
    return static_cast<std::uint32_t>(count);
}

std::int64_t IoHandle::seek(std::int64_t offset, int origin)
{
    if (!isOpen())
        LANG_THROW(member("seek"), Lang::Exception("File not open"));
    Platform::SeekOrigin from{};
    std::uint64_t position = 0;
    // An unknown origin becomes EINVAL without a host call, since from holds no translated value
    // then.
    const int error = System::Io::toHostSeekOrigin(origin, from) ? m_handle.seek(offset, from, position) : EINVAL;
    if (error != 0)
        LANG_THROW(member("seek"), Exception(static_cast<std::uint32_t>(error)));
    return static_cast<std::int64_t>(position);
}

void IoHandle::flush()
{
    if (!isOpen())
        LANG_THROW(member("flush"), Lang::Exception("IoHandle not open"));
    if (const int error = m_handle.sync())
        throw Exception(static_cast<std::uint32_t>(error), LANG_HERE(member("flush")));
}

void IoHandle::setSize(std::uint64_t size)
{
    // The seek also makes the closed check and leaves the position at the new end. It comes first,
    // so the position has already moved if setting the length then fails.
    const std::int64_t end = seek(static_cast<std::int64_t>(size), System::Io::seekBegin);
    if (const int error = m_handle.setSize(static_cast<std::uint64_t>(end)))
        throw Exception(static_cast<std::uint32_t>(error), LANG_HERE(member("setSize")));
}

void IoHandle::close()
{
    // The destructor relies on nothing escaping here, so exceptions are swallowed, including one
    // from resetting the path.
    try {
        m_handle.close();
        m_path = System::Path();
    } catch (...) {
    }
}

bool IoHandle::isOpen() const
{
    return m_handle.isOpen();
}

const System::Path& IoHandle::path() const
{
    return m_path;
}

} // namespace Win32
