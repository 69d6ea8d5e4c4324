/*
 * Converts a whole UTF-16 string to Windows-1252 by appending it to an empty result.
 */
#include "Xtl/StringCast.h"

#include "Lang/Platform/Windows1252.h"

namespace Xtl {

template <>
Lang::String string_cast<Lang::String>(const Lang::StringUtf16& text)
{
    Lang::String narrow;
    Lang::Platform::Windows1252::appendUtf16(text.data(), text.data() + text.size(), narrow);
    return narrow;
}

} // namespace Xtl
