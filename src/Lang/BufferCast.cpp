#include "Lang/BufferCast.h"

namespace Lang::BufferCastDetail {

std::string insufficientBytes(std::size_t length, const std::string& typeName, std::size_t size)
{
    return "Insufficient bytes (" + std::to_string(length) + ") for cast to " + typeName + " (" +
           std::to_string(size) + ")";
}

} // namespace Lang::BufferCastDetail
