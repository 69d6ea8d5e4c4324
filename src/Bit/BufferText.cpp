#include "Bit/Buffer.h"

#include "Bit/ByteTokens.h"

namespace Bit {
namespace {

template <typename Unit>
Buffer bufferFromText(const Unit* text)
{
    Buffer buffer;
    std::uint32_t position = 0;
    for (std::uint8_t byte : readByteTokens(text)) {
        buffer.setUint8(byte, position, 8, 0, Buffer::toEnd);
        position += 8;
    }
    return buffer;
}

} // namespace

Buffer Buffer::fromText(const char* text)
{
    return bufferFromText(text);
}

Buffer Buffer::fromText(const char16_t* text)
{
    return bufferFromText(text);
}

Buffer Buffer::fromText(const Char32* text)
{
    return bufferFromText(text);
}

} // namespace Bit
