#include "Targets/DatabaseWalk.h"

#include "Targets/FuzzInput.h"

#include "Db/Storage/BPlusTree.h"
#include "Db/Storage/Index.h"
#include "Db/Storage/IndexRecord.h"
#include "Db/Storage/TableRecord.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/IndexTable.h"
#include "Db/Tables/Table.h"
#include "Db/Tables/TableTable.h"
#include "Lang/BufferCast.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace Fuzz {
namespace {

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

// A walk from the first record or entry that ended: it met what its
// table or tree counted when it began.
void requireCount(std::uint64_t met, std::uint32_t counted)
{
    if (met != counted)
        broken("a walk that ends meets exactly its table's record count");
}

// One index with the table it indexes.
struct IndexOfTable {
    Rc::Pointer<Db::Table> table;
    Rc::Pointer<Db::Index> index;
};

class Walk {
public:
    Walk(Db::Database& database, Agreement agreement) : m_database(database), m_agreement(agreement) {}

    void run()
    {
        std::vector<Db::TableRecord> tables;
        const Rc::Pointer<Db::TableTable> tableTable = m_database.getTableTable();
        const std::uint32_t tableCount = tableTable->getTableRecord().nRecords;
        for (auto at = tableTable->begin(); !(at == tableTable->end()); ++at)
            tables.push_back(rowAt<Db::TableRecord>(at.getListIterator()));
        requireCount(tables.size(), tableCount);
        std::vector<Db::IndexRecord> rows;
        const Rc::Pointer<Db::IndexTable> indexTable = m_database.getIndexTable();
        const std::uint32_t indexCount = indexTable->getTableRecord().nRecords;
        for (auto at = indexTable->begin(); !(at == indexTable->end()); ++at)
            rows.push_back(rowAt<Db::IndexRecord>(at.getListIterator()));
        requireCount(rows.size(), indexCount);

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
        if (!agree)
            broken("every index entry names a live record with its key, every record is in each unique index");
    }

private:
    bool held() const { return m_agreement == Agreement::required; }

    static std::uint32_t keyBytes(const Db::Index& index) { return (index.getKeyBits() + 7) / 8; }

    // Whether the key lies inside a record of length bytes.
    static bool holdsKey(Db::Index& index, std::uint32_t length)
    {
        const std::uint64_t offset = index.saveTreeState().keyOffset / 8;
        return offset + keyBytes(index) <= length;
    }

    // Follows every entry's location to its record; where agreement is
    // held, the record is live and its key is the entry's.
    bool entriesNameTheirRecords(const IndexOfTable& one) const
    {
        Db::Index& index = *one.index;
        const std::uint32_t bytes = keyBytes(index);
        const Db::KeyComparator less = index.getKeyComparator();
        const std::uint32_t counted = index.getTree() != nullptr ? index.getTree()->getRecordCount() : 0;
        bool agree = true;
        std::uint64_t met = 0;
        const Db::Index::Iterator end = index.end();
        for (Db::Index::Iterator at = index.begin(); !(at == end); ++at) {
            ++met;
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
            if (!held())
                continue;
            if (!holdsKey(index, length)) {
                agree = false;
                continue;
            }
            const unsigned char* key = index.getKeyOffset(stored);
            const unsigned char* entryKey = entry + Db::Index::keyPosition;
            if (less(key, entryKey, bytes) || less(entryKey, key, bytes))
                agree = false;
        }
        if (index.getTree() != nullptr)
            requireCount(met, counted);
        return agree || !held();
    }

    // Walks every live record of table; where agreement is held, each is
    // found through each of its unique indexes.
    bool recordsAreIndexed(Db::Table& table, const std::vector<IndexOfTable>& indexes) const
    {
        std::vector<Db::Index*> unique;
        if (held())
            for (const IndexOfTable& one : indexes)
                if (one.table.get() == &table && one.index->isUnique())
                    unique.push_back(one.index.get());
        bool agree = true;
        const std::uint32_t counted = table.getTableRecord().nRecords;
        std::uint64_t met = 0;
        Db::Table::RecordWalk end = table.end();
        for (Db::Table::RecordWalk at = table.begin(); !(at == end); ++at) {
            ++met;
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
        requireCount(met, counted);
        return agree;
    }

    Db::Database& m_database; // the open database
    Agreement m_agreement;    // whether the indexes are held to their records
};

} // namespace

void walkDatabase(Db::Database& database, Agreement agreement)
{
    Walk(database, agreement).run();
}

} // namespace Fuzz
