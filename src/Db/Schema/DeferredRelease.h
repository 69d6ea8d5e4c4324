#pragma once

// Types hold their members, members their value types and source fields, and
// record-view frames their parents, so dropping the top of a chain loaded
// level by level would destroy each level inside the destructor of the one
// above it, as deep as the stored rows nest. Their destructors hand what they
// hold to a DeferredRelease instead; the outermost one on a thread drops it
// all, one object after another, when it closes.

#include "Rc/IRefCount.h"
#include "Rc/Pointer.h"

namespace Db {

class DeferredRelease {
public:
    DeferredRelease() noexcept;
    // The outermost release drops everything kept on this thread until none
    // is left; an inner one does nothing.
    ~DeferredRelease();

    DeferredRelease(const DeferredRelease&) = delete;
    DeferredRelease& operator=(const DeferredRelease&) = delete;

    // Takes pointer over, leaving it null; dropped when the outermost
    // release closes.
    template <class T>
    void keep(Rc::Pointer<T>& pointer)
    {
        if (pointer) {
            keepCounted(Rc::Pointer<Rc::IRefCount>(pointer));
            pointer.reset();
        }
    }

private:
    static void keepCounted(Rc::Pointer<Rc::IRefCount> pointer);

    bool m_outermost; // this release drops what is kept
};

} // namespace Db
