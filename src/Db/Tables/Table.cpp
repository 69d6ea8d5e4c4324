#include "Db/Tables/Table.h"

#include "Db/Storage/Catalogue.h"
#include "Db/Tables/Database.h"
#include "Db/Schema/Description.h"
#include "Db/Tables/TableTable.h"
#include "Db/Tables/TypeTable.h"
#include "Db/Schema/Field.h"
#include "Db/Schema/FieldList.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/Index.h"
#include "Db/Storage/IndexRecord.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Schema/Type.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"
#include "Rc/Heap.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Db {

namespace {

TableRecord newTableRecord(const Database* database, std::int32_t id, const NameText& name)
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

bool isKeyField(const Field& field)
{
    const std::int64_t flags = field.getRecord().flags;
    const std::int64_t primaryUnique = FIELD_KEY_PRIMARY | FIELD_KEY_UNIQUE;
    return (flags & primaryUnique) == primaryUnique || (flags & FIELD_KEY_SECONDARY) != 0;
}

bool isPrimaryField(const Field& field)
{
    const std::int64_t primaryUnique = FIELD_KEY_PRIMARY | FIELD_KEY_UNIQUE;
    return (field.getRecord().flags & primaryUnique) == primaryUnique;
}

// The type's members that get an index, in field order.
std::vector<Rc::Pointer<Field>> keyFieldsOf(Type& type)
{
    std::vector<Rc::Pointer<Field>> keys;
    const Mem::SharedPointer<FieldList> fields = type.getFieldList();
    if (fields.get() == nullptr)
        return keys;
    for (const Rc::Pointer<Field>& field : fields->entries())
        if (field && isKeyField(*field))
            keys.push_back(field);
    return keys;
}

} // namespace

RecordList::Iterator makeTableIterator(const Rc::Pointer<Table>& table, const RecordList::Location& location)
{
    return table->makeIterator(location);
}

Table::Table(Database* database) : Table(database, noId, NameText()) {}

Table::Table(Database* database, std::int32_t id, const NameText& name)
    : m_pDatabase(database), m_record(newTableRecord(database, id, name))
{
}

Table::Table(const TableRecord& record, Database* database) : m_pDatabase(database), m_record(record)
{
    // Nothing a row of __tblTables says is used before it is checked.
    if (database != nullptr)
        database->checkStoredRow(record);
}

Table::~Table()
{
    // A table destroyed without its final release (its onCreate threw)
    // must not stay listed as open.
    if (m_pDatabase.get() != nullptr)
        m_pDatabase->forgetOpenTable(this);
    m_indexes.clear();
    m_pSpareRow.reset();
    m_pType.reset();
    m_pPrimaryIndex.reset();
    m_pRecordList.reset();
    m_pDescription.reset();
    m_pDatabase = nullptr;
}

void Table::onFinalRelease()
{
    try {
        if (m_pDatabase.get() != nullptr)
            m_pDatabase->releaseTable(this);
    } catch (...) {
    }
}

Rc::Pointer<Database> Table::getDatabase() const
{
    return Rc::Pointer<Database>(m_pDatabase.get());
}

