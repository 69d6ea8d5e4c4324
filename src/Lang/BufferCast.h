#pragma once

// Views a byte buffer as a stored structure after checking its length.

#include "Lang/InsufficientBufferException.h"
#include "Lang/Throw.h"
#include "Lang/TypeName.h"

#include <cstddef>
#include <string>
#include <type_traits>

namespace Lang {

namespace BufferCastDetail {

// "Insufficient bytes (<length>) for cast to <T> (<size of T>)".
std::string insufficientBytes(std::size_t length, const std::string& typeName, std::size_t size);

} // namespace BufferCastDetail

// REQUIRES: buffer is aligned for T (stored records are packed: any address).
// Returns the buffer as a T, without a copy, when length is at least the size
// of T; throws InsufficientBufferException otherwise.
template <class T>
T* buffer_cast(void* buffer, std::size_t length)
{
    static_assert(std::is_trivially_copyable_v<T>, "a stored structure is plain bytes");
    if (length < sizeof(T))
        LANG_THROW("Lang::buffer_cast", InsufficientBufferException(BufferCastDetail::insufficientBytes(
                                            length, typeName<T>(), sizeof(T))));
    return static_cast<T*>(buffer);
}

template <class T>
const T* buffer_cast(const void* buffer, std::size_t length)
{
    static_assert(std::is_trivially_copyable_v<T>, "a stored structure is plain bytes");
    if (length < sizeof(T))
        LANG_THROW("Lang::buffer_cast", InsufficientBufferException(BufferCastDetail::insufficientBytes(
                                            length, typeName<T>(), sizeof(T))));
    return static_cast<const T*>(buffer);
}

} // namespace Lang
