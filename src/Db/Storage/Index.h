#pragma once

// The entries of one key field of a table, in key order: a B+tree whose
// records are a record's location and a copy of its key, ordered by the
// comparison the index row names. Every lookup of a table by key goes
// through its indexes, and a table keeps them in step with its record list
// by the two-phase insert below.
//
// An entry, keyBytes = (keySize + 7) / 8:
//
//   byte  0  inMemory  the record's location (Db::RecordList::Location)
//   byte  4  nodeId
//   byte  8  offset
//   byte 12  key       keyBytes bytes from byte keyOffset / 8 of the record
//
// The tree's pages live in the database's companion block file.
//
// Threads: one thread at a time, with its database (Db/Storage/DatabaseStorage.h).

#include "Db/Storage/BPlusTree.h"
#include "Db/Storage/IndexRecord.h"
#include "Db/Storage/KeyComparison.h"
#include "Db/Storage/RecordList.h"
#include "Lang/TypeName.h"
#include "Mem/CheckedPointer.h"
#include "Rc/IRefCount.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Db {

class DatabaseStorage;

class Index : public Rc::IRefCount {
public:
    using Iterator = BPlusTree::Iterator;
    using Location = RecordList::Location;
    // A position and whether the entry was (or may be) stored there.
    using Place = std::pair<Iterator, bool>;

    // The head of an entry: the location and the first four key bytes. A
    // longer key goes on past it; a buffer that assembles an entry holds
    // 12 + keyBytes bytes and never fewer than these 16.
#pragma pack(push, 4)
    struct Entry {
        Location location;      // where the record lies
        unsigned char key[4];   // the key's first bytes
    };
#pragma pack(pop)
    static_assert(sizeof(Location) == 12);
    static_assert(sizeof(Entry) == 16);
    static_assert(offsetof(Entry, location) == 0);
    static_assert(offsetof(Entry, key) == 12);
    static constexpr std::uint32_t keyPosition = 12; // the key's offset in an entry
    static constexpr std::uint32_t lastStorageType = 15; // key types are the storage types 0-15

    // A row object: id, keyFieldId, keyTypeId and tableId no id, the rest 0,
    // comparison 1; no tree.
    explicit Index(DatabaseStorage* database);

    // An index of a stored row. Throws Lang::Exception "Key Field must be of
    // a valid storage type" for a keyTypeId above 15 (read unsigned), and
    // "Key Field must lie inside the record" for a keySize of 0 or a key
    // past recordSize. With nRecords non-zero the stored tree is opened in
    // the database's companion block file, with the row's page size; that
    // throws Lang::Exception when the database holds no companion file, and
    // what opening the tree throws.
    Index(const IndexRecord& record, DatabaseStorage* database);

    Index(const Index&) = delete;
    Index& operator=(const Index&) = delete;

    // Writes an entry into buffer (length bytes): location, then keyBytes
    // bytes of key. Throws Lang::InsufficientBufferException ("Insufficient
    // bytes (13) for cast to struct Db::Index::Entry (16)") when length is
    // below 16 or below 12 + keyBytes.
    static void assembleEntry(unsigned char* buffer, std::size_t length, const Location& location,
                              const unsigned char* key, std::uint32_t keyBytes);

    // The row's ids: its own (no id until first committed), the key
    // field's, and the key's storage type.
    std::int32_t getId() const noexcept { return m_record.id; }
    std::int32_t getKeyFieldId() const noexcept { return m_record.keyFieldId; }
    std::int32_t getKeyTypeId() const noexcept { return m_record.keyTypeId; }
    // The owning database; null for none.
    DatabaseStorage* getDatabase() const noexcept { return m_pDatabase.get(); }
    // True when a key may be stored once only.
    bool isUnique() const noexcept { return m_record.bMulti == 0; }
    // The indexed table's record size in bits.
    std::uint32_t getRecordSize() const noexcept { return m_record.recordSize; }
    // The key's width in bits.
    std::uint32_t getKeyBits() const noexcept { return m_record.keySize; }
    // The key's offset in a record, in bits.
    std::uint32_t getKeyBitOffset() const noexcept { return m_record.keyOffset; }
    // The key inside record.
    const unsigned char* getKeyOffset(const unsigned char* record) const noexcept
    {
        return record + m_record.keyOffset / 8;
    }
    KeyComparator getKeyComparator() const noexcept { return m_less; }
    // True without a tree or without entries.
    bool isEmpty() const noexcept;
    // The entries' tree (for inspection); null while the index has none.
    const BPlusTree* getTree() const noexcept { return m_pTree.get(); }

    // The row, with the tree's count, height, root, end leaves and bMulti
    // copied in; without a tree count and height 0 and the three pages
    // 0xFFFFFFFF, bMulti kept.
    const IndexRecord& saveTreeState();

    // Lookups; key is keyBytes bytes. Without a tree each gives the empty
    // position.
    Iterator begin();
    Iterator end();
    // The first entry with an equal key; end when there is none.
    Iterator find(const unsigned char* key);
    // The first entry whose key orders after key.
    Iterator upperBound(const unsigned char* key);
    // (first entry not ordering before key, first entry ordering after it).
    std::pair<Iterator, Iterator> equalRange(const unsigned char* key);

    // The first half of an insert: makes the tree when there is none and
    // finds the place of record's key, storing nothing (full pages are split
    // all the same). out := (place, accepted); a unique index that holds the
    // key refuses it. False, with out the empty position, when the database
    // holds no companion file.
    bool insertRecord(const unsigned char* record, Place& out);
    // The second half: stores record's entry at a place from insertRecord.
    // (empty position, false) without a tree or for a place of another tree;
    // a refused place stores nothing and comes back as it was.
    // REQUIRES: nothing changed the tree since insertRecord.
    Place updateRecord(const Place& place, const unsigned char* record, const Location& location);
    // Both halves at once; (position, inserted).
    Place insert(const unsigned char* record, const Location& location);
    // True when an entry with record's key holds exactly location; out, when
    // given, receives (its position, true) or (where the search ended, false).
    bool contains(const unsigned char* record, const Location& location, Place* out = nullptr);
    // Removes the entry with record's key and location, found by contains
    // unless known gives its position. False when there is none.
    bool erase(const unsigned char* record, const Location& location, const Iterator* known = nullptr);

    // Writes the tree's changed pages and brings the row up to date, then
    // stores the row through the database (DatabaseStorage::storeIndexRow);
    // false, changing nothing else, when the file refuses the pages.
    bool commit();

    // Writes the tree's modified pages, the first step of commit, without
    // storing the row; true without a tree.
    bool flushTree();

protected:
    virtual ~Index();

private:
    // The key's width in bytes.
    std::uint32_t keyBytes() const noexcept;
    // The tree, made when there is none; false when no tree can be made.
    bool ensureTree();
    // Record's entry with location, in the index's entry buffer (at least
    // 16 bytes), valid until the next call.
    const unsigned char* entryOf(const unsigned char* record, const Location& location);

    Mem::CheckedPointer<DatabaseStorage> m_pDatabase; // the owning database; not counted
    IndexRecord m_record;                      // the index's catalogue row
    KeyComparator m_less;                      // the comparison of m_record.comparison
    std::unique_ptr<BPlusTree> m_pTree;        // the entries; null until the index holds or held one
    std::vector<unsigned char> m_entry;        // where entries are assembled; kept for the next write
};

LANG_TYPE_NAME(Index, "class Db::Index")
LANG_TYPE_NAME(Index::Entry, "struct Db::Index::Entry")

} // namespace Db
