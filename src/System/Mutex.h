#pragma once

// The system's one lock: recursive, embedded in the object whose state it
// guards, taken for one operation at a time through its scope guard:
//
//     const auto guard = m_mutex.scopedLock();
//
// unlocks on every exit from the scope, also when an exception passes.

#include "Lang/ScopeGuard.h"

namespace Platform {
class RecursiveLock;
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
    void lock() noexcept;
    // REQUIRES: the calling thread holds the mutex.
    void unlock() noexcept;

    // Locks and returns the guard that unlocks when it leaves its scope.
    [[nodiscard]] Lang::ScopeGuard<Mutex> scopedLock() noexcept
    {
        lock();
        return Lang::ScopeGuard<Mutex>(*this, &Mutex::unlock);
    }

private:
    Platform::RecursiveLock* m_section; // owned; null after destruction
};

} // namespace System
