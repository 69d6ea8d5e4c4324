#pragma once

// __tblTypes: every type of the database, handed out through a cache so
// that one id gives one object while anybody holds it. The cache holds no
// reference: a type leaves it in its final release.
//
// Threads: the lock is held for one lookup of the cache; the table is used by
// one thread at a time all the same, with its database
// (Db/Tables/Database.h).

#include "Db/Schema/Type.h"
#include "Db/Storage/RecordText.h"
#include "Db/Storage/TypeRecord.h"
#include "Db/Tables/BasicSystemTable.h"
#include "Lang/TypeName.h"
#include "System/Mutex.h"

#include <cstdint>
#include <map>
#include <unordered_map>

namespace Db {

class Database;

// Types: current when its id is the row's, else the type table's cached
// type of that id, else a new type of the row.
template <>
struct TableIteratorTraits<Type> {
    static Rc::Pointer<Type> recreate(const Rc::Pointer<Type>& current, const unsigned char* row,
                                      std::uint32_t rowBytes);
    static Rc::Pointer<Type> attach(const Rc::Pointer<Type>& current, const unsigned char* row,
                                    std::uint32_t rowBytes)
    {
        return recreate(current, row, rowBytes);
    }
};

class TypeTable : public BasicSystemTable<TypeTable, 3, 24, 25, TypeRecord, Type, int> {
public:
    using Walk = DirectTableIterator<Type>;

    // An empty "__tblTypes" of database, caching on; opening puts the
    // system counter back to the built-in count before the stored ids
    // raise it.
    explicit TypeTable(Database* database);

    using BasicSystemTable::begin;
    using BasicSystemTable::end;
    // Storage order, each with a fresh row object.
    Walk begin() { return walkBegin(); }
    Walk end() { return walkEnd(); }

    // The cached type of that id, else the type of its row, then cached;
    // null, caching nothing, when there is no such row. Holds the lock for
    // the whole lookup.
    Rc::Pointer<Type> getType(std::int32_t id);

    // The first cached type (in id order) whose name equals name, else the
    // first row in storage order whose name does, loaded and cached; null
    // when none does. Names are equal when their lengths (up to the first
    // zero byte, at most 256) and their bytes are. Holds the lock.
    Rc::Pointer<Type> findByName(const NameText& name);

    // Enters type under its id; an id already present keeps its entry. No
    // lock: getType and a type's commit call it.
    void cacheType(const Rc::Pointer<Type>& type);
    // Removes every entry type was cached under. No lock: the type's final
    // release calls it.
    void uncacheType(const Type* type);
    // The cached type of that id, or null; reads no row. Holds the lock.
    Rc::Pointer<Type> findCachedType(std::int32_t id);
    // Empties the cache, clearing the member list of every structure and
    // union in it so that the references between types and fields go.
    void clearCache();

    // The number of cached types.
    std::size_t getCacheSize() const noexcept { return m_cache.size(); }

protected:
    ~TypeTable() override;

private:
    System::Mutex m_mutex;                                 // held for a whole lookup
    bool m_bCaching = true;                                // on from construction, never turned off
    std::map<std::int32_t, Type*> m_cache;                 // id -> type; not counted
    std::unordered_multimap<const Type*, std::int32_t> m_cachedIds; // type -> the ids it is cached under
};

LANG_TYPE_NAME(TypeTable, "class Db::TypeTable")

} // namespace Db
