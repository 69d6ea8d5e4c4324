#include "System/FileSystem.h"

#include "Lang/Throw.h"
#include "Platform/FileStatus.h"
#include "Platform/TempDirectory.h"
#include "System/Guid.h"
#include "System/HostPath.h"
#include "Win32/Exception.h"

#include <string>

namespace System {

FileSystem& FileSystem::instance()
{
    static FileSystem fileSystem;
    return fileSystem;
}

bool FileSystem::exists(const Path& path) const
{
    if (path.str().empty())
        return true;
    return Platform::queryFileStatus(System::hostFileName(path)).exists;
}

bool FileSystem::isFile(const Path& path) const
{
    if (path.str().empty())
        return false;
    const Platform::FileStatus status = Platform::queryFileStatus(System::hostFileName(path));
    return status.exists && !status.directory;
}

Path FileSystem::getTempDirectory() const
{
    const Path shortForm = System::systemPath(Platform::tempDirectory());
    std::string longName;
    if (!Platform::resolveFileName(System::hostFileName(shortForm), longName))
        return shortForm;
    return System::systemPath(longName);
}

Path FileSystem::getTempFileName() const
{
    return Path::join(getTempDirectory(), Lang::String("Korvel-Tools-") + Guid().toString() + ".tmp");
}

bool FileSystem::deleteFile(const Path& path) const
{
    const std::string hostName = System::hostFileName(path);
    if (!path.str().empty() && !Platform::queryFileStatus(hostName).exists)
        return false;
    const int error = Platform::removeFile(hostName);
    if (error != 0)
        throw ::Win32::Exception(static_cast<std::uint32_t>(error), LANG_HERE("System::FileSystem::deleteFile"));
    return true;
}

} // namespace System
