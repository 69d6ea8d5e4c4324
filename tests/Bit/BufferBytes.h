#pragma once

// Buffers made from and read back as plain bytes, for the buffer tests.

#include "Bit/Buffer.h"

#include <cstdint>
#include <vector>

namespace BufferBytes {

using Bytes = std::vector<std::uint8_t>;

// The bytes the view covers, a partly covered last byte included; empty for a
// view without storage.
inline Bytes bytesOf(const Bit::Buffer& buffer)
{
    const std::uint8_t* data = buffer.data();
    return data ? Bytes(data, data + (buffer.length() + 7) / 8) : Bytes();
}

// A buffer owning a copy of bytes, its view covering all of them.
inline Bit::Buffer bufferOf(const Bytes& bytes)
{
    return Bit::Buffer::fromBits(bytes.data(), static_cast<std::uint32_t>(8 * bytes.size()), 0);
}

} // namespace BufferBytes
