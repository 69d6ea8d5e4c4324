#pragma once

#include "Lang/Strings.h"

namespace Lang::Platform {

// The UTF-16 form of narrow text; references decode to their code points.
Lang::StringUtf16 toWide(const Lang::String& text);

} // namespace Lang::Platform
