/*
 * Exercises a page buffer that is bound to a block number, marked dirty when its writable pointer
 * is handed out, and pinned by a lock count. The cases take a page through being unbound, bound
 * and zeroed, dirty, pinned, read from a file, discarded and orphaned. Refusals are compared as a
 * message together with the throwing function, so both texts are fixed here. Threaded cases check
 * that the count stays exact and that an orphaned page goes with its last unpin.
 */
#include "System/Io/CacheBlock.h"

#include "Lang/Exception.h"
#include "Rc/Heap.h"
#include "System/Io/File.h"

#include "Support/ScratchDirectory.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using System::Io::CacheBlock;
using Testing::thrown;
using Thrown = Testing::Thrown;

// Builds the location half of a Thrown, the qualified name of the method that must have thrown.
std::string member(const char* name)
{
    return std::string("System::Io::CacheBlock::") + name;
}

TEST(CacheBlock, APageWithoutIdHasNoBytes)
{
    CacheBlock page(512, 8);
    EXPECT_EQ(page.getId(), -1);
    // The size is the product of the constructor arguments, 512 * 8 = 4096, and is known before an
    // id is set.
    EXPECT_EQ(page.size(), 4096u);
    EXPECT_EQ(page.ptr(), nullptr);
    EXPECT_EQ(page.constPtr(), nullptr);
    // The ptr() call above marked nothing dirty, because without an id there are no bytes to hand
    // out.
    EXPECT_FALSE(page.isDirty());
    EXPECT_EQ(page.lock(), 1);
    EXPECT_EQ(page.lock(), 2);
    EXPECT_EQ(page.unlock(), 1);
    EXPECT_EQ(page.unlock(), 0);
}

TEST(CacheBlock, BindingToANewIdZeroesThePage)
{
    CacheBlock page(512, 2);
    page.setId(4);
    ASSERT_NE(page.constPtr(), nullptr);
    EXPECT_FALSE(page.isDirty()); // constPtr leaves the mark
    for (std::uint32_t at = 0; at < page.size(); ++at)
        ASSERT_EQ(page.constPtr()[at], 0) << at;
    std::memset(page.ptr(), 0xEE, page.size());
    EXPECT_TRUE(page.isDirty());
    page.setId(4); // the same id changes nothing, dirty or not
    EXPECT_EQ(page.constPtr()[7], 0xEE);
    // Without this the next setId() would throw, since a dirty page refuses a new id.
    page.markClean();
    page.setId(5);
    EXPECT_EQ(page.constPtr()[7], 0);
    EXPECT_EQ(page.constPtr()[1023], 0);
}

TEST(CacheBlock, SetIdRefusesLockedThenDirtyPages)
{
    CacheBlock page(512, 1);
    page.setId(1);
    // Called only for its side effect: handing out the writable pointer marks the page dirty. With
    // the lock below, both refusals apply at once, so the messages show that the lock is tested
    // first.
    page.ptr();
    page.lock();
    page.setId(1); // the same id is no change
    EXPECT_EQ(thrown<Lang::Exception>([&] { page.setId(2); }),
              Thrown("setId() failed for locked block", member("setId")));
    page.unlock();
    EXPECT_EQ(thrown<Lang::Exception>([&] { page.setId(2); }),
              Thrown("setId() failed for dirty block", member("setId")));
    EXPECT_EQ(page.getId(), 1);
}

