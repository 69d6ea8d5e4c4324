#pragma once

// printf-style formatting into a new string, in the three text kinds.

#include <cstdarg>

#include "Lang/Strings.h"

namespace Xtl {

// A new narrow string formatted by the engine of Xtl/FormatTo.h. The format
// is always a literal of the program, so the compiler checks the arguments.
Lang::String format(const char* format, ...) __attribute__((format(printf, 1, 2)));
Lang::String formatList(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// The same for UTF-16 and UTF-32 formats. These cannot be checked by the
// compiler: the caller passes the argument types formatTo names.
Lang::StringUtf16 format(const char16_t* format, ...);
Lang::StringUtf16 formatList(const char16_t* format, va_list args);
Lang::StringUtf32 format(const Char32* format, ...);
Lang::StringUtf32 formatList(const Char32* format, va_list args);

} // namespace Xtl
