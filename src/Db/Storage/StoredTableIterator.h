#pragma once

// Positions among the records of one table that turn the current record into
// a row object on demand. Direct iterators walk the record list in storage
// order; indirect ones walk an index in key order and fetch each record
// through the table. What a row object is, and how a record becomes one,
// its TableIteratorTraits say (Db::Table's: a record seen through the
// table's type, a table, an index, a schema object).
//
// The row object is refilled lazily, at the first dereference after a move.
// An object only the iterator holds is reused; one that somebody else holds
// (a caller that took it with operator*, a copy of the iterator) is never
// overwritten: the traits make another. Each live iterator pins one page of
// the record list and, when indirect, one leaf of the index.
//
// Threads: one thread at a time, with the table's database
// (Db/Storage/DatabaseStorage.h).

#include "Db/Storage/BPlusTree.h"
#include "Db/Storage/RecordList.h"
#include "Rc/Pointer.h"

#include <cstdint>
#include <cstring>
#include <iterator>

namespace Db {

class Index;
class StoredTable;

// How a record becomes a row object of T. current is a counted copy of the
// iterator's object, row the current record's bytes and rowBytes their
// length. recreate makes another object unless current already shows the
// row (by id); attach may reuse current. Traits may also give
//   static void recycle(const Rc::Pointer<StoredTable>& table, Rc::Pointer<T>& object) noexcept;
// which an indirect iterator calls as it goes, to hand its object back to
// the table.
template <class T>
struct TableIteratorTraits;

// The record at a location, through table's record list; a null table
// throws Lang::NullPointerException.
RecordList::Iterator makeTableIterator(const Rc::Pointer<StoredTable>& table, const RecordList::Location& location);

namespace Private {

// Refuses a row shorter than the rowNeeded bytes an object reads, with
// Lang::Exception "Record type is longer than the stored record" from
// function.
void requireRowBytes(std::uint32_t rowNeeded, std::uint32_t rowBytes, const char* function);

// An empty record-list position: the end of a list without nodes.
inline RecordList::Iterator emptyListIterator()
{
    return RecordList::Iterator(RecordList::CachePtr(), RecordList::NodePtr(), 0, 0);
}

template <class Derived, class T, class Traits>
class BasicDirectTableIterator {
public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = T;
    using difference_type = std::int32_t;
    using pointer = T*;
    using reference = T&;

    // No row object, no position.
    BasicDirectTableIterator() : m_listIterator(emptyListIterator()) {}

    BasicDirectTableIterator(const Rc::Pointer<T>& object, const RecordList::Iterator& position)
        : m_pObject(object), m_listIterator(position)
    {
    }

    BasicDirectTableIterator(const BasicDirectTableIterator& other)
        : m_pObject(other.m_pObject), m_listIterator(other.m_listIterator)
    {
    }

    BasicDirectTableIterator& operator=(const BasicDirectTableIterator& other) { return assign(other); }

    virtual ~BasicDirectTableIterator() = default;

    // Shares other's row object, copies its position; nothing for itself.
    virtual BasicDirectTableIterator& assign(const BasicDirectTableIterator& other)
    {
        if (this != &other) {
            m_listIterator = other.m_listIterator;
            m_pObject = other.m_pObject;
            m_bLoaded = false;
        }
        return *this;
    }

    // {0, node id or 0xFFFFFFFF, offset}.
    virtual RecordList::Location position() const { return m_listIterator.getLocation(); }

    // The current record's bytes in its pinned page, writable (the page
    // becomes dirty). REQUIRES: at a record.
    virtual unsigned char* get() { return m_listIterator.get(); }
    // The same bytes read-only: the page stays clean.
    virtual const unsigned char* getReadOnly() { return readOnlyList().get(); }

    // n steps forward (backward for n < 0); steps stop at the ends.
    virtual void advance(difference_type n)
    {
        m_bLoaded = false;
        if (n > 0)
            m_listIterator.advance(static_cast<std::uint32_t>(n));
        else if (n < 0)
            m_listIterator.retreat(static_cast<std::uint32_t>(-static_cast<std::int64_t>(n)));
    }
    virtual void retreat(difference_type n) { advance(-n); }

    // Makes the row object show the current record. An exception leaves
    // the object and the loaded mark as they were.
    void loadObject()
    {
        if (m_bLoaded)
            return;
        const bool shared = m_pObject->refCount() >= 2;
        const unsigned char* row = getReadOnly();
        const std::uint32_t rowBytes = m_listIterator.getEntryLength();
        const Rc::Pointer<T> current = m_pObject;
        Rc::Pointer<T> object = shared ? Traits::recreate(current, row, rowBytes)
                                       : Traits::attach(current, row, rowBytes);
        m_pObject = std::move(object);
        m_bLoaded = true;
    }

