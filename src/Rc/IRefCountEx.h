#pragma once

#include "Rc/IRefCount.h"

namespace Rc {

// The counted interface with two lifecycle calls, made by Rc::Heap (and, for
// the final one, by Rc::Local's destructor).
class IRefCountEx : public IRefCount {
public:
    // Called once by the factory right after construction, before any other
    // code sees the object. An exception leaves no object behind.
    virtual void onCreate() = 0;

    // Called once when the last reference goes, before destruction, with the
    // count held at 1: the object may take and drop counted pointers to itself,
    // but must drop them before it returns. An exception is swallowed and the
    // object is destroyed regardless.
    virtual void onFinalRelease() = 0;

protected:
    IRefCountEx() = default;
    IRefCountEx(const IRefCountEx&) = default;
    IRefCountEx& operator=(const IRefCountEx&) = default;
    ~IRefCountEx() = default;
};

LANG_TYPE_NAME(IRefCountEx, "class Rc::IRefCountEx")

} // namespace Rc
