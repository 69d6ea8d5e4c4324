/*
 * Checks a file divided into 512-byte blocks: how runs of block ids are handed out and given back,
 * and how pages are written and loaded at their id. Allocation just moves the next id and leaves
 * the file as it is; writeBlock() makes the file grow. The tests therefore compare two separate
 * numbers, getNextBlockId() and getFileBlockCount(), and read the bytes through another stream
 * after a flush, sync or close.
 */
#include "System/Io/BlockFile.h"

#include "Rc/Heap.h"
#include "System/Io/CacheBlock.h"

#include "Support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using System::Path;
using System::Io::BlockFile;
using System::Io::CacheBlock;
using Ids = BlockFile::Run;

class BlockFileTest : public ::testing::Test {
protected:
    // As the tests use them, disposition 2 starts without blocks even over an existing file, and 3
    // keeps its contents. Access 3 allows writing, while 1 makes the file read-only.
    Rc::Pointer<BlockFile> open(const std::string& name, int disposition, int access = 3)
    {
        return Rc::Heap<BlockFile>::create(Path(dir.file(name)), disposition, access, 0);
    }

    // Bytes length bytes of a file from offset.
    std::string bytesOf(const std::string& name, std::uint64_t offset, std::size_t length)
    {
        std::ifstream in(dir.file(name), std::ios::binary);
        in.seekg(static_cast<std::streamoff>(offset));
        std::string bytes(length, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(length));
        // A read that meets the end of the file returns a shorter string, so comparing the result
        // also checks where the file ends.
        bytes.resize(static_cast<std::size_t>(in.gcount()));
        return bytes;
    }

    // Fills every byte of a bound page with value.
    static void fill(CacheBlock& page, unsigned char value) { std::memset(page.ptr(), value, page.size()); }

    Testing::ScratchDirectory dir;
};

TEST_F(BlockFileTest, AnExistingFileHoldsItsWholeBlocks)
{
    dir.write("a.db", std::string(4100, 'x'));
    const auto file = open("a.db", 3);
    // 4100 bytes are 8 whole blocks and 4 bytes over. The remainder counts in the file size but
    // not in the blocks, and the next id is 8.
    EXPECT_EQ(file->getFileBlockCount(), 8u);
    EXPECT_EQ(file->getFileSize(), 4100u);
    EXPECT_EQ(file->getNextBlockId(), 8u);
    EXPECT_EQ(file->getBlockSize(), 512u);
    EXPECT_EQ(file->getFileName().str(), Path(dir.file("a.db")).str());
    EXPECT_TRUE(file->isOpen());
    EXPECT_FALSE(file->isReadOnly());
}

TEST_F(BlockFileTest, AllocationHandsOutRunsAtTheEnd)
{
    dir.write("a.db", std::string(4096, 'x'));
    const auto file = open("a.db", 2);
    EXPECT_EQ(file->getFileBlockCount(), 0u);
    // A run is its first id and the id after its last, so two blocks from 0 are (0, 2).
    EXPECT_EQ(file->allocate(2), Ids(0, 2));
    // Asking for no blocks returns an empty run at the current end and moves nothing.
    EXPECT_EQ(file->allocate(0), Ids(2, 2));
    EXPECT_EQ(file->allocate(3), Ids(2, 5));
    // The run at the end comes back; runs below the end and past it do not.
    file->free(2, 3);
    EXPECT_EQ(file->getNextBlockId(), 2u);
    EXPECT_EQ(file->allocate(3), Ids(2, 5));
    // None of these three frees ends at the current end, 5: they cover 0 to 1, then 5, then 3. The
    // next id therefore stays as it is.
    file->free(0, 2);
    file->free(5, 1);
    file->free(3, 1);
    EXPECT_EQ(file->getNextBlockId(), 5u);
    EXPECT_EQ(file->allocate(1), Ids(5, 6));
    EXPECT_EQ(file->getFileBlockCount(), 0u); // allocation writes nothing
}

TEST_F(BlockFileTest, WritingAPagePlacesItAndCountsItsBlocks)
{
    const auto file = open("a.db", 2);
    file->allocate(5);
    // A page of two blocks, 1024 bytes, so at id 3 it covers blocks 3 and 4.
    CacheBlock page(512, 2);
    page.setId(3);
    fill(page, 0xAB);
    ASSERT_TRUE(file->writeBlock(page));
    EXPECT_FALSE(page.isDirty());
    EXPECT_EQ(file->getFileBlockCount(), 5u);
    file->flush();
    // Blocks 0 to 2 were never written and read as 1536 zero bytes. The file ends after block 4,
    // so 2560 of the 4096 bytes asked for come back.
    EXPECT_EQ(bytesOf("a.db", 0, 4096), std::string(1536, '\0') + std::string(1024, '\xAB'));

    // Read back into a fresh page; a page without id is only marked clean.
    CacheBlock again(512, 2);
    again.setId(3);
    file->loadBlock(again);
    EXPECT_EQ(again.constPtr()[0], 0xAB);
    EXPECT_EQ(again.constPtr()[1023], 0xAB);
    CacheBlock unbound(512, 1);
    // The page gets bytes but no id, so there is no place in the file to write it to.
    unbound.allocate();
    EXPECT_TRUE(file->writeBlock(unbound));
}

TEST_F(BlockFileTest, SyncHandsTheWrittenPagesToTheFile)
{
    const auto file = open("a.db", 2);
    file->allocate(1);
    CacheBlock page(512, 1);
    page.setId(0);
    fill(page, 0x5A);
    ASSERT_TRUE(file->writeBlock(page));
    // No flush() comes first: sync() alone must make the written page visible to another reader.
    file->sync();
    EXPECT_EQ(dir.read("a.db"), std::string(512, '\x5A'));
}

