#pragma once

// One database file seen as 512-byte blocks numbered from 0: block n holds
// bytes n × 512 to n × 512 + 511. It hands out runs of block ids at the end
// of the file, takes back the run at the end, and moves pages between memory
// and their place in the file. It keeps no pages of its own.
//
// A block file holds at most 4 GiB: ids stay below maxBlockCount, and byte
// offsets are computed in 64 bits.

#include "Lang/TypeName.h"
#include "Rc/IRefCount.h"
#include "Rc/Pointer.h"
#include "System/Mutex.h"
#include "System/Path.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

namespace Platform {
class DirectoryHandle;
}

namespace System::Io {

class CacheBlock;
class File;

class BlockFile : public Rc::IRefCount {
public:
    // Blocks a block file may hold: 4 GiB of 512-byte blocks.
    static constexpr std::uint32_t maxBlockCount = 8388608;
    // The id that stands for no block.
    static constexpr std::uint32_t noBlock = 0xFFFFFFFF;

    using Run = std::pair<std::uint32_t, std::uint32_t>; // first id, id after the end

    // Opens path at once with the open parameters of File::open (disposition
    // 1 create new ... 5 truncate existing; access 1 read makes the block file
    // read-only). An empty path opens a new temporary file. The blocks of an
    // existing file are its size / 512, rounded down and held at
    // maxBlockCount. Throws Lang::Exception "Failed to allocate Win32::File"
    // when no file object can be made, and what opening throws. shown is the
    // name messages give the file (File::open); empty: the path's text.
    BlockFile(const Path& path, int disposition, int access, int share, std::string shown = {});

    // The same for path's file name inside folder, opened as File::open
    // with a folder opens it (no link followed, a regular file only).
    // REQUIRES: folder stays open while the block file is.
    BlockFile(const Platform::DirectoryHandle& folder, const Path& path, int disposition, int access, int share,
              std::string shown = {});

    // The block file a cache makes when given none: a temporary file (empty
    // path, disposition 4, access 3, share 0).
    BlockFile();

    BlockFile(const BlockFile&) = delete;
    BlockFile& operator=(const BlockFile&) = delete;

    // The path given to the constructor (empty for a temporary file). Throws
    // Lang::NullPointerException "File pointer is NULL" without a file object.
    const Path& getFileName() const;

    // The name messages give the file: shown as given to the constructor,
    // else the path's narrow text.
    std::string getShownName() const;

    // A run of count new ids at the end: {first, first + count}. Refused with
    // {noBlock, noBlock}, changing nothing, when it would pass maxBlockCount.
    Run allocate(std::uint32_t count);

    // Gives a run back. Only the run ending at the end of the handed-out ids
    // is handed out again; a run below the end never comes back.
    void free(std::uint32_t firstId, std::uint32_t count);

    // Fills page from the file when its id lies below getFileBlockCount();
    // otherwise, and on a closed file (traced, not reported), leaves it as it
    // was. Throws what CacheBlock::read throws.
    void loadBlock(CacheBlock& page);

    // Writes page back. A page without id is only marked clean (true); a
    // closed file answers false and the page stays dirty; a read-only file
    // marks it clean, writes nothing and answers true. Otherwise the page is
    // written and the file's block count covers it. Throws what
    // CacheBlock::write throws, leaving the page dirty.
    bool writeBlock(CacheBlock& page);

    // Flush or close the file object; nothing while closed. A closed block
    // file stays closed.
    void flush();
    void close();

    // Flushes the file object and pushes its data to the device; nothing
    // while closed. Throws what File::sync throws.
    void sync();

    bool isOpen() const;
    bool isReadOnly() const noexcept { return m_access == 1; }

    std::uint32_t getBlockSize() const noexcept { return m_blockSize; }
    // Blocks known to be in the file: pages at or past it are never read.
    // The two counters are read without the lock: a cache asks both at
    // every page it hands out, and each changes only under the lock.
    std::uint32_t getFileBlockCount() const noexcept { return m_fileBlockCount.load(std::memory_order_acquire); }
    // Bytes of the file on disk, partial last block included; data not yet
    // flushed is not counted. 0 while closed. Throws what File::size throws.
    std::uint64_t getFileSize() const;
    // The first id the next allocation hands out.
    std::uint32_t getNextBlockId() const noexcept { return m_nextBlockId.load(std::memory_order_acquire); }

    // The leading blocks that the file's owner reads and writes itself (a
    // header): no page of a cache over the file may lie in them.
    void reserveLeadingBlocks(std::uint32_t count) noexcept { m_reservedBlocks = count; }
    std::uint32_t getReservedBlocks() const noexcept { return m_reservedBlocks; }

protected:
    ~BlockFile();

private:
    // Opens the file object and counts the blocks already in the file.
    void openFile();

    Rc::Pointer<File> m_pFile;           // the file object; null until opened
    Path m_path;                         // as given; empty for a temporary file
    std::string m_shown;                 // the name in messages; empty: m_path's text
    const Platform::DirectoryHandle* m_pFolder = nullptr; // where the file name is opened; null: by path
    std::uint32_t m_blockSize = 512;     // bytes per block
    std::atomic<std::uint32_t> m_nextBlockId{0};    // first id the next allocation hands out
    std::atomic<std::uint32_t> m_fileBlockCount{0}; // blocks present in the file
    std::uint32_t m_reservedBlocks = 0;  // leading blocks no cache page may cover
    std::int32_t m_disposition;          // passed to File::open
    std::int32_t m_access;               // passed to File::open; 1 is read-only
    std::int32_t m_share;                // passed to File::open
    mutable System::Mutex m_mutex;       // guards the changes of the counters and the file object
};

LANG_TYPE_NAME(BlockFile, "class System::Io::BlockFile")

} // namespace System::Io
