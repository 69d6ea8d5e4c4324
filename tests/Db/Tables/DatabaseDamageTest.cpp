// Damage that random flips seldom make: links bent to the values a hostile
// file would choose, rows that agree with themselves but not with what they
// describe, pages copied over others and companions that do not belong.
// Every damaged copy must open and be walked whole, or be refused with a
// Lang::Exception; each case says which, and with what text. Each runs in a
// child bounded in time (and in memory outside the sanitizers).

#include "Db/Tables/Database.h"

#include "Db/Storage/Index.h"
#include "Db/Storage/IndexRecord.h"
#include "Db/Storage/RecordList.h"
#include "Db/Tables/IndexTable.h"
#include "Db/Tables/SystemTables.h"
#include "Db/Tables/Table.h"
#include "Db/Tables/TableTable.h"
#include "Lang/Exception.h"
#include "Rc/Heap.h"

#include "Db/Schema/Schema.h"
#include "Support/ChildProcess.h"
#include "Support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Small pages: every tree of the fixture has several leaves.
constexpr std::uint32_t pageSize = 728;
constexpr std::uint32_t blockBytes = 512;
constexpr std::uint32_t none = 0xFFFFFFFF;
constexpr std::int32_t rowsTable = 1000001;
// Two more tables of rows in the one-file database, each in one node.
constexpr std::int32_t fewTable = 1000002;  // 2 rows
constexpr std::int32_t someTable = 1000003; // 4 rows
// The child's outcomes.
constexpr int opened = 0;
constexpr int refused = 10;
#if defined(__SANITIZE_ADDRESS__)
constexpr std::uint64_t memoryBound = 0;
#else
constexpr std::uint64_t memoryBound = std::uint64_t{1} << 30;
#endif

struct Row {
    std::int32_t id;      // primary key
    std::int32_t payload; // anything
};

// Where the parts of a sound file lie.
struct Layout {
    std::vector<std::uint32_t> rowLeaves;   // leaf pages of the rows table's primary index
    std::vector<std::uint32_t> fieldLeaves; // the same for __tblFields
    std::vector<std::uint32_t> rowNodes;    // record-list nodes of the rows table
    std::vector<std::uint32_t> fieldNodes;  // the same for __tblFields
    std::size_t rowIndexRow = 0;            // file offset of the rows index's row in __tblIndices
    std::vector<std::uint32_t> fewNodes;    // record-list nodes of the table of 2 rows
    std::vector<std::uint32_t> someNodes;   // the same for the table of 4
    std::vector<std::uint32_t> fewLeaves;   // leaf pages of the table of 2's primary index: its root
};

std::vector<std::uint32_t> leavesOf(Db::Index& index)
{
    std::vector<std::uint32_t> leaves;
    for (Db::Index::Iterator at = index.begin(); !(at == index.end()); ++at)
        if (leaves.empty() || leaves.back() != static_cast<std::uint32_t>(at.getLeafId()))
            leaves.push_back(static_cast<std::uint32_t>(at.getLeafId()));
    return leaves;
}

std::vector<std::uint32_t> nodesOf(Db::RecordList& list)
{
    std::vector<std::uint32_t> nodes;
    const Db::RecordList::Iterator end = list.end();
    for (Db::RecordList::const_Iterator at = list.begin(); !at.equals(end); at.advance(1))
        if (nodes.empty() || nodes.back() != at.getLocation().nodeId)
            nodes.push_back(at.getLocation().nodeId);
    return nodes;
}

void open(Db::Database& database, const std::string& path, std::uint32_t disposition)
{
    std::uint32_t access = 3, share = 0;
    database.open(System::Path(path), disposition, access, share);
}

// A table of rows opened with its indexes.
Rc::Pointer<Db::Table> rowsOf(Db::Database& database, std::int32_t id = rowsTable)
{
    const Rc::Pointer<Db::Table> row = database.getTableTable()->getTable(id);
    return row ? Rc::Heap<Db::Table>::create(row->getTableRecord(), &database) : nullptr;
}

