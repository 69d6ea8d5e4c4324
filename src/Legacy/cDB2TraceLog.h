#pragma once

#include "Legacy/cDB2StatusLog.h"

// The sink every model reports to unless told otherwise. It formats each
// message as a trace line and shows it nowhere.
class cDB2TraceLog : public cDB2StatusLog {
public:
    cDB2TraceLog() = default;

    // The one default instance that every model shares; it holds no state.
    static cDB2TraceLog& shared();

    // "[0x%02X] %s\n" of the level and the text.
    static Lang::String traceLine(const char* text, std::int32_t level);

    // Nothing for an empty text; otherwise the text goes to the other log.
    void log(const Lang::String& text, std::int32_t level) override;
    // Nothing for a null or empty text; otherwise its trace line is made and dropped.
    void log(const char* text, std::int32_t level) override;
};
