#include "System/Mutex.h"

#include "Platform/WaitingLock.h"

#include <cassert>

namespace System {

Mutex::Mutex() : m_section(new Platform::WaitingLock) {}

Mutex::~Mutex()
{
    assert(m_owner.load(std::memory_order_relaxed) == nullptr);
    delete m_section;
    m_section = nullptr;
}

void Mutex::waitForOwner(const void* self) noexcept
{
    m_section->lock();
    m_waiters.fetch_add(1, std::memory_order_seq_cst);
    for (;;) {
        const void* none = nullptr;
        if (m_owner.compare_exchange_strong(none, self, std::memory_order_seq_cst, std::memory_order_relaxed))
            break;
        // The holder's unlock takes the host lock to wake this thread, so
        // it cannot slip in between the failed take and the sleep.
        m_section->wait();
    }
    m_waiters.fetch_sub(1, std::memory_order_seq_cst);
    m_section->unlock();
}

void Mutex::wakeWaiter() noexcept
{
    m_section->lock();
    m_section->wakeOne();
    m_section->unlock();
}

} // namespace System
