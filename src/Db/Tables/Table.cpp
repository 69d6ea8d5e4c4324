/*
 * Gives a table its record type, its indexes and its insert operations. setType checks a type
 * before it changes the table, then resets the table's record and attaches one index for each key
 * field. Inserts measure a record against the size set there, and insertOrUpdateRecord finds the
 * old record through the primary index. The type is fetched from the type table when first needed.
 * Iterators take their row objects from newRow and can give them back through keepSpareRow, which
 * holds one for reuse.
 */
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

#include <vector>

namespace Db {

namespace {

// Primary and unique must be set together to count, while secondary is enough by itself; a field
// with only the primary or only the unique flag gets no index.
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

Table::Table(Database* database) : Table(database, noId, NameText()) {}

Table::Table(Database* database, std::int32_t id, const NameText& name) : StoredTable(database, id, name) {}

Table::Table(const TableRecord& record, Database* database) : StoredTable(record, database) {}

Table::~Table()
{
    // A table destroyed without its final release (its onCreate threw)
    // must not stay listed as open.
    if (m_pStorage.get() != nullptr)
        owner()->forgetOpenTable(this);
    m_indexes.clear();
    m_pSpareRow.reset();
    m_pType.reset();
    m_pPrimaryIndex.reset();
    m_pRecordList.reset();
    m_pDescription.reset();
}

Mem::CheckedPointer<Database> Table::owner() const noexcept
{
    // A table is made for a Db::Database only.
    return static_cast<Database*>(m_pStorage.get());
}

void Table::onFinalRelease()
{
    // Nothing thrown while the database releases the table may leave this call, so it is dropped
    // here.
    try {
        if (owner().get() != nullptr)
            owner()->releaseTable(this);
    } catch (...) {
    }
}

Rc::Pointer<Database> Table::getDatabase() const
{
    return Rc::Pointer<Database>(owner().get());
}

void Table::setType(const Rc::Pointer<Type>& type)
{
    const char* function = "Db::Table::setType";
    if (owner().get() == nullptr)
        LANG_THROW(function, Lang::Exception("pDb is NULL"));
    if (!type)
        LANG_THROW(function, Lang::Exception("pType is NULL"));

    const std::int32_t bits = type->getLengthInBits();
    if (bits == -1)
        LANG_THROW(function, Lang::Exception("Table record type has no fixed length"));
    const std::uint32_t pageSize = owner()->getPageSize();
    // The sum is made in 64 bits so that adding 7 cannot wrap, and part of a byte counts as a
    // whole one: 32 bits give 4 bytes, 33 give 5.
    const std::uint64_t recordBytes = (std::uint64_t{static_cast<std::uint32_t>(bits)} + 7) / 8;
    if (recordBytes + RecordList::Node::entryOverhead > std::uint64_t{pageSize} - RecordList::Node::headerBytes)
        LANG_THROW(function, Lang::Exception("Table record is too long for a page"));
    const std::vector<Rc::Pointer<Field>> keys = keyFieldsOf(*type);
    for (const Rc::Pointer<Field>& field : keys) {
        const std::int64_t offset = field->getFixedOffset();
        const std::int64_t length = field->getFixedLength();
        // Offset and length are in bits, like the record's size: a key of 32 bits at offset 32
        // needs a record of at least 64.
        if (offset < 0 || length <= 0 || offset + length > static_cast<std::uint32_t>(bits))
            LANG_THROW(function, Lang::Exception("Key field has no fixed place in the record"));
        // A field without an id passes only if it belongs to this database, where ensureId is
        // asked for one below. That happens in a loop of its own, so a type refused here has given
        // no field a new id.
        if (field->getId() == noId && field->getDatabase() != owner().get())
            LANG_THROW(function, Lang::Exception("Key field has no id"));
    }
    // The index rows name their key fields by id: a field that has none yet
    // takes it now, or the reopened table would find no index for it.
    for (const Rc::Pointer<Field>& field : keys)
        if (!field->ensureId())
            LANG_THROW(function, Lang::Exception("Key field has no id"));

    // Every refusal comes before this line, so a type that is turned down leaves the table's own
    // record and type as they were.
    m_bDirty = true;
    m_pType = type;
    // A table that has an id keeps it; another draws one for its type's category. This must come
    // before the index rows are filled, as they copy the id into tableId.
    if (m_record.id == noId) {
        const Rc::Pointer<TableTable> tables = owner()->getTableTable();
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

    // One row serves as the pattern for all the indexes. What is set here is common to them,
    // except the key's field, type, size, offset, bMulti and comparison, which the loop below
    // overwrites for each field.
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
        // This follows the unique flag and not the kind of key, since a secondary key may be
        // unique too. A field that passes isPrimaryField has 0 here.
        row.bMulti = unique ? 0 : 1;
        row.comparison = field->getComparisonType();
        const Rc::Pointer<Index> index = Rc::Heap<Index>::create(row, owner().get());
        attachIndex(index);
        // If several fields pass, the last one in field order supplies the primary index.
        if (isPrimaryField(*field))
            m_pPrimaryIndex = index;
    }
}

Rc::Pointer<Type> Table::getType() const
{
    // A type once found is kept; while none is found the pointer stays null, and the next call
    // looks again.
    if (!m_pType && owner().get() != nullptr) {
        const Rc::Pointer<TypeTable> types = owner()->getTypeTable();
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

Table::InsertResult Table::insertRecord(const void* record, std::uint32_t bits)
{
    if (bits != getRecordSize())
        return {RecordIterator(), false};
    WriteResult written = writeRecord(record, bits);
    return {RecordIterator(newRow(), Rc::Pointer<Table>(this), written.first), written.second};
}

Table::InsertResult Table::insertOrUpdateRecord(const void* record, std::uint32_t bits)
{
    // Without a primary index an old record cannot be told from a new one, so nothing is written,
    // just as for a record of the wrong size.
    if (bits != getRecordSize() || !m_pPrimaryIndex)
        return {indexEnd(primaryKey), false};
    const auto* bytes = static_cast<const unsigned char*>(record);
    // The key searched for is that of the new record, so an update reaches the stored record with
    // the same primary key.
    const BPlusTree::Iterator found = m_pPrimaryIndex->find(m_pPrimaryIndex->getKeyOffset(bytes));
    if (found == m_pPrimaryIndex->end())
        return insertRecord(record, bits);
    RecordIterator at(newRow(), Rc::Pointer<Table>(this), found);
    const bool updated = updateRecord(at, record, bits);
    return {at, updated};
}

void Table::commitOwnRows()
{
    if (m_pDescription) {
        // The id is read after the commit, so that one taken during it reaches the table's record.
        // Without a description, descId keeps its value.
        m_pDescription->commit();
        m_record.descId = m_pDescription->getId();
    }
}

Rc::Pointer<Record> Table::newRow() const
{
    const Rc::Pointer<Type> type = getType();
    // The spare row is moved out and not shared, so two iterators in use together do not fill the
    // same object.
    if (m_pSpareRow && m_pSpareRow->getType().get() == type.get())
        return std::move(m_pSpareRow);
    return Rc::Heap<Record>::create(type);
}

void Table::keepSpareRow(Rc::Pointer<Record>& row) noexcept
{
    // Only a row exactly as newRow makes it may stand in for a new one:
    // held by nobody else and never filled.
    try {
        // Types are compared as objects, so a row made before setType brought in another type is
        // refused and stays with the caller.
        if (row && row->refCount() == 1 && row->getBuffer().length() == 0 && row->getType().get() == m_pType.get())
            m_pSpareRow = std::move(row);
    } catch (...) {
    }
}

void TableIteratorTraits<Record>::recycle(const Rc::Pointer<StoredTable>& table, Rc::Pointer<Record>& row) noexcept
{
    // Record iterators are made by a Db::Table only.
    if (table)
        static_cast<Table*>(table.get())->keepSpareRow(row);
}

Rc::Pointer<Index> Table::indexedField(std::int32_t fieldId, const char* function) const
{
    // The exception carries the caller's function name, and a caller that gets a result need not
    // test it for null.
    Rc::Pointer<Index> index = getIndex(fieldId);
    if (!index)
        LANG_THROW(function, Lang::Exception("Field is not indexed"));
    return index;
}

} // namespace Db
