#pragma once

// A lock of the host with a condition to wait on: where a thread sleeps
// while another thread holds a lock that is kept outside the host.

#include <pthread.h>

namespace Platform {

class WaitingLock {
public:
    // Throws std::system_error when the host cannot create the lock.
    WaitingLock();
    // REQUIRES: no thread holds or waits for the lock.
    ~WaitingLock();
    WaitingLock(const WaitingLock&) = delete;
    WaitingLock& operator=(const WaitingLock&) = delete;

    // Blocks while another thread holds the lock. Not re-entrant.
    void lock() noexcept;
    // REQUIRES: the calling thread holds the lock.
    void unlock() noexcept;

    // Releases the lock, sleeps until woken (or spuriously) and takes it
    // again. REQUIRES: the calling thread holds the lock.
    void wait() noexcept;
    // Wakes one thread sleeping in wait, if any.
    void wakeOne() noexcept;

private:
    pthread_mutex_t m_mutex;     // the host lock
    pthread_cond_t m_condition;  // where waiting threads sleep
};

} // namespace Platform
