#pragma once

// What every system table adds to a table: its fixed ids, record and key
// types, the three next-id counters that hand out the ids of new rows, one
// per id range ending at the three bounds, and the typed members through
// which its rows are found, walked and written as objects.
//
// Every iterator a typed member returns holds the table and a fresh empty
// row object of its own for the table's database, filled at the first
// dereference. A member that finds no index to search returns the empty
// iterator (no row object, no table, the empty position), which only
// compares.

#include "Db/Storage/BPlusTree.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/Index.h"
#include "Db/Storage/IndexRecord.h"
#include "Db/Storage/NextIds.h"
#include "Db/Storage/RecordText.h"
#include "Db/Storage/TableRecord.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/Table.h"
#include "Db/Tables/TableIterator.h"
#include "Lang/BufferCast.h"
#include "Rc/Heap.h"
#include "Rc/Pointer.h"
#include "Variant/Atom.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace Db {

class Database;

template <class Derived, std::int32_t tableIdValue, std::int32_t typeIdValue, std::int32_t firstFieldIdValue,
          class RecordValue, class ObjectValue, class KeyValue, std::int32_t systemBound = 1000000,
          std::int32_t applicationBound = 2000000, std::int32_t userBound = 2147483647>
class BasicSystemTable : public Table {
    static_assert(std::is_same_v<KeyValue, int> || std::is_same_v<KeyValue, unsigned int>);
    static_assert(systemBound < applicationBound && applicationBound < userBound);
    static_assert(sizeof(KeyValue) == 4);

public:
    using Record = RecordValue; // the stored row layout
    using Object = ObjectValue; // the object a row loads into
    using Key = KeyValue;       // the type of the primary key
    using Iterator = IndirectTableIterator<Object>;
    using ConstIterator = const_IndirectTableIterator<Object>;
    using Range = std::pair<Iterator, Iterator>;
    // The position of a written row and whether it was written.
    using StoreResult = std::pair<Iterator, bool>;

    static constexpr std::int32_t tableId = tableIdValue;       // the table's own id
    static constexpr std::int32_t typeId = typeIdValue;         // its record type
    static constexpr std::int32_t firstFieldId = firstFieldIdValue; // its primary key field
    // The size in bits that every typed write passes on.
    static constexpr std::uint32_t recordBits = sizeof(Record) * 8;
    // The key of a record without id: 0x80000000 for int keys; on unsigned
    // keys, where that is an ordinary id, 0xFFFFFFFF.
    static constexpr Key noKey = std::is_same_v<Key, int> ? static_cast<Key>(noId) : static_cast<Key>(noUnsignedId);
    // The upper ends of the system, application and user ranges, inclusive.
    static constexpr std::int32_t bounds[NextIds::rangeCount] = {systemBound, applicationBound, userBound};
    // The word of a record that holds its id for the no-id test: the key.
    static constexpr std::size_t idWord = 0;

    BasicSystemTable(const BasicSystemTable&) = delete;
    BasicSystemTable& operator=(const BasicSystemTable&) = delete;

    using Table::begin;
    using Table::end;
    using Table::insertRecord;
    using Table::makeIterator;

    // Opens the table of an existing file from its stored row, with the
    // primary index row the header gives (null for none). Throws what
    // Table::load throws.
    void load(Database* database, const TableRecord* tableRecord, const IndexRecord* primaryIndexRecord)
    {
        Table::load(database, tableRecord, primaryIndexRecord);
    }

    // Table::load without an index row, then the counters: the system
    // counter back to its start value where the table says so, then raised
    // past the stored ids.
    void open(Database* database, const TableRecord* tableRecord)
    {
        Table::load(database, tableRecord, nullptr);
        if (m_resetSystemCounter)
            m_nextIds.setAt(NextIds::systemRange, m_systemStart);
        updateNextIds();
    }

    // Raises each counter past the largest id stored in its range: never
    // lowers one, and an empty table changes none.
    void updateNextIds()
    {
        if (isEmpty())
            return;
        const Rc::Pointer<Index> primary = getIndex(primaryKey);
        for (std::size_t range = 0; range < NextIds::rangeCount; ++range) {
            Index::Iterator position = lastAtOrBelow(*primary, bounds[range]);
            if (position == primary->end())
                continue;
            raise(static_cast<NextIds::Range>(range), static_cast<Derived*>(this)->objectIdAt(position));
        }
    }

    // The counters themselves, for the table's own opening rules.
    NextIds& getNextIds() noexcept { return m_nextIds; }

    // An iterator at position of one of this table's indexes.
    Iterator makeIterator(const BPlusTree::Iterator& position)
    {
        return Iterator(newObject(), Rc::Pointer<Table>(this), position);
    }
    ConstIterator makeIterator(const BPlusTree::const_Iterator& position) const
    {
        return ConstIterator(newObject(), Rc::Pointer<Table>(const_cast<BasicSystemTable*>(this)), position);
    }

    // The row whose id is key; the primary index's end when none is.
    Iterator find(Key key)
    {
        const Rc::Pointer<Index> primary = getIndex(primaryKey);
        if (!primary)
            return Iterator();
        return makeIterator(primary->find(keyBytes(key).bytes));
    }

