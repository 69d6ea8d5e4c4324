/*
 * Fills the buffer piece by piece, since getrandom may deliver fewer bytes than asked; a call
 * interrupted by a signal is repeated, other errors end the fill.
 */
#include "Platform/RandomBytes.h"

#include <cerrno>
#include <sys/random.h>

namespace Platform {

int fillRandomBytes(void* buffer, std::size_t size) noexcept
{
    auto* at = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const ssize_t got = ::getrandom(at, size, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        at += got;
        size -= static_cast<std::size_t>(got);
    }
    return 0;
}

} // namespace Platform