// Walks every table in storage order and by its primary index, and
// __tblIndices by its table id index too, reading every record.
void walkAll(Db::Database& database)
{
    const std::vector<Rc::Pointer<Db::Table>> tables = {
        database.getTableTable(),       database.getIndexTable(),    database.getTypeTable(),
        database.getFieldTable(),       database.getEnumValueTable(), database.getDescriptionTable(),
        database.getCategoryTable(),    database.getFormatTable(),   database.getGlobalTable(),
        database.getUnitTable(),        database.getFieldPrinterTable(), database.getFormulaTable(),
        rowsOf(database),               rowsOf(database, fewTable),  rowsOf(database, someTable)};
    for (const Rc::Pointer<Db::Table>& table : tables) {
        if (!table)
            continue;
        const Rc::Pointer<Db::RecordList> list = table->getRecordList();
        const Db::RecordList::Iterator end = list->end();
        for (Db::RecordList::const_Iterator at = list->begin(); !at.equals(end); at.advance(1))
            at.get();
        for (const std::int32_t field : {Db::Table::primaryKey, Db::IndexTable::tableIdField}) {
            const Rc::Pointer<Db::Index> index = table->getIndex(field);
            if (!index)
                continue;
            for (Db::Index::Iterator at = index->begin(); !(at == index->end()); ++at) {
                Db::Index::Location location;
                std::memcpy(&location, at.record(), sizeof location);
                table->makeIterator(location).get();
            }
        }
    }
}

class DatabaseDamageTest : public ::testing::Test {
protected:
    DatabaseDamageTest()
    {
        // One file, and a pair of a main file and its companion.
        build("good.db", 300);
        addTable("good.db", "few", 2);
        addTable("good.db", "some", 4);
        good = dir.read("good.db");
        build("pair.bin", 300);
        pairMain = dir.read("pair.bin");
        pairCompanion = dir.read("pair.db");
        // The companion one commit older than its main file.
        addTable("pair.bin", "more", 100);
        newerMain = dir.read("pair.bin");
        build("other.bin", 120);
        otherCompanion = dir.read("other.db");

        const auto database = Rc::Heap<Db::Database>::create(pageSize);
        open(*database, dir.file("good.db"), 3);
        // The trees of __tblFields and __tblTypes span several leaves.
        const Rc::Pointer<Db::Table> rows = database->getFieldTable();
        const Rc::Pointer<Db::Table> fields = database->getTypeTable();
        layout.rowLeaves = leavesOf(*rows->getIndex(Db::Table::primaryKey));
        layout.fieldLeaves = leavesOf(*fields->getIndex(Db::Table::primaryKey));
        layout.rowNodes = nodesOf(*rows->getRecordList());
        layout.fieldNodes = nodesOf(*fields->getRecordList());
        const Rc::Pointer<Db::IndexTable> indexes = database->getIndexTable();
        const std::int32_t rowIndexId = rows->getIndex(Db::Table::primaryKey)->getId();
        const Db::RecordList::Location at = indexes->find(rowIndexId).position();
        layout.rowIndexRow = std::size_t{at.nodeId} * blockBytes + Db::RecordList::Node::headerBytes + at.offset;
        layout.fewNodes = nodesOf(*rowsOf(*database, fewTable)->getRecordList());
        layout.someNodes = nodesOf(*rowsOf(*database, someTable)->getRecordList());
        layout.fewLeaves = leavesOf(*rowsOf(*database, fewTable)->getIndex(Db::Table::primaryKey));
        database->close();
    }

    void build(const std::string& name, std::int32_t rows) { addTable(name, "rows", rows, 2); }

