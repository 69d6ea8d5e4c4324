#pragma once

// Fixed-size records kept in key order in the node pages of a block file
// (layout in Db/Storage/BPlusTreeNode.h), reached through a block cache of the
// tree's own. The key lies inside each record. A unique tree refuses a second
// record with an equal key; a multi tree keeps equal keys in arrival order.
// The tree knows records, keys and a comparison, nothing of what they mean.
//
// Insertion splits every full node on its one way down; erasure borrows from
// a sibling or merges with one.
//
// Iterators stay with their record: an insert or an erase, and the splits,
// borrows and merges it causes, move every live iterator of the tree along
// with the record it stands on. An iterator whose record is erased stands
// just before the record that followed it (the end after the last one): an
// increment reaches that record, a decrement the one before it. So a walk in
// one direction meets every record that is there for the whole walk exactly
// once, in order, and no record twice, whatever its caller inserts or erases
// between its steps; records inserted meanwhile are met when they land
// ahead of it. An iterator that outlives its tree is the empty position.
//
// Threads: one thread at a time, with the block file it pages in and the
// database over both (Db/Storage/DatabaseStorage.h);
// even two readers race, as every iterator enters the tree's list of live
// iterators.

#include "Db/Storage/BPlusTreeNode.h"
#include "Lang/TypeName.h"
#include "Rc/Pointer.h"
#include "System/Io/BlockFile.h"
#include "System/Io/BlockFileCache.h"
#include "System/Io/CacheBlockPtr.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Db {

// Final: nothing derives from it, so its own searches call keyOf and
// compareKeys without a dispatch per step; both stay virtual operations.
class BPlusTree final {
public:
    using Node = BPlusTreeNode;
    using ConstNode = BPlusTreeConstNode;
    using NodePtr = System::Io::CacheBlockPtr<Node>;
    // True when key a orders before key b; both are size bytes.
    using Compare = bool (*)(const unsigned char* a, const unsigned char* b, std::uint32_t size);

    // Tallest tree a stored height may claim: at a fan-out of 2 or more no
    // tree of 32-bit counts is taller.
    static constexpr std::uint32_t maxHeight = 32;

    class Iterator;

    // A position: a pinned leaf and a slot in it. The empty position (no
    // tree, no leaf, slot 0) is what lookups without a tree give.
    class const_Iterator {
    public:
        const_Iterator() = default;
        const_Iterator(const const_Iterator& other);
        // The source becomes the empty position.
        const_Iterator(const_Iterator&& other) noexcept;
        const_Iterator& operator=(const const_Iterator& other);
        const_Iterator& operator=(const_Iterator&& other) noexcept;
        ~const_Iterator();

        // Next slot; at a leaf's end the next leaf's slot 0; the end stays.
        // Throws "Corrupt B+tree node <id>" for a bent leaf link, for a
        // chain that ends before the last leaf, once a walk has moved over
        // more entries than a sound tree can show it (the entries at its
        // start, and two for each insert or erase since), and at
        // the end of a walk from begin() that met fewer entries than the
        // tree holds while nothing changed the tree.
        const_Iterator& operator++();
        // Previous slot; at slot 0 the previous leaf's last; the first stays.
        // Throws as operator++ (a chain that ends before the first leaf).
        const_Iterator& operator--();
        // n increments for n > 0, -n decrements for n < 0.
        void advance(std::int64_t n);

        // The same leaf id and the same slot (an iterator whose record was
        // erased equals one on the record that followed it).
        friend bool operator==(const const_Iterator& a, const const_Iterator& b) noexcept
        {
            return a.getLeafId() == b.getLeafId() && a.m_position == b.m_position;
        }

        // The leaf's id (-1 for the empty position) and the slot.
        std::int32_t getLeafId() const noexcept { return m_node.getId(); }
        std::uint32_t getPosition() const noexcept { return m_position; }
        // The record bytes at the slot; null for the empty position.
        // REQUIRES: the slot holds a record (not the end).
        const unsigned char* record() const;
        const BPlusTree* tree() const noexcept { return m_tree; }

    protected:
        friend class BPlusTree;
        const_Iterator(const BPlusTree* tree, NodePtr node, std::uint32_t position, bool fromFirst = false)
            : m_tree(tree), m_node(std::move(node)), m_position(position), m_startRecords(tree->m_nRecords),
              m_startChanges(tree->m_changes), m_fromFirst(fromFirst)
        {
            link();
        }

        // The most entries a walk from the start position can move over in a
        // sound tree.
        std::int64_t passable() const noexcept;

        // Enters and leaves the tree's list of live iterators.
        void link() noexcept;
        void unlink() noexcept;
        // Takes other's slot and walk, keeping its own leaf, tree and link.
        void copyWalk(const const_Iterator& other) noexcept;