TEST_F(BlockFileTest, PagesAtOrPastTheFilesBlocksAreNotRead)
{
    dir.write("a.db", std::string(1024, '\x11'));
    const auto file = open("a.db", 3);
    // Raises the next id from 2 to 4, so blocks 2 and 3 are allocated but not yet in the file.
    file->allocate(2);
    struct Case {
        std::int32_t id;
        unsigned char expected;
    };
    for (const Case c : {Case{1, 0x11}, Case{2, 0x77}, Case{3, 0x77}}) {
        CacheBlock page(512, 1);
        page.setId(c.id);
        // 0x77 marks bytes that loadBlock() did not touch. Block 1 is in the file and replaces
        // them with 0x11.
        fill(page, 0x77);
        page.markClean();
        file->loadBlock(page);
        EXPECT_EQ(page.constPtr()[511], c.expected) << c.id;
    }
}

TEST_F(BlockFileTest, AReadOnlyFileReportsWritesDoneAndWritesNothing)
{
    dir.write("a.db", std::string(1024, '\x11'));
    const auto file = open("a.db", 3, 1);
    EXPECT_TRUE(file->isReadOnly());
    CacheBlock page(512, 2);
    page.setId(0);
    fill(page, 0x22);
    // Reports success and marks the page clean although nothing is stored, so a caller cannot tell
    // from the result that the change was dropped.
    EXPECT_TRUE(file->writeBlock(page));
    EXPECT_FALSE(page.isDirty());
    file->flush();
    EXPECT_EQ(dir.read("a.db"), std::string(1024, '\x11'));
}

TEST_F(BlockFileTest, AClosedFileWritesAndReadsNothing)
{
    dir.write("a.db", std::string(1024, '\x11'));
    const auto file = open("a.db", 3);
    file->close();
    EXPECT_FALSE(file->isOpen());
    file->flush();
    file->sync();
    EXPECT_EQ(file->getFileSize(), 0u);
    file->close();
    CacheBlock page(512, 1);
    page.setId(0);
    fill(page, 0x33);
    // Unlike a read-only file, a closed one reports failure and leaves the page dirty, so the
    // change is not lost.
    EXPECT_FALSE(file->writeBlock(page));
    EXPECT_TRUE(page.isDirty());
    page.markClean();
    file->loadBlock(page);
    // Loading from a closed file leaves the page's bytes alone.
    EXPECT_EQ(page.constPtr()[0], 0x33);
    EXPECT_EQ(dir.read("a.db"), std::string(1024, '\x11'));
}

TEST_F(BlockFileTest, AllocationStopsAtFourGibibytes)
{
    {
        std::ofstream(dir.file("big.db"), std::ios::binary);
    }
    // Makes the file 8 blocks shorter than 4 GiB, which is 8388608 blocks of 512 bytes.
    std::filesystem::resize_file(dir.file("big.db"), std::uint64_t{8388600} * 512);
    {
        const auto file = open("big.db", 3);
        EXPECT_EQ(file->getFileBlockCount(), 8388600u);
        EXPECT_EQ(file->allocate(8), Ids(8388600, 8388608));
        // The run before this one ended exactly at the cap. A refusal is a run with noBlock at
        // both ends, not an exception.
        EXPECT_EQ(file->allocate(1), Ids(BlockFile::noBlock, BlockFile::noBlock));
        // An empty run still succeeds at the cap, so it has to be told apart from a refusal.
        EXPECT_EQ(file->allocate(0), Ids(8388608, 8388608));
        CacheBlock page(512, 8);
        page.setId(8388600);
        fill(page, 0x5A);
        ASSERT_TRUE(file->writeBlock(page));
        EXPECT_EQ(file->getFileBlockCount(), 8388608u);
    }
    EXPECT_EQ(std::filesystem::file_size(dir.file("big.db")), std::uint64_t{4294967296});
    // The page starts at 8388600 * 512 = 4294963200, more than a signed 32-bit offset can hold.
    // The zero byte just before it shows that the write did not begin too early.
    EXPECT_EQ(bytesOf("big.db", 4294963200, 4096), std::string(4096, '\x5A'));
    EXPECT_EQ(bytesOf("big.db", 4294963199, 1), std::string(1, '\0'));

    // A larger file than this system writes is held at the cap.
    std::filesystem::resize_file(dir.file("big.db"), std::uint64_t{8388620} * 512);
    const auto file = open("big.db", 3);
    // The file has 12 blocks more than the cap, and they are not counted.
    EXPECT_EQ(file->getFileBlockCount(), 8388608u);
    EXPECT_EQ(file->allocate(1), Ids(BlockFile::noBlock, BlockFile::noBlock));
}

TEST_F(BlockFileTest, TheDefaultBlockFileIsATemporaryFile)
{
    const auto file = Rc::Heap<BlockFile>::create();
    EXPECT_TRUE(file->getFileName().str().empty());
    EXPECT_EQ(file->allocate(1), Ids(0, 1));
    CacheBlock page(512, 1);
    page.setId(0);
    fill(page, 0x44);
    ASSERT_TRUE(file->writeBlock(page));
    // A second page is used so that the bytes must come from the file, not from the page that was
    // written.
    CacheBlock again(512, 1);
    again.setId(0);
    file->loadBlock(again);
    EXPECT_EQ(again.constPtr()[100], 0x44);
}

TEST_F(BlockFileTest, TypeName)
{
    EXPECT_EQ(Lang::typeName<BlockFile>(), "class System::Io::BlockFile");
}

} // namespace
