#pragma once

#include "Lang/Strings.h"
#include "System/Path.h"

#include <string>

namespace ImportVelkDb {

// The system's narrow text (Windows-1252 with "&#x...;" references) as the
// console's UTF-8. ASCII is unchanged.
std::string consoleText(const Lang::String& narrow);

// A path as the console shows it: its narrow text with this host's
// separator "/" in place of every "\".
Lang::String shownPath(const System::Path& path);

} // namespace ImportVelkDb
