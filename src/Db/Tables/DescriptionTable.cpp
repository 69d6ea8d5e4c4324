/*
 * Hands out description ids from a counter that opening raises past the largest stored id, and
 * makes the objects that load a description's records.
 */
#include "Db/Tables/DescriptionTable.h"

#include "Rc/Heap.h"

namespace Db {

std::int32_t DescriptionTable::nextId() noexcept
{
    const std::int32_t id = m_nextDescriptionId;
    m_nextDescriptionId = static_cast<std::int32_t>(static_cast<std::uint32_t>(id) + 1u);
    return id;
}

void DescriptionTable::open(Database* database, const TableRecord* tableRecord)
{
    openGrouped(database, tableRecord, idField);
    const std::int32_t largest = lastKeyOf(idField);
    if (largest == noId)
        return;
    const auto next = static_cast<std::int32_t>(static_cast<std::uint32_t>(largest) + 1u);
    // The counter is only ever raised here: a largest id of 2000004 makes it 2000005, one of 57
    // leaves it at 2000001.
    if (next > m_nextDescriptionId)
        m_nextDescriptionId = next;
}

Rc::Pointer<Description> DescriptionTable::getDescription(std::int32_t id)
{
    return Rc::Heap<Description>::create(id, getDatabase());
}

} // namespace Db
