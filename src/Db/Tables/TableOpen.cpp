// How a table comes to hold its indexes: set up from the built-in catalogue
// in a new file, opened from its stored row and the rows of __tblIndices,
// or made from its row of __tblTables.

#include "Db/Tables/Table.h"

#include "Db/Schema/BuiltinType.h"
#include "Db/Schema/Field.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/Catalogue.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/Index.h"
#include "Db/Storage/IndexRecord.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/IndexTable.h"
#include "Lang/BufferCast.h"
#include "Lang/Exception.h"
#include "Lang/NullPointerException.h"
#include "Lang/Throw.h"
#include "Rc/Heap.h"
#include "Rc/Local.h"

#include <cassert>
#include <string>

namespace Db {

namespace {

constexpr std::int64_t primaryUnique = FIELD_KEY_PRIMARY | FIELD_KEY_UNIQUE;

// The built-in field rows of record type typeId from row first on: the
// rows of one record type are consecutive.
template <class Visit>
void forBuiltinFields(std::int32_t first, std::int32_t typeId, Visit visit)
{
    if (first < 0)
        return;
    for (std::uint32_t n = static_cast<std::uint32_t>(first);
         n < builtinFieldCount && builtinFieldRecords[n].parentId == typeId; ++n)
        visit(builtinFieldRecords[n]);
}

// What a built-in key field says of its index: the key's field, storage
// type, width, offset, uniqueness and comparison.
void describeKey(IndexRecord& row, const FieldRecord& fieldRecord, Database* database)
{
    Rc::Local<Field> field(fieldRecord, Rc::Pointer<Database>(database));
    field.setType(getBuiltinType(fieldRecord.typeId, database));
    row.keyFieldId = fieldRecord.id;
    row.keyTypeId = fieldRecord.typeId;
    row.keySize = static_cast<std::uint32_t>(field.getFixedLength());
    row.keyOffset = static_cast<std::uint32_t>(field.getFixedOffset());
    row.bMulti = (fieldRecord.flags & FIELD_KEY_UNIQUE) != 0 ? 0 : 1;
    row.comparison = field.getComparisonType();
}

// A system table's primary index row, read from the header, must be the
// index of its record type's first field.
void requireBuiltinPrimaryKey(const IndexRecord& stored, std::int32_t typeId, Database* database,
                              const char* function)
{
    const FieldRecord* first = nullptr;
    for (std::uint32_t n = 0; n < builtinFieldCount && first == nullptr; ++n)
        if (builtinFieldRecords[n].parentId == typeId)
            first = &builtinFieldRecords[n];
    IndexRecord expected = stored;
    if (first != nullptr)
        describeKey(expected, *first, database);
    if (first == nullptr || (first->flags & primaryUnique) != primaryUnique ||
        expected.keyFieldId != stored.keyFieldId || expected.keyTypeId != stored.keyTypeId ||
        expected.keySize != stored.keySize || expected.keyOffset != stored.keyOffset ||
        expected.bMulti != stored.bMulti)
        LANG_THROW(function, Lang::Exception("Index record does not match key field " +
                                             std::to_string(first != nullptr ? first->id : stored.keyFieldId)));
}

// The index row an iterator over __tblIndices stands at, checked for
// length.
IndexRecord storedRowAt(IndexTable::Iterator& at)
{
    const unsigned char* row = at.getReadOnly();
    return Lang::buffer_load<IndexRecord>(row, at.getListIterator().getEntryLength());
}

} // namespace

bool Table::create(std::int32_t tableId, std::int32_t typeId, std::uint32_t recordBits, std::int32_t firstFieldId,
                   std::uint32_t /*keySize*/, std::uint32_t /*keyOffset*/)
{
    assert(owner().get() != nullptr && owner()->getBlockFile() && owner()->getCompanionBlockFile());
    m_record.id = tableId;
    m_record.typeId = typeId;
    m_record.recordSize = recordBits;
    m_bDirty = true;
    m_record.nRecords = 0;
    m_record.headId = noUnsignedId;
    m_record.tailId = noUnsignedId;
    m_record.primaryIndex = noId;
    m_record.descId = noId;
    owner()->registerOpenTable(this);

    m_pType = getBuiltinType(typeId, owner().get());
    if (!m_pType || firstFieldId < 0 || static_cast<std::uint32_t>(firstFieldId) >= builtinFieldCount)
        return false;

    // The built-in rows are appended when the list is made; every index
    // made below enters them all.
    const Rc::Pointer<RecordList> records = getRecordList();
    IndexRecord row{};
    row.tableId = tableId;
    row.blockSize = owner()->getPageSize();
    row.recordSize = recordBits;
    row.rootId = noUnsignedId;
    row.leftId = noUnsignedId;
    row.rightId = noUnsignedId;
    bool stored = true;
    forBuiltinFields(firstFieldId, typeId, [&](const FieldRecord& fieldRecord) {
        const std::int64_t flags = fieldRecord.flags;
        const bool primary = (flags & primaryUnique) == primaryUnique;
        if (!primary && (flags & FIELD_KEY_SECONDARY) == 0)
            return;
        row.id = fieldRecord.id;
        describeKey(row, fieldRecord, owner().get());
        const Rc::Pointer<Index> index = Rc::Heap<Index>::create(row, owner().get());
        attachIndex(index);
        const std::uint32_t recordBytes = records->getRecordSizeInBits() / 8;
        const RecordList::Iterator last = records->end();
        for (RecordList::const_Iterator at = records->begin(); !at.equals(last); at.advance(1)) {
            if (at.getEntryLength() < recordBytes || !index->insert(at.get(), at.getLocation()).second)
                stored = false;
        }
        if (primary) {
            m_record.primaryIndex = fieldRecord.id;
            m_pPrimaryIndex = index;
        }
    });
    return stored && m_pPrimaryIndex;
}

void Table::load(Database* database, const TableRecord* tableRecord, const IndexRecord* primaryIndexRecord)
{
    const char* function = "Db::Table::load";
    if (database == nullptr)
        LANG_THROW(function, Lang::Exception("pDb is NULL"));
    if (tableRecord == nullptr)
        LANG_THROW(function, Lang::NullPointerException(Lang::typeId<TableRecord>()));
    database->checkStoredRow(*tableRecord);
    m_pStorage = database;
    m_record = *tableRecord;
    database->registerOpenTable(this);
    if (primaryIndexRecord != nullptr) {
        requireBuiltinPrimaryKey(*primaryIndexRecord, m_record.typeId, database, function);
        m_pPrimaryIndex = Rc::Heap<Index>::create(*primaryIndexRecord, database);
        attachIndex(m_pPrimaryIndex);
    }
    m_pType = getBuiltinType(m_record.typeId, database);
    if (!m_pType)
        LANG_THROW(function, Lang::Exception("Table type is not a built-in type"));

    const std::int32_t first =
        primaryIndexRecord != nullptr && m_record.primaryIndex != noId ? m_record.primaryIndex + 1 : m_record.primaryIndex;
    forBuiltinFields(first, m_record.typeId, [&](const FieldRecord& field) {
        if ((field.flags & (FIELD_KEY_PRIMARY | FIELD_KEY_SECONDARY)) == 0)
            return;
        const Rc::Pointer<IndexTable> indexes = database->getIndexTable();
        const bool hasRows = indexes && !indexes->isEmpty();
        IndexTable::Iterator found = hasRows ? indexes->find(field.id) : IndexTable::Iterator();
        if (!hasRows || found == indexes->end(primaryKey))
            LANG_THROW(function, Lang::Exception("Missing index record for key field " + std::to_string(field.id)));
        const Rc::Pointer<Index> index = Rc::Heap<Index>::create(storedRowAt(found), database);
        attachIndex(index);
        if (field.id == m_record.primaryIndex)
            m_pPrimaryIndex = index;
    });
    if (!m_pPrimaryIndex)
        LANG_THROW(function, Lang::Exception("Table has no primary index"));
}

void Table::onCreate()
{
    if (m_record.id != noId && owner().get() != nullptr) {
        owner()->registerOpenTable(this);
        const Rc::Pointer<IndexTable> indexes = owner()->getIndexTable();
        // __tblIndices holds the rows of its own indexes: it opens through
        // load, never here.
        if (indexes && indexes.get() != this && indexes->getIndex(IndexTable::tableIdField)) {
            Lang::Atom id;
            id.setInt32(m_record.id);
            IndexTable::Range range = indexes->equalRange(id, IndexTable::tableIdField);
            for (; range.first != range.second; ++range.first) {
                const IndexRecord stored = storedRowAt(range.first);
                if (stored.tableId != m_record.id)
                    continue;
                const Rc::Pointer<Index> index = Rc::Heap<Index>::create(stored, owner().get());
                attachIndex(index);
                // By key field, not through getIndex: a key field without an
                // id would name the primary index, which is still unset.
                const auto attached = m_indexes.find(stored.keyFieldId);
                if (stored.id == m_record.primaryIndex && attached != m_indexes.end())
                    m_pPrimaryIndex = attached->second;
            }
        }
    }
    m_bDirty = false;
}

} // namespace Db
