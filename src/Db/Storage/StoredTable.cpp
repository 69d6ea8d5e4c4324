/*
 * Keeps a table's record list and its indexes in step. An insert or update first probes the
 * indexes and remembers the positions found in m_places or m_changes, then changes the trees
 * through them; the guards empty those lists on each way out. Writes set m_bDirty, and commit
 * clears it after writing the list, the indexes and last the table's row, which is itself a record
 * in another StoredTable.
 */
#include "Db/Storage/StoredTable.h"

#include "Db/Storage/DatabaseStorage.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/IndexRecord.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"
#include "Rc/Heap.h"

#include <algorithm>
#include <cstring>

namespace Db {

namespace {

TableRecord newTableRecord(const DatabaseStorage* database, std::int32_t id, const NameText& name)
{
    TableRecord record{};
    record.id = id;
    record.typeId = noId;
    record.name = name;
    record.blockSize = database != nullptr ? database->getPageSize() : 0;
    record.recordSize = 0;
    record.nRecords = 0;
    record.headId = noUnsignedId;
    record.tailId = noUnsignedId;
    record.primaryIndex = noId;
    record.descId = noId;
    return record;
}

} // namespace

StoredTable::StoredTable(DatabaseStorage* database, std::int32_t id, const NameText& name)
    : m_pStorage(database), m_record(newTableRecord(database, id, name))
{
}

StoredTable::StoredTable(const TableRecord& record, DatabaseStorage* database)
    : m_pStorage(database), m_record(record)
{
    // Nothing a row of __tblTables says is used before it is checked.
    if (database != nullptr)
        database->checkStoredRow(record);
}

// The primary index is held both in m_indexes and in m_pPrimaryIndex, so both let go of it before
// the record list and the database pointer are dropped.
StoredTable::~StoredTable()
{
    m_indexes.clear();
    m_pPrimaryIndex.reset();
    m_pRecordList.reset();
    m_pStorage = nullptr;
}

void StoredTable::onCreate()
{
    m_bDirty = false;
}

void StoredTable::onFinalRelease() {}

Rc::Pointer<RecordList> StoredTable::getRecordList()
{
    // The list starts from the row in m_record. From then on the list has the current count and
    // ends, and getTableRecord copies them back.
    if (!m_pRecordList)
        m_pRecordList = Rc::Heap<RecordList>::create(m_pStorage->getBlockFile(), m_record,
                                                     &m_pStorage->getBuiltinRecords());
    return m_pRecordList;
}

const TableRecord& StoredTable::getTableRecord()
{
    // With an open database this makes the list if need be; with neither a list nor an open
    // database the row is returned as it stands.
    if (m_pRecordList || (m_pStorage.get() != nullptr && m_pStorage->isOpen()))
        getRecordList()->saveToTableRecord(m_record);
    return m_record;
}

Rc::Pointer<Index> StoredTable::getIndex(std::int32_t fieldId) const
{
    if (fieldId == primaryKey)
        return m_pPrimaryIndex;
    const auto entry = m_indexes.find(fieldId);
    return entry != m_indexes.end() ? entry->second : nullptr;
}

const IndexRecord& StoredTable::getPrimaryIndexRecord()
{
    return getIndex(primaryKey)->saveTreeState();
}

std::uint32_t StoredTable::getRecordSize() const
{
    return m_pPrimaryIndex ? m_pPrimaryIndex->getRecordSize() : 0;
}

// The caller passes its own name, so the exception names the method that was called.
NextIds& StoredTable::counters(const char* function) const
{
    if (m_pNextIds == nullptr)
        LANG_THROW(function, Lang::Exception("Table has no id counters"));
    return *m_pNextIds;
}

std::int32_t StoredTable::nextId(std::int32_t idClass)
{
    return counters("Db::Table::nextId").next(idClass);
}

std::int32_t StoredTable::getNextId(std::int32_t idClass) const
{
    return counters("Db::Table::getNextId").get(idClass);
}

void StoredTable::setNextId(std::int32_t idClass, std::int32_t value)
{
    counters("Db::Table::setNextId").set(idClass, value);
}

bool StoredTable::isEmpty() const
{
    return !m_pPrimaryIndex || m_pPrimaryIndex->isEmpty();
}

// This does not set m_pPrimaryIndex: attaching an index does not by itself make it the primary
// one.
void StoredTable::attachIndex(const Rc::Pointer<Index>& index)
{
    if (!index)
        return;
    // Every key is read from records of this table: a stored index row that
    // describes other records would read past them.
    if (m_pStorage.get() != nullptr)
        m_pStorage->checkIndexOfTable(m_record, index->getRecordSize(), index->getKeyBitOffset(),
                                      index->getKeyBits());
    m_indexes.emplace(index->getKeyFieldId(), index);
}

RecordList::Iterator StoredTable::makeIterator(const RecordList::Location& location)
{
    return getRecordList()->makeIterator(location);
}

// The comparator only tells less from not less, so a second call with the keys swapped separates
// greater from equal. Both records must be long enough to hold the key.
int StoredTable::compareKeys(const Index& index, const unsigned char* a, const unsigned char* b)
{
    const std::uint32_t bytes = (index.getKeyBits() + 7) / 8;
    const KeyComparator less = index.getKeyComparator();
    const unsigned char* keyA = index.getKeyOffset(a);
    const unsigned char* keyB = index.getKeyOffset(b);
    if (less(keyA, keyB, bytes))
        return -1;
    return less(keyB, keyA, bytes) ? 1 : 0;
}

StoredTable::WriteResult StoredTable::writeRecord(const void* record, std::uint32_t bits)
{
    if (bits != getRecordSize())
        return {BPlusTree::Iterator(), false};
    // Set before the probes, so a record that an index refuses still leaves the table dirty.
    m_bDirty = true;
    const auto* bytes = static_cast<const unsigned char*>(record);
    // The places pin leaves: none may stay pinned past this write.
    const PendingPlaces pending(m_places);
    // First pass: each index finds the place for the new key or refuses it. The record has no
    // location yet, so no entry can be completed here.
    for (const auto& [fieldId, index] : m_indexes) {
        Index::Place place;
        if (!index->insertRecord(bytes, place) || !place.second)
            return {BPlusTree::Iterator(), false};
        m_places.push_back(std::move(place));
    }
    const RecordList::Location location = getRecordList()->append(record, bits);
    if (location.nodeId == noUnsignedId)
        return {BPlusTree::Iterator(), false};
    WriteResult result{BPlusTree::Iterator(), false};
    // Second pass: m_places is matched to the indexes by position alone, so m_indexes must not
    // change between the two loops.
    auto place = m_places.begin();
    for (const auto& [fieldId, index] : m_indexes) {
        Index::Place stored = index->updateRecord(*place++, bytes, location);
        if (index == m_pPrimaryIndex)
            result = std::move(stored);
    }
    return result;
}

bool StoredTable::moveKeys(const RecordList::Location& location, const unsigned char* old, std::uint32_t oldBits,
                           const unsigned char* record)
{
    // A row object of a shorter type does not cover every key.
    if (oldBits < getRecordSize())
        return false;
    const PendingChanges pending(m_changes);
    // Indexes whose key stays the same are skipped, and so is the primary one, whose key an update
    // keeps. For the rest, the old entry must exist and a unique index must not hold the new key
    // yet; a refusal here comes before the first change.
    for (const auto& [fieldId, index] : m_indexes) {
        if (index == m_pPrimaryIndex || compareKeys(*index, old, record) == 0)
            continue;
        Index::Place place;
        if (!index->contains(old, location, &place))
            return false;
        if (index->isUnique() && index->find(index->getKeyOffset(record)) != index->end())
            return false;
        m_changes.push_back({index.get(), std::move(place.first)});
    }
    m_bDirty = true;
    // The record stays where it is, so the erased and the inserted entry name the same location.
    // The index pointers are not counted; m_indexes keeps them alive meanwhile.
    for (KeyChange& change : m_changes) {
        change.index->erase(old, location, &change.entry);
        change.index->insert(record, location);
    }
    return true;
}

// The keys move first: the old key bytes are needed to erase entries, and old may point at the
// very bytes that the update overwrites.
bool StoredTable::rewrite(const RecordList::Location& location, const unsigned char* old, std::uint32_t oldBits,
                          const unsigned char* record)
{
    if (!moveKeys(location, old, oldBits, record))
        return false;
    getRecordList()->update(record, location);
    return true;
}

bool StoredTable::updateRecord(const void* record, std::uint32_t bits)
{
    // The key is read from record: only one of the table's size.
    if (!m_pPrimaryIndex || bits != getRecordSize())
        return false;
    const auto* bytes = static_cast<const unsigned char*>(record);
    // The record is found by the primary key in the new bytes, so this call cannot change a
    // primary key: a different key finds another record or none.
    const BPlusTree::Iterator found = m_pPrimaryIndex->find(m_pPrimaryIndex->getKeyOffset(bytes));
    if (found == m_pPrimaryIndex->end())
        return false;
    return updateRecordAt(found, record, bits);
}

bool StoredTable::updateRecordAt(const BPlusTree::Iterator& entry, const void* record, std::uint32_t bits)
{
    if (bits != getRecordSize() || bits != getRecordList()->getRecordSizeInBits())
        return false;
    RecordList::Location location;
    // An index entry begins with the record's location; it is copied out because raw entry bytes
    // need not be aligned for a Location.
    std::memcpy(&location, entry.record(), sizeof location);
    if (location.inMemory != 0)
        return false;
    // The stored bits as a row object would copy them, read in place, the
    // record found once for both the read and the write.
    const RecordList::StoredEntry stored = getRecordList()->storedEntry(location);
    // Caps the old bits at the new record's size: 300 stored bytes are 2400 bits, cut to 2336 for
    // a 2336-bit record. A shorter entry keeps its own length, and moveKeys then refuses it.
    const std::uint64_t storedBits = std::uint64_t{stored.length()} * 8;
    const auto oldBits = static_cast<std::uint32_t>(std::min<std::uint64_t>(storedBits, bits));
    // A row that holds these bytes already is left as it is: no page is
    // marked, and the table stays as clean as it was.
    if (oldBits >= getRecordSize() && stored.holds(record))
        return true;
    if (!moveKeys(location, stored.bytes(), oldBits, static_cast<const unsigned char*>(record)))
        return false;
    // Must follow moveKeys, which reads the old keys from these same stored bytes.
    stored.write(record);
    return true;
}

bool StoredTable::eraseRecord(const RecordList::Location& location, const Bit::Buffer& record)
{
    // The operator is called by name so that a missing primary index throws here, ahead of the
    // first erase.
    Index* primary = m_pPrimaryIndex.operator->();
    if (location.inMemory != 0 || record.length() < getRecordSize())
        return false;
    const unsigned char* bytes = record.data();
    for (const auto& [fieldId, index] : m_indexes)
        if (index.get() != primary && !index->contains(bytes, location))
            return false;
    m_bDirty = true;
    for (const auto& [fieldId, index] : m_indexes)
        if (index.get() != primary)
            index->erase(bytes, location);
    // The list entry goes last, after the index entries that name its location.
    primary->erase(bytes, location);
    getRecordList()->erase(location);
    return true;
}

bool StoredTable::commit()
{
    const bool wasDirty = m_bDirty;
    // Cleared up front and put back on the failures below, so that a later commit tries again.
    m_bDirty = false;
    if (!wasDirty)
        return true;
    if (m_pStorage.get() == nullptr || !getRecordList()->flush()) {
        m_bDirty = wasDirty;
        return false;
    }
    bool indexesWritten = true;
    // A failure does not stop the loop: the other indexes are still written.
    for (const auto& [fieldId, index] : m_indexes)
        if (!index->commit())
            indexesWritten = false;
    const Rc::Pointer<StoredTable> tables = m_pStorage->getTableRows();
    if (!tables) {
        m_bDirty = wasDirty;
        return false;
    }
    m_record.primaryIndex = m_pPrimaryIndex ? m_pPrimaryIndex->getId() : noId;
    if (m_record.primaryIndex == noId) {
        m_bDirty = wasDirty;
        return false;
    }
    // Has to run before the row is copied, since it may change m_record.
    commitOwnRows();
    const TableRecord row = getTableRecord();
    // updateRecord refuses a size other than its table's own, which systemRecordBits gives as 2336
    // bits for __tblTables, so TableRecord has to be 292 bytes long.
    const bool written = tables->updateRecord(&row, sizeof row * 8);
    // A failed index write must show: the row is written, the table stays
    // dirty.
    m_bDirty = !indexesWritten;
    return written && indexesWritten;
}

// Leaves m_bDirty alone. It serves pages changed after their table's commit, as when another
// table's commit updates its row in __tblTables. A list that was not made yet has nothing to
// write.
bool StoredTable::flushPages()
{
    bool written = !m_pRecordList || m_pRecordList->flush();
    for (const auto& [fieldId, index] : m_indexes)
        if (!index->flushTree())
            written = false;
    return written;
}

} // namespace Db
