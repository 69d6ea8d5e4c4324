#pragma once

// One open table of a database: its catalogue row, its record type, the
// record list that holds its records and one index per key field, one of
// them the primary index. Every record stored, changed or removed goes
// through here, and each such write is all-or-nothing across the indexes:
// every index is probed before anything changes.
//
// A table holds its database without a reference; the database forgets the
// table in the table's final release (committing it first while the main
// file is held), and a database that goes first detaches its tables.
//
// Threads: one thread at a time, with its database (Db/Tables/Database.h).

#include "Bit/Buffer.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/BPlusTree.h"
#include "Db/Storage/NextIds.h"
#include "Db/Storage/RecordList.h"
#include "Db/Storage/RecordText.h"
#include "Db/Storage/TableRecord.h"
#include "Db/Storage/Index.h"
#include "Db/Tables/TableIterator.h"
#include "Lang/TypeName.h"
#include "Mem/CheckedPointer.h"
#include "Rc/IRefCountEx.h"
#include "Rc/Pointer.h"
#include "Variant/Atom.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace Db {

class Database;
class Description;

class Table : public Rc::IRefCountEx {
public:
    using RecordIterator = IndirectTableIterator<Record>;
    using RecordWalk = DirectTableIterator<Record>;
    // A position in the primary index and whether the record was stored.
    using WriteResult = std::pair<BPlusTree::Iterator, bool>;
    using InsertResult = std::pair<RecordIterator, bool>;

    // The id that asks for the primary index.
    static constexpr std::int32_t primaryKey = static_cast<std::int32_t>(0x80000000u);

    // A table of database (null allowed) with no id and an all-zero name.
    explicit Table(Database* database);

    // A new table: id and name as given, no type (typeId no id), pages of
    // the database's page size, no records, no pages (head and tail
    // 0xFFFFFFFF), no primary index and no description.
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

    std::int32_t getId() const noexcept { return m_record.id; }

    // Forgets the database, which is going away.
    void clearDatabase() noexcept { m_pDatabase = nullptr; }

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

    // Made on first use over the database's main block file (its built-in
    // records appended to an empty system table). Throws
    // Lang::NullPointerException without a database.
    Rc::Pointer<RecordList> getRecordList();

    // The row, with the record list's sizes, count and ends copied in.
    const TableRecord& getTableRecord();

    // primaryKey: the primary index; else the index of that key field; null
    // when there is none.
    Rc::Pointer<Index> getIndex(std::int32_t fieldId) const;

    // The primary index's record size in bits; 0 without one.
    std::uint32_t getRecordSize() const;

    // No primary index, or one without entries.
    bool isEmpty() const;

    // The primary index's row, brought up to date from its tree. Throws
    // Lang::NullPointerException without a primary index.
    const IndexRecord& getPrimaryIndexRecord();

    // Adds index under its key field, unless that field has one already; a
    // null index is ignored. Throws the database's corrupt-file exception
    // for an index whose record size is not the table's or whose key lies
    // outside the table's record.
    void attachIndex(const Rc::Pointer<Index>& index);

    // The record-list position at location.
    RecordList::Iterator makeIterator(const RecordList::Location& location);

    // -1, 0 or 1: the keys of index in the records a and b.
    static int compareKeys(const Index& index, const unsigned char* a, const unsigned char* b);

    // Stores record (bits bits) with an entry in every index, or not at all.
    // Bits other than getRecordSize: (empty position, false), the table
    // stays clean. A refusing index or a list that gives no location:
    // (empty position, false). Otherwise the primary index's position.
    WriteResult writeRecord(const void* record, std::uint32_t bits);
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
    // Rewrites the stored record with record's primary key; false when
    // there is none.
    bool updateRecord(const void* record, std::uint32_t bits);
    // updateRecord of the record whose primary-index entry is at entry, its
    // stored bits read in place. A record that holds record's bytes already
    // is left as it is: true, and no page or table is marked.
    bool updateRecordAt(const BPlusTree::Iterator& entry, const void* record, std::uint32_t bits);
    // updateRecord when the primary key is stored, else insertRecord; bits
    // other than getRecordSize give (indexEnd(primaryKey), false).
    InsertResult insertOrUpdateRecord(const void* record, std::uint32_t bits);

