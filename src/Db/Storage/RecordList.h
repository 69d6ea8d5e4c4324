#pragma once

// The fixed-size records of one table, in a doubly linked chain of node pages
// of the database file. Records are appended at the end of the last node,
// overwritten in place and erased by a mark; their space is never reclaimed,
// so a record's location stays valid for the life of the file. Indexes keep
// those locations.
//
// Every stored count, offset and link is checked before it is used: a bent
// node gives a Lang::Exception ("Corrupt record list node <id>"), never a
// read outside the node.
//
// Threads: one thread at a time, with the block file it pages in and the
// database over both (Db/Storage/DatabaseStorage.h).

#include "Db/Storage/BuiltinRecords.h"
#include "Db/Storage/TableRecord.h"
#include "Lang/TypeName.h"
#include "Mem/SharedPointer.h"
#include "Rc/IRefCount.h"
#include "Rc/Pointer.h"
#include "System/Io/BlockFile.h"
#include "System/Io/BlockFileCache.h"
#include "System/Io/CacheBlockPtr.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace Db {

class RecordList : public Rc::IRefCount {
public:
    // A view of one node page. Layout, little-endian:
    //
    //   byte  0  previous  block id of the previous node, 0xFFFFFFFF for the first
    //   byte  4  next      block id of the next node, 0xFFFFFFFF for the last
    //   byte  8  used      payload bytes in use
    //   byte 12  payload   entries packed from payload offset 0; bytes past
    //                      the used ones are not cleared
    //
    // An entry at payload offset s:
    //
    //   s                 size word: record length + 8 in bits 0-30, bit 31 deleted
    //   s + 4             the record's bytes
    //   s + 4 + length    s, so that the entry can be found from the next one
    //
    // The view moves words with memcpy and checks nothing: callers keep every
    // access inside the page (RecordList checks the stored values first).
    class Node {
    public:
        static constexpr std::uint32_t headerBytes = 12;        // before the payload
        static constexpr std::uint32_t entryOverhead = 8;       // size word and trailer
        static constexpr std::uint32_t deletedBit = 0x80000000; // in the size word
        static constexpr std::uint32_t sizeMask = 0x7FFFFFFF;   // entry size in the size word

        class ConstView {
        public:
            ConstView(const unsigned char* bytes, std::uint32_t size) noexcept : m_bytes(bytes), m_size(size) {}

            // Null for a page without id.
            const unsigned char* bytes() const noexcept { return m_bytes; }
            std::uint32_t size() const noexcept { return m_size; }

            std::uint32_t previous() const noexcept { return word(0); }
            std::uint32_t next() const noexcept { return word(4); }
            std::uint32_t used() const noexcept { return word(8); }
            // REQUIRES: at + 4 lies inside the payload.
            std::uint32_t payloadWord(std::uint32_t at) const noexcept { return word(headerBytes + at); }
            const unsigned char* payload(std::uint32_t at) const noexcept { return m_bytes + headerBytes + at; }

        private:
            std::uint32_t word(std::uint32_t at) const noexcept
            {
                std::uint32_t value;
                std::memcpy(&value, m_bytes + at, sizeof value);
                return value;
            }

            const unsigned char* m_bytes; // the page's bytes, or null
            std::uint32_t m_size;         // bytes of the page
        };

        // A handle: its own constness does not reach the page's bytes.
        Node(unsigned char* bytes, std::uint32_t size) noexcept : m_bytes(bytes), m_size(size) {}

        ConstView view() const noexcept { return ConstView(m_bytes, m_size); }

        void setPrevious(std::uint32_t id) const noexcept { setWord(0, id); }
        void setNext(std::uint32_t id) const noexcept { setWord(4, id); }
        void setUsed(std::uint32_t used) const noexcept { setWord(8, used); }
        // REQUIRES: at + 4 lies inside the payload.
        void setPayloadWord(std::uint32_t at, std::uint32_t value) const noexcept { setWord(headerBytes + at, value); }
        unsigned char* payload(std::uint32_t at) const noexcept { return m_bytes + headerBytes + at; }

