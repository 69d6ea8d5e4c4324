/*
 * Drives a page cache over a real file in a scratch directory, and checks both the order of pages
 * in a bucket and the bytes that reach the disk. getBlock() looks in the bucket its id falls into;
 * a miss adds a page or rebinds an unpinned one, writing its changes back first. A Handle pins its
 * page, and ptr() marks a bound page dirty, which flush(), reuse and destruction act on. The raw
 * pointers from getBlock() hold no pin, so a test that needs a page to stay bound keeps a Handle.
 */
#include "System/Io/BlockFileCache.h"

#include "Lang/Exception.h"
#include "Lang/NullPointerException.h"
#include "Rc/Heap.h"
#include "System/Io/BlockFile.h"
#include "System/Io/CacheBlock.h"
#include "System/Io/CacheBlockPtr.h"

#include "Support/ScratchDirectory.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using System::Io::BlockFile;
using System::Io::BlockFileCache;
using System::Io::CacheBlock;
using Testing::thrown;
using Thrown = Testing::Thrown;

// A page viewed as plain bytes.
struct ConstBytes {
    ConstBytes(const unsigned char* bytes, std::uint32_t size) : data(bytes), length(size) {}
    const unsigned char* data; // null for a page without id
    std::uint32_t length;      // bytes of the page
};
// The writable view of a page; ConstView names the read-only view that goes with it.
struct Bytes {
    using ConstView = ConstBytes;
    Bytes(unsigned char* bytes, std::uint32_t size) : data(bytes), length(size) {}
    unsigned char* data;  // null for a page without id
    std::uint32_t length; // bytes of the page
};
// This text shows up inside the handle's own type name, which AHandleWithoutAPageThrows compares.
LANG_TYPE_NAME(Bytes, "struct Bytes")

using Handle = System::Io::CacheBlockPtr<Bytes>;

// Sets up a cache of 512-byte pages in 8 buckets over a file with blocks 0 to 63 allocated.
// Nothing is on disk at that point, as allocation does not write.
class BlockFileCacheTest : public ::testing::Test {
protected:
    BlockFileCacheTest()
        : file(Rc::Heap<BlockFile>::create(System::Path(dir.file("a.db")), 2, 3, 0)),
          cache(std::make_unique<BlockFileCache>(512, 8, file))
    {
        file->allocate(64);
    }

    // The ids of a bucket's pages, front to back.
    std::vector<std::int32_t> ids(std::uint32_t bucket) const
    {
        std::vector<std::int32_t> result;
        for (const CacheBlock* page : cache->bucketPages(bucket))
            result.push_back(page->getId());
        return result;
    }

    // The first byte of block id in the file on disk.
    unsigned char onDisk(std::uint32_t id)
    {
        // Flushes the file but not the cache, so changes still held in cached pages stay invisible
        // here. For a block past the end of the file, get fails and leaves byte at 0.
        file->flush();
        std::ifstream in(dir.file("a.db"), std::ios::binary);
        in.seekg(static_cast<std::streamoff>(id) * 512);
        char byte = 0;
        in.get(byte);
        return static_cast<unsigned char>(byte);
    }

    static void fill(const Handle& handle, unsigned char value)
    {
        // Going through ptr() is what marks the page dirty; each later write-back depends on it.
        const Bytes bytes = handle.ptr();
        std::memset(bytes.data, value, bytes.length);
    }

    // The order of these members matters. The file is opened inside dir and the cache is built
    // over file; destruction runs backwards, so the cache can write back while the file and its
    // directory still exist.
    Testing::ScratchDirectory dir;
    Rc::Pointer<BlockFile> file;
    std::unique_ptr<BlockFileCache> cache; // 1-block pages: ids 0, 8, 16, ... share bucket 0
};

TEST_F(BlockFileCacheTest, PagesFallIntoBucketsByPageNumber)
{
    struct Case {
        std::uint32_t pageBytes;
        std::uint32_t blocksPerPage;
    };
    // The page length is rounded up to whole 512-byte blocks: 4000 bytes need 8 blocks, 728 need
    // 2, and a single byte still takes 1.
    for (const Case c : {Case{4096, 8}, Case{4000, 8}, Case{728, 2}, Case{512, 1}, Case{1, 1}}) {
        const BlockFileCache sized(c.pageBytes, 8, file);
        EXPECT_EQ(sized.getBlocksPerPage(), c.blocksPerPage) << c.pageBytes;
    }
    const BlockFileCache pages(4096, 8, file);
    // The id is divided by the 8 blocks of a page, then reduced to the 8 buckets: 66 / 8 is page
    // 8, which wraps to bucket 0, and 63 / 8 is page 7.
    EXPECT_EQ(pages.bucketOf(2), 0u);
    EXPECT_EQ(pages.bucketOf(10), 1u);
    EXPECT_EQ(pages.bucketOf(66), 0u);
    EXPECT_EQ(pages.bucketOf(63), 7u);
}

