#pragma once

// The mapping between system paths and the host's file names.

#include "System/Path.h"

#include <string>

namespace System {

// The host's name for a system path: its text in UTF-8 with every separator
// a "/"; a root of the current drive becomes the host's root "/", and the
// empty path the empty name. Throws Path::Exception "Drive and network roots
// do not exist on this host" for a path with such a root.
std::string hostFileName(const Path& path);

// The system path of a host file name (UTF-8). Throws Lang::Exception "Host
// file name is not valid UTF-8" for malformed bytes, and what parsing a path
// throws.
Path systemPath(const std::string& hostName);

} // namespace System
