#include "Lang/BufferCast.h"

#include <string>

namespace Lang::BufferCastDetail {

// Only called when length < size, and record sizes are small, so both fit unsigned.
std::string insufficientBytes(std::size_t length, const std::string& typeName, std::size_t size)
{
    return "Insufficient bytes (" + std::to_string(static_cast<unsigned>(length)) + ") for cast to " + typeName +
           " (" + std::to_string(static_cast<unsigned>(size)) + ")";
}

std::string misaligned(const std::string& typeName, std::size_t alignment)
{
    return "Misaligned buffer for cast to " + typeName + " (alignment " +
           std::to_string(static_cast<unsigned>(alignment)) + ")";
}

} // namespace Lang::BufferCastDetail
