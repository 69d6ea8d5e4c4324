#include "System/HostPath.h"

#include "Lang/Throw.h"
#include "Platform/HostFileName.h"

namespace System {

std::string hostFileName(const Path& path)
{
    if (path.rootKind() == Path::Drive || path.rootKind() == Path::Network)
        LANG_THROW("System::hostFileName",
                   Path::Exception("Drive and network roots do not exist on this host", path));
    return Platform::hostFileName(path.str());
}

Path systemPath(const std::string& hostName)
{
    return Path(Platform::hostNameText(hostName));
}

} // namespace System
