#pragma once

#include "Platform/FileHandle.h"

#include <string>

// Opens the host file hostName (UTF-8, "/" between segments) read-only, as a
// legacy database expects of a file system that ignores case: the exact name
// first; only when the host says it does not exist, the entries of its
// directory equal to its last segment without regard to ASCII case, of which
// the first in byte order is opened. Directory segments are taken as written.
// REQUIRES: file is not open.
// Returns 0 or the host error number; ENOENT when no entry matches.
int openLegacyFile(const std::string& hostName, Platform::FileHandle& file);
