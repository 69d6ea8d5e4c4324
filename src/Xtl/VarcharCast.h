#pragma once

#include "Lang/Strings.h"
#include "Lang/Varchar.h"

#include <concepts>
#include <cstddef>

namespace Xtl {

// The value of a field as narrow text: its bytes copied unchanged (UTF-8 is
// not converted back; a character outside ASCII comes back as its UTF-8 bytes).
template <class Target, std::size_t N>
    requires std::same_as<Target, Lang::String>
Lang::String string_cast(const Lang::Varchar<N, Lang::Platform::Utf8>& field)
{
    return Lang::String(field.data(), field.length());
}

} // namespace Xtl
