#pragma once

#include "System/Path.h"

#include <ostream>
#include <string>

namespace ImportVelkDb {

// Whether output can be the output database file before anything is staged
// or converted, output being typed (the output as the user gave it) read as
// a path. Refused, with one line to errors, when:
//   typed ends in a separator, in "." or "..", or the path has no file name:
//     "Output database file names a directory: " and typed;
//   typed holds a "." or ".." segment and the folder it names as the host
//   reads it does not exist: "Output database folder not found: " and typed;
//   or is another than the path's own (a ".." after a link):
//     "Output database path leaves a linked folder by \"..\": " and typed;
//   output, or its companion (Db::Database::companionPath), exists and is
//   no regular file, a symbolic link included: checkRegularFile's line, for
//   "Output database file" with typed, or "Output database companion file"
//   with typed's folder part and the companion's file name.
// For a typed text of blanks alone: "No output database file name was
// given". Every name is shown with "/" separators. Nothing is opened.
// Returns true when none applies.
bool checkOutputFile(const System::Path& output, const std::string& typed, std::ostream& errors);

} // namespace ImportVelkDb
