/*
 * Answers questions about built-in types from a fixed table of rows indexed by type id, after a
 * range check. The record length is read straight from the row, while the length of a whole value
 * is asked of a type object made from it, with the answers for the lowest ids kept.
 */
#include "Db/Schema/BuiltinType.h"

#include "Db/Schema/Type.h"
#include "Db/Storage/Catalogue.h"
#include "Db/Tables/Database.h"
#include "Rc/Heap.h"

#include <array>

namespace Db {

Rc::Pointer<Type> getBuiltinType(std::int32_t id, Database* database)
{
    if (id < 0 || static_cast<std::uint32_t>(id) >= builtinTypeCount)
        return nullptr;
    // A database keeps the catalogue it was created with, so its row of a
    // built-in id is this one.
    return Rc::Heap<Type>::create(builtinTypeRecords[id], database);
}

std::int32_t builtinRecordLength(std::int32_t id) noexcept
{
    if (id < 0 || static_cast<std::uint32_t>(id) >= builtinTypeCount)
        return 0;
    return builtinTypeRecords[id].length;
}

std::int32_t builtinLengthInBits(std::int32_t id, Database* database)
{
    constexpr std::int32_t storageTypes = 16;
    // Filled on the first call, whatever id that call asks for, and by one thread only; later
    // calls just read it. Id 3 is then answered from the array, while id 20 makes a type object
    // for the call.
    static const std::array<std::int32_t, storageTypes> lengths = [] {
        std::array<std::int32_t, storageTypes> made{};
        for (std::int32_t at = 0; at < storageTypes; ++at)
            made[at] = getBuiltinType(at, nullptr)->getLengthInBits();
        return made;
    }();
    if (id >= 0 && id < storageTypes)
        return lengths[id];
    const Rc::Pointer<Type> type = getBuiltinType(id, database);
    return type ? type->getLengthInBits() : 0;
}

} // namespace Db
