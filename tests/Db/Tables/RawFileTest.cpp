// A database written through the engine and read back from its bytes by a
// reader that shares no code with it (RawFile/), so that a wrong structure in
// the engine cannot hide behind the same structure in the check.

#include "Db/Schema/Field.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/Table.h"
#include "Rc/Heap.h"
#include "Variant/Atom.h"

#include "Db/Schema/Schema.h"
#include "RawFile/RawDatabase.h"
#include "Support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using RawFile::RawBytes;
using RawFile::RawDatabase;
using RawFile::RawFault;

// The test's record: id, parent and a short payload.
#pragma pack(push, 4)
struct Row {
    std::int32_t id;
    std::int32_t parent;
    char payload[8];
};
#pragma pack(pop)
// 4 + 4 + 8 bytes without padding. The fields committed below describe the same layout, and
// expectContent copies stored records straight into a Row.
static_assert(sizeof(Row) == 16);

constexpr std::uint32_t rowBits = sizeof(Row) * 8;
// The id the new table is expected to get; expectContent fails if the list of tables does not end
// with it.
constexpr std::int32_t rowTableId = 1000001;

struct Case {
    // The stem must be x: expectHeader compares the stored name with it, and a companion is loaded
    // from x.db. With twoFiles the path itself must therefore not be x.db.
    const char* file;       // the path given to open
    std::uint32_t pageSize; // bytes per page
    int records;            // records inserted
    bool twoFiles;          // the trees lie in a companion ending in .db
};

// What the test wrote beside the built-in rows.
struct Written {
    std::int32_t idField = 0;     // the id field's id: the primary index
    std::int32_t parentField = 0; // the parent field's id: the secondary index
    int types = 0;                // type rows committed
    int fields = 0;               // field rows committed
};

Row rowOf(std::int32_t id, std::int32_t parent)
{
    Row row{};
    row.id = id;
    row.parent = parent;
    // Copies the seven letters and the terminator, which the next line overwrites, so payload is 8
    // raw bytes and not a C string. Id 27 ends in 'b'. Ids must not be negative, or the remainder
    // would lead below 'a'.
    std::memcpy(row.payload, "payload", 8);
    row.payload[7] = static_cast<char>('a' + id % 26);
    return row;
}

// Writes the case's database: a table of Row from the type, records
// 0 to n - 1, every 7th erased and the parent of every 5th changed, closed
// through doClose.
Written writeDatabase(const Case& c, const std::string& path)
{
    // A step that fails throws RawFault. The tests call this outside their try blocks, so such a
    // failure ends the whole test and not just one case.
    Written written;
    const Rc::Pointer<Db::Database> database = Rc::Heap<Db::Database>::create(c.pageSize);
    std::uint32_t disposition = 2, access = 3, share = 0;
    database->open(System::Path(path), disposition, access, share);
    {
        // The inner scope lets the schema, type, field and table handles go before doClose is
        // called.
        Testing::Schema schema(database.get());
        const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "RawRow");
        type->editRecord().categoryId = 2;
        const Rc::Pointer<Db::Field> id = schema.field("id", Testing::Builtin::Int32, 0,
                                                        Db::FIELD_KEY_PRIMARY | Db::FIELD_KEY_UNIQUE);
        const Rc::Pointer<Db::Field> parent =
            schema.field("parent", Testing::Builtin::Int32, 0, Db::FIELD_KEY_SECONDARY);
        const Rc::Pointer<Db::Field> payload = schema.field("payload", Testing::Builtin::Char8Array, 64);
        // Added in the order of Row's members; expectContent relies on parent starting at bit 32.
        type->addField(id);
        type->addField(parent);
        type->addField(payload);
        if (!type->commit())
            throw RawFault("the type was not committed");
        written.types = 1;
        written.fields = 3;
        written.idField = id->getId();
        written.parentField = parent->getId();

        const Rc::Pointer<Db::Table> table = database->createTable(Testing::nameOf("rows"), type, Db::noId);
        if (!table)
            throw RawFault("the table was not created");
        for (std::int32_t i = 0; i < c.records; ++i) {
            // Only 97 parent values, so the secondary index gets many entries per key: among 1500
            // records, parent 0 occurs 16 times.
            const Row row = rowOf(i, i % 97);
            if (!table->insertRecord(&row, rowBits).second)
                throw RawFault("record " + std::to_string(i) + " was not stored");
        }
        for (std::int32_t i = 0; i < c.records; i += 7) {
            auto found = table->findRecordByValue(Lang::Atom(i), written.idField);
            // Must equal the row as inserted, so the erasing loop has to run before the one that
            // changes parents.
            const Row row = rowOf(i, i % 97);
            if (!table->eraseRecord(found.position(), Bit::Buffer::fromBits(reinterpret_cast<const std::uint8_t*>(&row), rowBits, 0)))
                throw RawFault("record " + std::to_string(i) + " was not erased");
        }
        for (std::int32_t i = 0; i < c.records; i += 5) {
            // Multiples of 35 are already erased and have no record to update.
            if (i % 7 == 0)
                continue;
            // The new parents, 1000 to 1012, lie outside the old range of 0 to 96, so each update
            // moves the record to another key in the secondary index. Record 10 goes from parent
            // 10 to 1010.
            const Row row = rowOf(i, 1000 + i % 13);
            if (!table->updateRecord(&row, rowBits))
                throw RawFault("record " + std::to_string(i) + " was not updated");
        }
    }
    // Comes before the return because the tests load the file's bytes right after this call.
    database->doClose();
    return written;
}

