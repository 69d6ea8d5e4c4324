#pragma once

#include "Lang/Strings.h"

#include <concepts>

namespace Xtl {

// The narrow form of UTF-16 text: code points outside Windows-1252 become
// "&#x...;" references. Throws std::invalid_argument for unpaired surrogates.
template <class Target>
    requires std::same_as<Target, Lang::String>
Lang::String string_cast(const Lang::StringUtf16& text);

template <>
Lang::String string_cast<Lang::String>(const Lang::StringUtf16& text);

} // namespace Xtl
