#include "Platform/WaitingLock.h"

#include <system_error>

namespace Platform {

WaitingLock::WaitingLock()
{
    int result = pthread_mutex_init(&m_mutex, nullptr);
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
    pthread_cond_destroy(&m_condition);
    pthread_mutex_destroy(&m_mutex);
}

void WaitingLock::lock() noexcept
{
    pthread_mutex_lock(&m_mutex);
}

void WaitingLock::unlock() noexcept
{
    pthread_mutex_unlock(&m_mutex);
}

void WaitingLock::wait() noexcept
{
    pthread_cond_wait(&m_condition, &m_mutex);
}

void WaitingLock::wakeOne() noexcept
{
    pthread_cond_signal(&m_condition);
}

} // namespace Platform
