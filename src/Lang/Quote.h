#pragma once

#include "Lang/Strings.h"

namespace Lang {

// The text between two quote characters: quote("a b", '"') is "\"a b\"".
Lang::String quote(const Lang::String& text, char quoteCharacter);

} // namespace Lang
