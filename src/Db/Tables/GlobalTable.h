#pragma once

// __tblGlobals: the named values the whole database shares, handed out
// through a cache that holds a reference to every global it lists until the
// table goes, so that a global handed out once is the one handed out again.
//
// Threads: the lock is held for one lookup of the cache; the table is used by
// one thread at a time all the same, with its database
// (Db/Tables/Database.h).

#include "Db/Tables/BasicSystemTable.h"
#include "Db/Storage/GlobalRecord.h"
#include "Db/Schema/Global.h"
#include "Db/Storage/RecordText.h"
#include "Lang/TypeName.h"
#include "Rc/Pointer.h"
#include "System/Mutex.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Db {

class Database;

// Globals: current when its id is the row's, else a new global of the row.
template <>
struct TableIteratorTraits<Global> : RowObjectTraits<Global, GlobalRecord> {};

class GlobalTable : public BasicSystemTable<GlobalTable, 10, 32, 106, GlobalRecord, Global, int> {
public:
    // An empty "__tblGlobals" of database.
    explicit GlobalTable(Database* database) : BasicSystemTable(database, "__tblGlobals", 0) {}

    // The cached global of that id, else the global of its row, then
    // cached; null, caching nothing, when there is no such row. Holds the
    // lock for the whole lookup.
    Rc::Pointer<Global> getGlobal(std::int32_t id);

    // The first cached global whose name equals name, else the first row in
    // storage order whose name does: the cached global of its id when there
    // is one, else the global of the row, then cached. Null when none does.
    // Names are equal when their lengths (up to the first zero byte, at most
    // 256) and their bytes are. Holds the lock.
    Rc::Pointer<Global> findByName(const NameText& name);

    // Binds global to the table's database and caches it; writes nothing
    // (the global writes its own row when committed). A global without id
    // takes the application counter's next id; one with an id raises the
    // counter of that id's range past it, so that no global committed later
    // without id takes the same. Nothing for null. Holds the lock.
    void addGlobal(const Rc::Pointer<Global>& global);

    // Appends global to the cache under its present id; an id already
    // listed keeps the global it names. No lock: the three above call it.
    void cacheGlobal(const Rc::Pointer<Global>& global);

    // The application counter's value, then advanced by 1: the id of a
    // global that is committed or handed in without one.
    std::int32_t nextApplicationId() { return getNextIds().next(2); } // id class 2: application

    // The number of cached globals.
    std::size_t getCacheSize() const noexcept { return m_cache.size(); }

protected:
    ~GlobalTable() override = default;

private:
    // The cached global of that id, or null. No lock.
    Rc::Pointer<Global> findCached(std::int32_t id) const;

    System::Mutex m_mutex;                                     // held for a whole operation
    std::vector<std::pair<std::int32_t, Rc::Pointer<Global>>> m_cache; // (id, global), in caching order
    std::unordered_map<std::int32_t, std::size_t> m_cacheIndex; // id -> its first entry in m_cache
};

LANG_TYPE_NAME(GlobalTable, "class Db::GlobalTable")

} // namespace Db
