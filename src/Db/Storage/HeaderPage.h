#pragma once

// The header page of a database: blocks 0 onwards of the main block file, as
// many as the header's 728 bytes need, held in a page of its own and read and
// written whole, never through a block cache. Layout in Db/Storage/DatabaseHeader.h.

#include "Db/Storage/DatabaseHeader.h"
#include "Rc/Pointer.h"
#include "System/Io/BlockFile.h"
#include "System/Io/CacheBlock.h"

#include <cstdint>

namespace Db {

class HeaderPage {
public:
    // Blocks of blockSize bytes that hold the header. REQUIRES: blockSize > 0.
    static constexpr std::uint32_t blocksFor(std::uint32_t blockSize)
    {
        return (blockSize + sizeof(DatabaseHeader) - 1) / blockSize;
    }

    // An unbound page over blockFile's blocks. REQUIRES: blockFile not null.
    explicit HeaderPage(Rc::Pointer<System::Io::BlockFile> blockFile);

    HeaderPage(const HeaderPage&) = delete;
    HeaderPage& operator=(const HeaderPage&) = delete;

    // Bytes of the page: whole blocks, 1024 for 512-byte blocks.
    std::uint32_t size() const noexcept { return m_page.size(); }

    // Allocates the page's run of blocks in a new file and returns its first
    // id, binding the page there, zero-filled, unless the block file refused
    // (noBlock).
    std::uint32_t allocate();

    // Binds the page to block 0 and reads it. Throws what the block file's
    // loadBlock throws ("CacheBlock partial read" for a file shorter than the
    // page).
    void read();

    // The header in the page's first bytes. Throws Lang::Exception "Header
    // page is not bound" before allocate or read.
    DatabaseHeader load() const;

    // Writes header into the page's first bytes, marking the page dirty; the
    // rest of the page stays. Throws as load.
    void store(const DatabaseHeader& header);

    // Writes the page to the block file; the block file's answer
    // (BlockFile::writeBlock).
    bool write();

private:
    Rc::Pointer<System::Io::BlockFile> m_pBlockFile; // the main block file
    System::Io::CacheBlock m_page;                   // the page's bytes; freed with the object
};

} // namespace Db
