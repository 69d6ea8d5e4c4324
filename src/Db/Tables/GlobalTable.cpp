/*
 * Looks globals up by id or name, first in a cache and then in the stored rows, so that a row
 * already handed out gives the same object again. The cache is a list in caching order plus a map
 * from id to list position. The lookups and addGlobal take the lock, then use findCached and
 * cacheGlobal, which take none.
 */
#include "Db/Tables/GlobalTable.h"

#include <cstring>

namespace Db {

Rc::Pointer<Global> GlobalTable::getGlobal(std::int32_t id)
{
    const auto guard = m_mutex.scopedLock();
    if (Rc::Pointer<Global> cached = findCached(id))
        return cached;
    Rc::Pointer<Global> global = objectOf(id);
    if (global)
        cacheGlobal(global);
    return global;
}

Rc::Pointer<Global> GlobalTable::findByName(const NameText& name)
{
    const auto guard = m_mutex.scopedLock();
    // addGlobal writes no row, so a global added but not yet committed can be found only in this
    // list.
    for (const auto& [id, global] : m_cache)
        if (global->getRow().name.compare(name) == 0)
            return global;
    const DirectTableIterator<Global> last = walkEnd();
    for (DirectTableIterator<Global> at = walkBegin(); !(at == last); ++at) {
        if (at.getListIterator().getEntryLength() < sizeof(GlobalRecord))
            continue;
        GlobalRecord row;
        std::memcpy(&row, at.getReadOnly(), sizeof row);
        if (row.name.compare(name) != 0)
            continue;
        // The row of a global handed out already gives that global: two
        // objects of one row would overwrite each other's commits.
        if (Rc::Pointer<Global> cached = findCached(row.id))
            return cached;
        Rc::Pointer<Global> global = *at;
        cacheGlobal(global);
        return global;
    }
    return nullptr;
}

void GlobalTable::addGlobal(const Rc::Pointer<Global>& global)
{
    const auto guard = m_mutex.scopedLock();
    if (!global)
        return;
    const std::int32_t id = global->getId();
    if (id == noId) {
        global->editRow().id = nextApplicationId();
    } else {
        // The first bound not below id picks the range, and the break keeps the other counters as
        // they are.
        for (std::size_t range = 0; range < NextIds::rangeCount; ++range)
            if (id <= bounds[range]) {
                raise(static_cast<NextIds::Range>(range), id);
                break;
            }
    }
    global->setDatabase(getDatabase().get());
    cacheGlobal(global);
}

void GlobalTable::cacheGlobal(const Rc::Pointer<Global>& global)
{
    if (!global)
        return;
    m_cache.emplace_back(global->getId(), global);
    // The map holds positions and not pointers, since a growing vector moves its elements.
    m_cacheIndex.emplace(global->getId(), m_cache.size() - 1);
}

Rc::Pointer<Global> GlobalTable::findCached(std::int32_t id) const
{
    const auto entry = m_cacheIndex.find(id);
    return entry != m_cacheIndex.end() ? m_cache[entry->second].second : nullptr;
}

} // namespace Db
