#pragma once

// The pages of one structure (a record list, a B+tree) over a block file,
// kept in a small hash of buckets. Modified pages reach the file only when
// their page is reused for another id, on flush, and when the cache is
// destroyed.
//
// Replacement: the bucket of id is (id / blocks per page) & (buckets - 1).
// A hit swaps the page with the bucket's front page. A miss adds a page at
// the front while the bucket holds fewer than 2 pages or all of them are
// pinned; otherwise it reuses the unpinned page nearest the back, swapped to
// the front and written back first when dirty.

#include "Lang/TypeName.h"
#include "Rc/Pointer.h"
#include "System/Io/BlockFile.h"
#include "System/Mutex.h"

#include <cstdint>
#include <vector>

namespace System::Io {

class CacheBlock;

class BlockFileCache {
public:
    // Pages of pageBytes bytes (rounded up to whole blocks) in bucketCount
    // buckets over blockFile; a null block file is replaced by a new
    // temporary one (BlockFile's default). Throws Lang::Exception for a page
    // length of 0 or of 4 GiB and more once rounded up, and for a bucket
    // count that is not a power of two.
    BlockFileCache(std::uint32_t pageBytes, std::uint32_t bucketCount, Rc::Pointer<BlockFile> blockFile = nullptr);

    // Writes back every dirty page (refused writes ignored), destroys the
    // unpinned pages and orphans the pinned ones, which their last unlock
    // destroys. A throwing write-back ends the writing: the remaining pages
    // are dropped (or orphaned) unwritten.
    ~BlockFileCache();

    BlockFileCache(const BlockFileCache&) = delete;
    BlockFileCache& operator=(const BlockFileCache&) = delete;

    // The page bound to id, read from the file on a miss when the file holds
    // it; unpinned: wrap it in a CacheBlockPtr at once. Throws Lang::Exception
    // "Page <id> lies past the end of the block file" before anything changes
    // when the page would reach past both the handed-out ids and the file's
    // blocks, "Page <id> lies in the reserved blocks of the block file" for
    // a page below the file's reserved blocks, and what binding and reading the page throw (a page whose
    // write-back was refused stays dirty: "setId() failed for dirty block").
    CacheBlock* getBlock(std::uint32_t id);

    // A page for a run newly allocated at the end of the file, unpinned;
    // null when the block file refuses the allocation. Its bytes are zeros,
    // or what the file still holds of a run given back at the end: its user
    // writes every header field before reading any.
    CacheBlock* newBlock();

    // Unbinds every page of id, pinned or not (their holders now see null
    // bytes, and their changes are dropped), then gives the run back to the
    // block file.
    void freeBlock(std::uint32_t id);

    // Writes every dirty page back, bucket by bucket from the front. False on
    // a closed block file, and at the first refused write (the rest stay
    // dirty).
    bool flush();

    std::uint32_t getPageBytes() const noexcept { return m_pageBytes; }
    std::uint32_t getBlocksPerPage() const noexcept { return m_blocksPerPage; }
    std::uint32_t getBucketCount() const noexcept { return m_bucketCount; }
    const Rc::Pointer<BlockFile>& getBlockFile() const noexcept { return m_pBlockFile; }

    // The bucket of id, and its pages from front to back (for inspection).
    std::uint32_t bucketOf(std::uint32_t id) const noexcept { return (id / m_blocksPerPage) & m_bucketMask; }
    std::vector<const CacheBlock*> bucketPages(std::uint32_t bucket) const;

private:
    using Bucket = std::vector<CacheBlock*>; // front (most recently chosen) first

    // Writes back and drops every page.
    void clear() noexcept;

    mutable System::Mutex m_mutex;       // guards the buckets; re-entered by newBlock
    std::uint32_t m_pageBytes;           // page length asked for
    std::uint32_t m_blocksPerPage;       // whole blocks holding m_pageBytes
    std::uint32_t m_bucketCount;         // a power of two
    std::uint32_t m_bucketMask;          // m_bucketCount - 1
    Rc::Pointer<BlockFile> m_pBlockFile; // the file under the cache
    std::vector<Bucket> m_buckets;       // owned pages; orphans are no longer listed
};

LANG_TYPE_NAME(BlockFileCache, "class System::Io::BlockFileCache")

} // namespace System::Io
