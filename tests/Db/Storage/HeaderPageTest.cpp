/*
 * Checks the on-disk layout of the database header and the page that carries it. A page is bound
 * to blocks of a BlockFile by allocate for a new file or by read for an existing one; after that
 * store and load convert between the struct and the page's bytes, and write passes them to the
 * file. The tests compare raw bytes at fixed offsets, so a moved field fails even if storing and
 * loading still agree with each other.
 */
#include "Db/Storage/HeaderPage.h"

#include "Lang/Exception.h"
#include "Rc/Heap.h"
#include "System/Io/BlockFile.h"

#include "Support/FileWords.h"
#include "Support/ScratchDirectory.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using Db::DatabaseHeader;
using Db::HeaderPage;
using Testing::thrown;
using Testing::wordAt;

class HeaderPageTest : public ::testing::Test {
protected:
    Rc::Pointer<System::Io::BlockFile> open(int disposition)
    {
        return Rc::Heap<System::Io::BlockFile>::create(System::Path(dir.file("a.db")), disposition, 3, 3);
    }

    Testing::ScratchDirectory dir;
};

TEST(HeaderPageBlocks, CoverTheHeaderWithWholeBlocks)
{
    // The header takes 728 bytes, and the count is rounded up: 728 / 512 gives 2 blocks, a block
    // of 728 fits exactly, and one of 727 is a byte too small.
    EXPECT_EQ(HeaderPage::blocksFor(512), 2u);
    EXPECT_EQ(HeaderPage::blocksFor(728), 1u);
    EXPECT_EQ(HeaderPage::blocksFor(727), 2u);
    EXPECT_EQ(HeaderPage::blocksFor(4096), 1u);
}

TEST_F(HeaderPageTest, StoresEachFieldAtItsOffsetAndLeavesTheRestZero)
{
    const auto file = open(2);
    HeaderPage page(file);
    EXPECT_EQ(page.size(), 1024u);
    ASSERT_EQ(page.allocate(), 0u);
    // The page took blocks 0 and 1, so the next free block is 2.
    EXPECT_EQ(file->getNextBlockId(), 2u);

    DatabaseHeader header{};
    header.magic = DatabaseHeader::magicValue;
    header.version = 5;
    header.characterSet = 0x01020304;
    header.name.assign("Diag");
    header.pageSize = 0x80001000;
    header.tables.id = 1;
    header.tables.tailId = 0x11223344;
    header.tablesIndex.rightId = 0x55667788;
    header.indicesIndex.comparison = 0x0A0B0C0D;
    header.word692 = DatabaseHeader::word692Value;
    header.word696 = DatabaseHeader::word696Value;
    // Sixteen different bytes, 0xC0 to 0xCF, so the checks at 700 and 715 would notice a shift or
    // a reversed order.
    for (std::size_t i = 0; i < header.guid.size(); ++i)
        header.guid[i] = static_cast<std::uint8_t>(0xC0 + i);
    header.word716 = 716;
    header.descriptionId = DatabaseHeader::noDescription;
    header.flags = 0xFFFFFFFE;
    page.store(header);
    ASSERT_TRUE(page.write());
    // Without the flush the bytes could still be in the file's buffers when the test reads them
    // from disk.
    file->flush();

    const std::string bytes = dir.read("a.db");
    ASSERT_EQ(bytes.size(), 1024u);
    // The magic 0xEFFFFCFF lies with its lowest byte first. It is spelled out here so that the
    // byte order does not rest on wordAt.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFC\xFF\xEF", 4));
    EXPECT_EQ(wordAt(bytes, 4), 5u);
    EXPECT_EQ(wordAt(bytes, 8), 0x01020304u);
    EXPECT_EQ(bytes.substr(12, 5), std::string("Diag\0", 5));
    EXPECT_EQ(wordAt(bytes, 268), 0x80001000u);
    // The 8 bytes between the word at 268 and the table row at 280 belong to no field and stay
    // zero.
    EXPECT_EQ(bytes.substr(272, 8), std::string(8, '\0'));
    EXPECT_EQ(wordAt(bytes, 280), 1u);
    EXPECT_EQ(wordAt(bytes, 280 + 280), 0x11223344u);
    // The index rows start at 572 and 632, 60 bytes apart; comparison at 56 is the last word of
    // its row and ends at 692, where the next field begins.
    EXPECT_EQ(wordAt(bytes, 572 + 48), 0x55667788u);
    EXPECT_EQ(wordAt(bytes, 632 + 56), 0x0A0B0C0Du);
    EXPECT_EQ(wordAt(bytes, 692), 0x80000000u);
    EXPECT_EQ(wordAt(bytes, 696), 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<unsigned char>(bytes[700]), 0xC0);
    EXPECT_EQ(static_cast<unsigned char>(bytes[715]), 0xCF);
    EXPECT_EQ(wordAt(bytes, 716), 716u);
    EXPECT_EQ(wordAt(bytes, 720), 0x80000000u);
    EXPECT_EQ(wordAt(bytes, 724), 0xFFFFFFFEu);
    // The rest of the two blocks, 1024 - 728 = 296 bytes.
    EXPECT_EQ(bytes.substr(728), std::string(296, '\0'));

    // Read back into a fresh page of a reopened file.
    const auto again = open(3);
    HeaderPage read(again);
    read.read();
    const DatabaseHeader loaded = read.load();
    // A comparison of the whole struct also covers the fields that have no offset check above.
    EXPECT_EQ(std::memcmp(&loaded, &header, sizeof header), 0);
}

TEST_F(HeaderPageTest, AnUnboundPageAndAShortFileAreRefused)
{
    // 600 bytes fill the first 512-byte block and only 88 bytes of the second, so the page cannot
    // be read whole.
    dir.write("a.db", std::string(600, 'x'));
    const auto file = open(3);
    HeaderPage page(file);
    // Neither allocate nor read has run on this page, so it has no bytes to load from or store to.
    EXPECT_EQ(thrown<Lang::Exception>([&] { page.load(); }),
              Testing::Thrown("Header page is not bound", "Db::HeaderPage::load"));
    EXPECT_EQ(thrown<Lang::Exception>([&] { page.store(DatabaseHeader{}); }),
              Testing::Thrown("Header page is not bound", "Db::HeaderPage::store"));
    EXPECT_EQ(thrown<Lang::Exception>([&] { page.read(); }).first, "CacheBlock partial read");
}

} // namespace
