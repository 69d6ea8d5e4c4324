#pragma once

#include "Lang/Strings.h"

#include <cstddef>
#include <cstdint>

namespace Lang::Platform {

// Guards every access of an encoding policy to a unit range [first, last).
// Returns when first <= last and the range holds at least `required` whole
// units; otherwise throws std::range_error "Invalid pointer range passed to
// <operation>: type=<unit type>, required=<n>, available=<n>", where the unit
// type reads "char", "wchar_t" (UTF-16 units) or "enum Char32".
void checkRange(const char* first, const char* last, std::size_t required, const char* operation);
void checkRange(const char16_t* first, const char16_t* last, std::size_t required, const char* operation);
void checkRange(const Char32* first, const Char32* last, std::size_t required, const char* operation);

} // namespace Lang::Platform
