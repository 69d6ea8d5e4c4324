/*
 * Opens, reads, writes and positions a file through a platform file object and turns its error
 * numbers into exceptions. Opening checks the request, applies the disposition to what exists
 * under the name, derives a stdio-style mode text and translates that into host options; path and
 * access are recorded only once the host open succeeds. The same steps run either by path or by
 * name inside an open folder. Transfers may be short: one that moved no bytes and reported an
 * error throws, while one that moved some returns their count, which callers must compare with the
 * size they asked for.
 */
#include "System/Io/File.h"

#include "Lang/ErrnoException.h"
#include "Lang/Exception.h"
#include "Lang/Quote.h"
#include "Lang/Throw.h"
#include "System/FileSystem.h"
#include "System/HostPath.h"
#include "System/Io/HostParameters.h"
#include "Win32/Exception.h"

#include <cerrno>

namespace System::Io {

namespace {

std::string member(const char* name)
{
    return Lang::memberName<File>(name);
}

// The file as messages name it.
std::string nameIn(const Path& path, const std::string& shown)
{
    return shown.empty() ? path.toString() : shown;
}

bool isLegalAccess(int access)
{
    return access == accessRead || access == accessWrite || access == accessReadWrite;
}

// The host open that the mode text and the disposition ask for. "r" never
// creates; "w" and "a" create, exclusively for disposition 1; only "w" under
// dispositions 2 and 5 truncates (an existing file kept by the other
// dispositions is overwritten in place).
Platform::OpenOptions streamOptions(const std::string& mode, int disposition, int share)
{
    using Create = Platform::OpenOptions::Create;
    Platform::OpenOptions options;
    // The plus adds the other direction: "rb" only reads and "rb+" also writes, while "wb+" and
    // "ab+" also read. The 'b' has no effect here.
    const bool update = mode.find('+') != std::string::npos;
    switch (mode[0]) {
    case 'r':
        options.read = true;
        options.write = update;
        break;
    case 'w':
        options.write = true;
        options.read = update;
        options.truncate = disposition == createAlways || disposition == truncateExisting;
        options.create = Create::ifMissing;
        break;
    default: // 'a'
        options.write = true;
        options.read = update;
        options.append = true;
        options.create = Create::ifMissing;
        break;
    }
    // Placed after the switch to cover both creating modes. An exclusive create makes the host
    // refuse a name that appeared after the earlier existence check, and adoptOpened reports that
    // EEXIST with the same "already exists" message.
    if (options.create != Create::never && disposition == createNew)
        options.create = Create::exclusive;
    options.exclusiveLock = isExclusiveShare(share);
    return options;
}

} // namespace

// Applies the disposition to the path before the host open. It is more than a check: createAlways
// deletes what exists, so the request itself must have been validated before this runs. createNew
// is refused by any existing entry, whereas openExisting and truncateExisting require one that
// isFile accepts.
void verifyOpenRequirements(const Path& path, int disposition, const std::string& shown)
{
    const FileSystem& fileSystem = FileSystem::instance();
    switch (disposition) {
    case createNew:
        if (fileSystem.exists(path))
            LANG_THROW("System::Io::verifyOpenRequirements",
                       Lang::Exception("File: " + nameIn(path, shown) + " already exists."));
        break;
    case createAlways:
        if (fileSystem.exists(path))
            fileSystem.deleteFile(path);
        break;
    case openExisting:
    case truncateExisting:
        if (!fileSystem.isFile(path))
            LANG_THROW("System::Io::verifyOpenRequirements",
                       Lang::Exception("File: " + nameIn(path, shown) + " does not exist."));
        break;
    // Other dispositions demand nothing of the path, so a missing file is left for the open to
    // deal with.
    default:
        break;
    }
}

namespace {

// buildModeString for a path that exists or not.
std::string modeString(bool exists, int disposition, int access, std::uint32_t flags)
{
    const bool append = (flags & appendFlag) != 0;
    switch (access) {
    case accessRead:
        return "rb";
    // "wb" is returned for an existing file too, but unlike with fopen it does not imply
    // truncation: streamOptions decides that from the disposition.
    case accessWrite:
        return append ? "ab" : "wb";
    case accessReadWrite:
        // Truncation is tested before append, so truncateExisting with the append flag still gives
        // "wb+". Without either, an existing file gets "rb+", which keeps its contents, and a
        // missing one "wb+", which creates it.
        if (disposition == truncateExisting)
            return "wb+";
        if (append)
            return "ab+";
        return exists ? "rb+" : "wb+";
    default:
        // Both forms of File::open refuse an illegal access earlier, so this guards direct callers
        // of buildModeString.
        LANG_THROW("System::Io::buildModeString", Lang::Exception("Illegal Open Mode"));
    }
}

} // namespace

// The answer depends on whether path exists at the moment of the call, so it must be asked after
// any deletion.
std::string buildModeString(const Path& path, int disposition, int access, std::uint32_t flags)
{
    return modeString(FileSystem::instance().exists(path), disposition, access, flags);
}

File::~File()
{
    close();
}

// Read access with createAlways is refused because the pair could only do harm: createAlways
// deletes the existing file, and read access never creates a new one to open.
void File::checkOpenRequest(int disposition, int access) const
{
    if (isOpen())
        LANG_THROW(member("open"), Lang::Exception("File already open"));
    if (!isLegalAccess(access) || (access == accessRead && disposition == createAlways))
        LANG_THROW(member("open"), Lang::Exception("Illegal Open Mode"));
}

// The common end of both opens. It turns the host's error number into an exception, and stores
// path and access last, so a refused open leaves both as they were.
void File::adoptOpened(int error, const Path& path, const std::string& shown, int disposition, int access)
{
    if (error == EEXIST && disposition == createNew)
        LANG_THROW(member("open"), Lang::Exception("File: " + nameIn(path, shown) + " already exists."));
    if (error != 0)
        LANG_THROW(member("open"),
                   OpenRefused(path, "Failed to Open File " + Lang::quote(nameIn(path, shown), '"'), error));
    m_path = path;
    m_mode = access;
}

void File::open(const Path& path, int disposition, int access, int share, std::uint32_t flags,
                const std::string& shown)
{
    // Refused before verifyOpenRequirements can delete anything.
    checkOpenRequest(disposition, access);
    verifyOpenRequirements(path, disposition, shown);
    // Built after the disposition has been applied: if createAlways has just deleted the file,
    // read-write access gets "wb+" here and not "rb+", which would fail on the missing name.
    const std::string mode = buildModeString(path, disposition, access, flags);
    const int error = m_file.open(System::hostFileName(path), streamOptions(mode, disposition, share));
    adoptOpened(error, path, shown, disposition, access);
}

// Opens only the file name part of path, inside folder; the full path serves the messages and
// m_path. A single status query on the name answers all the disposition checks.
void File::open(const Platform::DirectoryHandle& folder, const Path& path, int disposition, int access, int share,
                std::uint32_t flags, const std::string& shown)
{
    checkOpenRequest(disposition, access);
    // The checks of verifyOpenRequirements, on the name in folder.
    const std::string name = System::hostFileName(path.getFileName());
    Platform::EntryStatus status;
    if (const int error = folder.status(name, status))
        LANG_THROW(member("open"),
                   OpenRefused(path, "Failed to Open File " + Lang::quote(nameIn(path, shown), '"'), error));
    // Any error number has already thrown, so a missing name has to arrive as a successful query
    // with kind Missing.
    const bool exists = status.kind != Platform::EntryStatus::Missing;
    if (disposition == createNew && exists)
        LANG_THROW(member("open"), Lang::Exception("File: " + nameIn(path, shown) + " already exists."));
    // Only a regular file will do here, so a folder of that name is also reported as not existing,
    // although it does block createNew above.
    if ((disposition == openExisting || disposition == truncateExisting) &&
        status.kind != Platform::EntryStatus::Regular)
        LANG_THROW(member("open"), Lang::Exception("File: " + nameIn(path, shown) + " does not exist."));
    // Kept apart from exists because the mode must match what the open will find: once
    // createAlways has removed the entry, it counts as missing.
    bool present = exists;
    if (disposition == createAlways && exists) {
        if (const int error = folder.removeFile(name))
            throw ::Win32::Exception(static_cast<std::uint32_t>(error), LANG_HERE("System::Io::File::open"));
        present = false;
    }
    const std::string mode = modeString(present, disposition, access, flags);
    const int error = m_file.open(folder, name, streamOptions(mode, disposition, share));
    adoptOpened(error, path, shown, disposition, access);
}

void File::openTemp()
{
    if (isOpen())
        LANG_THROW(member("openTemp"), Lang::Exception("File already open"));
    Path name = FileSystem::instance().getTempFileName();
    int error = m_file.openTemporary(System::hostFileName(name));
    // A name that is already taken gets one retry with a fresh name; a second collision is
    // reported like any other failure.
    if (error == EEXIST) {
        name = FileSystem::instance().getTempFileName();
        error = m_file.openTemporary(System::hostFileName(name));
    }
    if (error != 0)
        LANG_THROW(member("openTemp"), Lang::ErrnoException("Failed to open temp file", error));
    m_path = name;
}

// Lets no exception out, which the destructor relies on. The access value is reset even when
// closing the host file throws, but the path is then kept.
void File::close()
{
    try {
        m_file.close();
        m_path = Path();
    } catch (...) {
    }
    m_mode = 0;
}

std::uint32_t File::read(unsigned char* buffer, std::uint32_t size)
{
    // A size of 0 is answered before the other checks, so it succeeds even on a closed file or
    // with a null buffer. The other transfers follow the same order.
    if (size == 0)
        return 0;
    if (!isOpen())
        LANG_THROW(member("read"), Lang::Exception("file is not open"));
    if (buffer == nullptr)
        LANG_THROW(member("read"), Lang::Exception("read buffer is NULL"));
    std::size_t count = 0;
    const int error = m_file.read(buffer, size, count);
    // Bytes that arrived before an error are not lost: 300 of 512 bytes with an error returns 300
    // without throwing. A count of 0 without an error is returned as 0.
    if (count == 0 && error != 0)
        throw Lang::ErrnoException("fread failed", error); // carries no location
    return static_cast<std::uint32_t>(count);
}

std::uint32_t File::write(const unsigned char* buffer, std::uint32_t size)
{
    if (size == 0)
        return 0;
    if (!isOpen())
        LANG_THROW(member("write"), Lang::Exception("file is not open"));
    if (buffer == nullptr)
        LANG_THROW(member("write"), Lang::Exception("write buffer is NULL"));
    std::size_t count = 0;
    const int error = m_file.write(buffer, size, count);
    // Throws only when nothing was written. If 200 of 512 bytes went out, the caller gets 200 and
    // must read errno before another call changes it.
    if (count == 0 && error != 0)
        LANG_THROW(member("write"), Lang::ErrnoException("fwrite failed", error));
    // The cause of a short write stays for the caller, as the last error.
    errno = error;
    return static_cast<std::uint32_t>(count);
}

// The caller supplies the byte offset, so no seek has to come first. CacheBlock::read takes any
// count below size as a partial read.
std::uint32_t File::readAt(unsigned char* buffer, std::uint32_t size, std::uint64_t offset)
{
    if (size == 0)
        return 0;
    if (!isOpen())
        LANG_THROW(member("readAt"), Lang::Exception("file is not open"));
    if (buffer == nullptr)
        LANG_THROW(member("readAt"), Lang::Exception("read buffer is NULL"));
    std::size_t count = 0;
    const int error = m_file.readAt(buffer, size, offset, count);
    if (count == 0 && error != 0)
        throw Lang::ErrnoException("pread failed", error); // carries no location, as read's
    return static_cast<std::uint32_t>(count);
}

std::uint32_t File::writeAt(const unsigned char* buffer, std::uint32_t size, std::uint64_t offset)
{
    if (size == 0)
        return 0;
    if (!isOpen())
        LANG_THROW(member("writeAt"), Lang::Exception("file is not open"));
    if (buffer == nullptr)
        LANG_THROW(member("writeAt"), Lang::Exception("write buffer is NULL"));
    std::size_t count = 0;
    const int error = m_file.writeAt(buffer, size, offset, count);
    // As in write, a normal return does not mean that everything was written. CacheBlock::write
    // depends on both results: the count reveals a short transfer and errno gives its cause.
    if (count == 0 && error != 0)
        LANG_THROW(member("writeAt"), Lang::ErrnoException("pwrite failed", error));
    // The cause of a short write stays for the caller, as the last error.
    errno = error;
    return static_cast<std::uint32_t>(count);
}

std::int64_t File::seek(std::int64_t offset, int origin)
{
    if (!isOpen())
        LANG_THROW(member("seek"), Lang::Exception("file is not open"));
    Platform::SeekOrigin from{};
    // The order of the two tests matters: from is usable only once toHostSeekOrigin has accepted
    // origin, so an unknown origin throws without moving the file position.
    if (!toHostSeekOrigin(origin, from) || m_file.seek(offset, from) != 0)
        LANG_THROW(member("seek"), Lang::Exception("seek failed"));
    std::int64_t position = 0;
    // The returned position is asked of the host after the move, so it is absolute whatever origin
    // the offset was relative to.
    if (const int error = m_file.tell(position))
        LANG_THROW(member("seek"), Lang::ErrnoException("failed to get file position", error));
    return position;
}

void File::flush()
{
    // A closed file is an error here and in sync, so a caller for whom that is a normal state must
    // test isOpen first.
    if (!isOpen())
        LANG_THROW(member("flush"), Lang::Exception("file is not open"));
    if (m_file.flush() != 0)
        LANG_THROW(member("flush"), Lang::Exception("fflush failed"));
}

void File::sync()
{
    if (!isOpen())
        LANG_THROW(member("sync"), Lang::Exception("file is not open"));
    if (const int error = m_file.sync())
        LANG_THROW(member("sync"), Lang::ErrnoException("Failed to sync file", error));
}

void File::setSize(std::uint64_t) {}

bool File::isOpen() const
{
    return m_file.isOpen();
}

bool File::eof() const
{
    if (!isOpen())
        LANG_THROW(member("eof"), Lang::Exception("file is not open"));
    return m_file.atEnd();
}

std::uint64_t File::size() const
{
    if (!isOpen())
        return FileSystem::instance().getFileSize(m_path);
    std::uint64_t bytes = 0;
    if (const int error = m_file.size(bytes))
        LANG_THROW(member("size"), Lang::ErrnoException("Failed to get file size", error));
    return bytes;
}

// This is the access value that open stored, not the mode text; close sets it back to 0.
std::int32_t File::mode() const
{
    return m_mode;
}

} // namespace System::Io
