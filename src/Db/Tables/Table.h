#pragma once

// One open table of a database: its stored part (Db::StoredTable: the
// catalogue row, the record list and the indexes, and the all-or-nothing
// writes) with its record type, through which its records are handed out
// as records and its key fields found.
//
// A table holds its database without a reference; the database forgets the
// table in the table's final release (committing it first while the main
// file is held), and a database that goes first detaches its tables.
//
// Threads: one thread at a time, with its database (Db/Tables/Database.h).

#include "Bit/Buffer.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/BPlusTree.h"
#include "Db/Storage/Index.h"
#include "Db/Storage/RecordList.h"
#include "Db/Storage/RecordText.h"
#include "Db/Storage/StoredTable.h"
#include "Db/Storage/TableRecord.h"
#include "Db/Tables/TableIterator.h"
#include "Lang/TypeName.h"
#include "Mem/CheckedPointer.h"
#include "Rc/Pointer.h"
#include "Variant/Atom.h"

#include <cstdint>
#include <utility>

namespace Db {

class Database;
class Description;

class Table : public StoredTable {
public:
    using RecordIterator = IndirectTableIterator<Record>;
    using RecordWalk = DirectTableIterator<Record>;
    using InsertResult = std::pair<RecordIterator, bool>;

    // A table of database (null allowed) with no id and an all-zero name.
    explicit Table(Database* database);

    // A new table (StoredTable's) without description.
    Table(Database* database, std::int32_t id, const NameText& name);

    // A table opened from its stored row.
    Table(const TableRecord& record, Database* database);

    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // With an id and a database: enters the database's map of open tables
    // and attaches every index row of __tblIndices whose tableId is the
    // table's (the one of primaryIndex becomes the primary index). The table
    // is clean afterwards. Throws what making an index of a stored row
    // throws; the indexes attached before stay.
    void onCreate() override;
    // Leaves the map (committed first while the database holds its main
    // file); drops every exception.
    void onFinalRelease() override;

    // The database, counted; null when there is none.
    Rc::Pointer<Database> getDatabase() const;

    // Gives a new table its type and one index per key field (primary and
    // unique, or secondary), in field order; the indexes get their ids at
    // commit. A key field without id takes one first (Field::ensureId), as
    // its index row names it. A table without id takes the next id of
    // __tblTables in the range of the type's category (1 system, 2
    // application, else user), when the database has that table. Throws
    // Lang::Exception, changing nothing, for "pDb is NULL", "pType is NULL",
    // "Table record type has no fixed length", "Table record is too long for
    // a page", "Key field has no fixed place in the record" and "Key field
    // has no id" (a key field without id of another or of no database); ids
    // given to key fields before a later refusal stay.
    void setType(const Rc::Pointer<Type>& type);

    // Sets up a system table of a new database from the built-in catalogue:
    // its row (tableId, typeId, recordBits), its type from the built-in type
    // row typeId, and an index for every key field among the built-in field
    // rows from firstFieldId on that belong to typeId, numbered by the
    // field and holding every built-in row. Each index takes its key's size
    // and place from its field: keySize and keyOffset are not used. False
    // when typeId or firstFieldId names no built-in row, when no primary
    // index results or a built-in row is refused; the table is dirty.
    // REQUIRES: a database with its block files.
    bool create(std::int32_t tableId, std::int32_t typeId, std::uint32_t recordBits, std::int32_t firstFieldId,
                std::uint32_t keySize, std::uint32_t keyOffset);

    // Opens a system table of an existing file from its stored row: the
    // type of the built-in type row typeId, the primary index from
    // primaryIndexRecord when given, and the other key fields' indexes
    // from their rows in __tblIndices. Throws Lang::Exception "pDb is NULL"
    // for a null database or row, "Missing index record for key field "
    // and its id when __tblIndices lacks a row, "Table type is not a
    // built-in type" for a typeId outside the catalogue, and what making an
    // index of a stored row throws.
    void load(Database* database, const TableRecord* tableRecord, const IndexRecord* primaryIndexRecord);

    // The record type, loaded by typeId through the database's type table
    // on first use and kept; null when none can be had.
    Rc::Pointer<Type> getType() const;

    // writeRecord with a fresh row object; a wrong bit count gives an
    // iterator without row object, table or position.
    InsertResult insertRecord(const void* record, std::uint32_t bits);

    // Rewrites the record where iterator stands, a Db::Record iterator of
    // this table. False, with nothing changed, for bits other than the
    // list's record bits, a record not in a page, or a changed secondary key
    // whose old entry is missing or that a unique index already holds. The
    // primary index never changes.
    template <class Iterator>
    bool updateRecord(Iterator& iterator, const void* record, std::uint32_t bits)
    {
        if (bits != getRecordList()->getRecordSizeInBits())
            return false;
        const RecordList::Location location = iterator.position();
        if (location.inMemory != 0)
            return false;
        const Rc::Pointer<Record> stored = *iterator;
        const Bit::Buffer storedBits = stored->getBuffer();
        return rewrite(location, storedBits.data(), storedBits.length(), static_cast<const unsigned char*>(record));
    }
    using StoredTable::updateRecord;
    // updateRecord when the primary key is stored, else insertRecord; bits
    // other than getRecordSize give (indexEnd(primaryKey), false).
    InsertResult insertOrUpdateRecord(const void* record, std::uint32_t bits);

    // Storage order, each with a fresh row object.
    RecordWalk begin();
    RecordWalk end();

    // Index walks over the index of fieldId; without that index an iterator
    // without row object, table or position.
    RecordIterator indexEnd(std::int32_t fieldId);
    // The first entry whose key equals the key bytes at key, or the index end.
    RecordIterator findRecordByKey(const void* key, std::int32_t fieldId);
    RecordIterator findRecordByValue(const Lang::Atom& value, std::int32_t fieldId);
    std::pair<RecordIterator, RecordIterator> equalRangeRecords(const Lang::Atom& value, std::int32_t fieldId);

    // The first entry (the range of entries) whose key equals value, read
    // as the index's key type. Throws Lang::Exception "Field is not indexed".
    BPlusTree::Iterator findInIndex(const Lang::Atom& value, std::int32_t fieldId);
    std::pair<BPlusTree::Iterator, BPlusTree::Iterator> equalRangeInIndex(const Lang::Atom& value,
                                                                          std::int32_t fieldId);

    // The table's description; null when it has none. A commit writes it
    // and takes its id into descId.
    Rc::Pointer<Description> getDescription() const;
    void setDescription(const Rc::Pointer<Description>& description);

    // Keeps row for the next iterator when nobody else holds it and it was
    // never filled, as a row object of a new iterator is; else leaves it.
    void keepSpareRow(Rc::Pointer<Record>& row) noexcept;

protected:
    ~Table() override;

    // A commit writes the description and takes its id into descId.
    void commitOwnRows() override;

private:
    // The database as the schema knows it; checked on access.
    Mem::CheckedPointer<Database> owner() const noexcept;
    // A new row object of the table's type.
    Rc::Pointer<Record> newRow() const;
    // The index of fieldId, else throws "Field is not indexed" from function.
    Rc::Pointer<Index> indexedField(std::int32_t fieldId, const char* function) const;

    Rc::Pointer<Description> m_pDescription;  // the description; null when none
    mutable Rc::Pointer<Type> m_pType;        // the record type; null until given or loaded
    mutable Rc::Pointer<Record> m_pSpareRow;  // an unused row object back from an iterator; null when none
};

LANG_TYPE_NAME(Table, "class Db::Table")

} // namespace Db
