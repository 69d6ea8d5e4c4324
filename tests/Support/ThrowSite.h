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

} // namespace Testing
