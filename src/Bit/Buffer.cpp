/*
 * Creates views and copies of shared bit blocks and changes how many bits a window spans.
 * Attaching and shared slicing only set the block pointer and the view's numbers, while detached
 * copies go through fromBits, which gives the new buffer storage of its own. replaceBits turns a
 * request in window positions into one insertion or removal of bits in the block, then corrects
 * the view length. Since the block is shared, such a change reaches other buffers viewing it, but
 * their own view offsets and lengths stay as they were.
 */
#include "Bit/Buffer.h"

#include "Bit/Range.h"
#include "Lang/Exception.h"
#include "Lang/OutOfRangeException.h"
#include "Lang/Throw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace Bit {

Buffer::Buffer() : m_shared(SharedBuffer::create()), m_viewOffset(0), m_viewLength(toEnd) {}

Buffer::Buffer(Rc::Pointer<SharedBuffer> block) : m_shared(std::move(block)), m_viewOffset(0), m_viewLength(toEnd)
{
}

void Buffer::attach(std::uint8_t* bytes, std::uint32_t count, std::uint32_t offset)
{
    m_shared = SharedBuffer::create(bytes + offset / 8, offset % 8, count, false);
    m_viewOffset = 0;
    m_viewLength = toEnd;
}

Buffer Buffer::fromBits(const std::uint8_t* bytes, std::uint32_t count, std::uint32_t offset)
{
    Buffer copy;
    if (count == 0)
        return copy;
    count = std::min(count, SharedBuffer::maxBits);
    // Bits in front of offset within its first byte are copied too, so the new block starts at
    // offset % 8: 10 bits from offset 13 need (10 + 5 + 7) / 8 = 2 bytes, taken from byte 1.
    const std::size_t size = (std::size_t{count} + offset % 8 + 7) / 8;
    auto* storage = static_cast<std::uint8_t*>(std::malloc(size));
    if (storage == nullptr)
        throw std::bad_alloc();
    std::memcpy(storage, bytes + offset / 8, size);
    try {
        copy.m_shared = SharedBuffer::create(storage, offset % 8, count, true);
    } catch (...) {
        std::free(storage);
        throw;
    }
    return copy;
}

Buffer Buffer::slice(std::uint32_t offset, std::uint32_t length, bool share) const
{
    const std::uint32_t available = this->length();
    const std::uint32_t n = offset > available ? 0 : std::min(available - offset, length);
    if (share) {
        Buffer view(*this);
        // An offset past the window gives an empty view beyond it; one past
        // every block's end stays there.
        const std::uint64_t viewOffset = std::uint64_t{m_viewOffset} + offset;
        view.m_viewOffset = static_cast<std::uint32_t>(std::min<std::uint64_t>(viewOffset, 0xFFFFFFFFu));
        view.m_viewLength = n;
        return view;
    }
    if (n == 0)
        return Buffer();
    return fromBits(m_shared->storage(), n, firstBit() + offset);
}

void Buffer::swap(Buffer& other) noexcept
{
    std::swap(m_shared, other.m_shared);
    std::swap(m_viewOffset, other.m_viewOffset);
    std::swap(m_viewLength, other.m_viewLength);
}

bool Buffer::replaceBits(std::uint32_t position, std::uint32_t replacedWidth, std::uint32_t newWidth)
{
    const std::int64_t room = std::int64_t{toEnd} - m_viewOffset;
    if (position > room || newWidth > room - position)
        return false;
    if (replacedWidth == toEnd)
        replacedWidth = newWidth;
    const std::int64_t available = length();
    const std::int64_t p = position;
    std::int64_t change = 0;
    std::int64_t at = 0;
    std::int64_t anchor = 0; // where the limit below is measured from
    if (p < available && p + replacedWidth <= available) {
        if (newWidth == replacedWidth)
            return true;
        change = std::int64_t{newWidth} - replacedWidth;
        at = p;
        anchor = p;
    } else {
        // The run passes the window's end, so the new end is position + newWidth whatever
        // replacedWidth was. In a window of 16 bits, replacing 8 bits at 12 by 8 adds 4 bits at
        // 16; replacing 16 bits at 8 by 4 removes 4 bits at 12.
        change = p + newWidth - available;
        at = change > 0 ? available : p + newWidth;
        anchor = available;
    }
    if (change <= 0 && -change > available)
        return false;
    if (available + change + anchor >= room)
        return false;
    if (!m_shared->insertBits(static_cast<std::uint32_t>(m_viewOffset + at), change))
        return false;
    if (m_viewLength != toEnd)
        m_viewLength = static_cast<std::uint32_t>(m_viewLength + change);
    return true;
}

bool Buffer::fillBits(std::uint32_t offset, std::uint32_t count, std::uint8_t value)
{
    if (m_shared->readOnly())
        LANG_THROW("Bit::Buffer::fillBits", Lang::Exception("Attempted fill on read-only buffer"));
    const std::uint32_t available = length();
    if (offset >= available)
        LANG_THROW("Bit::Buffer::fillBits", Lang::OutOfRangeException("offset", offset));
    count = std::min(count, available - offset);
    // Counted only after the checks, so a fill that throws leaves blockWrites as it was.
    m_shared->noteWrite();
    fillRange(m_shared->storage(), firstBit() + offset, count, value);
    return true;
}

} // namespace Bit
