#pragma once

// Types hold their members, members their value types and source fields, and
// record-view frames their parents, so dropping the top of a chain loaded
// level by level would destroy each level inside the destructor of the one
// above it, as deep as the stored rows nest. Their destructors hand what they
// hold to a DeferredRelease instead: the outermost one on a thread drops at
// once, every inner one hands over to it, and it drops what it was handed,
// one object after another, when it closes.

#include "Rc/IRefCount.h"
#include "Rc/Pointer.h"

#include <vector>

namespace Db {

class DeferredRelease {
public:
    DeferredRelease() noexcept;
    // The outermost release drops everything handed to it until none is
    // left; an inner one does nothing.
    ~DeferredRelease();

    DeferredRelease(const DeferredRelease&) = delete;
    DeferredRelease& operator=(const DeferredRelease&) = delete;

    // Takes pointer over, leaving it null: the outermost release drops it at
    // once, an inner one hands it to the outermost.
    template <class T>
    void keep(Rc::Pointer<T>& pointer)
    {
        if (pointer && !isOutermost())
            handOver(Rc::Pointer<Rc::IRefCount>(pointer));
        pointer.reset();
    }

private:
    bool isOutermost() const noexcept;
    // Hands pointer to the outermost release.
    void handOver(Rc::Pointer<Rc::IRefCount> pointer);

    std::vector<Rc::Pointer<Rc::IRefCount>> m_handed; // what inner releases handed to the outermost
};

} // namespace Db
