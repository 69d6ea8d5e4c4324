#pragma once

// The system's one lock: recursive, embedded in the object whose state it
// guards, taken for one operation at a time through its scope guard:
//
//     const auto guard = m_mutex.scopedLock();
//
// unlocks on every exit from the scope, also when an exception passes.
//
// The system runs on one thread, so the lock is almost never contended: an
// owner and a count beside the host lock take and give it inline, without a
// call into the host. The host lock is used only while another thread holds
// the mutex, to sleep until it is free.

#include "Lang/ScopeGuard.h"

#include <atomic>
#include <cstdint>

namespace Platform {
class WaitingLock;
}

namespace System {

class Mutex {
public:
    // Unlocked after construction. Throws std::system_error when the host
    // cannot create its lock.
    Mutex();
    // REQUIRES: no thread holds the mutex.
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Blocks while another thread holds the mutex; returns at once when the
    // calling thread holds it already. Each lock needs one unlock.
    void lock() noexcept
    {
        const void* self = currentThread();
        if (m_owner.load(std::memory_order_relaxed) == self) {
            ++m_count;
            return;
        }
        const void* none = nullptr;
        if (!m_owner.compare_exchange_strong(none, self, std::memory_order_seq_cst, std::memory_order_relaxed))
            waitForOwner(self);
        m_count = 1;
    }

    // REQUIRES: the calling thread holds the mutex.
    void unlock() noexcept
    {
        if (--m_count != 0)
            return;
        // Paired with the waiter's count before its take: either the waiter
        // sees the mutex free, or this sees the waiter and wakes it.
        m_owner.store(nullptr, std::memory_order_seq_cst);
        if (m_waiters.load(std::memory_order_seq_cst) != 0)
            wakeWaiter();
    }

    // Locks and returns the guard that unlocks when it leaves its scope.
    [[nodiscard]] Lang::ScopeGuard<Mutex> scopedLock() noexcept
    {
        lock();
        return Lang::ScopeGuard<Mutex>(*this, &Mutex::unlock);
    }

private:
    // A token of the calling thread: the address of a variable of its own.
    static const void* currentThread() noexcept
    {
        static constinit thread_local char token = 0;
        return &token;
    }

    // Sleeps on the host lock until the mutex is free, then takes it.
    void waitForOwner(const void* self) noexcept;
    // Wakes one thread sleeping in waitForOwner.
    void wakeWaiter() noexcept;

    std::atomic<const void*> m_owner{nullptr}; // the holding thread's token; null while free
    std::uint32_t m_count = 0;                 // the holder's locks; changed by the holder only
    std::atomic<std::uint32_t> m_waiters{0};   // threads in waitForOwner
    Platform::WaitingLock* m_section;          // owned; null after destruction
};

} // namespace System
