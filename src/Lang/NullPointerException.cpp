/*
 * Makes the message from a type's name or takes it ready-made, then hands it and the location to
 * the base class.
 */
#include "Lang/NullPointerException.h"

#include <utility>

namespace Lang {

NullPointerException::NullPointerException(const TypeId& type, std::string location)
    : Exception("NULL " + type.name() + " pointer", std::move(location))
{
}

NullPointerException::NullPointerException(std::string message, std::string location)
    : Exception(std::move(message), std::move(location))
{
}

NullPointerException::~NullPointerException() = default;

} // namespace Lang
