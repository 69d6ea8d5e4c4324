#pragma once

#include "Lang/TypeName.h"
#include "Rc/IRefCount.h"
#include "Rc/IRefCountEx.h"
#include "Rc/Pointer.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace Rc {

// The heap form of a counted class T: T with the count and the release monitor.
// Created only by create(); destroyed by the release that brings the count to 0.
// When T has the extended interface (Rc::IRefCountEx), create() calls onCreate
// and the final release calls onFinalRelease.
template <class T>
class Heap final : public T {
public:
    // Constructs T from args and returns a pointer holding the one initial
    // reference (count 1). An exception from T's constructor or from onCreate
    // leaves no object behind and reaches the caller.
    template <class... Args>
    static Pointer<T> create(Args&&... args)
    {
        Heap* object = new Heap(std::forward<Args>(args)...);
        if constexpr (extended) {
            try {
                object->onCreate();
            } catch (...) {
                delete object;
                throw;
            }
        }
        return Pointer<T>(object, typename Pointer<T>::Adopt{});
    }

    Heap(const Heap&) = delete;
    Heap& operator=(const Heap&) = delete;

    std::int32_t addRef() override { return m_count.fetch_add(1, std::memory_order_relaxed) + 1; }

    std::int32_t refCount() const override { return m_count.load(std::memory_order_relaxed); }

    std::int32_t release() override;

    void setReleaseMonitor(const ReleaseMonitor& monitor) override { m_monitor = monitor; }

    virtual ~Heap() = default;

private:
    static constexpr bool extended = std::is_base_of_v<IRefCountEx, T>;

    template <class... Args>
    explicit Heap(Args&&... args) : T(std::forward<Args>(args)...)
    {
    }

    std::atomic<std::int32_t> m_count{1}; // references held
    ReleaseMonitor m_monitor;             // hears every release; none by default
};

template <class T>
std::int32_t Heap<T>::release()
{
    // Read before the reference is given up: from then on another holder may
    // destroy the object.
    const ReleaseMonitor monitor = m_monitor;
    const void* const identity = static_cast<const IRefCount*>(this);
    const std::int32_t count = m_count.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (monitor.notify != nullptr)
        monitor.notify(monitor.observer, identity, count);
    if (count != 0)
        return count;
    // Held at 1 so that references taken and dropped by the hook cannot start
    // a second destruction.
    m_count.store(1, std::memory_order_relaxed);
    if constexpr (extended) {
        try {
            this->onFinalRelease();
        } catch (...) {
        }
    }
    m_count.store(0, std::memory_order_relaxed);
    delete this;
    return 0;
}

template <class T>
std::string typeNameOf(Lang::TypeTag<Heap<T>>)
{
    return "class Rc::Heap<" + Lang::templateArgumentName<T>() + ">";
}

} // namespace Rc