    // The end and the first entry of the index on fieldId. Throws
    // Lang::NullPointerException when the field has no index.
    Iterator end(std::int32_t fieldId) { return makeIterator(getIndex(fieldId)->end()); }
    ConstIterator begin(std::int32_t fieldId) const
    {
        return makeIterator(BPlusTree::const_Iterator(getIndex(fieldId)->begin()));
    }
    ConstIterator constEnd(std::int32_t fieldId) const
    {
        return makeIterator(BPlusTree::const_Iterator(getIndex(fieldId)->end()));
    }

    // The first row whose id orders after key; the end when none does.
    ConstIterator upperBound(Key key) const
    {
        const Rc::Pointer<Index> primary = getIndex(primaryKey);
        if (!primary)
            return ConstIterator();
        return makeIterator(BPlusTree::const_Iterator(primary->upperBound(keyBytes(key).bytes)));
    }

    // The rows whose field fieldId equals key, read as that index's key
    // type; two empty iterators when the field has no index.
    Range equalRange(const Lang::Atom& key, std::int32_t fieldId)
    {
        if (!getIndex(fieldId))
            return Range();
        const auto positions = equalRangeInIndex(key, fieldId);
        return Range(makeIterator(positions.first), makeIterator(positions.second));
    }

    // The stored records whose field fieldId equals key, in that index's
    // order. They are read through a read-only view, so that loading marks
    // no page dirty; a stored row shorter than Record throws.
    std::vector<Record> recordsWhere(const Lang::Atom& key, std::int32_t fieldId)
    {
        std::vector<Record> records;
        auto [row, last] = equalRangeRecords(key, fieldId);
        for (; row != last; ++row) {
            const RecordList::Iterator stored = Table::makeIterator(row.position());
            const RecordList::const_Iterator& view = stored;
            records.push_back(Lang::buffer_load<Record>(view.get(), view.getEntryLength()));
        }
        return records;
    }

    // The first row whose field fieldId equals key, or that index's end.
    Iterator findInIndex(const Lang::Atom& key, std::int32_t fieldId)
    {
        if (!getIndex(fieldId))
            return Iterator();
        return makeIterator(Table::findInIndex(key, fieldId));
    }

    // Appends record with an entry in every index. A record without id
    // gives (end(primaryKey), false) and writes nothing.
    StoreResult insertRecord(const Record& record)
    {
        if (!hasId(record))
            return StoreResult(end(primaryKey), false);
        WriteResult written = writeRecord(&record, recordBits);
        return StoreResult(makeIterator(written.first), written.second);
    }

    // Rewrites the stored row with record's id in place, or inserts record
    // when there is none. The primary index is searched once: an update
    // never moves a row's primary entry, so the row stays where it was found.
    StoreResult storeRecord(const Record& record)
    {
        if (!hasId(record))
            return StoreResult(end(primaryKey), false);
        Index::Iterator found;
        if (!findStored(record, found))
            return insertRecord(record);
        const bool updated = updateRecordAt(found, &record, recordBits);
        return StoreResult(makeIterator(found), updated);
    }

    // insertRecord and storeRecord for a writer that needs only whether the
    // table took the row (a schema object's commit): they write the same,
    // and make no iterator, so a row written costs no row object.
    bool insertRow(const Record& record) { return hasId(record) && writeRecord(&record, recordBits).second; }
    bool storeRow(const Record& record)
    {
        if (!hasId(record))
            return false;
        Index::Iterator found;
        if (!findStored(record, found))
            return insertRow(record);
        return updateRecordAt(found, &record, recordBits);
    }

    // The object of the row whose id is key; null when there is none.
    Rc::Pointer<Object> objectOf(Key key)
    {
        Iterator found = find(key);
        if (found == end(primaryKey))
            return nullptr;
        return *found;
    }

    // The id of the object whose row is at position of the primary index:
    // its key. Tables whose objects span several rows say otherwise.
    std::int32_t objectIdAt(const Index::Iterator& position) const { return storedKey(position); }

protected:
    // A table named name of database with no id yet; the system counter
    // starts at systemStart, the others just past the bound below them.
    // resetSystemCounter: open puts the system counter back to systemStart
    // before the stored ids raise it.
    BasicSystemTable(Database* database, const char* name, std::int32_t systemStart, bool resetSystemCounter = false)
        : Table(database, noId, nameOf(name)), m_nextIds(systemStart, systemBound + 1, applicationBound + 1),
          m_systemStart(systemStart), m_resetSystemCounter(resetSystemCounter)
    {
        m_pNextIds = &m_nextIds;
    }

    ~BasicSystemTable() override { m_pNextIds = nullptr; }

    // A key as the bytes an index compares.
    struct KeyBytes {
        unsigned char bytes[sizeof(Key)];
    };
    static KeyBytes keyBytes(Key key) noexcept
    {
        KeyBytes out;
        std::memcpy(out.bytes, &key, sizeof key);
        return out;
    }