void Table::setType(const Rc::Pointer<Type>& type)
{
    const char* function = "Db::Table::setType";
    if (m_pDatabase.get() == nullptr)
        LANG_THROW(function, Lang::Exception("pDb is NULL"));
    if (!type)
        LANG_THROW(function, Lang::Exception("pType is NULL"));

    const std::int32_t bits = type->getLengthInBits();
    if (bits == -1)
        LANG_THROW(function, Lang::Exception("Table record type has no fixed length"));
    const std::uint32_t pageSize = m_pDatabase->getPageSize();
    const std::uint64_t recordBytes = (std::uint64_t{static_cast<std::uint32_t>(bits)} + 7) / 8;
    if (recordBytes + RecordList::Node::entryOverhead > std::uint64_t{pageSize} - RecordList::Node::headerBytes)
        LANG_THROW(function, Lang::Exception("Table record is too long for a page"));
    const std::vector<Rc::Pointer<Field>> keys = keyFieldsOf(*type);
    for (const Rc::Pointer<Field>& field : keys) {
        const std::int64_t offset = field->getFixedOffset();
        const std::int64_t length = field->getFixedLength();
        if (offset < 0 || length <= 0 || offset + length > static_cast<std::uint32_t>(bits))
            LANG_THROW(function, Lang::Exception("Key field has no fixed place in the record"));
        if (field->getId() == noId && field->getDatabase() != m_pDatabase.get())
            LANG_THROW(function, Lang::Exception("Key field has no id"));
    }
    // The index rows name their key fields by id: a field that has none yet
    // takes it now, or the reopened table would find no index for it.
    for (const Rc::Pointer<Field>& field : keys)
        if (!field->ensureId())
            LANG_THROW(function, Lang::Exception("Key field has no id"));

    m_bDirty = true;
    m_pType = type;
    if (m_record.id == noId) {
        const Rc::Pointer<TableTable> tables = m_pDatabase->getTableTable();
        if (tables)
            m_record.id = tables->nextId(type->getRecord().categoryId);
    }
    m_record.typeId = type->getId();
    m_record.blockSize = pageSize;
    m_record.recordSize = static_cast<std::uint32_t>(bits);
    m_record.nRecords = 0;
    m_record.headId = noUnsignedId;
    m_record.tailId = noUnsignedId;
    m_record.primaryIndex = noId;
    m_record.descId = noId;

    IndexRecord row{};
    row.id = noId;
    row.keyFieldId = noId;
    row.keyTypeId = BuiltinTypeId::Int32;
    row.tableId = m_record.id;
    row.blockSize = pageSize;
    row.recordSize = m_record.recordSize;
    row.keySize = 32;
    row.keyOffset = 0;
    row.nRecords = 0;
    row.height = 0;
    row.rootId = noUnsignedId;
    row.leftId = noUnsignedId;
    row.rightId = noUnsignedId;
    row.bMulti = 0;
    row.comparison = UINT32_COMPARE;
    for (const Rc::Pointer<Field>& field : keys) {
        const bool unique = (field->getRecord().flags & FIELD_KEY_UNIQUE) != 0;
        row.keyFieldId = field->getId();
        row.keyTypeId = field->getStorageType();
        row.keySize = static_cast<std::uint32_t>(field->getFixedLength());
        row.keyOffset = static_cast<std::uint32_t>(field->getFixedOffset());
        row.bMulti = unique ? 0 : 1;
        row.comparison = field->getComparisonType();
        const Rc::Pointer<Index> index = Rc::Heap<Index>::create(row, m_pDatabase.get());
        attachIndex(index);
        if (isPrimaryField(*field))
            m_pPrimaryIndex = index;
    }
}

Rc::Pointer<RecordList> Table::getRecordList()
{
    if (!m_pRecordList)
        m_pRecordList = Rc::Heap<RecordList>::create(m_pDatabase->getBlockFile(), m_record,
                                                     &m_pDatabase->getBuiltinRecords());
    return m_pRecordList;
}

const TableRecord& Table::getTableRecord()
{
    if (m_pRecordList || (m_pDatabase.get() != nullptr && m_pDatabase->isOpen()))
        getRecordList()->saveToTableRecord(m_record);
    return m_record;
}

Rc::Pointer<Index> Table::getIndex(std::int32_t fieldId) const
{
    if (fieldId == primaryKey)
        return m_pPrimaryIndex;
    const auto entry = m_indexes.find(fieldId);
    return entry != m_indexes.end() ? entry->second : nullptr;
}

Rc::Pointer<Type> Table::getType() const
{
    if (!m_pType && m_pDatabase.get() != nullptr) {
        const Rc::Pointer<TypeTable> types = m_pDatabase->getTypeTable();
        if (types)
            m_pType = types->getType(m_record.typeId);
    }
    return m_pType;
}

Rc::Pointer<Description> Table::getDescription() const
{
    return m_pDescription;
}

void Table::setDescription(const Rc::Pointer<Description>& description)
{
    m_pDescription = description;
}

const IndexRecord& Table::getPrimaryIndexRecord()
{
    return getIndex(primaryKey)->saveTreeState();
}

std::uint32_t Table::getRecordSize() const
{
    return m_pPrimaryIndex ? m_pPrimaryIndex->getRecordSize() : 0;
}