    // The row object, counted: from then on it is shared and kept.
    Rc::Pointer<T> operator*()
    {
        loadObject();
        return m_pObject;
    }
    T* operator->()
    {
        loadObject();
        return m_pObject.get();
    }

    Derived& operator++()
    {
        advance(1);
        return static_cast<Derived&>(*this);
    }
    Derived& operator--()
    {
        retreat(1);
        return static_cast<Derived&>(*this);
    }

    // The record-list positions are equal.
    bool equals(const BasicDirectTableIterator& other) const { return m_listIterator.equals(other.m_listIterator); }

    const Rc::Pointer<T>& getObject() const noexcept { return m_pObject; }
    const RecordList::Iterator& getListIterator() const noexcept { return m_listIterator; }

protected:
    const RecordList::const_Iterator& readOnlyList() const noexcept { return m_listIterator; }

    Rc::Pointer<T> m_pObject;                    // the row object, shared by copies; null when default-made
    mutable RecordList::Iterator m_listIterator; // the current record's position; for indirect ones a cache
    bool m_bLoaded = false;                      // m_pObject shows the current record
};

template <class Derived, class TreeIterator, class T, class Traits>
class BasicIndirectTableIterator : public BasicDirectTableIterator<Derived, T, Traits> {
    using Base = BasicDirectTableIterator<Derived, T, Traits>;

public:
    using typename Base::difference_type;

    // No row object, no table, the empty tree position.
    BasicIndirectTableIterator() = default;

    BasicIndirectTableIterator(const Rc::Pointer<T>& object, const Rc::Pointer<StoredTable>& table,
                               const TreeIterator& position)
        : Base(object, emptyListIterator()), m_pTable(table), m_treeIterator(position)
    {
    }

    BasicIndirectTableIterator(const BasicIndirectTableIterator& other)
        : Base(other), m_pTable(other.m_pTable), m_treeIterator(other.m_treeIterator)
    {
    }

    BasicIndirectTableIterator& operator=(const BasicIndirectTableIterator& other)
    {
        assign(other);
        return *this;
    }

    // The row object goes back to its table where the traits say so.
    ~BasicIndirectTableIterator() override
    {
        if constexpr (requires(const Rc::Pointer<StoredTable>& table, Rc::Pointer<T>& object) {
                          Traits::recycle(table, object);
                      })
            Traits::recycle(m_pTable, this->m_pObject);
    }

    // REQUIRES: other is an iterator of this class.
    Base& assign(const Base& other) override
    {
        if (this != &other) {
            const auto& source = static_cast<const BasicIndirectTableIterator&>(other);
            Base::assign(other);
            m_pTable = source.m_pTable;
            m_treeIterator = source.m_treeIterator;
        }
        return *this;
    }

    // The location in the first 12 bytes of the current leaf entry.
    // REQUIRES: at an entry.
    RecordList::Location position() const override
    {
        RecordList::Location location;
        std::memcpy(&location, m_treeIterator.record(), sizeof location);
        return location;
    }

    // Both move the record-list position to the entry's record every time.
    unsigned char* get() override
    {
        this->m_listIterator = makeTableIterator(m_pTable, position());
        return this->m_listIterator.get();
    }
    const unsigned char* getReadOnly() override
    {
        this->m_listIterator = makeTableIterator(m_pTable, position());
        return this->readOnlyList().get();
    }

    void advance(difference_type n) override
    {
        this->m_bLoaded = false;
        m_treeIterator.advance(n);
    }

    // The same leaf (by block id) and slot.
    bool equals(const BasicIndirectTableIterator& other) const { return m_treeIterator == other.m_treeIterator; }

