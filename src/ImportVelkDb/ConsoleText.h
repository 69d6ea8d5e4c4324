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

// A host failure's message while the output is written, naming the output:
// 'Failed to write the output "<shownOutput>": ' and message, unless message
// names it quoted already or shownOutput is empty ("fwrite failed: File too
// large" alone does not tell the user which file).
Lang::String namingOutput(const Lang::String& message, const Lang::String& shownOutput);

} // namespace ImportVelkDb
