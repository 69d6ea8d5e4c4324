/*
 * Manages a reference-counted block of bytes, owned or borrowed, that holds a run of bits starting
 * at bit 0 to 7 of its first byte. m_length packs the bit count, the start bit and the ownership
 * flag, while m_capacity packs the capacity in bits and the read-only flag, so updates must
 * preserve the neighbouring fields. insertBits opens or closes a gap by combining resize with the
 * range kernels.
 */
#include "Bit/SharedBuffer.h"

#include "Bit/Range.h"

#include <cstdlib>
#include <cstring>

namespace Bit {

SharedBuffer::SharedBuffer() : m_storage(nullptr), m_length(ownedBit), m_capacity(0) {}

SharedBuffer::SharedBuffer(std::uint8_t* storage, std::uint32_t start, std::uint32_t count, bool owned)
    : m_storage(storage), m_length(0), m_capacity(0)
{
    // A count the length word cannot hold is cut to the largest it can.
    const std::uint32_t bits = count < maxBits ? count : maxBits;
    m_length = bits | ((start & 7u) << startShift) | (owned ? ownedBit : 0u);
    m_capacity = bits;
}

SharedBuffer::~SharedBuffer()
{
    // Owned storage is released with free and grown with realloc, so it must come from the malloc
    // family.
    if (owned())
        std::free(m_storage);
    m_storage = nullptr;
}

Rc::Pointer<SharedBuffer> SharedBuffer::create() { return Rc::Pointer<SharedBuffer>(new SharedBuffer()); }

Rc::Pointer<SharedBuffer> SharedBuffer::create(std::uint8_t* storage, std::uint32_t start, std::uint32_t count,
                                               bool owned)
{
    return Rc::Pointer<SharedBuffer>(new SharedBuffer(storage, start, count, owned));
}

std::int32_t SharedBuffer::releaseHeard()
{
    // The monitor is copied before the decrement, because once this reference is given up another
    // thread may drop the last one and delete the object.
    const Rc::ReleaseMonitor monitor = m_monitor;
    const void* const identity = static_cast<const Rc::IRefCount*>(this);
    const std::int32_t count = m_count.fetch_sub(1, std::memory_order_acq_rel) - 1;
    monitor.notify(monitor.observer, identity, count);
    if (count == 0)
        destroy();
    return count;
}

void SharedBuffer::destroy() { delete this; }

void SharedBuffer::setReadOnly(bool readOnly) noexcept
{
    if (readOnly)
        m_capacity |= readOnlyBit;
    else
        m_capacity &= ~readOnlyBit;
}

bool SharedBuffer::resize(std::uint32_t bits)
{
    noteWrite();
    // The capacity may exceed maxBits by the bits of the last byte; the count may not.
    if (bits > maxBits)
        return false;
    if (bits > capacity()) {
        if (!owned() || readOnly())
            return false;
        // With start 3 and no storage, a request for 10 bits allocates 2 bytes and leaves a
        // capacity of 13 bits.
        const std::size_t oldBytes = m_storage == nullptr ? 0 : (std::size_t{start()} + capacity() + 7) / 8;
        const std::size_t bytes = (std::size_t{start()} + bits + 7) / 8;
        auto* grown = static_cast<std::uint8_t*>(std::realloc(m_storage, bytes));
        // A failed realloc leaves the old block valid, so m_storage and the capacity stay
        // untouched until it has succeeded.
        if (grown == nullptr)
            return false;
        std::memset(grown + oldBytes, 0, bytes - oldBytes);
        m_storage = grown;
        m_capacity = (m_capacity & ~capacityMask) | static_cast<std::uint32_t>(bytes * 8 - start());
    }
    setCount(bits);
    return true;
}

bool SharedBuffer::insertBits(std::uint32_t position, std::int64_t change)
{
    noteWrite();
    const std::uint32_t oldCount = count();
    if (position > oldCount)
        return false;
    if (change == 0)
        return true;
    if (readOnly())
        return false;
    const std::uint32_t first = start() + position;
    if (change > 0) {
        const std::uint64_t grown = std::uint64_t{oldCount} + static_cast<std::uint64_t>(change);
        if (grown > maxBits || !resize(static_cast<std::uint32_t>(grown)))
            return false;
        const auto opened = static_cast<std::uint32_t>(change);
        // An append clears the opened bits itself, since resize leaves old contents in place when
        // the capacity already suffices.
        if (position == oldCount)
            fillRange(m_storage, first, opened, 0);
        else
            moveRange(m_storage, first, m_storage, first + opened, oldCount - position);
        return true;
    }
    // Negating in unsigned arithmetic is defined even for the smallest std::int64_t.
    const std::uint64_t closed = std::uint64_t{0} - static_cast<std::uint64_t>(change);
    if (closed > oldCount - position)
        return false;
    const auto removed = static_cast<std::uint32_t>(closed);
    // The move must precede the shrink: removing 8 bits at position 8 of 24 shifts bits 16 to 23
    // down to 8, then sets the count to 16.
    moveRange(m_storage, first + removed, m_storage, first, oldCount - position - removed);
    return resize(oldCount - removed);
}

} // namespace Bit