NextIds& Table::counters(const char* function) const
{
    if (m_pNextIds == nullptr)
        LANG_THROW(function, Lang::Exception("Table has no id counters"));
    return *m_pNextIds;
}

std::int32_t Table::nextId(std::int32_t idClass)
{
    return counters("Db::Table::nextId").next(idClass);
}

std::int32_t Table::getNextId(std::int32_t idClass) const
{
    return counters("Db::Table::getNextId").get(idClass);
}

void Table::setNextId(std::int32_t idClass, std::int32_t value)
{
    counters("Db::Table::setNextId").set(idClass, value);
}

bool Table::isEmpty() const
{
    return !m_pPrimaryIndex || m_pPrimaryIndex->isEmpty();
}

void Table::attachIndex(const Rc::Pointer<Index>& index)
{
    if (!index)
        return;
    // Every key is read from records of this table: a stored index row that
    // describes other records would read past them.
    if (m_pDatabase.get() != nullptr)
        m_pDatabase->checkIndexOfTable(m_record, index->getRecordSize(), index->getKeyBitOffset(),
                                       index->getKeyBits());
    m_indexes.emplace(index->getKeyFieldId(), index);
}

RecordList::Iterator Table::makeIterator(const RecordList::Location& location)
{
    return getRecordList()->makeIterator(location);
}

int Table::compareKeys(const Index& index, const unsigned char* a, const unsigned char* b)
{
    const std::uint32_t bytes = (index.getKeyBits() + 7) / 8;
    const KeyComparator less = index.getKeyComparator();
    const unsigned char* keyA = index.getKeyOffset(a);
    const unsigned char* keyB = index.getKeyOffset(b);
    if (less(keyA, keyB, bytes))
        return -1;
    return less(keyB, keyA, bytes) ? 1 : 0;
}

Table::WriteResult Table::writeRecord(const void* record, std::uint32_t bits)
{
    if (bits != getRecordSize())
        return {BPlusTree::Iterator(), false};
    m_bDirty = true;
    const auto* bytes = static_cast<const unsigned char*>(record);
    // The places pin leaves: none may stay pinned past this write.
    const PendingPlaces pending(m_places);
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
    auto place = m_places.begin();
    for (const auto& [fieldId, index] : m_indexes) {
        Index::Place stored = index->updateRecord(*place++, bytes, location);
        if (index == m_pPrimaryIndex)
            result = std::move(stored);
    }
    return result;
}

Table::InsertResult Table::insertRecord(const void* record, std::uint32_t bits)
{
    if (bits != getRecordSize())
        return {RecordIterator(), false};
    WriteResult written = writeRecord(record, bits);
    return {RecordIterator(newRow(), Rc::Pointer<Table>(this), written.first), written.second};
}

bool Table::moveKeys(const RecordList::Location& location, const unsigned char* old, std::uint32_t oldBits,
                     const unsigned char* record)
{
    // A row object of a shorter type does not cover every key.
    if (oldBits < getRecordSize())
        return false;
    const PendingChanges pending(m_changes);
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
    for (KeyChange& change : m_changes) {
        change.index->erase(old, location, &change.entry);
        change.index->insert(record, location);
    }
    return true;
}

bool Table::rewrite(const RecordList::Location& location, const unsigned char* old, std::uint32_t oldBits,
                    const unsigned char* record)
{
    if (!moveKeys(location, old, oldBits, record))
        return false;
    getRecordList()->update(record, location);
    return true;
}

bool Table::updateRecord(const void* record, std::uint32_t bits)
{
    // The key is read from record: only one of the table's size.
    if (!m_pPrimaryIndex || bits != getRecordSize())
        return false;
    const auto* bytes = static_cast<const unsigned char*>(record);
    const BPlusTree::Iterator found = m_pPrimaryIndex->find(m_pPrimaryIndex->getKeyOffset(bytes));
    if (found == m_pPrimaryIndex->end())
        return false;
    return updateRecordAt(found, record, bits);
}

