#pragma once

#include "System/Path.h"

namespace ImportVelkDb {

// The legacy directory a run reads when "-velb" names none: the sample
// legacy database in the project's source tree. Built on first use.
const System::Path& defaultLegacyDirectory();

// The file a run writes when "-diag" names none: importVelkDb-output.db in
// the build folder, which belongs to the user who built the program.
const System::Path& defaultOutputFile();

} // namespace ImportVelkDb