    // The record-list position of the entry's record, as a walk of the
    // records stands on it; at the end the empty position.
    const RecordList::Iterator& getListIterator() const
    {
        if (!m_pTable || m_treeIterator.tree() == nullptr || m_treeIterator == m_treeIterator.tree()->end())
            return this->m_listIterator;
        const RecordList::Location at = position();
        if (!(this->m_listIterator.getLocation() == at))
            this->m_listIterator = makeTableIterator(m_pTable, at);
        return this->m_listIterator;
    }
    const Rc::Pointer<StoredTable>& getTable() const noexcept { return m_pTable; }
    const TreeIterator& getTreeIterator() const noexcept { return m_treeIterator; }

protected:
    Rc::Pointer<StoredTable> m_pTable; // the table whose records the entries locate
    TreeIterator m_treeIterator;  // the index position: tree, pinned leaf, slot
};

} // namespace Private

template <class T, class Traits = TableIteratorTraits<T>>
class DirectTableIterator : public Private::BasicDirectTableIterator<DirectTableIterator<T, Traits>, T, Traits> {
    using Base = Private::BasicDirectTableIterator<DirectTableIterator<T, Traits>, T, Traits>;

public:
    using Base::Base;
    DirectTableIterator(const DirectTableIterator&) = default;
    DirectTableIterator& operator=(const DirectTableIterator& other)
    {
        this->assign(other);
        return *this;
    }

    friend bool operator==(const DirectTableIterator& a, const DirectTableIterator& b) { return a.equals(b); }
};

template <class T, class Traits = TableIteratorTraits<T>>
class const_DirectTableIterator
    : public Private::BasicDirectTableIterator<const_DirectTableIterator<T, Traits>, T, Traits> {
    using Base = Private::BasicDirectTableIterator<const_DirectTableIterator<T, Traits>, T, Traits>;

public:
    using Base::Base;
    const_DirectTableIterator(const const_DirectTableIterator&) = default;
    const_DirectTableIterator& operator=(const const_DirectTableIterator& other)
    {
        this->assign(other);
        return *this;
    }

    // Shares source's row object, loaded first when source stands at a
    // record, and copies its position.
    const_DirectTableIterator(DirectTableIterator<T, Traits>& source)
        : Base(source.getListIterator().atRecord() ? *source : source.getObject(), source.getListIterator())
    {
    }
    const_DirectTableIterator(DirectTableIterator<T, Traits>&& source) : const_DirectTableIterator(source) {}

    friend bool operator==(const const_DirectTableIterator& a, const const_DirectTableIterator& b)
    {
        return a.equals(b);
    }
};

template <class T, class Traits = TableIteratorTraits<T>, class TreeIterator = BPlusTree::Iterator>
class IndirectTableIterator
    : public Private::BasicIndirectTableIterator<IndirectTableIterator<T, Traits, TreeIterator>, TreeIterator, T,
                                                 Traits> {
    using Base =
        Private::BasicIndirectTableIterator<IndirectTableIterator<T, Traits, TreeIterator>, TreeIterator, T, Traits>;

public:
    using Base::Base;
    IndirectTableIterator(const IndirectTableIterator&) = default;
    IndirectTableIterator& operator=(const IndirectTableIterator& other)
    {
        if (this != &other)
            this->assign(other);
        return *this;
    }

    friend bool operator==(const IndirectTableIterator& a, const IndirectTableIterator& b) { return a.equals(b); }
};

template <class T, class Traits = TableIteratorTraits<T>, class TreeIterator = BPlusTree::const_Iterator>
class const_IndirectTableIterator
    : public Private::BasicIndirectTableIterator<const_IndirectTableIterator<T, Traits, TreeIterator>, TreeIterator,
                                                 T, Traits> {
    using Base = Private::BasicIndirectTableIterator<const_IndirectTableIterator<T, Traits, TreeIterator>,
                                                     TreeIterator, T, Traits>;

public:
    using Base::Base;
    const_IndirectTableIterator(const const_IndirectTableIterator&) = default;
    const_IndirectTableIterator& operator=(const const_IndirectTableIterator& other)
    {
        if (this != &other)
            this->assign(other);
        return *this;
    }

    // Shares source's row object and table, copies its tree position.
    template <class SourceTree>
    const_IndirectTableIterator(const IndirectTableIterator<T, Traits, SourceTree>& source)
        : Base(source.getObject(), source.getTable(), source.getTreeIterator())
    {
    }

    friend bool operator==(const const_IndirectTableIterator& a, const const_IndirectTableIterator& b)
    {
        return a.equals(b);
    }
};

// Indexes: current when its id is the row's, else the open table's index
// of the row's key field, else a new index of the row.
template <>
struct TableIteratorTraits<Index> {
    static Rc::Pointer<Index> recreate(const Rc::Pointer<Index>& current, const unsigned char* row,
                                       std::uint32_t rowBytes);
    static Rc::Pointer<Index> attach(const Rc::Pointer<Index>& current, const unsigned char* row,
                                     std::uint32_t rowBytes)
    {
        return recreate(current, row, rowBytes);
    }
};

} // namespace Db
