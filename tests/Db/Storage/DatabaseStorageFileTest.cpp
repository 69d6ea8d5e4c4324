/*
 * Creates database files through DatabaseStorage, closes them and then checks the raw bytes on
 * disk or reopens altered copies. The storage here has no system tables, so even an unaltered file
 * passes the header checks and is then refused for its table row. The refusals are compared by
 * message, which shows the order in which the header is checked. A storage must be closed before
 * its file is read back or opened by another one.
 */
#include "Db/Storage/DatabaseStorage.h"

#include "Db/Storage/DatabaseHeader.h"
#include "Lang/Exception.h"
#include "Rc/Heap.h"
#include "System/Path.h"

#include "StorageFixture.h"
#include "Support/FileWords.h"
#include "Support/ScratchDirectory.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace {

using Testing::thrown;
using Testing::wordAt;
using Testing::putWord;

// The file of a database without system tables: what the storage part reads,
// writes and refuses on its own.
class DatabaseStorageFileTest : public ::testing::Test {
protected:
    System::Path path(const std::string& name = "out.db") const { return System::Path(dir.file(name)); }

    // The storage starts closed, so a test must call open on it. The 4096 given here comes back as
    // the header word at offset 268.
    static Rc::Pointer<Testing::TemporaryStorage> make()
    {
        return Rc::Heap<Testing::TemporaryStorage>::create(4096, false);
    }

    // Disposition 2 creates the file in these tests, while 3 and 4 are used on a file that already
    // exists.
    static void open(Db::DatabaseStorage& storage, const System::Path& at, std::uint32_t disposition)
    {
        std::uint32_t access = 3;
        std::uint32_t share = 0;
        storage.open(at, disposition, access, share);
    }

    // The message quotes the path as the storage received it; the ending carries its own leading
    // space.
    std::string openFailure(const std::string& name, const std::string& ending) const
    {
        return "Failed to Open File: \"" + path(name).toString() + "\"" + ending;
    }

    Testing::ScratchDirectory dir;
};

TEST_F(DatabaseStorageFileTest, NewFileGetsItsHeaderPage)
{
    const auto storage = make();
    open(*storage, path("Sample.db"), 2);
    EXPECT_TRUE(storage->isOpen());
    EXPECT_TRUE(storage->openedEmptyFile());
    EXPECT_EQ(std::string(storage->getName().data()), "Sample");
    EXPECT_EQ(storage->getGuidText().size(), 36u);
    EXPECT_EQ(storage->getPointerWidth(), 32);
    // The main file already has the .db extension, so it serves as its own companion and both
    // getters return one object.
    EXPECT_EQ(storage->getBlockFile().get(), storage->getCompanionBlockFile().get());
    // A second open is refused even for the same path, and the storage keeps its first file.
    EXPECT_EQ(thrown<Lang::Exception>([&] { open(*storage, path("Sample.db"), 4); }),
              Testing::Thrown("Database is already open, close before opening a new file", "Db::Database::open"));
    // Taken before closing, to show below that the text outlives the open file.
    const std::string guid = storage->getGuidText();
    storage->doClose();
    EXPECT_FALSE(storage->isOpen());
    EXPECT_EQ(storage->getGuidText(), guid);

    // Read after doClose, so these are the bytes left on disk, not those in a cache.
    const std::string bytes = dir.read("Sample.db");
    ASSERT_EQ(bytes.size(), 1024u);
    EXPECT_EQ(wordAt(bytes, 0), 0xEFFFFCFFu);
    EXPECT_EQ(wordAt(bytes, 4), 5u);
    EXPECT_EQ(wordAt(bytes, 8), 0u);
    // Seven bytes take in the zero after the six letters of the name.
    EXPECT_EQ(bytes.substr(12, 7), std::string("Sample\0", 7));
    EXPECT_EQ(wordAt(bytes, 268), 4096u);
    EXPECT_EQ(wordAt(bytes, 692), 0x80000000u);
    EXPECT_EQ(wordAt(bytes, 696), 0xFFFFFFFFu);
    EXPECT_EQ(wordAt(bytes, 716), 0u);
    EXPECT_EQ(wordAt(bytes, 720), 0x80000000u);
    EXPECT_EQ(wordAt(bytes, 724), 0u);
    // No system tables: their rows stay empty.
    EXPECT_EQ(wordAt(bytes, 280), 0u);
}

