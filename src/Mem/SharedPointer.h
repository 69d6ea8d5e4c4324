#pragma once

#include "Lang/NullPointerException.h"
#include "Lang/Throw.h"
#include "Lang/TypeName.h"
#include "Rc/Heap.h"
#include "Rc/IRefCount.h"
#include "Rc/Pointer.h"

#include <string>

namespace Mem {

// Shares an object of a class that does not count itself, through a counted
// item that owns it. The last copy to go deletes the object.
template <class T>
class SharedPointer {
public:
    // The counted holder of the shared object.
    class SharedItem : public Rc::IRefCount {
    public:
        explicit SharedItem(T* object) noexcept : m_object(object) {}
        SharedItem(const SharedItem&) = delete;
        SharedItem& operator=(const SharedItem&) = delete;
        virtual ~SharedItem() { delete m_object; }

        T* object() const noexcept { return m_object; }

        friend std::string typeNameOf(Lang::TypeTag<SharedItem>)
        {
            return "class Mem::SharedPointer<" + Lang::templateArgumentName<T>() + ">::SharedItem";
        }

    private:
        T* m_object; // owned; null allowed
    };

    // No item, no object.
    SharedPointer() noexcept = default;

    // Takes ownership of object (allocated with new) in a new item. When the
    // item cannot be made, object is deleted and the failure passes.
    explicit SharedPointer(T* object)
    {
        try {
            m_item = Rc::Heap<SharedItem>::create(object);
        } catch (...) {
            delete object;
            throw;
        }
    }

    // The shared object; throws Lang::NullPointerException ("NULL <T> pointer")
    // when there is no item or the item holds no object.
    T* operator->() const
    {
        T* object = get();
        if (object == nullptr)
            LANG_THROW(Lang::memberName<SharedPointer>("operator ->"), Lang::NullPointerException(Lang::typeId<T>()));
        return object;
    }

    // The shared object, unchecked: null when there is none.
    T* get() const noexcept { return m_item.get() != nullptr ? m_item.get()->object() : nullptr; }

private:
    Rc::Pointer<SharedItem> m_item; // null: nothing shared
};

template <class T>
std::string typeNameOf(Lang::TypeTag<SharedPointer<T>>)
{
    return "class Mem::SharedPointer<" + Lang::templateArgumentName<T>() + ">";
}

} // namespace Mem