bool Table::updateRecordAt(const BPlusTree::Iterator& entry, const void* record, std::uint32_t bits)
{
    if (bits != getRecordSize() || bits != getRecordList()->getRecordSizeInBits())
        return false;
    RecordList::Location location;
    std::memcpy(&location, entry.record(), sizeof location);
    if (location.inMemory != 0)
        return false;
    // The stored bits as a row object would copy them, read in place, the
    // record found once for both the read and the write.
    const RecordList::StoredEntry stored = getRecordList()->storedEntry(location);
    const std::uint64_t storedBits = std::uint64_t{stored.length()} * 8;
    const auto oldBits = static_cast<std::uint32_t>(std::min<std::uint64_t>(storedBits, bits));
    // A row that holds these bytes already is left as it is: no page is
    // marked, and the table stays as clean as it was.
    if (oldBits >= getRecordSize() && stored.holds(record))
        return true;
    if (!moveKeys(location, stored.bytes(), oldBits, static_cast<const unsigned char*>(record)))
        return false;
    stored.write(record);
    return true;
}

Table::InsertResult Table::insertOrUpdateRecord(const void* record, std::uint32_t bits)
{
    if (bits != getRecordSize() || !m_pPrimaryIndex)
        return {indexEnd(primaryKey), false};
    const auto* bytes = static_cast<const unsigned char*>(record);
    const BPlusTree::Iterator found = m_pPrimaryIndex->find(m_pPrimaryIndex->getKeyOffset(bytes));
    if (found == m_pPrimaryIndex->end())
        return insertRecord(record, bits);
    RecordIterator at(newRow(), Rc::Pointer<Table>(this), found);
    const bool updated = updateRecord(at, record, bits);
    return {at, updated};
}

bool Table::eraseRecord(const RecordList::Location& location, const Bit::Buffer& record)
{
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
    primary->erase(bytes, location);
    getRecordList()->erase(location);
    return true;
}

bool Table::commit()
{
    const bool wasDirty = m_bDirty;
    m_bDirty = false;
    if (!wasDirty)
        return true;
    if (m_pDatabase.get() == nullptr || !getRecordList()->flush()) {
        m_bDirty = wasDirty;
        return false;
    }
    bool indexesWritten = true;
    for (const auto& [fieldId, index] : m_indexes)
        if (!index->commit())
            indexesWritten = false;
    const Rc::Pointer<TableTable> tables = m_pDatabase->getTableTable();
    if (!tables) {
        m_bDirty = wasDirty;
        return false;
    }
    m_record.primaryIndex = m_pPrimaryIndex ? m_pPrimaryIndex->getId() : noId;
    if (m_record.primaryIndex == noId) {
        m_bDirty = wasDirty;
        return false;
    }
    if (m_pDescription) {
        m_pDescription->commit();
        m_record.descId = m_pDescription->getId();
    }
    const TableRecord row = getTableRecord();
    const bool written = tables->updateRecord(&row, TableTable::recordBits);
    // A failed index write must show: the row is written, the table stays
    // dirty.
    m_bDirty = !indexesWritten;
    return written && indexesWritten;
}

bool Table::flushPages()
{
    bool written = !m_pRecordList || m_pRecordList->flush();
    for (const auto& [fieldId, index] : m_indexes)
        if (!index->flushTree())
            written = false;
    return written;
}

Rc::Pointer<Record> Table::newRow() const
{
    const Rc::Pointer<Type> type = getType();
    if (m_pSpareRow && m_pSpareRow->getType().get() == type.get())
        return std::move(m_pSpareRow);
    return Rc::Heap<Record>::create(type);
}

void Table::keepSpareRow(Rc::Pointer<Record>& row) noexcept
{
    // Only a row exactly as newRow makes it may stand in for a new one:
    // held by nobody else and never filled.
    try {
        if (row && row->refCount() == 1 && row->getBuffer().length() == 0 && row->getType().get() == m_pType.get())
            m_pSpareRow = std::move(row);
    } catch (...) {
    }
}

void recycleTableRow(const Rc::Pointer<Table>& table, Rc::Pointer<Record>& row) noexcept
{
    if (table)
        table->keepSpareRow(row);
}

Rc::Pointer<Index> Table::indexedField(std::int32_t fieldId, const char* function) const
{
    Rc::Pointer<Index> index = getIndex(fieldId);
    if (!index)
        LANG_THROW(function, Lang::Exception("Field is not indexed"));
    return index;
}

} // namespace Db
