/*
 * Wraps a pthread mutex whose recursive kind is set through an attribute object needed only during
 * construction.
 */
#include "Platform/RecursiveLock.h"

#include <system_error>

namespace Platform {

RecursiveLock::RecursiveLock()
{
    pthread_mutexattr_t attributes;
    int result = pthread_mutexattr_init(&attributes);
    if (result == 0) {
        result = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
        if (result == 0)
            result = pthread_mutex_init(&m_mutex, &attributes);
        // Reached whether or not the steps before succeeded; result keeps their error, because
        // pthread calls return it instead of setting errno.
        pthread_mutexattr_destroy(&attributes);
    }
    if (result != 0)
        throw std::system_error(result, std::generic_category(), "recursive lock");
}

RecursiveLock::~RecursiveLock()
{
    pthread_mutex_destroy(&m_mutex);
}

void RecursiveLock::lock() noexcept
{
    pthread_mutex_lock(&m_mutex);
}

void RecursiveLock::unlock() noexcept
{
    pthread_mutex_unlock(&m_mutex);
}

} // namespace Platform
