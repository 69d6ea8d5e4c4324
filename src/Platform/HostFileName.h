#pragma once

#include "Lang/Strings.h"
#include "System/Path.h"

#include <string>

namespace Platform {

// The host's name for a system path: its text in UTF-8 with every separator
// a "/"; a root of the current drive becomes the host's root "/", and the
// empty path the empty name. Throws System::Path::Exception "Drive and
// network roots do not exist on this host" for a path with such a root.
std::string hostFileName(const System::Path& path);

// UTF-16 text as the host's UTF-8, unit for unit, without any reading as a
// path (name patterns hold wildcards that paths refuse).
std::string hostText(const Lang::StringUtf16& text);

// The system path of a host file name (UTF-8). Throws Lang::Exception "Host
// file name is not valid UTF-8" for malformed bytes, and what parsing a path
// throws.
System::Path systemPath(const std::string& hostName);

} // namespace Platform
