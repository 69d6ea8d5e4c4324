#pragma once

#include "Platform/FileHandle.h"

#include <string>

// The host file a legacy database means by hostName (UTF-8, "/" between
// segments), as a file system that ignores case would find it: hostName
// itself when its folder holds an entry of that name, whatever it is (a
// symbolic link too, which is not followed); else the entry of the folder
// equal to its last segment without regard to ASCII case, the first in
// byte order. Directory segments are taken as written. Empty when no entry
// matches.
std::string findLegacyFile(const std::string& hostName);

// Opens the file findLegacyFile finds for hostName read-only, as the output
// is opened: by name inside its folder, following no link in the last
// segment and never waiting on a pipe or a device, so that a name swapped
// after a check is refused rather than followed or waited on.
// REQUIRES: file is not open.
// Returns 0 or the host error number: ENOENT when no entry matches, ELOOP
// for a symbolic link, EISDIR for a directory, EINVAL for anything else
// that is no regular file.
int openLegacyFile(const std::string& hostName, Platform::FileHandle& file);
