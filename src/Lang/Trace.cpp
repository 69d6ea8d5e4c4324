#include "Lang/Trace.h"

#include <cstdarg>
#include <cstdio>

namespace Lang {

void traceSink(const std::string& text)
{
    static_cast<void>(text);
}

void trace(const std::string& context, const char* format, ...)
{
    static_cast<void>(context);
    // The sink drops the line, so the C library's printf rules serve; the
    // project's own formatter lives a layer above.
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length));
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    }
    va_end(again);
    traceSink(text);
}

void traceThrow(const std::string& location, const char* expression)
{
    const std::string throwing = std::string(": Throwing ") + expression + "\r\n";
    trace(location, "%s%s", location.c_str(), throwing.c_str());
}

} // namespace Lang