TEST_F(BlockFileCacheTest, RefusesParametersThatBreakTheBucketIndex)
{
    for (const std::uint32_t buckets : {0u, 3u, 6u, 12u})
        EXPECT_EQ(thrown<Lang::Exception>([&] { BlockFileCache(512, buckets, file); }).first,
                  "Cache bucket count must be a power of two")
            << buckets;
    EXPECT_EQ(thrown<Lang::Exception>([&] { BlockFileCache(0, 8, file); }).first, "Cache page length must not be 0");
    // A page of 4 GiB would wrap its 32-bit length.
    EXPECT_EQ(thrown<Lang::Exception>([&] { BlockFileCache(0xFFFFFE01, 8, file); }).first,
              "Cache page length 4294966785 is too large");
    // This length is exactly 8388607 blocks of 512 bytes. One byte more rounds up to 2^32, which
    // is the case refused above.
    EXPECT_EQ(BlockFileCache(0xFFFFFE00, 8, file).getBlocksPerPage(), 8388607u);
    EXPECT_EQ(BlockFileCache(512, 1, file).getBucketCount(), 1u);
}

TEST_F(BlockFileCacheTest, AHitMovesOnlyThatPageToTheFront)
{
    // Each miss puts its page at the front, so loading 16, 8, 0 leaves the bucket as 0, 8, 16.
    Handle c(cache->getBlock(16));
    Handle b(cache->getBlock(8));
    Handle a(cache->getBlock(0));
    EXPECT_EQ(ids(0), (std::vector<std::int32_t>{0, 8, 16}));
    fill(c, 0x42);
    CacheBlock* page = c.get();
    EXPECT_EQ(cache->getBlock(16), page);
    // The page that was hit trades places with the front page, and those between stay put: 0, 8,
    // 16 becomes 16, 8, 0.
    EXPECT_EQ(ids(0), (std::vector<std::int32_t>{16, 8, 0}));
    // The unsaved change survives because a hit does not load the page from the file again.
    EXPECT_TRUE(page->isDirty());
    EXPECT_EQ(c.constPtr().data[0], 0x42);
}

TEST_F(BlockFileCacheTest, AMissAddsAPageUntilTheBucketHoldsTwo)
{
    CacheBlock* first = cache->getBlock(0);
    // Page 0 is unpinned and could be reused, but the bucket holds just one page, so a second is
    // added.
    CacheBlock* second = cache->getBlock(8);
    EXPECT_NE(first, second);
    EXPECT_EQ(ids(0), (std::vector<std::int32_t>{8, 0}));
    // Both unpinned: the page nearest the back is reused.
    EXPECT_EQ(cache->getBlock(16), first);
    EXPECT_EQ(ids(0), (std::vector<std::int32_t>{16, 8}));
}

TEST_F(BlockFileCacheTest, AMissAddsAPageWhileEveryPageIsPinned)
{
    std::vector<Handle> pinned;
    // Ids in steps of 8 all land in bucket 0, and the pins make it grow beyond two pages.
    for (std::uint32_t id = 0; id < 40; id += 8)
        pinned.emplace_back(cache->getBlock(id));
    EXPECT_EQ(ids(0), (std::vector<std::int32_t>{32, 24, 16, 8, 0}));
    // With one page unpinned, that page is the one reused, written back first.
    fill(pinned[2], 0x99);
    // The object is remembered before the handle lets go of it, to compare it with the page handed
    // out next.
    CacheBlock* unpinned = pinned[2].get();
    pinned[2].reset();
    EXPECT_EQ(cache->getBlock(48), unpinned);
    // The reused page, third in the bucket, trades places with 32 at the front; the other pages
    // keep their positions.
    EXPECT_EQ(ids(0), (std::vector<std::int32_t>{48, 24, 32, 8, 0}));
    EXPECT_EQ(onDisk(16), 0x99);
    EXPECT_EQ(onDisk(48), 0x00);
}

TEST_F(BlockFileCacheTest, AMissReusesTheBackPageAfterWritingItBack)
{
    {
        // The inner scope ends the pins while the pages stay in the bucket, two of them dirty.
        Handle c(cache->getBlock(16));
        Handle b(cache->getBlock(8));
        Handle a(cache->getBlock(0));
        fill(c, 0x0C);
        fill(a, 0x0A);
    }
    ASSERT_EQ(ids(0), (std::vector<std::int32_t>{0, 8, 16}));
    const CacheBlock* back = cache->bucketPages(0).back();
    EXPECT_EQ(onDisk(16), 0x00); // nothing written yet
    // Page 16 sits at the back, so its object is written out and bound to 24. It then trades
    // places with page 0 at the front.
    EXPECT_EQ(cache->getBlock(24), back);
    EXPECT_EQ(ids(0), (std::vector<std::int32_t>{24, 8, 0}));
    EXPECT_EQ(onDisk(16), 0x0C);
    EXPECT_EQ(onDisk(0), 0x00); // still only in the cache
    // A page read back from the file holds what was written.
    EXPECT_EQ(Handle(cache->getBlock(16)).constPtr().data[511], 0x0C);
}

