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

// hostFileName of the path read from narrow text (Windows-1252 with numeric
// references) whose names came from the host: its segments read as
// systemPath reads them. Throws what parsing the path and hostFileName
// throw.
std::string hostFileNameOfText(const Lang::String& narrowText);

// The system path of a host file name (UTF-8), its segments read as the host
// reads them: "..x" and "..." are names (Path::DotNames::Plain). Throws
// Lang::Exception "Host file name is not valid UTF-8" for malformed bytes,
// and what parsing a path throws for what a path cannot hold (a character
// isValidChar refuses, a malformed drive root).
Path systemPath(const std::string& hostName);

} // namespace System
