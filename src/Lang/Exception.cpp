/*
 * Stores an exception's message and location, and copies or assigns them through the source's
 * virtual accessors.
 */
#include "Lang/Exception.h"

#include <utility>

namespace Lang {

Exception::Exception(std::string message, std::string location)
    : m_message(std::move(message)), m_location(std::move(location))
{
}

Exception::Exception(const Exception& other)
    : std::exception(other), m_message(other.what()), m_location(other.location())
{
}

Exception& Exception::operator=(const Exception& other)
{
    if (this != &other) {
        std::exception::operator=(other);
        m_message = other.what();
        m_location = other.location();
    }
    return *this;
}

Exception::~Exception() = default;

const char* Exception::what() const noexcept
{
    // The pointer leads into m_message, so it holds only until the message is replaced or the
    // exception destroyed.
    return m_message.c_str();
}

void Exception::setMessage(const std::string& message)
{
    m_message = message.empty() ? std::string("(null message)") : message;
}

Exception& Exception::assignLocation(const std::string& location)
{
    m_location = location;
    return *this;
}

const std::string& Exception::location() const
{
    return m_location;
}

const std::string& Exception::unknownLocation()
{
    // Built on the first call, so it is ready even for an exception constructed during static
    // initialization.
    static const std::string text("Unknown Location");
    return text;
}

} // namespace Lang
