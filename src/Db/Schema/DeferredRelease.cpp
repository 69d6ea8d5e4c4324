#include "Db/Schema/DeferredRelease.h"

#include <utility>

namespace Db {

namespace {

thread_local DeferredRelease* outermost = nullptr; // the open outermost release of this thread

} // namespace

DeferredRelease::DeferredRelease() noexcept
{
    if (outermost == nullptr)
        outermost = this;
}

DeferredRelease::~DeferredRelease()
{
    if (outermost != this)
        return;
    // Each drop may hand over more; none runs inside another.
    while (!m_handed.empty()) {
        Rc::Pointer<Rc::IRefCount> object = std::move(m_handed.back());
        m_handed.pop_back();
        object.reset();
    }
    outermost = nullptr;
}

bool DeferredRelease::isOutermost() const noexcept
{
    // Whatever the outermost's drops destroy opens only inner releases.
    return outermost == this;
}

void DeferredRelease::handOver(Rc::Pointer<Rc::IRefCount> pointer)
{
    outermost->m_handed.push_back(std::move(pointer));
}

} // namespace Db
