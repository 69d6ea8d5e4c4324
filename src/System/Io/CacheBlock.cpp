/*
 * Takes one page through binding, transfer, unbinding and orphaning. Binding allocates the buffer
 * and only notes that it must be zeroed; a complete read cancels that note, while an earlier
 * access to the bytes, a write included, does the zeroing. The page's mutex covers read, write and
 * discard; pins and the orphaned mark change by atomic operations alone.
 */
#include "System/Io/CacheBlock.h"

#include "Lang/ErrnoException.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"
#include "System/Io/File.h"

#include <cassert>
#include <cerrno>
#include <cstring>

namespace System::Io {

namespace {

std::string member(const char* name)
{
    return Lang::memberName<CacheBlock>(name);
}

} // namespace

CacheBlock::CacheBlock(std::uint32_t blockSize, std::uint32_t blocksPerPage)
    : m_blockSize(blockSize), m_blocksPerPage(blocksPerPage)
{
    assert(std::uint64_t{blockSize} * blocksPerPage < (std::uint64_t{1} << 32));
}

CacheBlock::~CacheBlock() = default;

void CacheBlock::setId(std::int32_t id)
{
    if (id == m_id)
        return;
    if (isLocked())
        LANG_THROW(member("setId"), Lang::Exception("setId() failed for locked block"));
    if (m_dirty)
        LANG_THROW(member("setId"), Lang::Exception("setId() failed for dirty block"));
    // Allocation comes before the id changes, so a failure leaves the old binding in place.
    allocate();
    m_zeroPending = true;
    m_id = id;
}

void CacheBlock::allocate()
{
    if (m_pData)
        return;
    // Cleared so that an old error is not reported if malloc sets none; ENOMEM then stands in.
    errno = 0;
    auto* bytes = static_cast<unsigned char*>(std::malloc(size()));
    if (bytes == nullptr) {
        const int error = errno != 0 ? errno : ENOMEM;
        LANG_THROW(member("allocate"), Lang::ErrnoException("Failed to allocate file cache block", error));
    }
    m_pData.reset(bytes);
}

void CacheBlock::destroyOrphan() noexcept
{
    delete this;
}

void CacheBlock::zero() const noexcept
{
    std::memset(m_pData.get(), 0, size());
    m_zeroPending = false;
}

void CacheBlock::discard()
{
    const auto guard = m_mutex.scopedLock();
    m_id = -1;
    m_dirty = false;
}

bool CacheBlock::orphanIfLocked()
{
    std::int64_t pins = m_pins.load(std::memory_order_acquire);
    // A failed exchange reloads pins, so both tests run again on the current word. With 2 pins the
    // word becomes orphanedMark + 2, and the second unlock brings it to exactly orphanedMark,
    // which destroys the page.
    do {
        if (countOf(pins) <= 0)
            return false;
        if (isOrphanedWord(pins))
            return true;
    } while (!m_pins.compare_exchange_weak(pins, pins + orphanedMark, std::memory_order_acq_rel,
                                           std::memory_order_acquire));
    return true;
}

std::uint64_t CacheBlock::fileOffset() const noexcept
{
    return std::uint64_t{static_cast<std::uint32_t>(m_id)} * m_blockSize;
}

void CacheBlock::write(const Rc::Pointer<File>& file)
{
    const auto guard = m_mutex.scopedLock();
    if (m_id == -1)
        return;
    // Goes through bytes() so that a page still owing its zeros is written as zeros, not as heap
    // contents.
    if (file->writeAt(bytes(), size(), fileOffset()) != size()) {
        // Saved first, since building the exception may change errno.
        const int error = errno; // why the write stopped short
        LANG_THROW(member("write"), Lang::ErrnoException("CacheBlock partial write", error));
    }
    m_dirty = false;
}

void CacheBlock::read(const Rc::Pointer<File>& file)
{
    const auto guard = m_mutex.scopedLock();
    if (m_dirty)
        LANG_THROW(member("read"), Lang::Exception("Attempting to overwrite a dirty CacheBlock"));
    if (isLocked())
        LANG_THROW(member("read"), Lang::Exception("Attempting to overwrite a locked CacheBlock"));
    if (m_id == -1)
        LANG_THROW(member("read"), Lang::Exception("CacheBlock ID not set before read"));
    // Uses the buffer directly, as zeroing it before a full overwrite would be wasted.
    if (file->readAt(m_pData.get(), size(), fileOffset()) != size())
        LANG_THROW(member("read"), Lang::Exception("CacheBlock partial read"));
    m_zeroPending = false;
}

} // namespace System::Io
