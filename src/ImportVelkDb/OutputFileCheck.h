#pragma once

#include "System/Path.h"

#include <ostream>
#include <string>

namespace ImportVelkDb {

// Whether output can name the output database file before anything is
// staged or converted: typed (the output as the user gave it) does not end
// in a separator, the path has a file name and names no directory.
// Otherwise writes "Output database file names a directory: " and typed,
// and a line end, to errors and returns false; for a typed text of blanks
// alone, "No output database file name was given" and a line end.
bool checkOutputFile(const System::Path& output, const std::string& typed, std::ostream& errors);

} // namespace ImportVelkDb
