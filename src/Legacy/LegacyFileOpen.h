#pragma once

#include "Platform/FileHandle.h"

#include <string>

// The host file a legacy database means by hostName (UTF-8, "/" between
// segments), as a file system that ignores case would find it: hostName
// itself unless the host says it does not exist; else the entry of its
// directory equal to its last segment without regard to ASCII case, the
// first in byte order. Directory segments are taken as written. Empty when
// no entry matches.
std::string findLegacyFile(const std::string& hostName);

// Opens the file findLegacyFile finds for hostName read-only.
// REQUIRES: file is not open.
// Returns 0 or the host error number; ENOENT when no entry matches.
int openLegacyFile(const std::string& hostName, Platform::FileHandle& file);
