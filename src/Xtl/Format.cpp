/*
 * Builds new strings from printf-style formats in three unit types, each variadic form opening an
 * argument list and each list form taking one from its caller. Both end in one template that has
 * formatTo fill a scratch buffer and copies the result out.
 */
#include "Xtl/Format.h"

#include <vector>

#include "Xtl/FormatTo.h"

namespace Xtl {

namespace {

template <class C>
std::basic_string<C> formatNew(const C* format, va_list args)
{
    std::vector<C> buffer(256, C{});
    formatTo(buffer, format, args);
    // Copies up to the first zero unit, which formatTo leaves after the text even when it has
    // grown the buffer.
    return std::basic_string<C>(buffer.data());
}

} // namespace

Lang::String format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Lang::String text = formatNew(format, args);
    va_end(args);
    return text;
}

Lang::String formatList(const char* format, va_list args)
{
    return formatNew(format, args);
}

Lang::StringUtf16 format(const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    Lang::StringUtf16 text = formatNew(format, args);
    va_end(args);
    return text;
}

Lang::StringUtf16 formatList(const char16_t* format, va_list args)
{
    return formatNew(format, args);
}

Lang::StringUtf32 format(const Char32* format, ...)
{
    va_list args;
    va_start(args, format);
    Lang::StringUtf32 text = formatNew(format, args);
    va_end(args);
    return text;
}

Lang::StringUtf32 formatList(const Char32* format, va_list args)
{
    return formatNew(format, args);
}

} // namespace Xtl
