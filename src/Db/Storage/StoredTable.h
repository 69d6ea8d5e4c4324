#pragma once

// The stored part of one table of a database: its catalogue row, the record
// list that holds its records and one index per key field, one of them the
// primary index. Every record stored, changed or removed goes through here,
// and each such write is all-or-nothing across the indexes: every index is
// probed before anything changes. A commit writes the pages, the indexes'
// rows and the table's own row in __tblTables.
//
// The records are bytes here: Db::Table gives them their type and hands
// them out as records.
//
// Threads: one thread at a time, with its database (Db/Storage/DatabaseStorage.h).

#include "Bit/Buffer.h"
#include "Db/Storage/BPlusTree.h"
#include "Db/Storage/Index.h"
#include "Db/Storage/NextIds.h"
#include "Db/Storage/RecordList.h"
#include "Db/Storage/RecordText.h"
#include "Db/Storage/TableRecord.h"
#include "Lang/TypeName.h"
#include "Mem/CheckedPointer.h"
#include "Rc/IRefCountEx.h"
#include "Rc/Pointer.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace Db {

class DatabaseStorage;

class StoredTable : public Rc::IRefCountEx {
public:
    // A position in the primary index and whether the record was stored.
    using WriteResult = std::pair<BPlusTree::Iterator, bool>;

    // The id that asks for the primary index.
    static constexpr std::int32_t primaryKey = static_cast<std::int32_t>(0x80000000u);

    // A new table of database (null allowed): id and name as given, no type
    // (typeId no id), pages of the database's page size, no records, no
    // pages (head and tail 0xFFFFFFFF), no primary index and no description.
    StoredTable(DatabaseStorage* database, std::int32_t id, const NameText& name);

    // A table opened from its stored row, which the database checks first
    // (DatabaseStorage::checkStoredRow).
    StoredTable(const TableRecord& record, DatabaseStorage* database);

    StoredTable(const StoredTable&) = delete;
    StoredTable& operator=(const StoredTable&) = delete;

    // Nothing: the table is clean.
    void onCreate() override;
    // Nothing.
    void onFinalRelease() override;

    std::int32_t getId() const noexcept { return m_record.id; }

    // The database; null when there is none.
    DatabaseStorage* getStorage() const noexcept { return m_pStorage.get(); }

    // Forgets the database, which is going away.
    void clearDatabase() noexcept { m_pStorage = nullptr; }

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

    // Rewrites the stored record with record's primary key; false when
    // there is none.
    bool updateRecord(const void* record, std::uint32_t bits);
    // updateRecord of the record whose primary-index entry is at entry, its
    // stored bits read in place. A record that holds record's bytes already
    // is left as it is: true, and no page or table is marked.
    bool updateRecordAt(const BPlusTree::Iterator& entry, const void* record, std::uint32_t bits);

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
    virtual ~StoredTable();

    // What a commit writes of its own between the indexes and the table's
    // row, which it may change (a description and its id); nothing here.
    virtual void commitOwnRows() {}

    // The checks and writes of an update at location from the stored bits
    // (oldBits of them at old).
    bool rewrite(const RecordList::Location& location, const unsigned char* old, std::uint32_t oldBits,
                 const unsigned char* record);

    Mem::CheckedPointer<DatabaseStorage> m_pStorage;     // the owning database; not counted
    TableRecord m_record;                                // the table's catalogue row
    NextIds* m_pNextIds = nullptr;                       // a system table's counters, owned by it; else null
    Rc::Pointer<RecordList> m_pRecordList;               // the records; made on first use
    Rc::Pointer<Index> m_pPrimaryIndex;                  // the primary index; null until attached
    std::map<std::int32_t, Rc::Pointer<Index>> m_indexes; // every index by key field id, primary included
    bool m_bDirty = false;                               // changes commit has not written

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
    // The counters, else throws from function.
    NextIds& counters(const char* function) const;

    std::vector<Index::Place> m_places; // an insert's places, one per index; empty between writes
    std::vector<KeyChange> m_changes;   // an update's changed keys; empty between writes
};

LANG_TYPE_NAME(StoredTable, "class Db::StoredTable")

} // namespace Db
