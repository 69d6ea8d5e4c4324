#include "Lang/BufferCast.h"

#include "Xtl/Format.h"

namespace Lang::BufferCastDetail {

// Only called when length < size, and record sizes are small, so both fit %u.
std::string insufficientBytes(std::size_t length, const std::string& typeName, std::size_t size)
{
    return Xtl::format("Insufficient bytes (%u) for cast to %s (%u)", static_cast<unsigned>(length),
                       typeName.c_str(), static_cast<unsigned>(size));
}

std::string misaligned(const std::string& typeName, std::size_t alignment)
{
    return Xtl::format("Misaligned buffer for cast to %s (alignment %u)", typeName.c_str(),
                       static_cast<unsigned>(alignment));
}

} // namespace Lang::BufferCastDetail
