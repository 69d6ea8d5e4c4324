/*
 * Hands the thrower's message to the base class, leaving the location unknown at first.
 */
#include "Lang/InsufficientBufferException.h"

#include <utility>

namespace Lang {

InsufficientBufferException::InsufficientBufferException(std::string message) : Exception(std::move(message)) {}

InsufficientBufferException::~InsufficientBufferException() = default;

} // namespace Lang
