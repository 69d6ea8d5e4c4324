/*
 * Answers questions about paths and changes files by translating each path with hostFileName and
 * passing the result to a Platform function. Queries return plain values, while operations that
 * fail turn the host's error code into a Win32::Exception. The object has no data of its own, so
 * each answer reflects the host at the moment of the call and may be outdated by the next one.
 */
#include "System/FileSystem.h"

#include "Lang/Throw.h"
#include "Platform/DirectoryListing.h"
#include "Platform/FileCopy.h"
#include "Platform/FileStatus.h"
#include "Platform/TempDirectory.h"
#include "System/Guid.h"
#include "System/HostPath.h"
#include "Win32/Exception.h"

#include <cerrno>
#include <string>

namespace System {

FileSystem& FileSystem::instance()
{
    // A function-local static is built on the first call, and the language makes that
    // initialization happen once even with several threads.
    static FileSystem fileSystem;
    return fileSystem;
}

bool FileSystem::exists(const Path& path) const
{
    if (path.str().empty())
        return true;
    // A directory counts as existing too; isFile is the narrower test.
    return Platform::queryFileStatus(System::hostFileName(path)).exists;
}

bool FileSystem::isFile(const Path& path) const
{
    if (path.str().empty())
        return false;
    const Platform::FileStatus status = Platform::queryFileStatus(System::hostFileName(path));
    // Both flags are needed: a missing name is not a directory either, and must not pass for a
    // file.
    return status.exists && !status.directory;
}

bool FileSystem::isDirectory(const Path& path) const
{
    if (path.str().empty())
        return true;
    return Platform::queryFileStatus(System::hostFileName(path)).directory;
}

bool FileSystem::canList(const Path& path) const
{
    // The listing is opened only to see whether that succeeds; the first name is discarded.
    Platform::DirectoryListing listing;
    std::string first;
    // "." is listed too, so a readable directory always has a first name.
    return listing.open(System::hostFileName(path), "*", first) == 0;
}

bool FileSystem::createPrivateDirectory(const Path& path) const
{
    const int error = Platform::makePrivateDirectory(System::hostFileName(path));
    // A taken name is an ordinary answer here, so a caller can try another name without catching
    // an exception. It does not tell whether a file or a directory holds the name.
    if (error == EEXIST)
        return false;
    if (error != 0)
        throw ::Win32::Exception(static_cast<std::uint32_t>(error),
                                 LANG_HERE("System::FileSystem::createPrivateDirectory"));
    return true;
}

void FileSystem::removeDirectory(const Path& path) const
{
    if (const int error = Platform::removeDirectory(System::hostFileName(path)))
        throw ::Win32::Exception(static_cast<std::uint32_t>(error), LANG_HERE("System::FileSystem::removeDirectory"));
}

void FileSystem::renameFile(const Path& from, const Path& to) const
{
    if (const int error = Platform::renameFile(System::hostFileName(from), System::hostFileName(to)))
        throw ::Win32::Exception(static_cast<std::uint32_t>(error), LANG_HERE("System::FileSystem::renameFile"));
}

void FileSystem::copyFile(const Path& from, const Path& to) const
{
    if (const int error = Platform::copyFile(System::hostFileName(from), System::hostFileName(to)))
        throw ::Win32::Exception(static_cast<std::uint32_t>(error), LANG_HERE("System::FileSystem::copyFile"));
}

Path FileSystem::getTempDirectory() const
{
    const Path shortForm = System::systemPath(Platform::tempDirectory());
    std::string longName;
    // If the name cannot be resolved, the directory is returned as the host gave it instead of
    // failing.
    if (!Platform::resolveFileName(System::hostFileName(shortForm), longName))
        return shortForm;
    return System::systemPath(longName);
}

Path FileSystem::getTempFileName() const
{
    // Uniqueness rests on the random Guid alone, as the disk is not checked for the name. A
    // failing random source makes this throw.
    return Path::join(getTempDirectory(), Lang::String("Korvel-Tools-") + Guid().toString() + ".tmp");
}

bool FileSystem::deleteFile(const Path& path) const
{
    const std::string hostName = System::hostFileName(path);
    // The empty path skips the existence test and goes on to removeFile, so it ends in an
    // exception rather than in false.
    if (!path.str().empty() && !Platform::queryFileStatus(hostName).exists)
        return false;
    const int error = Platform::removeFile(hostName);
    if (error != 0)
        throw ::Win32::Exception(static_cast<std::uint32_t>(error), LANG_HERE("System::FileSystem::deleteFile"));
    return true;
}

} // namespace System
