#pragma once

#include "Lang/NullPointerException.h"
#include "Lang/Throw.h"
#include "Lang/TypeName.h"

#include <string>

namespace Mem {

// A pointer that owns nothing and takes no reference; access through -> is
// checked for null. The pointee must outlive every access.
template <class T>
class CheckedPointer {
public:
    CheckedPointer(T* pointer = nullptr) noexcept : m_ptr(pointer) {}
    CheckedPointer(const CheckedPointer&) = default;
    CheckedPointer& operator=(const CheckedPointer&) = default;
    ~CheckedPointer() { m_ptr = nullptr; }

    // The pointee; throws Lang::NullPointerException naming the pointer type
    // ("NULL class Db::Type * pointer") when null.
    T* operator->() const
    {
        if (m_ptr == nullptr)
            LANG_THROW(Lang::memberName<CheckedPointer>("operator ->"),
                       Lang::NullPointerException(Lang::typeId<decltype(m_ptr)>()));
        return m_ptr;
    }

    // The raw pointer, unchecked.
    T* get() const noexcept { return m_ptr; }

private:
    T* m_ptr; // not owned
};

template <class T>
std::string typeNameOf(Lang::TypeTag<CheckedPointer<T>>)
{
    return "class Mem::CheckedPointer<" + Lang::templateArgumentName<T>() + ">";
}

} // namespace Mem
