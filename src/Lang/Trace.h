#pragma once

// The trace line of throw sites. The line is composed and handed to the sink,
// which discards it: nothing is written anywhere.

#include <string>

namespace Lang {

// Receives a finished trace line; discards it.
void traceSink(const std::string& text);

// Formats the arguments printf-style and hands the text to traceSink. The
// context (the site's location) is accepted for the sink's sake and not used.
void trace(const std::string& context, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The line of a throw site: the location, ": Throwing ", the throw expression
// as written in the source, CR LF; handed to traceSink.
void traceThrow(const std::string& location, const char* expression);

} // namespace Lang
