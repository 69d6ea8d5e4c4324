/*
 * Formats each message as a trace line and drops it; the string overload passes its text to the
 * pointer overload.
 */
#include "Legacy/cDB2TraceLog.h"

#include "Xtl/Format.h"

cDB2TraceLog& cDB2TraceLog::shared()
{
    static cDB2TraceLog log;
    return log;
}

Lang::String cDB2TraceLog::traceLine(const char* text, std::int32_t level)
{
    // Level 2 with "x" gives "[0x02] x" and a line feed; the cast matches %X.
    return Xtl::format("[0x%02X] %s\n", static_cast<unsigned>(level), text);
}

void cDB2TraceLog::log(const Lang::String& text, std::int32_t level)
{
    if (!text.empty())
        log(text.c_str(), level);
}

void cDB2TraceLog::log(const char* text, std::int32_t level)
{
    if (text == nullptr || *text == '\0')
        return;
    // No build of this program shows the legacy database's messages.
    static_cast<void>(traceLine(text, level));
}
