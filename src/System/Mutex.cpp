#include "System/Mutex.h"

#include "Platform/RecursiveLock.h"

namespace System {

Mutex::Mutex() : m_section(new Platform::RecursiveLock) {}

Mutex::~Mutex()
{
    delete m_section;
    m_section = nullptr;
}

void Mutex::lock() noexcept
{
    m_section->lock();
}

void Mutex::unlock() noexcept
{
    m_section->unlock();
}

} // namespace System