    // Removes the record at location whose current bits are record. False,
    // with nothing changed, for a record not in a page or a missing
    // secondary entry. Throws Lang::NullPointerException, before anything
    // changes, without a primary index.
    bool eraseRecord(const RecordList::Location& location, const Bit::Buffer& record);

    // Writes the record list's pages, every index (each stores its row in
    // __tblIndices) and the table's row in __tblTables. A clean table gives
    // true and writes nothing. False, with the table dirty again, without
    // database, for a failed list write, without __tblTables, while the
    // primary index has no id, or when an index failed to commit (the row is
    // written all the same). False, with the table clean, when __tblTables
    // holds no row for the table.
    bool commit();

    // Writes the modified pages of the record list and of every index tree
    // without committing again: the rows stay as they are. False when a
    // write is refused; every write is tried.
    bool flushPages();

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

    // The table has changes commit has not written.
    bool isDirty() const noexcept { return m_bDirty; }

    // The next-id counters of a system table; idClass 1 is the system
    // range, 2 the application range, any other value the user range.
    // nextId returns the counter and advances it, getNextId reads it,
    // setNextId sets it. Each throws Lang::Exception "Table has no id
    // counters" on a table that is not a system table.
    std::int32_t nextId(std::int32_t idClass);
    std::int32_t getNextId(std::int32_t idClass) const;
    void setNextId(std::int32_t idClass, std::int32_t value);

protected:
    virtual ~Table();

    Mem::CheckedPointer<Database> m_pDatabase; // the owning database; not counted
    TableRecord m_record;                      // the table's catalogue row
    NextIds* m_pNextIds = nullptr;             // a system table's counters, owned by it; else null

private:
    // An index whose key an update changes, and its entry of the stored key.
    struct KeyChange {
        Index* index;
        BPlusTree::Iterator entry;
    };

    // Empties a list of pinned positions when a write ends, however it ends.
    template <class T>
    class Pending {
    public:
        explicit Pending(std::vector<T>& list) noexcept : m_list(list) {}
        Pending(const Pending&) = delete;
        Pending& operator=(const Pending&) = delete;
        ~Pending() { m_list.clear(); }

    private:
        std::vector<T>& m_list; // kept for its capacity
    };
    using PendingPlaces = Pending<Index::Place>;
    using PendingChanges = Pending<KeyChange>;

    // The checks of an update at location from the stored bits (oldBits of
    // them at old) and the moves of the secondary keys it changes; false,
    // with nothing changed, where rewrite refuses.
    bool moveKeys(const RecordList::Location& location, const unsigned char* old, std::uint32_t oldBits,
                  const unsigned char* record);
    // The checks and writes of an update at location from the stored bits
    // (oldBits of them at old).
    bool rewrite(const RecordList::Location& location, const unsigned char* old, std::uint32_t oldBits,
                 const unsigned char* record);
    // The counters, else throws from function.
    NextIds& counters(const char* function) const;
    // A new row object of the table's type.
    Rc::Pointer<Record> newRow() const;
    // The index of fieldId, else throws "Field is not indexed" from function.
    Rc::Pointer<Index> indexedField(std::int32_t fieldId, const char* function) const;

    Rc::Pointer<Description> m_pDescription;           // the description; null when none
    Rc::Pointer<RecordList> m_pRecordList;             // the records; made on first use
    Rc::Pointer<Index> m_pPrimaryIndex;                // the primary index; null until attached
    mutable Rc::Pointer<Type> m_pType;                 // the record type; null until given or loaded
    std::map<std::int32_t, Rc::Pointer<Index>> m_indexes; // every index by key field id, primary included
    mutable Rc::Pointer<Record> m_pSpareRow;           // an unused row object back from an iterator; null when none
    std::vector<Index::Place> m_places;                // an insert's places, one per index; empty between writes
    std::vector<KeyChange> m_changes;                  // an update's changed keys; empty between writes
    bool m_bDirty = false;                             // changes commit has not written
};

LANG_TYPE_NAME(Table, "class Db::Table")

} // namespace Db