// A file whose tables are missing is refused as one, and the database stays
// closed with the file as it was.
TEST_F(DatabaseStorageFileTest, ReopenedFileIsCheckedInOrder)
{
    {
        const auto storage = make();
        open(*storage, path(), 2);
        storage->doClose();
    }
    // Each case bends its own copy of these bytes, so no change carries over into the next case.
    const std::string good = dir.read("out.db");
    const struct {
        const char* what;
        std::function<void(std::string&)> bend;
        const char* ending;
    } cases[] = {
        {"as written", [](std::string&) {}, " unexpected __tblTable ID"},
        {"magic", [](std::string& b) { putWord(b, 0, 0); }, " was not created by this application"},
        {"version and magic", [](std::string& b) {
             // With both words wrong the magic message wins, which shows that the magic is checked
             // before the version.
             putWord(b, 0, 0);
             putWord(b, 4, 4);
         },
         " was not created by this application"},
        {"version", [](std::string& b) { putWord(b, 4, 4); }, " was created by a different application version"},
        {"character set", [](std::string& b) { putWord(b, 8, 1); }, " uses an incompatible character set"},
        {"no rows", [](std::string& b) { putWord(b, 280, 1); }, " empty __tblTable"},
        {"short", [](std::string& b) { b.resize(1023); }, " is too short for a database"},
        {"one byte", [](std::string& b) { b.resize(1); }, " is too short for a database"},
    };
    // The word at 280 is the id of the table row. Left at 0 it gives the unexpected ID message;
    // set to 1 it passes that check and the next one finds the table empty.
    for (const auto& c : cases) {
        std::string bytes = good;
        c.bend(bytes);
        dir.write("out.db", bytes);
        // Both dispositions must refuse an existing bad file alike, and a new storage is used for
        // each attempt.
        for (const std::uint32_t disposition : {3u, 4u}) {
            const auto storage = make();
            EXPECT_EQ(thrown<Lang::Exception>([&] { open(*storage, path(), disposition); }),
                      Testing::Thrown(openFailure("out.db", c.ending), "Db::Database::open"))
                << c.what;
            EXPECT_FALSE(storage->isOpen()) << c.what;
        }
        // Compared with the bent bytes, not the good ones: a refused open must neither repair nor
        // truncate the file.
        EXPECT_EQ(dir.read("out.db"), bytes) << c.what;
    }
}

// The main file of another extension has its companion beside it, and the
// messages name the files as the caller shows them.
TEST_F(DatabaseStorageFileTest, CompanionAndShownNames)
{
    const auto storage = make();
    // The shown names are set before open, as the failure message of open already uses them.
    storage->setShownNames("./typed/out.bin", "./typed/out.db");
    open(*storage, path("out.bin"), 2);
    EXPECT_NE(storage->getBlockFile().get(), storage->getCompanionBlockFile().get());
    // The companion keeps the folder and stem of out.bin and takes the .db extension. Its real
    // path is expected here, not the shown one.
    EXPECT_EQ(storage->getCompanionBlockFile()->getFileName().str(), path("out.db").str());
    storage->doClose();

    std::string bytes = dir.read("out.bin");
    // A wrong version makes the reopening fail with a message that has to name the file.
    putWord(bytes, 4, 4);
    dir.write("out.bin", bytes);
    const auto again = make();
    again->setShownNames("./typed/out.bin", "./typed/out.db");
    EXPECT_EQ(thrown<Lang::Exception>([&] { open(*again, path("out.bin"), 3); }).first,
              "Failed to Open File: \"./typed/out.bin\" was created by a different application version");
}

} // namespace
