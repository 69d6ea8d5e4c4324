#include "Targets/DatabaseFileTarget.h"

#include "Targets/FuzzInput.h"
#include "Targets/ScratchDirectory.h"

#include "Db/Storage/Database.h"
#include "Db/Storage/Index.h"
#include "Db/Storage/IndexRecord.h"
#include "Db/Storage/IndexTable.h"
#include "Db/Storage/Table.h"
#include "Db/Storage/TableRecord.h"
#include "Db/Storage/TableTable.h"
#include "Lang/BufferCast.h"
#include "Lang/Exception.h"
#include "Rc/Heap.h"
#include "System/Path.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace Fuzz {
namespace {

std::uint32_t wordAt(const std::uint8_t* bytes, std::size_t size, std::size_t at)
{
    if (at > size || size - at < 4)
        return 0;
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

// Reads every byte of a record, so that a location past its page shows.
unsigned readAll(const unsigned char* record, std::uint32_t bytes)
{
    unsigned sum = 0;
    for (std::uint32_t i = 0; i < bytes; ++i)
        sum += record[i];
    return sum;
}

// The stored row at a record-list position, checked for length.
template <class Row>
Row rowAt(const Db::RecordList::const_Iterator& at)
{
    return Lang::buffer_load<Row>(at.get(), at.getEntryLength());
}

// The open table of id: a system table is open already, another is
// opened from its row.
Rc::Pointer<Db::Table> tableOf(Db::Database& database, std::int32_t id)
{
    if (Rc::Pointer<Db::Table> open = database.findOpenTable(id))
        return open;
    return database.getTableTable()->getTable(id);
}

// One index with the table it indexes.
struct IndexOfTable {
    Rc::Pointer<Db::Table> table;
    Rc::Pointer<Db::Index> index;
};

// Walks every table and every index, and tells whether they agree.
class Walk {
public:
    explicit Walk(Db::Database& database) : m_database(database) {}

    // False when an index and its table disagree.
    bool run()
    {
        std::vector<Db::TableRecord> tables;
        const Rc::Pointer<Db::TableTable> tableTable = m_database.getTableTable();
        for (auto at = tableTable->begin(); !(at == tableTable->end()); ++at)
            tables.push_back(rowAt<Db::TableRecord>(at.getListIterator()));
        std::vector<Db::IndexRecord> rows;
        const Rc::Pointer<Db::IndexTable> indexTable = m_database.getIndexTable();
        for (auto at = indexTable->begin(); !(at == indexTable->end()); ++at)
            rows.push_back(rowAt<Db::IndexRecord>(at.getListIterator()));

        std::vector<IndexOfTable> indexes;
        for (const Db::IndexRecord& row : rows) {
            const Rc::Pointer<Db::Table> table = tableOf(m_database, row.tableId);
            if (!table)
                continue;
            if (const Rc::Pointer<Db::Index> index = table->getIndex(row.keyFieldId))
                indexes.push_back({table, index});
        }
        bool agree = true;
        for (const IndexOfTable& one : indexes)
            agree = entriesNameTheirRecords(one) && agree;
        for (const Db::TableRecord& row : tables)
            if (const Rc::Pointer<Db::Table> table = tableOf(m_database, row.id))
                agree = recordsAreIndexed(*table, indexes) && agree;
        return agree;
    }

private:
    static std::uint32_t keyBytes(const Db::Index& index) { return (index.getKeyBits() + 7) / 8; }

    // Whether the key lies inside a record of length bytes.
    static bool holdsKey(Db::Index& index, std::uint32_t length)
    {
        const std::uint64_t offset = index.saveTreeState().keyOffset / 8;
        return offset + keyBytes(index) <= length;
    }

    // Every entry's location names a live record whose key is the entry's.
    static bool entriesNameTheirRecords(const IndexOfTable& one)
    {
        Db::Index& index = *one.index;
        const std::uint32_t bytes = keyBytes(index);
        const Db::KeyComparator less = index.getKeyComparator();
        bool agree = true;
        const Db::Index::Iterator end = index.end();
        for (Db::Index::Iterator at = index.begin(); !(at == end); ++at) {
            const unsigned char* entry = at.record();
            Db::Index::Location location;
            std::memcpy(&location, entry, sizeof location);
            const Db::RecordList::Iterator position = one.table->makeIterator(location);
            const Db::RecordList::const_Iterator& record = position; // reading leaves the page clean
            if (!record.atRecord() || !(record.getLocation() == location)) {
                agree = false;
                continue;
            }
            const unsigned char* stored = record.get();
            const std::uint32_t length = record.getEntryLength();
            readAll(stored, length);
            if (!holdsKey(index, length)) {
                agree = false;
                continue;
            }
            const unsigned char* key = index.getKeyOffset(stored);
            const unsigned char* entryKey = entry + Db::Index::keyPosition;
            if (less(key, entryKey, bytes) || less(entryKey, key, bytes))
                agree = false;
        }
        return agree;
    }

    // Every live record of table is found through each of its unique indexes.
    static bool recordsAreIndexed(Db::Table& table, const std::vector<IndexOfTable>& indexes)
    {
        std::vector<Db::Index*> unique;
        for (const IndexOfTable& one : indexes)
            if (one.table.get() == &table && one.index->isUnique())
                unique.push_back(one.index.get());
        bool agree = true;
        Db::Table::RecordWalk end = table.end();
        for (Db::Table::RecordWalk at = table.begin(); !(at == end); ++at) {
            const Db::RecordList::const_Iterator& position = at.getListIterator();
            const unsigned char* stored = position.get();
            const std::uint32_t length = position.getEntryLength();
            readAll(stored, length);
            for (Db::Index* index : unique) {
                if (!holdsKey(*index, length)) {
                    agree = false;
                    continue;
                }
                std::vector<unsigned char> record(stored, stored + length);
                if (!index->contains(record.data(), position.getLocation()))
                    agree = false;
            }
        }
        return agree;
    }

    Db::Database& m_database; // the open database
};

ScratchDirectory& scratch()
{
    static ScratchDirectory directory("ivdb-fuzz-db-");
    return directory;
}

} // namespace

void runDatabaseFile(const std::uint8_t* data, std::size_t size, Agreement agreement)
{
    if (size == 0 || size > maxInputSize)
        return;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const ScratchDirectory& files = scratch();
    std::string path;
    if ((data[0] & 1) != 0) {
        const std::size_t start = size < 5 ? size : 5;
        const std::size_t mainSize = std::min<std::size_t>(wordAt(data, size, 1), size - start);
        path = files.put("x.bin", input.substr(start, mainSize));
        files.put("x.db", input.substr(start + mainSize));
    } else {
        files.remove("x.bin");
        path = files.put("x.db", input.substr(1));
    }

    const Rc::Pointer<Db::Database> database = Rc::Heap<Db::Database>::create(4096);
    bool agree = true;
    try {
        std::uint32_t disposition = 3, access = 1, share = 1; // open existing, read only, shared reading
        database->open(System::Path(path), disposition, access, share);
        agree = Walk(*database).run();
        database->doClose();
    } catch (const Lang::Exception&) {
        if (agreement == Agreement::required)
            broken("a sound file opens and walks");
        // A refused file: closing must still be clean.
        try {
            database->doClose();
        } catch (const Lang::Exception&) {
        }
        return;
    }
    if (!agree && agreement == Agreement::required)
        broken("every index entry names a live record with its key, every record is in each unique index");
}

} // namespace Fuzz