        // The tree's changes move an iterator through its mutable members,
        // whichever handle the caller holds.
        mutable const BPlusTree* m_tree = nullptr;              // the tree; null for the empty position
        mutable NodePtr m_node;                                 // the pinned leaf
        mutable std::uint32_t m_position = 0;                   // the slot in the leaf
        mutable bool m_erased = false;                          // its record is gone; the slot holds the next
        mutable const const_Iterator* m_previousLink = nullptr; // the neighbours in the tree's list
        mutable const const_Iterator* m_nextLink = nullptr;
        std::int64_t m_moved = 0;                               // increments less decrements so far
        std::uint32_t m_startRecords = 0;                       // the tree's entries when the walk began
        std::uint64_t m_startChanges = 0;                       // the tree's changes when the walk began
        bool m_fromFirst = false;                               // the walk began at begin()
    };

    class Iterator : public const_Iterator {
    public:
        Iterator() = default;
        Iterator& operator++()
        {
            const_Iterator::operator++();
            return *this;
        }
        Iterator& operator--()
        {
            const_Iterator::operator--();
            return *this;
        }

    private:
        friend class BPlusTree;
        using const_Iterator::const_Iterator;
    };

    // A new tree: one empty leaf that is root, first and last leaf, in nodes
    // of blockSize bytes over blockFile (a temporary file when null). Throws
    // what initialize throws.
    BPlusTree(std::uint32_t blockSize, std::uint32_t recordSize, std::uint32_t keySize, std::uint32_t keyOffset,
              Rc::Pointer<System::Io::BlockFile> blockFile, Compare compare, bool bMulti);

    // A stored tree, as its index row holds it; with nRecords 0 a new empty
    // leaf replaces the stored pages. Throws what initialize throws, and
    // Lang::Exception for stored values that no tree has ("Corrupt B+tree
    // ..."): among them an empty first or last leaf of a tree that counts
    // entries, and a root leaf that holds another number than the count.
    // A count that only a full walk can meet is told at the walk's end
    // (const_Iterator::operator++).
    BPlusTree(std::uint32_t blockSize, std::uint32_t recordSize, std::uint32_t keySize, std::uint32_t keyOffset,
              std::uint32_t nRecords, std::uint32_t height, std::uint32_t rootId, std::uint32_t leftId,
              std::uint32_t rightId, bool bMulti, Compare compare, Rc::Pointer<System::Io::BlockFile> blockFile);

    // Turns the live iterators into empty positions, flushes and destroys
    // the cache (swallowing their exceptions), then unpins the root and both
    // end leaves.
    virtual ~BPlusTree();

    BPlusTree(const BPlusTree&) = delete;
    BPlusTree& operator=(const BPlusTree&) = delete;

    // The key of a record: the bytes at the key offset.
    virtual const unsigned char* keyOf(const unsigned char* record) const;
    // True when key a orders before key b.
    virtual bool compareKeys(const unsigned char* a, const unsigned char* b) const;

    // Stores a copy of record (recordSize bytes). A unique tree holding the
    // key returns (iterator at the stored record, false); a probe returns
    // (iterator at the place, true) and stores nothing. Splits made on the
    // way stay either way.
    std::pair<Iterator, bool> insert(const unsigned char* record, bool probeOnly = false);

    // Completes a probe: stores record at the probed place when its flag is
    // true and returns the probe, which then stands on it; a false flag
    // changes nothing.
    // REQUIRES: nothing changed the tree since the probe.
    std::pair<Iterator, bool> insertAt(const std::pair<Iterator, bool>& probe, const unsigned char* record);

    // Removes the record at position; the end changes nothing. Iterators on
    // it, position among them, then stand before the record that followed.
    void erase(const Iterator& position);

    // The first record whose key does not order before key (lowerBound) or
    // that orders after key (upperBound); the end when there is none. Both
    // descend by that bound through the interior keys and go on into the
    // following leaves while a leaf's bound is its end, as it can be after
    // erasures have left stale separators.
    Iterator lowerBound(const unsigned char* key);
    Iterator upperBound(const unsigned char* key);

    Iterator begin();
    Iterator end();
    const_Iterator begin() const;
    const_Iterator end() const;

    // True when nodes of blockSize bytes can hold records of recordSize
    // bytes with keySize-byte keys at keyOffset: the sizes that the
    // constructors accept.
    static bool acceptsShape(std::uint32_t blockSize, std::uint32_t recordSize, std::uint32_t keySize,
                             std::uint32_t keyOffset) noexcept;

    // Pinned nodes. getNode and getChild check what they read: a kind other
    // than leaf and interior, or a count above the limits, throws
    // Lang::Exception "Corrupt B+tree node <id>".
    NodePtr getNode(std::uint32_t id) const;
    NodePtr getChild(const NodePtr& node, std::uint32_t slot) const;
    // A new node of kind (ConstNode::leaf or interior), pinned, its header
    // written. Throws "BlockFileCache pointer is NULL" without a cache, and
    // Lang::Exception "Failed to allocate B+tree node" when the block file
    // refuses the page.
    NodePtr createNode(std::int32_t kind);
    // Unpins node and frees its page; every other holder of it sees null.
    // REQUIRES: no iterator stands on it.
    void freeNode(NodePtr& node);

    // Writes back the tree's modified pages; false when the file refuses.
    bool flush();

    // The tree's pages (for inspection).
    const System::Io::BlockFileCache* getCache() const noexcept { return m_pCache.get(); }

