/*
 * Converts between system paths and host file names, in both directions. Narrow text is first
 * widened and parsed into a Path, then takes the same route as other paths, so the root check
 * applies to it as well.
 */
#include "System/HostPath.h"

#include "Lang/Throw.h"
#include "Lang/Platform/HostFileName.h"
#include "Lang/Platform/Utf16.h"

namespace System {

std::string hostFileName(const Path& path)
{
    // Checked before converting, so such a root never reaches the host as an ordinary name.
    if (path.rootKind() == Path::Drive || path.rootKind() == Path::Network)
        LANG_THROW("System::hostFileName",
                   Path::Exception("Drive and network roots do not exist on this host", path));
    return Lang::Platform::hostFileName(path.str());
}

std::string hostFileNameOfText(const Lang::String& narrowText)
{
    Lang::StringUtf16 text;
    Lang::Platform::Utf16::appendWindows1252(narrowText.data(), narrowText.data() + narrowText.size(), text);
    return hostFileName(Path(text, Path::DotNames::Plain));
}

Path systemPath(const std::string& hostName)
{
    return Path(Lang::Platform::hostNameText(hostName), Path::DotNames::Plain);
}

} // namespace System
