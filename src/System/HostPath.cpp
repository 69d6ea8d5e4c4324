#include "System/HostPath.h"

#include "Lang/Throw.h"
#include "Lang/Platform/HostFileName.h"

namespace System {

std::string hostFileName(const Path& path)
{
    if (path.rootKind() == Path::Drive || path.rootKind() == Path::Network)
        LANG_THROW("System::hostFileName",
                   Path::Exception("Drive and network roots do not exist on this host", path));
    return Lang::Platform::hostFileName(path.str());
}

Path systemPath(const std::string& hostName)
{
    return Path(Lang::Platform::hostNameText(hostName));
}

} // namespace System
