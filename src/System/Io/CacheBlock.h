#pragma once

// One page: a run of consecutive blocks of a block file held in memory, with
// a pin count and a dirty mark. Pages live in a block cache, or stand alone
// (the database header page, the values of globals), read and written through
// BlockFile::loadBlock and BlockFile::writeBlock.
//
// Locking: the pin count and the orphaned mark are one atomic word, so that
// pinning and unpinning take no lock. Every handle on a page pins it once
// per copy (a tree walk copies its handles at every node), and a mutex taken
// and released for each of them cost more than the work on the page itself
// in a run on one thread. The word still makes them safe between threads:
// the unpin that takes the count to 0 of an orphaned page destroys it, and
// orphaning succeeds only on a word whose count is above 0 at that moment,
// so exactly one of the two sides sees the page as its own to drop. The
// page's mutex guards the transfers and discard.

#include "Lang/TypeName.h"
#include "Rc/Pointer.h"
#include "System/Mutex.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace System::Io {

class File;

class CacheBlock {
public:
    // A page of blocksPerPage blocks of blockSize bytes: no id, no buffer,
    // unpinned, clean, not orphaned.
    // REQUIRES: blockSize × blocksPerPage is below 4 GiB.
    CacheBlock(std::uint32_t blockSize, std::uint32_t blocksPerPage);
    ~CacheBlock();
    CacheBlock(const CacheBlock&) = delete;
    CacheBlock& operator=(const CacheBlock&) = delete;

    // Pins the page; returns the new pin count.
    std::int32_t lock() noexcept { return countOf(m_pins.fetch_add(1, std::memory_order_acq_rel) + 1); }
    // Unpins the page; returns the new pin count. An orphaned page whose
    // count reaches 0 is destroyed: the caller must not touch it afterwards.
    // REQUIRES: an orphaned page was allocated with new.
    std::int32_t unlock() noexcept
    {
        const std::int64_t pins = m_pins.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (pins == orphanedMark)
            destroyOrphan();
        return countOf(pins);
    }

    // The first block's id; -1 while the page has none.
    std::int32_t getId() const noexcept { return m_id; }
    std::int32_t lockCount() const noexcept { return countOf(m_pins.load(std::memory_order_acquire)); }
    bool isLocked() const noexcept { return lockCount() > 0; }
    bool isDirty() const noexcept { return m_dirty; }
    bool isOrphaned() const noexcept { return isOrphanedWord(m_pins.load(std::memory_order_acquire)); }
    std::uint32_t getBlockSize() const noexcept { return m_blockSize; }
    std::uint32_t getBlocksPerPage() const noexcept { return m_blocksPerPage; }
    // Bytes of the page: block size times blocks per page.
    std::uint32_t size() const noexcept { return m_blockSize * m_blocksPerPage; }

    // Binds the page to id. The same id changes nothing. Otherwise throws
    // Lang::Exception "setId() failed for locked block" while pinned, then
    // "setId() failed for dirty block" while dirty, then allocates the buffer
    // (Lang::ErrnoException "Failed to allocate file cache block"); until a
    // read fills it the page holds zeros, so that no bytes of another page
    // or of the heap reach the file.
    void setId(std::int32_t id);

    // Allocates the buffer when there is none; its bytes are unspecified.
    // Throws Lang::ErrnoException "Failed to allocate file cache block".
    void allocate();

    // The bytes of the page, null while it has no id. ptr marks the page
    // dirty even when nothing is then changed; constPtr leaves the mark.
    unsigned char* ptr() noexcept
    {
        if (m_id == -1)
            return nullptr;
        m_dirty = true;
        return bytes();
    }
    const unsigned char* constPtr() const noexcept { return m_id == -1 ? nullptr : bytes(); }

    // Clears the dirty mark without writing (a read-only file, a page
    // without id).
    void markClean() noexcept { m_dirty = false; }

    // Unbinds the page, pinned or not: id -1 and clean, the buffer kept for
    // the next binding. Changes made since the last write are dropped.
    void discard();

    // Marks a pinned page orphaned (its cache is gone: the last unlock
    // destroys it) and answers true; answers false for an unpinned page.
    bool orphanIfLocked();

    // Writes the buffer at byte id × block size of file, in one transfer
    // that extends the file when needed, and clears the dirty mark; a page
    // without id writes nothing. Throws Lang::ErrnoException "CacheBlock
    // partial write" with the cause the file left when less was written,
    // and what File::writeAt throws.
    void write(const Rc::Pointer<File>& file);

    // Fills the buffer from byte id × block size of file in one transfer.
    // Throws, in order: "Attempting to overwrite a dirty CacheBlock",
    // "Attempting to overwrite a locked CacheBlock", "CacheBlock ID not set
    // before read", "CacheBlock partial read", and what File::readAt throws.
    void read(const Rc::Pointer<File>& file);

private:
    // The pin word: the pin count, plus orphanedMark once orphaned. The mark
    // lies far above any count, also a count below 0 of unbalanced unpins.
    static constexpr std::int64_t orphanedMark = std::int64_t{1} << 40;
    static constexpr bool isOrphanedWord(std::int64_t pins) noexcept { return pins >= orphanedMark / 2; }
    static constexpr std::int32_t countOf(std::int64_t pins) noexcept
    {
        return static_cast<std::int32_t>(isOrphanedWord(pins) ? pins - orphanedMark : pins);
    }

    // delete this, out of line: only an orphan, made with new, gets here.
    void destroyOrphan() noexcept;

    struct FreeBytes {
        void operator()(unsigned char* bytes) const noexcept { std::free(bytes); }
    };

    // The buffer, zeroed first when the binding still owes it that: a page
    // that is read next is not cleared in vain.
    unsigned char* bytes() const noexcept
    {
        if (m_zeroPending)
            zero();
        return m_pData.get();
    }
    void zero() const noexcept;

    // The byte of the file where the page starts.
    std::uint64_t fileOffset() const noexcept;

    mutable System::Mutex m_mutex;                     // guards the transfers and discard
    std::atomic<std::int64_t> m_pins{0};               // pin count (above 0 is locked) and orphanedMark
    std::int32_t m_id = -1;                            // first block's id, -1 for none
    std::uint32_t m_blockSize;                         // bytes per block
    std::uint32_t m_blocksPerPage;                     // blocks per page
    std::unique_ptr<unsigned char, FreeBytes> m_pData; // size() bytes once bound; null before
    bool m_dirty = false;                              // the buffer differs from the file
    mutable bool m_zeroPending = false;                // bound to a new id, neither read nor cleared yet
};

LANG_TYPE_NAME(CacheBlock, "class System::Io::CacheBlock")

} // namespace System::Io
