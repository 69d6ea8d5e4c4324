#pragma once

// Checked access to a stored structure T in a byte buffer, in two ways:
//   - buffer_load and buffer_store copy T out of or into the bytes. They ask
//     nothing of the buffer's address: this is how stored records move between
//     page bytes and objects.
//   - buffer_cast views the bytes in place as a T, without a copy. The buffer
//     must be aligned for T: any address for the packed stored records, a
//     multiple of 4 for unsigned int.
// Each throws InsufficientBufferException ("Insufficient bytes (291) for cast
// to struct Db::TableRecord (292)") when length is less than the size of T,
// and leaves the buffer as it was.

#include "Lang/Exception.h"
#include "Lang/InsufficientBufferException.h"
#include "Lang/Throw.h"
#include "Lang/TypeName.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace Lang {

namespace BufferCastDetail {

// "Insufficient bytes (<length>) for cast to <T> (<size of T>)".
std::string insufficientBytes(std::size_t length, const std::string& typeName, std::size_t size);

// "Misaligned buffer for cast to <T> (alignment <alignment of T>)".
std::string misaligned(const std::string& typeName, std::size_t alignment);

template <class T>
void requireBytes(std::size_t length, const char* function)
{
    static_assert(std::is_trivially_copyable_v<T>, "a stored structure is plain bytes");
    if (length < sizeof(T))
        LANG_THROW(function, InsufficientBufferException(insufficientBytes(length, typeName<T>(), sizeof(T))));
}

template <class T>
void requireAlignment(const void* buffer)
{
    if (reinterpret_cast<std::uintptr_t>(buffer) % alignof(T) != 0)
        LANG_THROW("Lang::buffer_cast", Exception(misaligned(typeName<T>(), alignof(T))));
}

} // namespace BufferCastDetail

// REQUIRES: buffer is aligned for T (else Lang::Exception, "Misaligned buffer
// for cast to unsigned int (alignment 4)"). The buffer as a T.
template <class T>
T* buffer_cast(void* buffer, std::size_t length)
{
    BufferCastDetail::requireBytes<T>(length, "Lang::buffer_cast");
    BufferCastDetail::requireAlignment<T>(buffer);
    return static_cast<T*>(buffer);
}

template <class T>
const T* buffer_cast(const void* buffer, std::size_t length)
{
    BufferCastDetail::requireBytes<T>(length, "Lang::buffer_cast");
    BufferCastDetail::requireAlignment<T>(buffer);
    return static_cast<const T*>(buffer);
}

// A copy of the T that the first bytes of the buffer hold.
template <class T>
T buffer_load(const void* buffer, std::size_t length)
{
    BufferCastDetail::requireBytes<T>(length, "Lang::buffer_load");
    std::array<unsigned char, sizeof(T)> bytes;
    std::memcpy(bytes.data(), buffer, sizeof(T));
    return std::bit_cast<T>(bytes);
}

// Copies value into the first bytes of the buffer.
template <class T>
void buffer_store(void* buffer, std::size_t length, const T& value)
{
    BufferCastDetail::requireBytes<T>(length, "Lang::buffer_store");
    std::memcpy(buffer, &value, sizeof(T));
}

} // namespace Lang
