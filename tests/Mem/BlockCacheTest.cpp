#include "Mem/BlockCache.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct Small {};

// A block given back is the next one of its size on the same thread; a block
// of another size, or given back on another thread, is not.
TEST(BlockCache, ABlockGivenBackServesTheNextOfItsSizeOnItsThread)
{
    using Cache = Mem::BlockCache<Small, 2>;
    void* const first = Cache::allocate(48);
    Cache::release(first, 48);
    void* const again = Cache::allocate(48);
    EXPECT_EQ(again == first, Cache::keeps);
    void* const other = Cache::allocate(96);
    Cache::release(other, 96);
    Cache::release(again, 48);

    void* elsewhere = nullptr;
    std::thread([&] { elsewhere = Cache::allocate(48); Cache::release(elsewhere, 48); }).join();
    void* const mine = Cache::allocate(48);
    EXPECT_EQ(mine == first, Cache::keeps);
    // Past capacity blocks go to the heap.
    void* const more[3] = {Cache::allocate(48), Cache::allocate(48), Cache::allocate(48)};
    Cache::release(mine, 48);
    for (void* block : more)
        Cache::release(block, 48);
}

} // namespace
