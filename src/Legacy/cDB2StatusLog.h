#pragma once

// Where the legacy database reports its problems: one line a message, with a
// level of 0 (notice), 1 (warning) or 2 (error).

#include "Lang/Strings.h"

#include <cstdint>

class cDB2StatusLog {
public:
    virtual ~cDB2StatusLog() = default;

    virtual void log(const Lang::String& text, std::int32_t level) = 0;
    // REQUIRES: nothing; a null text is allowed and may be ignored.
    virtual void log(const char* text, std::int32_t level) = 0;

    // What a reader made of a file it read: how many lines the file held,
    // the empty ones left out, and how many of them parsed. Told after the
    // file's messages; a sink that counts nothing ignores it.
    virtual void fileRead(const char* /*displayName*/, std::uint32_t /*lines*/, std::uint32_t /*parsed*/) {}

protected:
    cDB2StatusLog() = default;
    cDB2StatusLog(const cDB2StatusLog&) = default;
    cDB2StatusLog& operator=(const cDB2StatusLog&) = default;
};