    const BPlusTreeShape& shape() const noexcept { return m_shape; }
    std::uint32_t getBlockSize() const noexcept { return m_blockSize; }
    std::uint32_t getRecordSize() const noexcept { return m_recordSize; }
    std::uint32_t getKeyOffset() const noexcept { return m_keyOffset; }
    std::uint32_t getKeySize() const noexcept { return m_keySize; }
    std::uint32_t getMinKeys() const noexcept { return m_minKeys; }
    std::uint32_t getMaxKeys() const noexcept { return m_maxKeys; }
    std::uint32_t getMinRecords() const noexcept { return m_minRecords; }
    std::uint32_t getMaxRecords() const noexcept { return m_maxRecords; }
    std::uint32_t getChildOffset() const noexcept { return m_childOffset; }
    std::uint32_t getRecordCount() const noexcept { return m_nRecords; }
    std::uint32_t getHeight() const noexcept { return m_height; }
    std::int32_t getRootId() const noexcept { return m_root.getId(); }
    std::int32_t getLeftId() const noexcept { return m_left.getId(); }
    std::int32_t getRightId() const noexcept { return m_right.getId(); }
    bool isMulti() const noexcept { return m_bMulti; }

private:
    // The node limits of a shape, and the text that refuses it (null when
    // accepted).
    struct Limits {
        std::uint32_t minKeys;
        std::uint32_t maxKeys;
        std::uint32_t minRecords;
        std::uint32_t maxRecords;
        const char* fault;
    };
    static Limits limitsOf(std::uint32_t blockSize, std::uint32_t recordSize, std::uint32_t keySize,
                           std::uint32_t keyOffset) noexcept;

    // Computes the limits; throws when a node cannot hold them.
    void initialize();
    // Makes one empty leaf the root, first and last leaf.
    void startEmpty();
    // The slot where key goes among a node's keys or a leaf's records: the
    // lower bound in a unique tree, the upper bound in a multi tree.
    std::uint32_t placeOf(const unsigned char* key, const ConstNode& node) const;
    // The lower (upper) bound of key among a node's keys or a leaf's records.
    std::uint32_t boundOf(const unsigned char* key, const ConstNode& node, bool upper) const;
    Iterator bound(const unsigned char* key, bool upper);
    // Splits a full node; returns the new right node.
    NodePtr split(NodePtr& node, NodePtr& parent, std::uint32_t slotInParent);
    void rebalanceLeaf(NodePtr leaf);
    void rebalanceInterior(NodePtr node);
    // The node's slot among its parent's children; parent's child count when
    // it is not there.
    std::uint32_t slotInParent(const NodePtr& parent, std::int32_t id) const;
    // Moves the iterators on leaf from at slots first to limit - 1 to leaf to
    // at slot - first + toFirst, all but except.
    void moveIterators(const NodePtr& from, std::uint32_t first, std::uint32_t limit, const NodePtr& to,
                       std::uint32_t toFirst, const const_Iterator* except = nullptr) const;
    // After the record at slot of leaf is erased: the iterators on it stand
    // on the next, and those after it move down; when the leaf has no record
    // left from slot on, they move to following's slot 0 (following is null
    // only for the last leaf).
    void eraseFromIterators(const NodePtr& leaf, std::uint32_t slot, const NodePtr& following) const;
    [[noreturn]] void corrupt(std::int64_t id, const char* function) const;

    Compare m_compare;                                  // true when a orders before b
    std::uint32_t m_blockSize;                          // node size in bytes
    std::uint32_t m_recordSize;                         // bytes per record
    std::uint32_t m_keyOffset;                          // the key's offset in a record
    std::uint32_t m_keySize;                            // bytes per key
    std::uint32_t m_minKeys = 0;                        // minInteriorKeys
    std::uint32_t m_maxKeys = 0;                        // maxInteriorKeys
    std::uint32_t m_minRecords = 0;                     // minLeafRecords
    std::uint32_t m_maxRecords = 0;                     // maxLeafRecords
    std::uint32_t m_childOffset = 0;                    // the child count's offset, counted from byte 8
    BPlusTreeShape m_shape{};                           // where keys, children and records lie
    std::unique_ptr<System::Io::BlockFileCache> m_pCache; // the tree's own pages
    std::uint32_t m_nRecords = 0;                       // records in the tree
    std::uint64_t m_changes = 0;                        // inserts and erases so far
    std::uint32_t m_height = 0;                         // interior levels; 0 while the root is a leaf
    NodePtr m_root;                                     // pinned for the tree's life
    NodePtr m_left;                                     // the first leaf, pinned
    NodePtr m_right;                                    // the last leaf, pinned
    bool m_bMulti;                                      // equal keys allowed
    mutable const const_Iterator* m_iterators = nullptr; // the live iterators, which changes move
    std::vector<unsigned char> m_separator;             // a split's separator key, keySize bytes
};

LANG_TYPE_NAME(BPlusTree, "class Db::BPlusTree")
LANG_TYPE_NAME(BPlusTreeNode, "class Db::BPlusTree::Node")

} // namespace Db
