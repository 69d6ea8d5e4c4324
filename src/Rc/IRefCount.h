#pragma once

// The interface of intrusively counted objects. Objects are created as
// Rc::Heap<T> through its factory and held through Rc::Pointer<T>, or live on
// the stack or inside another object as Rc::Local<T>. There is deliberately no
// virtual destructor here: objects are destroyed through their heap form.

#include "Lang/TypeName.h"

#include <cstdint>

namespace Rc {

class IRefCount;

// A monitor that hears every release of an object: the observer and the
// operation called with (observer, object, count after the release). Installed
// while notify is not null. The monitor is told after the release has given
// up its reference, when another holder may already have destroyed the
// object: object is the address of the IRefCount it was set on, to tell objects apart, and must never be
// read through; count is what the release left.
struct ReleaseMonitor {
    using Notify = void (*)(void* observer, const void* object, std::int32_t count);

    void* observer = nullptr; // handed back to notify
    Notify notify = nullptr;  // null: no monitor

    // A monitor calling (observer.*Operation)(object, count).
    template <auto Operation, class Observer>
    static ReleaseMonitor of(Observer& observer)
    {
        return {&observer, [](void* target, const void* object, std::int32_t count) {
                    (static_cast<Observer*>(target)->*Operation)(object, count);
                }};
    }
};

class IRefCount {
public:
    // Adds one reference; returns the new count.
    virtual std::int32_t addRef() = 0;

    // The current count.
    virtual std::int32_t refCount() const = 0;

    // Drops one reference; returns the new count. The object is destroyed when
    // the count reaches 0; the caller must not touch it afterwards.
    virtual std::int32_t release() = 0;

    // Installs a release monitor, replacing any earlier one; a monitor with a
    // null notify removes it. The monitor gets the object's address and the
    // count a release left, never the object (ReleaseMonitor).
    virtual void setReleaseMonitor(const ReleaseMonitor& monitor) = 0;

protected:
    IRefCount() = default;
    IRefCount(const IRefCount&) = default;
    IRefCount& operator=(const IRefCount&) = default;
    ~IRefCount() = default;
};

LANG_TYPE_NAME(IRefCount, "class Rc::IRefCount")

} // namespace Rc
