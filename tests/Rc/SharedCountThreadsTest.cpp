// Threads that share one counted block or object copy and drop their
// references side by side, and the last release, in whichever thread, ends
// it once. Built with ThreadSanitizer these show whether a release reads
// the block after giving up its reference, when another thread may already
// have destroyed it.

#include "Bit/Buffer.h"
#include "Bit/SharedBuffer.h"
#include "Lang/TypeName.h"
#include "Rc/Heap.h"
#include "Rc/IRefCount.h"
#include "Rc/Pointer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int threadCount = 4;
constexpr int rounds = 20;
constexpr int copiesPerThread = 2000;

// Each thread takes a copy of what original holds, copies and drops it
// again and again, and drops its copy last; original is dropped while the
// threads run, so that the last release is one of theirs.
template <class Held>
void shareAmongThreads(Held original)
{
    std::atomic<int> started{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([&started, mine = original]() mutable {
            started.fetch_add(1);
            for (int k = 0; k < copiesPerThread; ++k) {
                Held copy = mine;
                Held again(std::move(copy));
            }
            mine = Held();
        });
    while (started.load() < threadCount)
        std::this_thread::yield();
    original = Held();
    for (std::thread& thread : threads)
        thread.join();
}

// Counts the releases that leave no reference.
struct LastReleases {
    std::atomic<int> count{0};
    void heard(const void*, std::int32_t left)
    {
        if (left == 0)
            count.fetch_add(1);
    }
};

TEST(SharedCountThreads, BufferViewsOfOneBlockEndItOnce)
{
    std::uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int round = 0; round < rounds; ++round)
        shareAmongThreads(Bit::Buffer::fromBits(bytes, 64, 0));
    // A monitor hears every release, the last one once.
    for (int round = 0; round < rounds; ++round) {
        LastReleases last;
        Rc::Pointer<Bit::SharedBuffer> block = Bit::SharedBuffer::create(bytes, 0, 64, false);
        block->setReleaseMonitor(Rc::ReleaseMonitor::of<&LastReleases::heard>(last));
        shareAmongThreads(Bit::Buffer(std::move(block)));
        EXPECT_EQ(last.count.load(), 1);
    }
}

class Counted : public Rc::IRefCount {
public:
    explicit Counted(std::atomic<int>& destroyed) : m_destroyed(destroyed) {}
    ~Counted() { m_destroyed.fetch_add(1); }

private:
    std::atomic<int>& m_destroyed; // counts destructions
};

LANG_TYPE_NAME(Counted, "class Counted")

TEST(SharedCountThreads, PointersToOneObjectDestroyItOnce)
{
    for (const bool monitored : {false, true}) {
        for (int round = 0; round < rounds; ++round) {
            std::atomic<int> destroyed{0};
            LastReleases last;
            Rc::Pointer<Counted> object = Rc::Heap<Counted>::create(destroyed);
            if (monitored)
                object->setReleaseMonitor(Rc::ReleaseMonitor::of<&LastReleases::heard>(last));
            shareAmongThreads(std::move(object));
            EXPECT_EQ(destroyed.load(), 1);
            EXPECT_EQ(last.count.load(), monitored ? 1 : 0);
        }
    }
}

} // namespace
