/*
 * Makes Type objects from the rows of the type table and finds them again by id or by name. Two
 * maps mirror each other: m_cache leads from id to type for lookups, m_cachedIds from type to ids
 * for removal, and both hold bare pointers. A lookup tries the cache, then the rows, and enters
 * what it had to load, so that later lookups meet the same object. Whoever ends a type must take
 * it out through uncacheType, or the maps would keep a dangling pointer.
 */
#include "Db/Tables/TypeTable.h"

#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/Database.h"
#include "Lang/BufferCast.h"

#include <cstddef>
#include <cstring>
#include <utility>

namespace Db {

Rc::Pointer<Type> TableIteratorTraits<Type>::recreate(const Rc::Pointer<Type>& current, const unsigned char* row,
                                                      std::uint32_t rowBytes)
{
    const TypeRecord record = Lang::buffer_load<TypeRecord>(row, rowBytes);
    if (current->getId() == record.id)
        return current;
    Database* database = current->getDatabase();
    if (database != nullptr) {
        const Rc::Pointer<TypeTable> types = database->getTypeTable();
        if (types) {
            Rc::Pointer<Type> cached = types->findCachedType(record.id);
            if (cached)
                return cached;
        }
    }
    // The new type is not entered in the cache here; getType and findByName do that with the
    // result.
    return Rc::Heap<Type>::create(record, Rc::Pointer<Database>(database));
}

TypeTable::TypeTable(Database* database) : BasicSystemTable(database, "__tblTypes", 42, true) {}

TypeTable::~TypeTable() = default;

Rc::Pointer<Type> TypeTable::getType(std::int32_t id)
{
    const auto guard = m_mutex.scopedLock();
    if (m_bCaching) {
        const auto entry = m_cache.find(id);
        // The counted pointer is made while the lock is held, since the entry itself keeps nothing
        // alive.
        if (entry != m_cache.end())
            return Rc::Pointer<Type>(entry->second);
    }
    Iterator found = find(id);
    if (found == end(primaryKey))
        return nullptr;
    Rc::Pointer<Type> type = *found;
    cacheType(type);
    return type;
}

Rc::Pointer<Type> TypeTable::findByName(const NameText& name)
{
    const auto guard = m_mutex.scopedLock();
    if (m_bCaching)
        for (const auto& [id, type] : m_cache)
            if (type->getName().compare(name) == 0)
                return Rc::Pointer<Type>(type);
    const Walk last = end();
    for (Walk at = begin(); !(at == last); ++at) {
        const unsigned char* row = at.getReadOnly();
        NameText stored;
        // A row too short for the whole name field is passed over before the copy could read
        // beyond its end.
        if (at.getListIterator().getEntryLength() < offsetof(TypeRecord, name) + sizeof stored)
            continue;
        // Only the name is copied out, so rows that do not match cost no Type object.
        std::memcpy(&stored, row + offsetof(TypeRecord, name), sizeof stored);
        if (stored.compare(name) != 0)
            continue;
        Rc::Pointer<Type> type = *at;
        cacheType(type);
        return type;
    }
    return nullptr;
}

void TypeTable::cacheType(const Rc::Pointer<Type>& type)
{
    if (!m_bCaching || !type)
        return;
    // The reverse entry is made only when the id was new, which keeps the two maps in step.
    if (m_cache.emplace(type->getId(), type.get()).second)
        m_cachedIds.emplace(type.get(), type->getId());
}

void TypeTable::uncacheType(const Type* type)
{
    // A type cached under id 5 and again under 1000 after its id changed has two entries here, and
    // both must go.
    const auto [first, last] = m_cachedIds.equal_range(type);
    for (auto entry = first; entry != last; ++entry) {
        const auto cached = m_cache.find(entry->second);
        // The id may belong to another type object by now, whose entry has to stay.
        if (cached != m_cache.end() && cached->second == type)
            m_cache.erase(cached);
    }
    m_cachedIds.erase(first, last);
}

Rc::Pointer<Type> TypeTable::findCachedType(std::int32_t id)
{
    const auto guard = m_mutex.scopedLock();
    const auto entry = m_cache.find(id);
    return entry != m_cache.end() ? Rc::Pointer<Type>(entry->second) : nullptr;
}

void TypeTable::clearCache()
{
    // Starts from the front each time: clearing a field list can release other types, which leave
    // the map themselves and would invalidate a held iterator.
    while (!m_cache.empty()) {
        // Keeps the type alive until its field list is cleared and its entries are removed.
        const Rc::Pointer<Type> type(m_cache.begin()->second);
        if (type->getKind() == TYPE_CLASS_STRUCT || type->getKind() == TYPE_CLASS_UNION)
            type->clearFieldList();
        uncacheType(type.get());
    }
}

} // namespace Db
