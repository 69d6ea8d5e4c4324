/*
 * Records failed searches by type address, union flag and name.
 */
#include "ImportVelkDb/SearchMisses.h"

namespace ImportVelkDb {
namespace {

// Every byte: names compare whole.
std::string textOf(const ::Db::NameText& name)
{
    // The size is the whole field's, so bytes after a terminator also tell names apart.
    return std::string(name.data(), sizeof name);
}

} // namespace

bool SearchMisses::holds(const ::Db::Type& type, const ::Db::NameText& name, bool intoUnions) const
{
    return m_misses.count(Key{&type, intoUnions, textOf(name)}) != 0;
}

void SearchMisses::add(const Rc::Pointer<::Db::Type>& type, const ::Db::NameText& name, bool intoUnions)
{
    if (!type)
        return;
    // A type already held keeps its first pointer, which serves all its keys.
    m_types.emplace(type.get(), type);
    m_misses.insert(Key{type.get(), intoUnions, textOf(name)});
}

void SearchMisses::clear() noexcept
{
    m_misses.clear();
    m_types.clear();
}

} // namespace ImportVelkDb
