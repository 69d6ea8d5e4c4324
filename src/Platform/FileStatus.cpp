#include "Platform/FileStatus.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

FileStatus queryFileStatus(const std::string& hostName) noexcept
{
    struct stat info {};
    if (::stat(hostName.c_str(), &info) != 0)
        return {false, false, errno};
    return {true, S_ISDIR(info.st_mode), 0};
}

int removeFile(const std::string& hostName) noexcept
{
    return ::unlink(hostName.c_str()) == 0 ? 0 : errno;
}

} // namespace Platform
