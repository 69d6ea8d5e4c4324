#include "Platform/WaitingLock.h"

#include <cassert>
#include <system_error>

namespace Platform {

WaitingLock::WaitingLock()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
#ifndef NDEBUG
    // A debug build holds callers to the contract: the host then refuses an
    // unlock or a wait by a thread that does not hold the lock.
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ERRORCHECK);
#endif
    int result = pthread_mutex_init(&m_mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    if (result != 0)
        throw std::system_error(result, std::generic_category(), "waiting lock");
    result = pthread_cond_init(&m_condition, nullptr);
    if (result != 0) {
        pthread_mutex_destroy(&m_mutex);
        throw std::system_error(result, std::generic_category(), "waiting lock");
    }
}

WaitingLock::~WaitingLock()
{
    [[maybe_unused]] const int condition = pthread_cond_destroy(&m_condition);
    [[maybe_unused]] const int mutex = pthread_mutex_destroy(&m_mutex);
    assert(condition == 0 && mutex == 0);
}

void WaitingLock::lock() noexcept
{
    pthread_mutex_lock(&m_mutex);
}

void WaitingLock::unlock() noexcept
{
    [[maybe_unused]] const int result = pthread_mutex_unlock(&m_mutex);
    assert(result == 0);
}

void WaitingLock::wait() noexcept
{
    [[maybe_unused]] const int result = pthread_cond_wait(&m_condition, &m_mutex);
    assert(result == 0);
}

void WaitingLock::wakeOne() noexcept
{
    pthread_cond_signal(&m_condition);
}

} // namespace Platform
