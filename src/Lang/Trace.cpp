#include "Lang/Trace.h"

namespace Lang {

void traceSink(const std::string& text)
{
    static_cast<void>(text);
}

void traceThrow(const std::string& location, const char* expression)
{
    traceSink(location + ": Throwing " + expression + "\r\n");
}

} // namespace Lang
