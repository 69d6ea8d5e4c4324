/*
 * Checks a mutex that its holding thread may lock again, and the guard made by scopedLock(). One
 * helper starts a second thread to find out whether the mutex is free, and the tests use it after
 * nested locks, returns and exceptions. The last test lets several threads update a plain counter,
 * where a lock given up too early would lose counts.
 */
#include "System/Mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Whether another thread gets the mutex within a short wait.
bool otherThreadAcquires(System::Mutex& mutex, std::chrono::milliseconds wait)
{
    std::atomic<bool> acquired{false};
    std::thread other([&] {
        const auto guard = mutex.scopedLock();
        acquired = true;
    });
    const auto until = std::chrono::steady_clock::now() + wait;
    while (!acquired && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Fixed before the unlock below, because the other thread then gets the mutex and sets
    // acquired after all.
    const bool result = acquired;
    // On this path the caller must hold the mutex exactly once: a single unlock() has to free it,
    // or join() would wait for ever. Locking again gives the caller back what it held.
    if (!result) {
        // Let the other thread finish so it can be joined.
        mutex.unlock();
        other.join();
        mutex.lock();
    } else {
        other.join();
    }
    return result;
}

} // namespace

TEST(Mutex, SameThreadReentersAndOthersWaitForTheLastUnlock)
{
    System::Mutex mutex;
    mutex.lock();
    mutex.lock();
    mutex.unlock();
    // Two locks and one unlock leave the mutex held, so the full 50 ms pass. The 10 seconds
    // further down are only an upper limit.
    EXPECT_FALSE(otherThreadAcquires(mutex, std::chrono::milliseconds(50)));
    mutex.unlock();
    EXPECT_TRUE(otherThreadAcquires(mutex, std::chrono::seconds(10)));
}

TEST(Mutex, GuardUnlocksOnReturnAndOnException)
{
    System::Mutex mutex;
    const auto guarded = [&](bool fail) {
        const auto guard = mutex.scopedLock();
        {
            // The inner guard ends first and may take back only its own lock; the outer one still
            // holds.
            const auto inner = mutex.scopedLock();
        }
        if (fail)
            throw std::runtime_error("inside");
        return 1;
    };
    EXPECT_EQ(guarded(false), 1);
    EXPECT_TRUE(otherThreadAcquires(mutex, std::chrono::seconds(10)));
    EXPECT_THROW(guarded(true), std::runtime_error);
    EXPECT_TRUE(otherThreadAcquires(mutex, std::chrono::seconds(10)));
}

TEST(Mutex, ContendingThreadsEachMakeTheirOperationWhole)
{
    // Each thread's nested locks must exclude the others for the whole
    // operation: the counter is read, held and written back under them.
    System::Mutex mutex;
    long counter = 0;
    constexpr int threads = 4;
    constexpr int rounds = 20000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < rounds; ++i) {
                const auto outer = mutex.scopedLock();
                // The old value is kept across the inner lock. If releasing that lock freed the
                // mutex, another thread could count in between and the write below would undo it.
                const long seen = counter;
                {
                    const auto inner = mutex.scopedLock();
                    // Offers the processor to the others in the middle of the operation, which
                    // makes a broken lock far more likely to show.
                    if (i % 64 == 0)
                        std::this_thread::yield();
                }
                counter = seen + 1;
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(counter, long{threads} * rounds);
}