TEST(CacheBlock, ReadRefusesInOrder)
{
    Testing::ScratchDirectory dir;
    // 700 bytes make one full block of 512 and a tail of 188, so block 0 can be read and block 1
    // cannot.
    dir.write("a.db", std::string(700, '\x61'));
    const auto file = Rc::Heap<System::Io::File>::create();
    file->open(System::Path(dir.file("a.db")), 3, 3, 0);

    CacheBlock page(512, 1);
    // Allocating binds no id, so the read is still refused for the missing id.
    page.allocate();
    EXPECT_EQ(thrown<Lang::Exception>([&] { page.read(file); }),
              Thrown("CacheBlock ID not set before read", member("read")));
    page.setId(0);
    page.ptr();
    // The page is now dirty and locked. read() reports the dirty mark first, the reverse of the
    // order in setId(), and the lock only once the mark is gone.
    page.lock();
    EXPECT_EQ(thrown<Lang::Exception>([&] { page.read(file); }),
              Thrown("Attempting to overwrite a dirty CacheBlock", member("read")));
    page.markClean();
    EXPECT_EQ(thrown<Lang::Exception>([&] { page.read(file); }),
              Thrown("Attempting to overwrite a locked CacheBlock", member("read")));
    page.unlock();
    page.read(file);
    EXPECT_EQ(page.constPtr()[511], 0x61);
    page.setId(1); // only 188 bytes of block 1 are there
    EXPECT_EQ(thrown<Lang::Exception>([&] { page.read(file); }), Thrown("CacheBlock partial read", member("read")));
}

TEST(CacheBlock, DiscardUnbindsAPinnedPage)
{
    CacheBlock page(512, 1);
    page.setId(3);
    page.ptr();
    page.lock();
    // Unlike setId(), discard() accepts a page that is both dirty and pinned. It drops the id and
    // the mark, so ptr() gives null again as for a new page.
    page.discard();
    EXPECT_EQ(page.getId(), -1);
    EXPECT_FALSE(page.isDirty());
    EXPECT_EQ(page.ptr(), nullptr);
    EXPECT_FALSE(page.isDirty());
    page.unlock();
}

// Pins and unpins from several threads at once lose no count.
TEST(CacheBlock, PinsFromManyThreadsBalance)
{
    CacheBlock page(512, 1);
    // This outer pin keeps the count at one or more while the workers run 4 * 20000 pairs, so
    // exactly 1 must be left after the joins.
    page.lock();
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                page.lock();
                page.unlock();
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(page.lockCount(), 1);
    EXPECT_EQ(page.unlock(), 0);
}

// A page orphaned while other threads unpin it is destroyed exactly once, by
// the last unpin, whichever side gets there first; an unpinned page refuses
// to be orphaned and stays its owner's (the sanitizer build sees a page
// leaked or freed twice).
TEST(CacheBlock, OrphaningRacesTheLastUnpinSafely)
{
    for (int round = 0; round < 200; ++round) {
        // The page must come from new, because an orphaned page destroys itself on its last unpin.
        auto* page = new CacheBlock(512, 1);
        constexpr int holders = 3;
        for (int h = 0; h < holders; ++h)
            page->lock();
        // Holds the workers back until all are started, so that their unpins overlap with
        // orphanIfLocked().
        std::atomic<bool> go{false};
        std::vector<std::thread> workers;
        for (int h = 0; h < holders; ++h)
            workers.emplace_back([&] {
                while (!go.load())
                    std::this_thread::yield();
                page->unlock();
            });
        go = true;
        // The pointer is still valid here, as a page cannot destroy itself before it is orphaned.
        // After a true result it may already be gone and must not be touched; after false the
        // caller still owns it.
        const bool orphaned = page->orphanIfLocked();
        for (std::thread& worker : workers)
            worker.join();
        if (!orphaned)
            delete page; // every pin was gone first: the page stayed its owner's
    }
}

TEST(CacheBlock, OrphanedPageKeepsItsCountAndGoesWithTheLastUnpin)
{
    auto* page = new CacheBlock(512, 1);
    EXPECT_FALSE(page->orphanIfLocked());
    EXPECT_FALSE(page->isOrphaned());
    page->lock();
    page->lock();
    EXPECT_TRUE(page->orphanIfLocked());
    // Orphaning a second time is accepted and changes neither the mark nor the count.
    EXPECT_TRUE(page->orphanIfLocked());
    EXPECT_TRUE(page->isOrphaned());
    EXPECT_EQ(page->lockCount(), 2);
    EXPECT_TRUE(page->isLocked());
    EXPECT_EQ(page->unlock(), 1);
    EXPECT_EQ(page->unlock(), 0); // destroys the page
}

TEST(CacheBlock, TypeName)
{
    EXPECT_EQ(Lang::typeName<CacheBlock>(), "class System::Io::CacheBlock");
}

} // namespace