    // A table of rows records added to the database at name (made anew
    // with disposition 2).
    void addTable(const std::string& name, const char* tableName, std::int32_t rows, std::uint32_t disposition = 3)
    {
        const auto database = Rc::Heap<Db::Database>::create(pageSize);
        open(*database, dir.file(name), disposition);
        {
        Testing::Schema schema(database.get());
        const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "Row");
        type->editRecord().categoryId = 2;
        type->addField(schema.field("id", Testing::Builtin::Int32, 0, Db::FIELD_KEY_PRIMARY | Db::FIELD_KEY_UNIQUE));
        type->addField(schema.field("payload", Testing::Builtin::Int32));
        const Rc::Pointer<Db::Table> table = database->createTable(Testing::nameOf(tableName), type, Db::noId);
        for (std::int32_t n = 0; n < rows; ++n) {
            const Row row{n * 7 % rows, n};
            table->insertRecord(&row, 64);
        }
        }
        database->doClose();
    }

    // Opens main (and companion, when given) in a child, walks it whole and
    // closes it; the child's outcome.
    int tryFiles(const std::string& main, const std::string* companion, const std::string& what)
    {
        const std::string name = companion != nullptr ? "bent.bin" : "bent.db";
        dir.write(name, main);
        if (companion != nullptr)
            dir.write("bent.db", *companion);
        const std::string path = dir.file(name);
        const Testing::ChildResult result = Testing::runInChildBounded(dir.path(), 60, memoryBound, [&] {
            const auto database = Rc::Heap<Db::Database>::create(pageSize);
            try {
                open(*database, path, 3);
                walkAll(*database);
                database->doClose();
                return opened;
            } catch (const Lang::Exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
                database->close();
                return refused;
            }
        });
        EXPECT_EQ(result.signal, 0) << what << ": " << result.errors;
        EXPECT_TRUE(result.status == opened || result.status == refused) << what << ": " << result.errors;
        EXPECT_EQ(result.errors.find("runtime error"), std::string::npos) << what << ": " << result.errors;
        lastErrors = result.errors;
        return result.status;
    }

    // status is expected; a refusal's message holds one of texts.
    void expectOutcome(int status, int expected, const std::vector<std::string>& texts, const std::string& what) const
    {
        EXPECT_EQ(status, expected) << what << ": " << lastErrors;
        if (status != refused || expected != refused)
            return;
        bool named = false;
        for (const std::string& text : texts)
            named = named || lastErrors.find(text) != std::string::npos;
        EXPECT_TRUE(named) << what << ": " << lastErrors;
    }

    static void setWord(std::string& bytes, std::size_t at, std::uint32_t value)
    {
        std::memcpy(bytes.data() + at, &value, sizeof value);
    }

    static std::size_t pageAt(std::uint32_t id) { return std::size_t{id} * blockBytes; }

    Testing::ScratchDirectory dir;
    std::string good;           // a sound one-file database
    std::string pairMain;       // a sound main file ...
    std::string pairCompanion;  // ... and its companion
    std::string newerMain;      // pairMain one commit later
    std::string otherCompanion; // the companion of another database
    Layout layout;
    std::string lastErrors; // what the last child wrote to standard error
};