    private:
        void setWord(std::uint32_t at, std::uint32_t value) const noexcept
        {
            std::memcpy(m_bytes + at, &value, sizeof value);
        }

        unsigned char* m_bytes; // the page's bytes, or null
        std::uint32_t m_size;   // bytes of the page
    };

    using NodePtr = System::Io::CacheBlockPtr<Node>;
    using CachePtr = Mem::SharedPointer<System::Io::BlockFileCache>;

    // The list's count, shared with the walks from its first record, which
    // meet exactly that many records unless the list changes under them.
    struct Tally {
        std::uint32_t records = 0; // records not deleted
        std::uint64_t changes = 0; // appends and erases so far
    };
    using TallyPtr = Mem::SharedPointer<Tally>;

    // Where a record lies. Stored in every index entry, 12 bytes:
    //   byte 0  inMemory  0 for a record of the list; others are refused
    //   byte 4  nodeId    block id of the node, 0xFFFFFFFF for none
    //   byte 8  offset    s + 4: the record starts at node byte 12 + offset
#pragma pack(push, 4)
    struct Location {
        std::uint32_t inMemory; // 0: stored in the list
        std::uint32_t nodeId;   // node's block id
        std::uint32_t offset;   // payload offset of the record's bytes

        friend bool operator==(const Location&, const Location&) = default;
    };
#pragma pack(pop)

    // A position in the list, pinning its node; it never rests on a deleted
    // record. It shares the list's cache and may outlive the list.
    class const_Iterator {
    public:
        // At offset (s + 4) in node; steps once when the offset lies at or
        // past the node's used bytes or on a deleted record. recordBytes
        // bounds the entries it accepts; headId and tailId are the list's
        // first and last node when it is made (0xFFFFFFFF: not known), the
        // only nodes whose links may end the chain. Without a node it is the
        // end of a list without nodes. With the list's tally it is a walk
        // from the first record, held to the count (see advance). Throws
        // Lang::OutOfRangeException "m_offset" for an offset below 4 that
        // lies inside the used bytes, and "Corrupt record list node <id>"
        // for a bent entry or link.
        const_Iterator(CachePtr cache, NodePtr node, std::uint32_t offset, std::uint32_t recordBytes,
                       std::uint32_t headId = System::Io::BlockFile::noBlock,
                       std::uint32_t tailId = System::Io::BlockFile::noBlock, TallyPtr tally = TallyPtr());
        virtual ~const_Iterator();

        const_Iterator(const const_Iterator&) = default;
        const_Iterator& operator=(const const_Iterator&) = default;

        // n steps to the next live record; stays at the end. Each step
        // checks the entries and links it meets; a chain that ends before
        // the list's last node, and a walk that has entered more nodes than
        // the block file has pages, throw "Corrupt record list node <id>".
        // So does a walk from the first record that meets more records than
        // the count and the changes since it began allow, or that reaches
        // the end of an unchanged list having met fewer.
        void advance(std::uint32_t n);
        // n steps to the previous live record; stays on the first one.
        // Checks as advance, but no longer holds the walk to the count.
        void retreat(std::uint32_t n);

        // The current record's bytes, read-only; the node stays clean. Throws
        // Lang::NullPointerException "Cache Node pointer is NULL" without a
        // node and Lang::OutOfRangeException "m_offset" at the end.
        const unsigned char* get() const;

        // The current entry's record length in bytes: callers read no more.
        // Throws as get.
        std::uint32_t getEntryLength() const;

        // The offset (s + 4) of the entry before the current one in this
        // node. Throws "Cache Node pointer is NULL" without a node,
        // Lang::OutOfRangeException "m_offset" on a node's first entry.
        std::uint32_t getPreviousOffset() const;

        // {0, node id or 0xFFFFFFFF, offset}.
        Location getLocation() const;

