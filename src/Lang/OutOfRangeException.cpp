/*
 * Builds the message of an out-of-range error, with or without the allowed bounds, and passes it
 * with the location to the Exception base.
 */
#include "Lang/OutOfRangeException.h"

#include <utility>

namespace Lang {

// The name "index" and the value 7 give "index (7) out of range".
OutOfRangeException::OutOfRangeException(const std::string& name, std::uint32_t value, std::string location)
    : Exception(name + " (" + std::to_string(value) + ") out of range", std::move(location))
{
}

OutOfRangeException::OutOfRangeException(const std::string& name, std::int64_t value, std::int64_t minimum,
                                         std::int64_t maximum, std::string location)
    : Exception(name + " (" + std::to_string(value) + ") out of range [" + std::to_string(minimum) + ", " +
                    std::to_string(maximum) + "]",
                std::move(location))
{
}

OutOfRangeException::~OutOfRangeException() = default;

} // namespace Lang
