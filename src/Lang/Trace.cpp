#include "Lang/Trace.h"

#include "Xtl/Format.h"

#include <cstdarg>

namespace Lang {

void traceSink(const std::string& text)
{
    static_cast<void>(text);
}

void trace(const std::string& context, const char* format, ...)
{
    static_cast<void>(context);
    va_list args;
    va_start(args, format);
    const std::string text = Xtl::formatList(format, args);
    va_end(args);
    traceSink(text);
}

void traceThrow(const std::string& location, const char* expression)
{
    const std::string throwing = std::string(": Throwing ") + expression + "\r\n";
    trace(location, "%s%s", location.c_str(), throwing.c_str());
}

} // namespace Lang
