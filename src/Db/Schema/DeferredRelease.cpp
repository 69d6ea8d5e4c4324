#include "Db/Schema/DeferredRelease.h"

#include <utility>
#include <vector>

namespace Db {

namespace {

struct Kept {
    std::vector<Rc::Pointer<Rc::IRefCount>> objects; // dropped by the outermost release
    bool releasing = false;                          // an outermost release is open
};

thread_local Kept kept;

} // namespace

DeferredRelease::DeferredRelease() noexcept : m_outermost(!kept.releasing)
{
    kept.releasing = true;
}

DeferredRelease::~DeferredRelease()
{
    if (!m_outermost)
        return;
    // Each drop may keep more; none runs inside another.
    while (!kept.objects.empty()) {
        Rc::Pointer<Rc::IRefCount> object = std::move(kept.objects.back());
        kept.objects.pop_back();
        object.reset();
    }
    kept.releasing = false;
}

void DeferredRelease::keepCounted(Rc::Pointer<Rc::IRefCount> pointer)
{
    kept.objects.push_back(std::move(pointer));
}

} // namespace Db
