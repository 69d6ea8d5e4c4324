#pragma once

// The page of one B+tree node, read and written through views over the page
// bytes (all integers little-endian):
//
//   every node   0  int32   kind: 0 leaf, 1 interior
//                4  int32   parent node id; -1 for the root
//   leaf         8  int32   previous leaf id; -1 for the first leaf
//               12  int32   next leaf id; -1 for the last leaf
//               16  uint32  record count n
//               20          maxLeafRecords records of recordSize bytes, in
//                           key order; slots from n on are not cleared
//   interior     8  uint32  key count m
//               12          K = maxInteriorKeys key slots of keySize bytes,
//                           in order; slots from m on are not cleared
//   12 + K × keySize uint32 child count: m + 1
//   16 + K × keySize        K + 1 child ids (uint32), in order
//
// Which offsets a node has depends on the tree's sizes (BPlusTreeShape). The
// views do not check indexes: the tree checks every stored count against its
// limits when it reads a node, and its limits keep every slot inside a page.

#include <cstdint>
#include <cstring>

namespace Db {

// The sizes that place keys, children and records in a node.
struct BPlusTreeShape {
    std::uint32_t keySize;    // bytes per key
    std::uint32_t recordSize; // bytes per record
    std::uint32_t maxKeys;    // key slots of an interior node (K)
};

// A read-only view of a node page; null for a page without id.
class BPlusTreeConstNode {
public:
    static constexpr std::int32_t leaf = 0;
    static constexpr std::int32_t interior = 1;
    // No node: the root's parent, the ends of the leaf chain.
    static constexpr std::int32_t noNode = -1;
    static constexpr std::uint32_t kindOffset = 0;
    static constexpr std::uint32_t parentOffset = 4;
    static constexpr std::uint32_t previousOffset = 8;
    static constexpr std::uint32_t nextOffset = 12;
    static constexpr std::uint32_t countOffset = 16;
    static constexpr std::uint32_t recordsOffset = 20;
    static constexpr std::uint32_t keyCountOffset = 8;
    static constexpr std::uint32_t keysOffset = 12;

    BPlusTreeConstNode(const unsigned char* bytes, std::uint32_t size) noexcept : m_bytes(bytes), m_size(size) {}

    explicit operator bool() const noexcept { return m_bytes != nullptr; }
    std::uint32_t size() const noexcept { return m_size; }

    std::int32_t kind() const noexcept { return signedAt(kindOffset); }
    bool isLeaf() const noexcept { return kind() == leaf; }
    std::int32_t parent() const noexcept { return signedAt(parentOffset); }

    // Leaf fields.
    std::int32_t previous() const noexcept { return signedAt(previousOffset); }
    std::int32_t next() const noexcept { return signedAt(nextOffset); }
    std::uint32_t count() const noexcept { return wordAt(countOffset); }
    const unsigned char* record(const BPlusTreeShape& shape, std::uint32_t slot) const noexcept
    {
        return m_bytes + recordOffset(shape, slot);
    }

    // Interior fields.
    std::uint32_t keyCount() const noexcept { return wordAt(keyCountOffset); }
    const unsigned char* key(const BPlusTreeShape& shape, std::uint32_t slot) const noexcept
    {
        return m_bytes + keyOffset(shape, slot);
    }
    std::uint32_t childCount(const BPlusTreeShape& shape) const noexcept { return wordAt(childCountOffset(shape)); }
    std::uint32_t child(const BPlusTreeShape& shape, std::uint32_t slot) const noexcept
    {
        return wordAt(childOffset(shape, slot));
    }

    static std::uint32_t recordOffset(const BPlusTreeShape& shape, std::uint32_t slot) noexcept
    {
        return recordsOffset + slot * shape.recordSize;
    }
    static std::uint32_t keyOffset(const BPlusTreeShape& shape, std::uint32_t slot) noexcept
    {
        return keysOffset + slot * shape.keySize;
    }
    static std::uint32_t childCountOffset(const BPlusTreeShape& shape) noexcept
    {
        return keysOffset + shape.maxKeys * shape.keySize;
    }
    static std::uint32_t childOffset(const BPlusTreeShape& shape, std::uint32_t slot) noexcept
    {
        return childCountOffset(shape) + 4 + slot * 4;
    }

protected:
    std::uint32_t wordAt(std::uint32_t offset) const noexcept
    {
        std::uint32_t value;
        std::memcpy(&value, m_bytes + offset, 4);
        return value;
    }
    std::int32_t signedAt(std::uint32_t offset) const noexcept { return static_cast<std::int32_t>(wordAt(offset)); }

    const unsigned char* m_bytes; // the page; null for a page without id
    std::uint32_t m_size;         // bytes of the page
};

// A writable view of a node page; taking one marks the page dirty. Like a
// pointer, a const view still writes the page.
class BPlusTreeNode : public BPlusTreeConstNode {
public:
    using ConstView = BPlusTreeConstNode;

    BPlusTreeNode(unsigned char* bytes, std::uint32_t size) noexcept
        : BPlusTreeConstNode(bytes, size), m_writable(bytes)
    {
    }

    void setKind(std::int32_t value) const noexcept { setWord(kindOffset, static_cast<std::uint32_t>(value)); }
    void setParent(std::int32_t value) const noexcept { setWord(parentOffset, static_cast<std::uint32_t>(value)); }
    void setPrevious(std::int32_t value) const noexcept { setWord(previousOffset, static_cast<std::uint32_t>(value)); }
    void setNext(std::int32_t value) const noexcept { setWord(nextOffset, static_cast<std::uint32_t>(value)); }
    void setCount(std::uint32_t value) const noexcept { setWord(countOffset, value); }
    void setKeyCount(std::uint32_t value) const noexcept { setWord(keyCountOffset, value); }
    void setChildCount(const BPlusTreeShape& shape, std::uint32_t value) const noexcept
    {
        setWord(childCountOffset(shape), value);
    }
    void setChild(const BPlusTreeShape& shape, std::uint32_t slot, std::uint32_t id) const noexcept
    {
        setWord(childOffset(shape, slot), id);
    }

    unsigned char* record(const BPlusTreeShape& shape, std::uint32_t slot) const noexcept
    {
        return m_writable + recordOffset(shape, slot);
    }
    unsigned char* key(const BPlusTreeShape& shape, std::uint32_t slot) const noexcept
    {
        return m_writable + keyOffset(shape, slot);
    }

    // Moves count records, keys or children from slot from to slot to within
    // this node (the ranges may overlap).
    void moveRecords(const BPlusTreeShape& shape, std::uint32_t to, std::uint32_t from,
                     std::uint32_t count) const noexcept
    {
        std::memmove(record(shape, to), record(shape, from), std::size_t{count} * shape.recordSize);
    }
    void moveKeys(const BPlusTreeShape& shape, std::uint32_t to, std::uint32_t from,
                  std::uint32_t count) const noexcept
    {
        std::memmove(key(shape, to), key(shape, from), std::size_t{count} * shape.keySize);
    }
    void moveChildren(const BPlusTreeShape& shape, std::uint32_t to, std::uint32_t from,
                      std::uint32_t count) const noexcept
    {
        std::memmove(m_writable + childOffset(shape, to), m_writable + childOffset(shape, from),
                     std::size_t{count} * 4);
    }

private:
    void setWord(std::uint32_t offset, std::uint32_t value) const noexcept
    {
        std::memcpy(m_writable + offset, &value, 4);
    }

    unsigned char* m_writable; // the page; null for a page without id
};

} // namespace Db
