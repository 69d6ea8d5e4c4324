#pragma once

// A recursive mutual-exclusion lock of the host: the thread that holds it may
// take it again, and it is free for other threads when that thread's locks and
// unlocks balance.

#include <pthread.h>

namespace Platform {

class RecursiveLock {
public:
    // Throws std::system_error when the host cannot create the lock.
    RecursiveLock();
    // REQUIRES: no thread holds the lock.
    ~RecursiveLock();
    RecursiveLock(const RecursiveLock&) = delete;
    RecursiveLock& operator=(const RecursiveLock&) = delete;

    // Blocks while another thread holds the lock.
    void lock() noexcept;
    // REQUIRES: the calling thread holds the lock.
    void unlock() noexcept;

private:
    pthread_mutex_t m_mutex; // of the recursive kind
};

} // namespace Platform
