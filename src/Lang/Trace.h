#pragma once

// The trace line of throw sites. The line is composed and handed to the sink,
// which discards it: nothing is written anywhere.

#include <string>

namespace Lang {

// Receives a finished trace line; discards it.
void traceSink(const std::string& text);

// The line of a throw site: the location, ": Throwing ", the throw expression
// as written in the source, CR LF; handed to traceSink.
void traceThrow(const std::string& location, const char* expression);

} // namespace Lang