        // True when the position stands at a record, false at the end.
        // Throws "Corrupt record list node <id>" for a bent node.
        bool atRecord() const;

        // Both without node or on the same node id, over the same cache, at
        // the same offset.
        bool equals(const const_Iterator& other) const;

    protected:
        // The current node's used bytes, checked; REQUIRES: a node.
        std::uint32_t checkedUsed(const Lang::FunctionName& function) const;
        // The range test of get, thrown from function; the used bytes.
        std::uint32_t requireRecord(const Lang::FunctionName& function) const;

        CachePtr m_pCache;            // the list's cache, shared
        NodePtr m_node;               // the current node, pinned; empty for a list without nodes
        std::uint32_t m_offset;       // payload offset of the current record's bytes (s + 4)
        std::uint32_t m_recordBytes;  // largest record length an entry may have
        std::uint32_t m_headId;       // the first node, whose previous link alone is none
        std::uint32_t m_tailId;       // the last node when made; none once the walk has left it
        std::int64_t m_nodesMoved = 0; // nodes entered forward less those entered back
        TallyPtr m_tally;              // the list's count for a walk from the first record, else null
        std::uint32_t m_startRecords = 0; // the count when the walk began
        std::uint64_t m_startChanges = 0; // the changes when the walk began
        std::uint64_t m_met = 0;          // records stood on so far, the current one included

    private:
        // Holds a walk from the first record to the count, at a record or
        // at the end; function names the throw.
        void countStep(const Lang::FunctionName& function);
        // One step each; they leave the iterator on a live record or the end.
        void stepForward();
        void stepBack();
        // Moves to the node linked from the current one, checking that it
        // links back and that the walk stays within the file's pages.
        void moveTo(std::uint32_t id, bool forward);
        // Throws unless the current node may end the chain in that direction.
        void requireChainEnd(bool forward) const;
        // The pages the block file holds: no walk of one step enters more.
        std::uint32_t pageLimit() const;
    };

    // A position with writable access.
    class Iterator : public const_Iterator {
    public:
        Iterator(CachePtr cache, NodePtr node, std::uint32_t offset, std::uint32_t recordBytes,
                 std::uint32_t headId = System::Io::BlockFile::noBlock,
                 std::uint32_t tailId = System::Io::BlockFile::noBlock, TallyPtr tally = TallyPtr());
        explicit Iterator(const const_Iterator& other);

        using const_Iterator::get;
        // The current record's bytes, writable; marks the node dirty. Throws
        // as the read-only get, before the node is marked.
        unsigned char* get();
    };

    // Over blockFile with the table's blockSize, recordSize, nRecords, headId
    // and tailId. With records and both ids set, pins head and tail; with
    // records and an id missing, the list has no nodes. With no records, the
    // old chain is never opened: the table's built-in groups (builtins may be
    // null) are appended, group by group, as a new chain. Throws
    // Lang::Exception when a record cannot fit an empty node, and
    // "Corrupt record list node <id>" when head or tail is bent.
    RecordList(Rc::Pointer<System::Io::BlockFile> blockFile, const TableRecord& table,
               const BuiltinRecordMap* builtins);

    RecordList(const RecordList&) = delete;
    RecordList& operator=(const RecordList&) = delete;

    // The pinned node id. Throws Lang::Exception "Attempted to get node with
    // invalid block id" for 0xFFFFFFFF, and what the cache throws (an id past
    // the end of the file). Empty without a cache.
    NodePtr getNode(std::uint32_t id);

    // A pinned new node: previous and next 0xFFFFFFFF, none used. Throws
    // Lang::NullPointerException when the block file refuses the allocation.
    NodePtr newNode();

    // Stores min(record length, (bits + 7) / 8) bytes of record in the last
    // node, or in a new one when they do not fit; {0, 0xFFFFFFFF, 0xFFFFFFFF}
    // for a null record. A refused new node leaves the list as it was.
    Location append(const void* record, std::uint32_t bits);

