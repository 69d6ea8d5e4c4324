#pragma once

// The parts of a throw site's location "file(line) : function" that tests
// compare; line numbers are never compared.

#include "Lang/Exception.h"

#include <string>

namespace Testing {

// What follows the first ") : ": the throwing function's qualified name.
inline std::string functionOf(const Lang::Exception& e)
{
    const std::string& location = e.location();
    const std::size_t at = location.find(") : ");
    return at == std::string::npos ? location : location.substr(at + 4);
}

// What precedes the first "(": the source file as the build gives it.
inline std::string fileOf(const Lang::Exception& e)
{
    const std::string& location = e.location();
    return location.substr(0, location.find('('));
}

// text with the line number of every location in file ("file(123) : ")
// written as "file(N) : ".
inline std::string withoutLines(std::string text, const std::string& file)
{
    const std::string start = file + "(";
    for (std::size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
        const std::size_t digits = at + start.size();
        const std::size_t end = text.find(')', digits);
        if (end != std::string::npos && end > digits &&
            text.find_first_not_of("0123456789", digits) == end)
            text.replace(digits, end - digits, "N");
    }
    return text;
}

// text without the Warnings whose location names function, each three
// lines or more: the title, the detail's lines and the location.
inline std::string withoutMessagesOf(const std::string& text, const std::string& function)
{
    std::string kept;
    std::string message;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(at, end - at);
        at = end;
        if (line.rfind("Warning: ", 0) == 0) {
            kept += message;
            message = line;
        } else if (!message.empty() && line.rfind("   ", 0) == 0) {
            message += line;
            if (line.find(" : " + function + "\n") != std::string::npos)
                message.clear();
        } else {
            kept += message + line;
            message.clear();
        }
    }
    return kept + message;
}

} // namespace Testing
