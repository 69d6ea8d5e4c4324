/*
 * Returns a new UTF-16 string filled by Utf16::appendWindows1252, which does all the decoding.
 */
#include "Lang/Platform/ToWide.h"

#include "Lang/Platform/Utf16.h"

namespace Lang::Platform {

Lang::StringUtf16 toWide(const Lang::String& text)
{
    Lang::StringUtf16 wide;
    Utf16::appendWindows1252(text.data(), text.data() + text.size(), wide);
    return wide;
}

} // namespace Lang::Platform