TEST_F(BlockFileCacheTest, ARefusedWriteBackLeavesThePageDirty)
{
    {
        // Page 8 is loaded after page 0, which leaves dirty page 0 at the back as the one to
        // reuse.
        Handle a(cache->getBlock(0));
        cache->getBlock(8);
        fill(a, 0x01);
    }
    file->close();
    // The closed file cannot take the changes of page 0, so binding the page to 16 throws instead
    // of dropping them.
    EXPECT_EQ(thrown<Lang::Exception>([&] { cache->getBlock(16); }),
              Thrown("setId() failed for dirty block", "System::Io::CacheBlock::setId"));
    // Page 0 is still dirty after the throw, and flush() reports that it could not be written.
    EXPECT_FALSE(cache->flush());
}

TEST_F(BlockFileCacheTest, FlushWritesEveryDirtyPageAlsoWhenUnchanged)
{
    {
        Handle a(cache->getBlock(1));
        Handle b(cache->getBlock(9));
        fill(a, 0x11);
        fill(b, 0x22);
    }
    ASSERT_TRUE(cache->flush());
    EXPECT_EQ(onDisk(1), 0x11);
    EXPECT_EQ(onDisk(9), 0x22);
    // Taking ptr without changing anything still writes the page again.
    {
        std::fstream out(dir.file("a.db"), std::ios::binary | std::ios::in | std::ios::out);
        // Offset 512 is the first byte of block 1. Changing it behind the cache's back shows
        // whether a later flush writes the page again.
        out.seekp(512);
        out.put('\x7F');
    }
    EXPECT_EQ(onDisk(1), 0x7F);
    ASSERT_TRUE(cache->flush()); // clean pages are not written
    EXPECT_EQ(onDisk(1), 0x7F);
    // The page is still cached with 0x11, and the call to ptr() alone makes it dirty.
    Handle(cache->getBlock(1)).ptr();
    ASSERT_TRUE(cache->flush());
    EXPECT_EQ(onDisk(1), 0x11);
}

TEST_F(BlockFileCacheTest, PagesPastTheEndAreRefusedBeforeAnythingChanges)
{
    // 64 is the first id past the allocated blocks. The largest value guards against an end
    // computed in 32 bits that wraps around to a small number.
    for (const std::uint32_t id : {64u, 100u, 0xFFFFFFFFu}) {
        EXPECT_EQ(thrown<Lang::Exception>([&] { cache->getBlock(id); }),
                  Thrown("Page " + std::to_string(id) + " lies past the end of the block file",
                         "System::Io::BlockFileCache::getBlock"));
        EXPECT_TRUE(ids(cache->bucketOf(id)).empty());
    }
    // A page must lie whole below the end.
    const BlockFileCache pages(4096, 8, file);
    // Eight blocks from 60 would reach up to 67, but the last allocated block is 63.
    EXPECT_EQ(thrown<Lang::Exception>([&] { const_cast<BlockFileCache&>(pages).getBlock(60); }).first,
              "Page 60 lies past the end of the block file");
}

TEST_F(BlockFileCacheTest, NewBlocksComeFromTheEndUntilRefused)
{
    CacheBlock* page = cache->newBlock();
    ASSERT_NE(page, nullptr);
    // The fixture took ids 0 to 63, so the new page starts at 64.
    EXPECT_EQ(page->getId(), 64);
    EXPECT_EQ(file->getNextBlockId(), 65u);
    EXPECT_EQ(page->constPtr()[0], 0);

    // At the cap the block file refuses, and so does newBlock.
    file->allocate(BlockFile::maxBlockCount - 65);
    // Here a refusal is a null pointer, whereas getBlock() throws, so callers have to test the
    // result.
    EXPECT_EQ(cache->newBlock(), nullptr);
}

