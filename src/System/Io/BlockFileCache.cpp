/*
 * Looks up, loads, reuses and writes back the pages held in the cache's buckets. A lookup searches
 * one bucket; on a miss it binds a page with setId and then has the block file load it, so a dirty
 * page must be written before it is bound again. Allocating a page takes a run of ids and sends
 * the first one through the same lookup, while freeing unbinds the cached pages before the run
 * goes back. Work on the buckets holds the cache mutex, but a returned page carries no pin, so its
 * caller must pin it before another miss can reuse it.
 */
#include "System/Io/BlockFileCache.h"

#include "Lang/Exception.h"
#include "Lang/Throw.h"
#include "Rc/Heap.h"
#include "System/Io/CacheBlock.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

namespace System::Io {

namespace {

std::string member(const char* name)
{
    return Lang::memberName<BlockFileCache>(name);
}

Rc::Pointer<BlockFile> blockFileOrDefault(Rc::Pointer<BlockFile> blockFile)
{
    return blockFile ? blockFile : Rc::Heap<BlockFile>::create();
}

} // namespace

BlockFileCache::BlockFileCache(std::uint32_t pageBytes, std::uint32_t bucketCount, Rc::Pointer<BlockFile> blockFile)
    : m_pageBytes(pageBytes), m_blocksPerPage(0), m_bucketCount(bucketCount), m_bucketMask(bucketCount - 1)
{
    // Both would break the bucket index: a division by zero, an index past
    // the buckets.
    if (pageBytes == 0)
        LANG_THROW(member("BlockFileCache"), Lang::Exception("Cache page length must not be 0"));
    // A power of two has a single bit set, so count & (count - 1) is 0: 8 & 7 gives 0, while 6 & 5
    // gives 4 and is refused. Only such a count lets the mask reach every bucket.
    if (bucketCount == 0 || (bucketCount & (bucketCount - 1)) != 0)
        LANG_THROW(member("BlockFileCache"), Lang::Exception("Cache bucket count must be a power of two"));
    m_pBlockFile = blockFileOrDefault(std::move(blockFile));
    const std::uint32_t blockSize = m_pBlockFile->getBlockSize();
    // Rounds up in 64 bits, where the sum cannot wrap: with 512-byte blocks, 1000 bytes give 1511
    // / 512 = 2 blocks.
    const std::uint64_t blocks = (std::uint64_t{pageBytes} + blockSize - 1) / blockSize;
    if (blocks * blockSize > 0xFFFFFFFF)
        LANG_THROW(member("BlockFileCache"),
                   Lang::Exception("Cache page length " + std::to_string(pageBytes) + " is too large"));
    m_blocksPerPage = static_cast<std::uint32_t>(blocks);
    m_buckets.resize(bucketCount);
}

BlockFileCache::~BlockFileCache()
{
    clear();
}

void BlockFileCache::clear() noexcept
{
    const auto guard = m_mutex.scopedLock();
    // Only an exception ends the writing, and then for all later buckets too; a false answer from
    // writeBlock does not.
    bool writing = true;
    for (Bucket& bucket : m_buckets) {
        for (CacheBlock* page : bucket) {
            if (writing && page->isDirty()) {
                try {
                    m_pBlockFile->writeBlock(*page);
                } catch (...) {
                    writing = false;
                }
            }
            // The test and the mark are one step, so a page is deleted either here or by its last
            // unlock.
            if (!page->orphanIfLocked())
                delete page;
        }
        bucket.clear();
    }
}

CacheBlock* BlockFileCache::getBlock(std::uint32_t id)
{
    const auto guard = m_mutex.scopedLock();
    // The whole page must fit, not just its first block: with 10 blocks and 4 per page, id 8 ends
    // at 12 and is refused. In 64 bits an id near the top of the range cannot wrap past the check.
    const std::uint64_t end = std::uint64_t{id} + m_blocksPerPage;
    if (end > std::max(m_pBlockFile->getNextBlockId(), m_pBlockFile->getFileBlockCount()))
        LANG_THROW(member("getBlock"),
                   Lang::Exception("Page " + std::to_string(id) + " lies past the end of the block file"));
    if (id < m_pBlockFile->getReservedBlocks())
        LANG_THROW(member("getBlock"),
                   Lang::Exception("Page " + std::to_string(id) + " lies in the reserved blocks of the block file"));
    const auto pageId = static_cast<std::int32_t>(id);

    Bucket& bucket = m_buckets[bucketOf(id)];
    CacheBlock* reusable = nullptr; // the unpinned page nearest the back
    for (std::size_t at = 0; at < bucket.size(); ++at) {
        CacheBlock* page = bucket[at];
        if (page->getId() == pageId) {
            // A swap, not a rotation: a hit on C in [A, B, C] gives [C, B, A].
            std::swap(bucket[at], bucket.front());
            return page;
        }
        if (page->lockCount() <= 0)
            reusable = page;
    }

    CacheBlock* page;
    if (bucket.size() < 2 || reusable == nullptr) {
        auto made = std::make_unique<CacheBlock>(m_pBlockFile->getBlockSize(), m_blocksPerPage);
        // The page is released only after the insert, so it is still destroyed if the insert
        // throws.
        bucket.insert(bucket.begin(), made.get());
        page = made.release();
    } else {
        page = reusable;
        std::swap(*std::find(bucket.begin(), bucket.end(), page), bucket.front());
        // Written while the page still has its old id, which decides its place in the file.
        if (page->isDirty())
            m_pBlockFile->writeBlock(*page);
    }
    page->setId(pageId);
    try {
        m_pBlockFile->loadBlock(*page);
    } catch (...) {
        // A page that failed to read must not pass for the page of id.
        page->discard();
        // The page stays in the bucket without an id, where a later miss can reuse it.
        throw;
    }
    return page;
}

CacheBlock* BlockFileCache::newBlock()
{
    const auto guard = m_mutex.scopedLock();
    const BlockFile::Run run = m_pBlockFile->allocate(m_blocksPerPage);
    if (run.first == BlockFile::noBlock)
        return nullptr;
    return getBlock(run.first);
}

void BlockFileCache::freeBlock(std::uint32_t id)
{
    const auto guard = m_mutex.scopedLock();
    // Unbinding comes first, so that a later allocation of the same id cannot hit the old bytes.
    for (CacheBlock* page : m_buckets[bucketOf(id)])
        if (page->getId() == static_cast<std::int32_t>(id))
            page->discard();
    m_pBlockFile->free(id, m_blocksPerPage);
}

bool BlockFileCache::flush()
{
    const auto guard = m_mutex.scopedLock();
    if (!m_pBlockFile->isOpen())
        return false;
    // This hands pages to the block file but calls neither its flush nor its sync.
    for (const Bucket& bucket : m_buckets)
        for (CacheBlock* page : bucket)
            if (page->isDirty() && !m_pBlockFile->writeBlock(*page))
                return false;
    return true;
}

std::vector<const CacheBlock*> BlockFileCache::bucketPages(std::uint32_t bucket) const
{
    const auto guard = m_mutex.scopedLock();
    // A copy of the list, whose pages are not pinned; a bucket index out of range throws
    // std::out_of_range.
    return {m_buckets.at(bucket).begin(), m_buckets.at(bucket).end()};
}

} // namespace System::Io