// Header bytes that hold constants, exactly.
void expectHeader(const RawBytes& main, std::uint32_t pageSize)
{
    // These are EXPECT checks, so one run lists all the header fields that differ.
    EXPECT_EQ(main.bytes(0, 4), (std::vector<std::uint8_t>{0xFF, 0xFC, 0xFF, 0xEF}));
    EXPECT_EQ(main.u32(4), 5u);
    EXPECT_EQ(main.u32(8), 0u);
    EXPECT_EQ(main.text(12, 256), "x");
    EXPECT_EQ(main.u32(268), pageSize);
    EXPECT_EQ(main.bytes(272, 8), std::vector<std::uint8_t>(8, 0));
    // The table row of __tblTables.
    EXPECT_EQ(main.i32(280), 1);
    EXPECT_EQ(main.i32(284), 22);
    // The record size in bits: 292 * 8. Offsets are written as the row's start plus the field's
    // place in it.
    EXPECT_EQ(main.u32(280 + 268), 2336u);
    EXPECT_EQ(main.i32(280 + 284), 0);
    // The index rows of indexes 0 and 10.
    const std::uint32_t index0[] = {0, 0, 3, 1, pageSize, 2336, 32, 0};
    // Compares the row's first eight words, id to keyOffset; word 5, at 592, is the record size of
    // 2336 bits. The entry count, height and node ids that follow depend on the content, so they
    // are left to RawDatabase's own checks.
    for (std::size_t i = 0; i < std::size(index0); ++i)
        EXPECT_EQ(main.u32(572 + 4 * i), index0[i]) << "index 0 word " << i;
    EXPECT_EQ(main.i32(572 + 52), 0) << "index 0 is unique";
    EXPECT_EQ(main.i32(572 + 56), 9);
    EXPECT_EQ(main.i32(632), 10);
    EXPECT_EQ(main.i32(632 + 4), 10);
    EXPECT_EQ(main.i32(632 + 12), 2);
    // An index row of 60 bytes, in bits.
    EXPECT_EQ(main.u32(632 + 20), 480u);
    EXPECT_EQ(main.u32(692), 0x80000000u);
    EXPECT_EQ(main.u32(696), 0xFFFFFFFFu);
    EXPECT_EQ(main.u32(716), 0u);
    EXPECT_EQ(main.u32(720), 0x80000000u);
    EXPECT_EQ(main.u32(724), 0u);
    // The header page is 1024 bytes whatever the page size, and the 296 bytes after the flags must
    // be zero.
    EXPECT_EQ(main.bytes(728, 1024 - 728), std::vector<std::uint8_t>(1024 - 728, 0));
}

std::vector<std::int32_t> tableIds(const RawDatabase& file)
{
    std::vector<std::int32_t> ids;
    for (const RawFile::RawTableRow& row : file.tables())
        ids.push_back(row.id);
    return ids;
}

int liveCount(const RawDatabase& file, std::int32_t tableId)
{
    // An unknown table makes chain throw RawFault, which the calling test turns into a failure.
    return static_cast<int>(file.chain(tableId).live().size());
}

const RawFile::RawIndexRow* indexRow(const RawDatabase& file, std::int32_t id)
{
    // The pointer returned aims into the database's own vector and must not outlive it.
    for (const RawFile::RawIndexRow& row : file.indexes())
        if (row.id == id)
            return &row;
    return nullptr;
}

