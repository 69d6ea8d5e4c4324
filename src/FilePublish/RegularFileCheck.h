#pragma once

#include "Platform/DirectoryHandle.h"

#include <ostream>
#include <string>

namespace FilePublish {

// Whether the file of hostName (UTF-8) may be read or replaced as a file,
// judged by its name before anything opens it: opening a named pipe would
// block, and opening or replacing a device reaches or removes the device.
// True when the name is absent or a regular file; a symbolic link counts as
// what it points at with followLinks, and is refused without. Otherwise
// writes what, then " names a directory", " is a symbolic link" or " is not
// a regular file", then ": ", shown and a line end to errors, and returns
// false.
bool checkRegularFile(const std::string& hostName, bool followLinks, const std::string& what, const std::string& shown,
                      std::ostream& errors);

// The same for the entry name of folder, not followed when it is a link;
// an entry that cannot be looked up is left to the run's own opens.
bool checkRegularEntry(const Platform::DirectoryHandle& folder, const std::string& name, const std::string& what,
                       const std::string& shown, std::ostream& errors);

} // namespace FilePublish