    // The key of a record: its first word.
    static Key keyOf(const Record& record) noexcept
    {
        Key key;
        std::memcpy(&key, &record, sizeof key);
        return key;
    }

    // False for a record whose id word holds the no-id value.
    static bool hasId(const Record& record) noexcept
    {
        Key id;
        std::memcpy(&id, reinterpret_cast<const unsigned char*>(&record) + Derived::idWord * sizeof id, sizeof id);
        return id != noKey;
    }

    // Places found at the primary index's entry of record's id: false when
    // the table has no primary index or no row of that id.
    bool findStored(const Record& record, Index::Iterator& found)
    {
        const Rc::Pointer<Index> primary = getIndex(primaryKey);
        if (!primary)
            return false;
        found = primary->find(keyBytes(keyOf(record)).bytes);
        return !(found == primary->end());
    }

    // The key of the primary-index entry at position, as a signed id.
    static std::int32_t storedKey(const Index::Iterator& position)
    {
        Key key;
        std::memcpy(&key, position.record() + Index::keyPosition, sizeof key);
        return static_cast<std::int32_t>(key);
    }

    // The last entry of index whose key is at most bound; index's end when
    // there is none.
    static Index::Iterator lastAtOrBelow(Index& index, std::int32_t bound)
    {
        Index::Iterator position = index.upperBound(keyBytes(static_cast<Key>(bound)).bytes);
        if (position == index.begin())
            return index.end();
        --position;
        return position;
    }

    // Raises the counter of range to id + 1 (signed; an id at the largest
    // value raises nothing).
    void raise(NextIds::Range range, std::int32_t id) noexcept
    {
        m_nextIds.raise(range, static_cast<std::int32_t>(static_cast<std::uint32_t>(id) + 1u));
    }

    // Word word of the stored record that the primary-index entry at
    // position locates.
    std::int32_t recordWordAt(const Index::Iterator& position, std::size_t word) const
    {
        RecordList::Location location;
        std::memcpy(&location, position.record(), sizeof location);
        const RecordList::Iterator stored = const_cast<BasicSystemTable*>(this)->makeIterator(location);
        const RecordList::const_Iterator& record = stored;
        if (record.getEntryLength() < (word + 1) * sizeof(std::int32_t))
            return noId;
        std::int32_t value;
        std::memcpy(&value, record.get() + word * sizeof value, sizeof value);
        return value;
    }

    // Table::load for a table whose objects span several rows, grouped by
    // the index on groupFieldId: each range's counter becomes one past the
    // largest key among the rows of the object whose row ends the range,
    // or the range's start when that is larger; then updateNextIds.
    void openGrouped(Database* database, const TableRecord* tableRecord, std::int32_t groupFieldId)
    {
        Table::load(database, tableRecord, nullptr);
        if (isEmpty())
            return;
        const Rc::Pointer<Index> primary = getIndex(primaryKey);
        const Rc::Pointer<Index> group = getIndex(groupFieldId);
        const std::int32_t starts[NextIds::rangeCount] = {0, systemBound + 1, applicationBound + 1};
        for (std::size_t range = 0; range < NextIds::rangeCount; ++range) {
            Index::Iterator position = lastAtOrBelow(*primary, bounds[range]);
            if (position == primary->end())
                continue;
            std::int32_t largest = storedKey(position);
            if (group) {
                const std::int32_t object = static_cast<Derived*>(this)->objectIdAt(position);
                const auto rows = group->equalRange(keyBytes(static_cast<Key>(object)).bytes);
                for (Index::Iterator row = rows.first; row != rows.second; ++row) {
                    const std::int32_t key = recordWordAt(row, 0);
                    if (key > largest)
                        largest = key;
                }
            }
            const auto next = static_cast<std::int32_t>(static_cast<std::uint32_t>(largest) + 1u);
            m_nextIds.setAt(static_cast<NextIds::Range>(range), next > starts[range] ? next : starts[range]);
        }
        updateNextIds();
    }

    // The last key of the index on fieldId; noId when it has none.
    std::int32_t lastKeyOf(std::int32_t fieldId) const
    {
        const Rc::Pointer<Index> index = getIndex(fieldId);
        if (!index || index->isEmpty())
            return noId;
        Index::Iterator last = index->end();
        --last;
        return storedKey(last);
    }

    // Storage-order walks over the objects, for the tables that offer them.
    DirectTableIterator<Object> walkBegin() { return DirectTableIterator<Object>(newObject(), getRecordList()->begin()); }
    DirectTableIterator<Object> walkEnd() { return DirectTableIterator<Object>(newObject(), getRecordList()->end()); }

    // A fresh empty row object for the table's database.
    Rc::Pointer<Object> newObject() const { return Rc::Heap<Object>::create(getDatabase().get()); }

private:
    static NameText nameOf(const char* text)
    {
        NameText name;
        name.assign(text);
        return name;
    }

    NextIds m_nextIds;          // the system, application and user counters
    std::int32_t m_systemStart; // the system counter's start value
    bool m_resetSystemCounter;  // open puts the system counter back to its start
};

} // namespace Db
