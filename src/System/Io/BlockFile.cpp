/*
 * Keeps a file as numbered blocks of fixed size and moves cache pages to and from it. One counter
 * holds the next id to hand out, another the number of blocks the file is known to contain;
 * allocation raises only the first, and writing a page raises the second. Opening sets both from
 * the file's length. The mutex covers the counters together with the file operations, so a page
 * transfer and a close cannot overlap.
 */
#include "System/Io/BlockFile.h"

#include "Lang/Exception.h"
#include "Lang/NullPointerException.h"
#include "Lang/Throw.h"
#include "Lang/Trace.h"
#include "Rc/Heap.h"
#include "System/Io/CacheBlock.h"
#include "System/Io/File.h"

#include <algorithm>
#include <new>
#include <utility>

namespace System::Io {

namespace {

std::string member(const char* name)
{
    return Lang::memberName<BlockFile>(name);
}

} // namespace

BlockFile::BlockFile(const Path& path, int disposition, int access, int share, std::string shown)
    : m_path(path), m_shown(std::move(shown)), m_disposition(disposition), m_access(access), m_share(share)
{
    openFile();
}

BlockFile::BlockFile(const Platform::DirectoryHandle& folder, const Path& path, int disposition, int access,
                     int share, std::string shown)
    : m_path(path), m_shown(std::move(shown)), m_pFolder(&folder), m_disposition(disposition), m_access(access),
      m_share(share)
{
    openFile();
}

// The empty path makes openFile use a temporary file, which is opened without the disposition,
// access and share given here.
BlockFile::BlockFile() : BlockFile(Path(), 4, 3, 0) {}

BlockFile::~BlockFile() = default;

void BlockFile::openFile()
{
    // Returning early keeps the counters, which would otherwise lose blocks allocated but not yet
    // written.
    if (m_pFile && m_pFile->isOpen())
        return;
    Rc::Pointer<File> file;
    try {
        file = Rc::Heap<File>::create();
    } catch (const std::bad_alloc&) {
        LANG_THROW(member("openFile"), Lang::Exception("Failed to allocate Win32::File"));
    }
    std::uint32_t blocks = 0;
    if (m_path.str().empty()) {
        file->openTemp();
    } else {
        if (m_pFolder != nullptr)
            file->open(*m_pFolder, m_path, m_disposition, m_access, m_share, 0, m_shown);
        else
            file->open(m_path, m_disposition, m_access, m_share, 0, m_shown);
        // A partial block at the end is ignored; a file larger than this
        // system writes is held at the cap so that the counters never wrap.
        blocks = static_cast<std::uint32_t>(std::min<std::uint64_t>(file->size() / m_blockSize, maxBlockCount));
    }
    // File and counters are replaced together, and only after opening and sizing succeeded; an
    // exception before this leaves the earlier state in place.
    const auto guard = m_mutex.scopedLock();
    m_nextBlockId = blocks;
    m_fileBlockCount = blocks;
    m_pFile = file;
}

const Path& BlockFile::getFileName() const
{
    // Tests only for a file object, so the name is still available after close.
    if (!m_pFile)
        LANG_THROW(member("getFileName"), Lang::NullPointerException("File pointer is NULL"));
    return m_path;
}

std::string BlockFile::getShownName() const
{
    return m_shown.empty() ? m_path.toString() : m_shown;
}

BlockFile::Run BlockFile::allocate(std::uint32_t count)
{
    const auto guard = m_mutex.scopedLock();
    // Added in 64 bits because a 32-bit sum could wrap: 4294967290 + 10 would become 4 and pass
    // the test.
    if (std::uint64_t{m_nextBlockId} + count > maxBlockCount)
        return {noBlock, noBlock};
    const std::uint32_t first = m_nextBlockId;
    m_nextBlockId.store(first + count, std::memory_order_release);
    // The second value is one past the last id: with 10 as the next id, a count of 4 gives 10 and
    // 14. The file itself does not grow here.
    return {first, first + count};
}

void BlockFile::free(std::uint32_t firstId, std::uint32_t count)
{
    const auto guard = m_mutex.scopedLock();
    if (firstId >= m_nextBlockId)
        return;
    // Only a run at the very end is taken back. With 10 as the next id, freeing 2 blocks from 8
    // lowers it to 8, while freeing 2 from 5 changes nothing and those ids are not handed out
    // again.
    if (std::uint64_t{firstId} + count == m_nextBlockId)
        m_nextBlockId = firstId;
}

void BlockFile::loadBlock(CacheBlock& page)
{
    const auto guard = m_mutex.scopedLock();
    // A block allocated but never written has nothing to read, so the page is left as it is. The
    // unsigned cast turns an id of -1 into 4294967295, which ends here too.
    if (static_cast<std::uint32_t>(page.getId()) >= m_fileBlockCount)
        return;
    if (!m_pFile || !m_pFile->isOpen()) {
        Lang::trace(LANG_HERE(member("loadBlock")), "Failed to load block: File not open\n");
        return;
    }
    page.read(m_pFile);
}

bool BlockFile::writeBlock(CacheBlock& page)
{
    const auto guard = m_mutex.scopedLock();
    // A page with id -1 belongs to no block; marking it clean drops its contents, and the caller
    // sees success.
    if (page.getId() == -1) {
        page.markClean();
        return true;
    }
    if (!m_pFile || !m_pFile->isOpen())
        return false;
    // Changes to a read-only file are discarded, yet true is returned; false means only that no
    // file is open.
    if (isReadOnly()) {
        page.markClean();
        return true;
    }
    page.write(m_pFile);
    // One past the page's last block. Page id 8 with 4 blocks gives 12, raising a count of 10 to
    // 12; rewriting an earlier page leaves the count alone because the larger value wins.
    const std::uint64_t end = std::uint64_t{static_cast<std::uint32_t>(page.getId())} + page.getBlocksPerPage();
    m_fileBlockCount.store(static_cast<std::uint32_t>(std::max<std::uint64_t>(m_fileBlockCount.load(), end)),
                           std::memory_order_release);
    return true;
}

void BlockFile::flush()
{
    const auto guard = m_mutex.scopedLock();
    if (m_pFile && m_pFile->isOpen())
        m_pFile->flush();
}

void BlockFile::sync()
{
    const auto guard = m_mutex.scopedLock();
    if (m_pFile && m_pFile->isOpen())
        m_pFile->sync();
}

void BlockFile::close()
{
    const auto guard = m_mutex.scopedLock();
    // The file object and both counters are kept, so getFileName goes on working while isOpen
    // answers false.
    if (m_pFile && m_pFile->isOpen())
        m_pFile->close();
}

bool BlockFile::isOpen() const
{
    const auto guard = m_mutex.scopedLock();
    return m_pFile && m_pFile->isOpen();
}

std::uint64_t BlockFile::getFileSize() const
{
    const auto guard = m_mutex.scopedLock();
    // An answer of 0 can mean an empty file or a closed one; isOpen tells them apart.
    return m_pFile && m_pFile->isOpen() ? m_pFile->size() : 0;
}

} // namespace System::Io