TEST_F(DatabaseDamageTest, BentLinksRowsAndPagesOpenOrAreRefused)
{
    ASSERT_GE(layout.rowLeaves.size(), 5u);
    ASSERT_GE(layout.fieldLeaves.size(), 1u);
    ASSERT_GE(layout.rowNodes.size(), 3u);
    ASSERT_GE(layout.fieldNodes.size(), 3u);
    ASSERT_EQ(layout.fewNodes.size(), 1u);
    ASSERT_EQ(layout.someNodes.size(), 1u);
    ASSERT_EQ(layout.fewLeaves.size(), 1u);
    ASSERT_EQ(tryFiles(good, nullptr, "the sound file"), opened);

    const auto& leaves = layout.rowLeaves;
    const std::uint32_t middle = leaves[leaves.size() / 2];
    const std::uint32_t fieldLeaf = layout.fieldLeaves[0];
    const std::uint32_t node = layout.rowNodes[1];
    constexpr std::size_t leafNext = 12, leafPrevious = 8, nodeNext = 4;
    // What a case must give: refused with one of texts, or opened (no texts).
    struct Outcome {
        int status;
        std::vector<std::string> texts;
    };
    const auto tree = [](std::uint32_t id) { return "Corrupt B+tree node " + std::to_string(id); };
    const auto list = [](std::uint32_t id) { return "Corrupt record list node " + std::to_string(id); };
    const auto reserved = [](std::uint32_t id) {
        return "Page " + std::to_string(id) + " lies in the reserved blocks of the block file";
    };
    const std::string corruptFile = " is corrupt";
    const auto refusedWith = [](std::vector<std::string> texts) { return Outcome{refused, std::move(texts)}; };
    struct Case {
        std::string what;
        std::function<void(std::string&)> bend;
        Outcome outcome;
    };
    std::vector<Case> cases;
    // Leaf and node links set to the values that damage likes best. A link
    // into the header is refused by the cache when a walk follows it, and
    // by the leaf's own checks when it does not.
    const std::pair<const char*, std::uint32_t> targets[] = {
        {"none", none}, {"0", 0}, {"the header's second block", 1}, {"itself", 0}, {"another tree's leaf", fieldLeaf}};
    for (const auto& [name, target] : targets) {
        const bool itself = std::string(name) == "itself";
        for (const std::uint32_t leaf : {middle, layout.fieldLeaves[0]}) {
            const std::uint32_t value = itself ? leaf : target;
            std::vector<std::string> texts = {tree(leaf)};
            if (target == 0 || target == 1)
                texts.push_back(reserved(target));
            if (value == fieldLeaf)
                texts.push_back(tree(fieldLeaf));
            cases.push_back({std::string("leaf ") + std::to_string(leaf) + " next to " + name,
                             [=](std::string& b) { setWord(b, pageAt(leaf) + leafNext, value); }, refusedWith(texts)});
            cases.push_back({std::string("leaf ") + std::to_string(leaf) + " previous to " + name,
                             [=](std::string& b) { setWord(b, pageAt(leaf) + leafPrevious, value); },
                             refusedWith(texts)});
        }
        const std::uint32_t value = itself ? node : target;
        cases.push_back({std::string("record list node next to ") + name,
                         [=](std::string& b) { setWord(b, pageAt(node) + nodeNext, value); },
                         refusedWith({list(node), list(value), reserved(value)})});
    }
    const std::uint32_t otherNode = layout.fieldNodes[1];
    cases.push_back({"record list node next to a node of another table",
                     [=](std::string& b) { setWord(b, pageAt(node) + nodeNext, otherNode); },
                     refusedWith({list(node), list(otherNode)})});
    // Chains that end a page early, or skip a page with both links bent.
    cases.push_back({"leaf chain ends one page early",
                     [=](std::string& b) { setWord(b, pageAt(leaves[leaves.size() - 2]) + leafNext, none); },
                     refusedWith({tree(leaves[leaves.size() - 2])})});
    // Both ends of the chain still agree with the tree's row; the whole walk
    // meets fewer entries than the row counts.
    cases.push_back({"leaf chain skips a page", [=](std::string& b) {
                         setWord(b, pageAt(leaves[1]) + leafNext, leaves[3]);
                         setWord(b, pageAt(leaves[3]) + leafPrevious, leaves[1]);
                     }, refusedWith({tree(leaves.back())})});
    const std::uint32_t lastButOne = layout.rowNodes[layout.rowNodes.size() - 2];
    cases.push_back({"record list ends one node early",
                     [=](std::string& b) { setWord(b, pageAt(lastButOne) + nodeNext, none); },
                     refusedWith({list(lastButOne)})});
    // An index row that agrees with itself but not with its table.
    const std::size_t row = layout.rowIndexRow;
    const auto field = [row](std::size_t offset) { return row + offset; };
    cases.push_back({"index key outside the record", [=](std::string& b) {
                         setWord(b, field(offsetof(Db::IndexRecord, recordSize)), 1u << 20);
                         setWord(b, field(offsetof(Db::IndexRecord, keyOffset)), 64000);
                     }, refusedWith({corruptFile})});
    cases.push_back({"index record size of another table",
                     [=](std::string& b) { setWord(b, field(offsetof(Db::IndexRecord, recordSize)), 2336); },
                     refusedWith({corruptFile})});
    cases.push_back({"index count above what its pages hold",
                     [=](std::string& b) { setWord(b, field(offsetof(Db::IndexRecord, nRecords)), 3000); },
                     refusedWith({tree(leaves.back())})});
    cases.push_back({"index count below what its pages hold",
                     [=](std::string& b) { setWord(b, field(offsetof(Db::IndexRecord, nRecords)), 100); },
                     refusedWith({"Corrupt B+tree node "})});
    // A tree of one leaf that holds fewer entries than its row counts: its
    // walk from begin() would end before a first step could tell it.
    const std::uint32_t fewLeaf = layout.fewLeaves[0];
    constexpr std::size_t leafCount = 16;
    for (const std::uint32_t held : {0u, 1u})
        cases.push_back({"the only leaf of an index of 2 entries holds " + std::to_string(held),
                         [=](std::string& b) { setWord(b, pageAt(fewLeaf) + leafCount, held); },
                         refusedWith({tree(fewLeaf)})});
    // Pages copied over pages of the same tree and of another tree.
    cases.push_back({"leaf copied over a leaf of its tree", [=](std::string& b) {
                         b.replace(pageAt(leaves[3]), pageSize, b.substr(pageAt(leaves[1]), pageSize));
                     }, refusedWith({"Corrupt B+tree node "})});
    cases.push_back({"leaf of another tree copied over a leaf", [=](std::string& b) {
                         b.replace(pageAt(middle), pageSize, b.substr(pageAt(fieldLeaf), pageSize));
                     }, refusedWith({tree(middle)})});
    cases.push_back({"record list node copied over a node of another table", [=](std::string& b) {
                         b.replace(pageAt(node), pageSize, b.substr(pageAt(otherNode), pageSize));
                     }, refusedWith({list(node)})});
    // Nodes of two tables of one record type: every entry passes, and each
    // table's walk meets the other's count.
    const std::uint32_t few = layout.fewNodes[0], some = layout.someNodes[0];
    cases.push_back({"the node of 4 records copied over the table of 2", [=](std::string& b) {
                         b.replace(pageAt(few), pageSize, b.substr(pageAt(some), pageSize));
                     }, refusedWith({list(few)})});
    cases.push_back({"the node of 2 records copied over the table of 4", [=](std::string& b) {
                         b.replace(pageAt(some), pageSize, b.substr(pageAt(few), pageSize));
                     }, refusedWith({list(some)})});

    for (const Case& c : cases) {
        std::string bytes = good;
        c.bend(bytes);
        // A bend that writes the value a word already holds leaves a sound file.
        const Outcome outcome = bytes == good ? Outcome{opened, {}} : c.outcome;
        const int status = tryFiles(bytes, nullptr, c.what);
        expectOutcome(status, outcome.status, outcome.texts, c.what);
    }
}

TEST_F(DatabaseDamageTest, CompanionsThatDoNotBelongOpenOrAreRefused)
{
    ASSERT_EQ(tryFiles(pairMain, &pairCompanion, "the sound pair"), opened);
    const std::vector<std::string> corruptFile = {" is corrupt"};
    std::string what = "the companion of another database";
    expectOutcome(tryFiles(pairMain, &otherCompanion, what), refused, corruptFile, what);
    what = "a companion one commit older";
    expectOutcome(tryFiles(newerMain, &pairCompanion, what), refused, {"Corrupt B+tree node ", " is corrupt"}, what);
    // Pages of 728 bytes take two blocks.
    constexpr std::size_t pageSpan = 2 * blockBytes;
    for (std::size_t pages = 1; pages * pageSpan < pairCompanion.size(); pages += 3) {
        const std::string cut = pairCompanion.substr(0, pages * pageSpan);
        what = "a companion cut after " + std::to_string(pages) + " pages";
        expectOutcome(tryFiles(pairMain, &cut, what), refused, corruptFile, what);
    }
}

} // namespace
