#pragma once

#include "Lang/Strings.h"

#include <string>

namespace ImportVelkDb {

// The system's narrow text (Windows-1252 with "&#x...;" references) as the
// console's UTF-8. ASCII is unchanged.
std::string consoleText(const Lang::String& narrow);

} // namespace ImportVelkDb