// The index of the test table over a field.
const RawFile::RawIndexRow* indexOver(const RawDatabase& file, std::int32_t fieldId)
{
    for (const RawFile::RawIndexRow& row : file.indexes())
        if (row.tableId == rowTableId && row.keyFieldId == fieldId)
            return &row;
    return nullptr;
}

// The stored content that the engine's own calls put there.
void expectContent(const RawDatabase& file, const Case& c, const Written& written)
{
    // Compares order as well as content: the rows are not sorted by id, as 11 stands between 4 and
    // 5. A change to the built-in tables has to be followed here and in the counts below.
    EXPECT_EQ(tableIds(file), (std::vector<std::int32_t>{1, 2, 3, 4, 11, 5, 6, 7, 13, 12, 9, 10, 14, rowTableId}));
    // The test adds two indexes, one for each keyed field; payload has no key.
    EXPECT_EQ(file.indexes().size(), 19u + 2u);
    const struct {
        std::int32_t table;
        // Built-in rows plus those the test committed: table 3 needs 42 + 1 and table 4 needs 122
        // + 3.
        int rows;
    } builtins[] = {{3, 42 + written.types}, {5, 119}, {4, 122 + written.fields}, {11, 8}, {6, 40}, {7, 4}};
    for (const auto& builtin : builtins)
        EXPECT_EQ(liveCount(file, builtin.table), builtin.rows) << "table " << builtin.table;

    const RawFile::RawIndexRow* descriptions = indexRow(file, 85);
    // Guards the dereferences below. A failed ASSERT leaves only this function, and the calling
    // test goes on.
    ASSERT_TRUE(descriptions);
    EXPECT_EQ(descriptions->tableId, 6);
    EXPECT_EQ(descriptions->keyOffset, 0u);

    // The test's table: its live records, the erased ones still in place.
    const int erased = (c.records + 6) / 7;
    EXPECT_EQ(liveCount(file, rowTableId), c.records - erased);
    // Counts live and erased entries together, so it also shows that the updates added no entries.
    EXPECT_EQ(static_cast<int>(file.chain(rowTableId).records().size()), c.records);
    const RawFile::RawIndexRow* primary = indexOver(file, written.idField);
    const RawFile::RawIndexRow* secondary = indexOver(file, written.parentField);
    ASSERT_TRUE(primary);
    ASSERT_TRUE(secondary);
    EXPECT_EQ(primary->bMulti, 0);
    EXPECT_NE(secondary->bMulti, 0);
    EXPECT_EQ(secondary->keyOffset, 32u);
    for (const RawFile::RawRecord* record : file.chain(rowTableId).live()) {
        Row row;
        std::memcpy(&row, record->bytes.data(), sizeof row);
        // Testing for 5 alone is enough, because updated rows exclude the multiples of 7 and those
        // are no longer live. Record 100 must have parent 1000 + 9, record 99 parent 2.
        const bool updated = row.id % 5 == 0;
        EXPECT_EQ(row.parent, updated ? 1000 + row.id % 13 : row.id % 97) << "record " << row.id;
        EXPECT_NE(row.id % 7, 0) << "record " << row.id << " was erased";
    }
}

void expectPages(const RawDatabase& file, const RawBytes& main, const RawBytes* companion)
{
    if (companion == nullptr)
        return;
    // The trees put nothing in the main file, which is exactly the header
    // and the record-list nodes.
    EXPECT_EQ(main.size(), file.mainBlocks().blocksClaimed() * RawFile::blockBytes);
    // Starts at a value other than the expected 0, so a call that leaves it unset cannot pass.
    std::uint64_t lowest = 1;
    ASSERT_TRUE(file.companionBlocks().lowest(lowest));
    EXPECT_EQ(lowest, 0u);
}