TEST_F(BlockFileCacheTest, FreeingAPinnedPageLeavesItsHolderWithoutBytes)
{
    Handle held(cache->newBlock());
    fill(held, 0x55);
    // Read before the free, after which the handle reports -1.
    const std::int32_t id = held.getId();
    cache->freeBlock(static_cast<std::uint32_t>(id));
    EXPECT_EQ(held.getId(), -1);
    EXPECT_EQ(held.ptr().data, nullptr);
    EXPECT_EQ(held.constPtr().data, nullptr);
    // The call to ptr() just above does not mark a page without id as dirty.
    EXPECT_FALSE(held.get()->isDirty());
    // The freed block was the last one allocated, so the end moves back from 65 to 64.
    EXPECT_EQ(file->getNextBlockId(), 64u);
    ASSERT_TRUE(cache->flush());
    EXPECT_EQ(file->getFileBlockCount(), 0u); // the dropped change was never written
    // The page stays in its bucket, unbound, while the run is handed out again.
    EXPECT_NE(cache->newBlock(), held.get());
    // The old object is still pinned and cannot be rebound, so id 64 now belongs to a second page
    // in front of it.
    EXPECT_EQ(ids(cache->bucketOf(64)), (std::vector<std::int32_t>{64, -1}));
}

TEST_F(BlockFileCacheTest, DestructionWritesBackAndOrphansPinnedPages)
{
    Handle survivor(cache->getBlock(3));
    fill(survivor, 0x33);
    {
        Handle gone(cache->getBlock(11));
        fill(gone, 0x44);
    }
    cache.reset();
    EXPECT_EQ(onDisk(3), 0x33);
    EXPECT_EQ(onDisk(11), 0x44);
    // The pin keeps the page alive after its cache is gone.
    EXPECT_TRUE(survivor.get()->isOrphaned());
    // An orphan's changes are never written; its last unlock destroys it.
    fill(survivor, 0x66);
    // The copy adds a second pin, so resetting survivor does not yet destroy the page and its
    // bytes can still be read.
    Handle copy = survivor;
    survivor.reset();
    EXPECT_EQ(copy.constPtr().data[0], 0x66);
    copy.reset();
    EXPECT_EQ(onDisk(3), 0x33);
}

TEST_F(BlockFileCacheTest, DestructionOverAClosedFileStillOrphansPinnedPages)
{
    Handle survivor(cache->getBlock(3));
    fill(survivor, 0x33);
    cache->getBlock(4);
    file->close();
    // The change to page 3 cannot be written to the closed file. The destructor must still go on
    // to orphan the page, as survivor goes on using it.
    cache.reset();
    EXPECT_TRUE(survivor.get()->isOrphaned());
}

TEST_F(BlockFileCacheTest, TheDefaultBlockFileIsTemporary)
{
    BlockFileCache own(4096, 8);
    // The empty file name is how a temporary block file shows itself.
    EXPECT_TRUE(own.getBlockFile()->getFileName().str().empty());
    Handle page(own.newBlock());
    EXPECT_EQ(page.getId(), 0);
    fill(page, 0x10);
    EXPECT_TRUE(own.flush());
}

TEST_F(BlockFileCacheTest, AHandlePinsItsPageWhileItExists)
{
    // A raw pointer does not count as a lock, so the count starts at 0 and goes up with the
    // handles below.
    CacheBlock* page = cache->getBlock(5);
    {
        Handle a(page);
        EXPECT_EQ(page->lockCount(), 1);
        Handle b = a;
        EXPECT_EQ(page->lockCount(), 2);
        b = b; // its own page: the pin stays
        EXPECT_EQ(page->lockCount(), 2);
        // The assignment releases the pin a held on page 5 before it takes over page 6, so b is
        // left as its one holder.
        a = Handle(cache->getBlock(6));
        EXPECT_EQ(page->lockCount(), 1);
        // A move hands the pin over, so the count does not change.
        Handle moved = std::move(b);
        EXPECT_EQ(page->lockCount(), 1);
        EXPECT_EQ(moved.getId(), 5);
        moved.reset();
        EXPECT_EQ(page->lockCount(), 0);
        // After reset() the handle answers -1 for its id; it is ptr() and constPtr() that throw
        // without a page.
        EXPECT_EQ(moved.getId(), -1);
    }
    // constPtr leaves the dirty mark alone, ptr sets it.
    Handle h(page);
    h.constPtr();
    EXPECT_FALSE(page->isDirty());
    h.ptr();
    EXPECT_TRUE(page->isDirty());
}

TEST_F(BlockFileCacheTest, AHandleWithoutAPageThrows)
{
    const Handle empty;
    // Both calls give the same message, and the second part of Thrown tells which of them threw.
    const std::string pointer = "NULL class System::Io::CacheBlock * pointer";
    EXPECT_EQ(thrown<Lang::NullPointerException>([&] { empty.ptr(); }),
              Thrown(pointer, "System::Io::CacheBlockPtr<struct Bytes>::ptr"));
    EXPECT_EQ(thrown<Lang::NullPointerException>([&] { empty.constPtr(); }),
              Thrown(pointer, "System::Io::CacheBlockPtr<struct Bytes>::constPtr"));
}

TEST_F(BlockFileCacheTest, TypeName)
{
    EXPECT_EQ(Lang::typeName<BlockFileCache>(), "class System::Io::BlockFileCache");
}

} // namespace
