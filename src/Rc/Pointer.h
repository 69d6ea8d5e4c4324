#pragma once

#include "Lang/NullPointerException.h"
#include "Lang/Throw.h"
#include "Lang/TypeName.h"
#include "Rc/IRefCount.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace Rc {

template <class T>
class Heap;

// An owning pointer to a counted object (Rc::IRefCount), null allowed. A
// non-null pointer holds one reference. One pointer wide.
template <class T>
class Pointer {
public:
    Pointer() noexcept = default;
    Pointer(std::nullptr_t) noexcept {}

    // Takes a reference of object when it is not null.
    Pointer(T* object) : m_object(object) { addRefOf(m_object); }

    Pointer(const Pointer& other) : Pointer(other.m_object) {}

    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Pointer(const Pointer<U>& other) : Pointer(other.get())
    {
    }

    Pointer(Pointer&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}

    ~Pointer() { releaseOf(m_object); }

    // Holding the same object already does nothing; otherwise the new object
    // gains its reference before the old one loses its own.
    Pointer& operator=(const Pointer& other)
    {
        // Both read before counting, which the compiler cannot see past.
        T* const object = other.m_object;
        T* const old = m_object;
        if (object != old) {
            addRefOf(object);
            m_object = object;
            releaseOf(old);
        }
        return *this;
    }

    Pointer& operator=(Pointer&& other) noexcept
    {
        if (this != &other)
            releaseOf(std::exchange(m_object, std::exchange(other.m_object, nullptr)));
        return *this;
    }

    // Drops the reference and becomes null; returns the count release gave,
    // or 0 when already null.
    std::int32_t reset()
    {
        T* object = std::exchange(m_object, nullptr);
        return object != nullptr ? counted(object)->release() : 0;
    }

    // The object; throws Lang::NullPointerException ("NULL <T> pointer") when null.
    T* operator->() const
    {
        if (m_object == nullptr)
            LANG_THROW(Lang::memberName<Pointer>("operator ->"), Lang::NullPointerException(Lang::typeId<T>()));
        return m_object;
    }

    T& operator*() const
    {
        if (m_object == nullptr)
            LANG_THROW(Lang::memberName<Pointer>("operator *"), Lang::NullPointerException(Lang::typeId<T>()));
        return *m_object;
    }

    // The raw pointer, unchecked; no reference is taken.
    T* get() const noexcept { return m_object; }

    explicit operator bool() const noexcept { return m_object != nullptr; }

    friend bool operator==(const Pointer& a, const Pointer& b) noexcept { return a.m_object == b.m_object; }
    friend bool operator==(const Pointer& a, const T* b) noexcept { return a.m_object == b; }

private:
    friend class Heap<std::remove_const_t<T>>;

    struct Adopt {};

    // Takes over a reference the caller already holds (the factory's initial one).
    Pointer(T* object, Adopt) noexcept : m_object(object) {}

    // Counting changes the count of a const object too. Called through T,
    // not the interface: a class that counts itself (final) is counted
    // without a virtual call.
    static std::remove_const_t<T>* counted(T* object) noexcept
    {
        return const_cast<std::remove_const_t<T>*>(object);
    }
    static void addRefOf(T* object)
    {
        if (object != nullptr)
            counted(object)->addRef();
    }
    static void releaseOf(T* object)
    {
        if (object != nullptr)
            counted(object)->release();
    }

    T* m_object = nullptr; // holds one reference when not null
};

template <class T>
std::string typeNameOf(Lang::TypeTag<Pointer<T>>)
{
    return "class Rc::Pointer<" + Lang::templateArgumentName<T>() + ">";
}

} // namespace Rc