TEST(RawFile, StoredLayoutMatchesTheFormats)
{
    // One file, two files, and small pages with enough records for a tree of two interior levels.
    const Case cases[] = {
        {"x.db", 4096, 1500, false},
        {"x.bin", 4096, 1500, true},
        {"x.db", 728, 6000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " pages of " + std::to_string(c.pageSize));
        Testing::ScratchDirectory dir;
        const Written written = writeDatabase(c, dir.file(c.file));
        const RawBytes main = RawBytes::load(dir.file(c.file));
        // Declared outside the try block because the database refers to these bytes. A null
        // pointer tells RawDatabase that the trees lie in the main file.
        std::unique_ptr<RawBytes> companion;
        if (c.twoFiles)
            companion = std::make_unique<RawBytes>(RawBytes::load(dir.file("x.db")));
        // A RawFault is recorded as a failure of this case, and the loop goes on with the next.
        try {
            const RawDatabase file(main, companion.get());
            expectHeader(main, c.pageSize);
            expectContent(file, c, written);
            expectPages(file, main, companion.get());
            // The fill limits allow no other height. Of 6000 records 5142 are live; at 44 entries
            // a leaf they need at least 117 leaves, more than the 89 children a root can have.
            // Three interior levels would need at least 2 * 44 * 44 * 22 = 85184 entries.
            if (c.pageSize == 728) {
                ASSERT_TRUE(indexOver(file, written.idField));
                EXPECT_EQ(indexOver(file, written.idField)->height, 2u);
            }
        } catch (const RawFault& fault) {
            ADD_FAILURE() << fault.what();
        }
    }
}

void putWord(RawBytes& file, std::uint64_t at, std::uint32_t value)
{
    // Writes the lowest byte first, as the reader expects: 25 becomes 19 00 00 00 in hex.
    for (int i = 0; i < 4; ++i)
        file.edit().at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

// The reader itself: each bent word of a good file is reported.
TEST(RawFile, ReaderReportsBentFiles)
{
    Testing::ScratchDirectory dir;
    // The count matters: 300 records leave 257 live, just more than the 254 a leaf can hold, so
    // the root is an interior node. With 297 records the 254 live ones could share one leaf and
    // the height check below could fail.
    const Case c{"x.db", 4096, 300, false};
    const Written written = writeDatabase(c, dir.file(c.file));
    const RawBytes good = RawBytes::load(dir.file(c.file));
    std::uint32_t nodeId = 0;
    std::uint64_t node = 0, leaf = 0, root = 0;
    {
        // Reads the unchanged file first. This shows that it passes, and it yields the places of
        // the words to bend, as block ids turned into byte offsets.
        const RawDatabase file(good, nullptr);
        nodeId = file.chain(rowTableId).nodes().at(0);
        node = nodeId * RawFile::blockBytes;
        const RawFile::RawIndexRow* primary = indexOver(file, written.idField);
        ASSERT_TRUE(primary);
        ASSERT_EQ(primary->height, 1u);
        leaf = primary->leftId * RawFile::blockBytes;
        root = primary->rootId * RawFile::blockBytes;
    }
    // Records of 16 bytes: entries of 24; interior nodes of 4096 bytes hold
    // 508 keys of 4 bytes.
    const struct {
        const char* bend;
        // The second entry is the one marked erased, at payload offset 24, because record 0 was
        // inserted first and is already erased. The child count lies after all 508 key slots, used
        // or not.
        std::uint64_t at;
        // Chosen to reach the intended check. 4085 is one more than the payload of a 4096-byte
        // page; an erased mark keeps the size 24, so only the live count is off; a first key of
        // 0x7FFFFFFF passes the first child's bounds and is met by the final order pass.
        std::uint32_t value;
        // Part of the expected message, so a bend that is caught by some other check fails the
        // test.
        const char* report;
    } cases[] = {
        {"a next link to its own node", node + 4, nodeId, "meets block"},
        {"a size word", node + 12, 25, "size 25 for records of 16 bytes"},
        {"a trailer", node + 12 + 4 + 16, 7, ": trailer 7"},
        {"a live record marked erased", node + 12 + 24, 0x80000000u | 24, "live entries, nRecords"},
        {"a bytes-used word past the page", node + 8, 4085, "4085 bytes used"},
        {"a leaf's first key", leaf + 20 + 12, 0x7FFFFFFF, "out of key order"},
        {"a leaf's parent", leaf + 4, 12345, "parent 12345"},
        {"the root's child count", root + 12 + 508 * 4, 0, "child count 0"},
        {"the page size's bit 31", 268, 0x80000000u | 4096, "has bit 31 set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bend);
        // A fresh copy for each case, so that bends do not add up.
        RawBytes bent = good;
        putWord(bent, c.at, c.value);
        try {
            const RawDatabase file(bent, nullptr);
            // Reached only when the constructor accepts the bent file.
            ADD_FAILURE() << "not reported";
        } catch (const RawFault& fault) {
            EXPECT_NE(std::string(fault.what()).find(c.report), std::string::npos) << fault.what();
        }
    }
}

} // namespace
