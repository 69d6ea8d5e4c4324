/*
 * Throws on a value outside 0..0x10FFFF; surrogate values such as 0xD800 pass.
 */
#include "Lang/Platform/CodePoint.h"

#include <stdexcept>

namespace Lang::Platform {

void checkCodePoint(CodePoint codePoint)
{
    if (codePoint < 0 || codePoint > maxCodePoint)
        throw std::invalid_argument("code point exceeds valid UTF-32 range");
}

} // namespace Lang::Platform
