/*
 * Looks up built-in functions by name and prints ids through the same table, so an id outside it
 * prints as "invalid".
 */
#include "Db/Vm/Code/FunctionId.h"

#include <cstring>
#include <ostream>

namespace Db::Vm {

const FunctionId::Info* FunctionId::findByName(const std::string& name)
{
    const Info* table = FunctionIdEnumerationTraits::table();
    // The entry found also gives the id, because an entry's index equals its id.
    for (std::uint32_t i = 0; i < FunctionIdEnumerationTraits::count; ++i) {
        if (name == table[i].name)
            return &table[i];
    }
    return nullptr;
}

std::string FunctionId::toString() const
{
    const Info* info = getInfo(*this);
    return info ? info->name : "invalid";
}

std::ostream& operator<<(std::ostream& stream, FunctionId id)
{
    const FunctionId::Info* info = FunctionId::getInfo(id);
    return stream << (info ? info->name : "invalid");
}

} // namespace Db::Vm
