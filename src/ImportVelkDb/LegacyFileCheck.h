#pragma once

#include "Legacy/cDB2TextFile.h"
#include "System/Path.h"

#include <cstdint>
#include <ostream>

namespace ImportVelkDb {

// The largest legacy file the reader takes, in bytes.
inline constexpr std::uint64_t maxLegacyFileSize = cDB2TextFile::maxSize;

// Whether the legacy database in directory can be read as a whole before
// anything is converted: the directory exists, is a directory and can be
// listed, and every file the converter's loaders read, found as the legacy
// reader finds it (the exact name, else one equal without regard to ASCII
// case), is a regular file (FilePublish::checkRegularFile before it is opened; a
// symbolic link is refused, not followed) that opens for reading as the
// reader opens it (openLegacyFile) and holds at most maxLegacyFileSize
// bytes. A file that is absent passes: its table stays empty. Otherwise
// writes one line to errors, as UTF-8:
//   "Legacy database directory not found: " and the directory,
//   "Legacy database path is not a directory: " and the path,
//   "Legacy database directory cannot be read: ", the directory, ": " and
//   the host's cause,
//   "Legacy database file" and checkRegularFile's refusal, or
//   "Legacy database file cannot be read: ", the file, ": " and the cause
//   (the host's, "larger than the reader's limit of 8388608 bytes", or,
//   for a name that changed kind after its check, "it is a symbolic link",
//   "it names a directory" or "it is not a regular file"),
// each path with "/" between its segments, and returns false.
bool checkLegacyFiles(const System::Path& directory, std::ostream& errors);

} // namespace ImportVelkDb
