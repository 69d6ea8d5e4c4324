#pragma once

// A growable block of bits shared by the bit buffers that view it (Bit/Buffer.h).
// Created through SharedBuffer::create and held through Rc::Pointer; the last
// reference destroys it. The block counts its own references, as Rc::Heap
// does (atomically, with the same release monitor), but inline and without a
// virtual call: a record view moves from block to block for every record.
//
// Stored description of the block, in order:
//
//   storage        pointer   first byte of the block; null while the block is empty
//   length word    32 bits   bits 0-27  the bit count, counted from the start bit
//                            bits 28-30 the start bit (0-7): the bit of the first
//                                       storage byte at which the buffer's bit 0 lies
//                            bit 31     owned: allocated here, released with the block
//   capacity word  32 bits   bits 0-28  the capacity in bits, counted from the start bit
//                            bit 30     read-only
//
// The buffer's bits are storage bits start to start + count - 1, bit i of the
// storage being bit i % 8 of byte i / 8. The storage holds at least start +
// capacity bits rounded up to whole bytes; count <= capacity <= maxBits + 7.

#include "Lang/TypeName.h"
#include "Rc/IRefCount.h"
#include "Rc/Pointer.h"

#include <atomic>
#include <cstdint>

namespace Bit {

class SharedBuffer final : public Rc::IRefCount {
public:
    // The largest bit count of a block.
    static constexpr std::uint32_t maxBits = 0x0FFFFFFF;

    // An empty owned block: no storage, count 0, capacity 0.
    static Rc::Pointer<SharedBuffer> create();

    // A block over storage whose bit 0 lies at bit start (0-7) of the first
    // byte, holding count bits (at most maxBits: more are cut), with capacity
    // count. An owned block releases
    // the storage, which must come from the C allocator (std::malloc); a block
    // that is not owned never grows, and its storage must outlive it.
    static Rc::Pointer<SharedBuffer> create(std::uint8_t* storage, std::uint32_t start, std::uint32_t count,
                                            bool owned);

    SharedBuffer(const SharedBuffer&) = delete;
    SharedBuffer& operator=(const SharedBuffer&) = delete;

    // Counting as Rc::Heap counts: relaxed increments, an acquire-release
    // decrement, the monitor told of every release with the count after it,
    // and the block destroyed by the release that leaves no reference. A
    // release reads what it needs of the block before it gives up its
    // reference: from then on another holder may destroy the block.
    std::int32_t addRef() final { return m_count.fetch_add(1, std::memory_order_relaxed) + 1; }
    std::int32_t refCount() const final { return m_count.load(std::memory_order_relaxed); }
    std::int32_t release() final
    {
        if (m_monitor.notify != nullptr) [[unlikely]]
            return releaseHeard();
        const std::int32_t count = m_count.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (count == 0) [[unlikely]]
            destroy();
        return count;
    }
    void setReleaseMonitor(const Rc::ReleaseMonitor& monitor) final { m_monitor = monitor; }

    std::uint8_t* storage() const noexcept { return m_storage; }
    std::uint32_t count() const noexcept { return m_length & countMask; }
    std::uint32_t start() const noexcept { return (m_length >> startShift) & 7u; }
    bool owned() const noexcept { return (m_length & ownedBit) != 0; }
    std::uint32_t capacity() const noexcept { return m_capacity & capacityMask; }
    bool readOnly() const noexcept { return (m_capacity & readOnlyBit) != 0; }
    // The length word as stored (count, start bit and owned bit): equal
    // words, equal count and start.
    std::uint32_t lengthWord() const noexcept { return m_length; }
    // Counts the writes to the bits through the buffers that view the block
    // (and every resize): equal counts, the same bits, in an owned block.
    std::uint32_t writes() const noexcept { return m_writes; }
    void noteWrite() noexcept { ++m_writes; }

    // Marks the block read-only (or writable again). A read-only block never
    // grows and refuses opening and closing bits; the buffers viewing it refuse
    // every write.
    void setReadOnly(bool readOnly) noexcept;

    // Sets the count to bits; refused (false, nothing changed) beyond maxBits.
    // Growing beyond the capacity reallocates to exactly the bytes needed (the
    // new bytes are 0) and is refused for a block that is not owned, a read-only
    // block or a failed reallocation. Shrinking never reallocates.
    bool resize(std::uint32_t bits);

    // Opens (change > 0) or closes (change < 0) bits at position, counted from
    // the buffer's bit 0. Opening at the end adds bits of 0; opening inside moves
    // the bits from position up by change, and the opened bits keep the values
    // they held. Closing removes the bits position to position - change - 1 and
    // moves the bits behind them down. Refused (false, nothing changed) when the
    // block is read-only, position > count, more bits are closed than lie behind
    // position, or the count cannot grow.
    bool insertBits(std::uint32_t position, std::int64_t change);

private:
    SharedBuffer();
    SharedBuffer(std::uint8_t* storage, std::uint32_t start, std::uint32_t count, bool owned);
    // Releases the storage when the block owns it.
    ~SharedBuffer();

    // A release that the monitor hears, told after the count is given up.
    [[gnu::noinline]] std::int32_t releaseHeard();
    // The release that left no reference.
    [[gnu::noinline]] void destroy();

    static constexpr std::uint32_t countMask = 0x0FFFFFFFu;
    static constexpr std::uint32_t startShift = 28;
    static constexpr std::uint32_t ownedBit = 0x80000000u;
    static constexpr std::uint32_t capacityMask = 0x1FFFFFFFu;
    static constexpr std::uint32_t readOnlyBit = 0x40000000u;

    void setCount(std::uint32_t bits) noexcept { m_length = (m_length & ~countMask) | bits; }

    std::uint8_t* m_storage;  // first byte of the block, null while empty
    std::uint32_t m_length;   // count, start bit and owned bit, as described above
    std::uint32_t m_capacity; // capacity and read-only bit, as described above
    std::atomic<std::int32_t> m_count{0}; // references held
    std::uint32_t m_writes = 0;           // writes so far (writes())
    Rc::ReleaseMonitor m_monitor;         // hears every release; none by default
};

LANG_TYPE_NAME(SharedBuffer, "class Bit::SharedBuffer")

} // namespace Bit
