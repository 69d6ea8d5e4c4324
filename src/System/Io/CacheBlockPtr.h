#pragma once

// A handle that pins one cache page while it exists and views its bytes as a
// node of type T.
//
// T is a view over page bytes, never a structure laid over them:
//   T(unsigned char* bytes, std::uint32_t size)   writable view
//   T::ConstView(const unsigned char* bytes, std::uint32_t size)
//                                                 read-only view
// Both views are built with null bytes for a page without id.

#include "Lang/NullPointerException.h"
#include "Lang/Throw.h"
#include "Lang/TypeName.h"
#include "System/Io/CacheBlock.h"

#include <cstdint>
#include <string>
#include <utility>

namespace System::Io {

template <class T>
class CacheBlockPtr {
public:
    using ConstView = typename T::ConstView;

    CacheBlockPtr() noexcept = default;

    // Pins page (null allowed).
    explicit CacheBlockPtr(CacheBlock* page) : m_pBlock(page) { lockOf(m_pBlock); }

    CacheBlockPtr(const CacheBlockPtr& other) : CacheBlockPtr(other.m_pBlock) {}

    CacheBlockPtr(CacheBlockPtr&& other) noexcept : m_pBlock(std::exchange(other.m_pBlock, nullptr)) {}

    ~CacheBlockPtr() { reset(); }

    // Pins the new page before unpinning the old one, so that a handle given
    // its own page keeps its pin.
    CacheBlockPtr& operator=(const CacheBlockPtr& other)
    {
        lockOf(other.m_pBlock);
        unlockOf(std::exchange(m_pBlock, other.m_pBlock));
        return *this;
    }

    CacheBlockPtr& operator=(CacheBlockPtr&& other) noexcept
    {
        if (this != &other)
            unlockOf(std::exchange(m_pBlock, std::exchange(other.m_pBlock, nullptr)));
        return *this;
    }

    // Unpins the page and holds none.
    void reset() noexcept { unlockOf(std::exchange(m_pBlock, nullptr)); }

    // The page's id; -1 without a page (and for a page without id).
    std::int32_t getId() const noexcept { return m_pBlock ? m_pBlock->getId() : -1; }

    CacheBlock* get() const noexcept { return m_pBlock; }
    explicit operator bool() const noexcept { return m_pBlock != nullptr; }

    // The page as a writable node; marks it dirty. Throws
    // Lang::NullPointerException without a page.
    T ptr() const
    {
        CacheBlock& page = held("ptr");
        return T(page.ptr(), page.size());
    }

    // The page as a read-only node; leaves the dirty mark alone. Throws
    // Lang::NullPointerException without a page.
    ConstView constPtr() const
    {
        const CacheBlock& page = held("constPtr");
        return ConstView(page.constPtr(), page.size());
    }

private:
    CacheBlock& held(const char* name) const
    {
        if (m_pBlock == nullptr)
            LANG_THROW(Lang::memberName<CacheBlockPtr>(name), Lang::NullPointerException(Lang::typeId<CacheBlock*>()));
        return *m_pBlock;
    }

    static void lockOf(CacheBlock* page)
    {
        if (page != nullptr)
            page->lock();
    }
    static void unlockOf(CacheBlock* page) noexcept
    {
        if (page != nullptr)
            page->unlock();
    }

    CacheBlock* m_pBlock = nullptr; // the pinned page, or null
};

template <class T>
std::string typeNameOf(Lang::TypeTag<CacheBlockPtr<T>>)
{
    return "class System::Io::CacheBlockPtr<" + Lang::templateArgumentName<T>() + ">";
}

} // namespace System::Io
