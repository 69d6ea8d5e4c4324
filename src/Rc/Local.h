#pragma once

#include "Lang/TypeName.h"
#include "Rc/IRefCount.h"
#include "Rc/IRefCountEx.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace Rc {

// The stack or embedded form of a counted class T: counting does nothing
// (addRef, refCount and release answer -1) and the object lives exactly as long
// as its scope or enclosing object. It may be handed to code taking an
// Rc::Pointer; it must outlive every such pointer.
template <class T>
class Local final : public T {
public:
    // Passes the arguments on to T's constructor.
    template <class... Args>
        requires(!(sizeof...(Args) == 1 && (std::is_same_v<std::remove_cvref_t<Args>, Local> || ...)))
    explicit Local(Args&&... args) : T(std::forward<Args>(args)...)
    {
    }

    Local(const Local&) = delete;
    Local& operator=(const Local&) = delete;

    std::int32_t addRef() override { return -1; }
    std::int32_t refCount() const override { return -1; }
    std::int32_t release() override { return -1; }
    void setReleaseMonitor(const ReleaseMonitor&) override {}

    // With the extended interface, onFinalRelease runs first; its exception is
    // swallowed.
    virtual ~Local()
    {
        if constexpr (std::is_base_of_v<IRefCountEx, T>) {
            try {
                this->onFinalRelease();
            } catch (...) {
            }
        }
    }
};

template <class T>
std::string typeNameOf(Lang::TypeTag<Local<T>>)
{
    return "class Rc::Local<" + Lang::templateArgumentName<T>() + ">";
}

} // namespace Rc
