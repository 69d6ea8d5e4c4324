/*
 * Composes throw locations: "A.cpp", 12 and "f" give "A.cpp(12) : f".
 */
#include "Lang/Throw.h"

namespace Lang {

std::string throwLocation(const char* file, int line, const std::string& function)
{
    return std::string(file) + "(" + std::to_string(line) + ") : " + function;
}

} // namespace Lang