    // One live record found for a rewrite: its node pinned, its bytes read
    // in place. A write marks the node dirty only when a byte changes, so a
    // row rewritten with the bytes it holds writes no page.
    class StoredEntry {
    public:
        // The record's bytes, read-only; length() of them.
        const unsigned char* bytes() const { return m_node.constPtr().payload(m_offset); }
        // The entry's own record length in bytes: it may be shorter than
        // the list's.
        std::uint32_t length() const noexcept { return m_length; }
        // Whether record's first length() bytes are the stored ones.
        bool holds(const void* record) const { return std::memcmp(bytes(), record, m_length) == 0; }
        // Puts record's first length() bytes in place, unless they are there.
        void write(const void* record) const;

    private:
        friend class RecordList;
        StoredEntry(NodePtr node, std::uint32_t offset, std::uint32_t length)
            : m_node(std::move(node)), m_offset(offset), m_length(length)
        {
        }

        NodePtr m_node;         // the record's node, pinned
        std::uint32_t m_offset; // payload offset of the record's bytes (s + 4)
        std::uint32_t m_length; // the entry's record length in bytes
    };

    // The live record at location, found once for a rewrite. Throws as
    // update does, in update's name.
    StoredEntry storedEntry(const Location& location);

    // Overwrites the stored record's bytes (its own length) with record.
    // Throws "Attempted to update a non-file record!",
    // Lang::OutOfRangeException "location.offset" for an offset that names
    // no entry, "Attempted to update a deleted record!".
    void update(const void* record, const Location& location);

    // Marks the record deleted; erasing it again changes nothing. Throws
    // "Attempted to erase a non-file record!" and "location.offset" as update.
    void erase(const Location& location);

    // Writes the dirty nodes back.
    bool flush();

    // The first live record, held to the count as advance says; the end.
    Iterator begin();
    Iterator end();
    // The iterator at location (inMemory is not looked at); throws
    // "location.offset" as update for an offset inside the used bytes that
    // names no entry.
    Iterator makeIterator(const Location& location);

    std::uint32_t getRecordSizeInBits() const noexcept { return m_recordBytes * 8; }

    // The list's pages (for inspection); null without a cache.
    const System::Io::BlockFileCache* getCache() const noexcept { return m_pCache.get(); }

    // Writes blockSize, recordSize (whole bytes, in bits), nRecords, headId
    // and tailId (0xFFFFFFFF without nodes) into table.
    void saveToTableRecord(TableRecord& table) const;

protected:
    ~RecordList();

private:
    // The size word of the entry that location names in node; throws
    // "location.offset" when it names none.
    std::uint32_t locate(const NodePtr& node, const Location& location, const char* function) const;

    CachePtr m_pCache;             // 8 buckets, pages of m_blockSize; shared with iterators
    std::uint32_t m_blockSize;     // node size in bytes
    std::uint32_t m_payloadBytes;  // m_blockSize - 12
    std::uint32_t m_recordBytes;   // record length in bytes
    TallyPtr m_pTally;             // records not deleted; shared with the walks from begin
    NodePtr m_head;                // first node, pinned; empty without nodes
    NodePtr m_tail;                // last node, pinned; empty without nodes
};

LANG_TYPE_NAME(RecordList, "class Db::RecordList")
LANG_TYPE_NAME(RecordList::Node, "class Db::RecordList::Node")
LANG_TYPE_NAME(RecordList::Location, "struct Db::RecordList::Location")
LANG_TYPE_NAME(RecordList::Tally, "struct Db::RecordList::Tally")
LANG_TYPE_NAME(RecordList::const_Iterator, "class Db::RecordList::const_Iterator")
LANG_TYPE_NAME(RecordList::Iterator, "class Db::RecordList::Iterator")

static_assert(sizeof(RecordList::Location) == 12);
static_assert(offsetof(RecordList::Location, inMemory) == 0);
static_assert(offsetof(RecordList::Location, nodeId) == 4);
static_assert(offsetof(RecordList::Location, offset) == 8);

} // namespace Db
