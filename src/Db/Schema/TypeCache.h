#pragma once

// Types owned elsewhere, gathered by whoever reads formulas over them so that
// a formula's names resolve to those objects before the database is asked.
// The cache fills nothing by itself: its owner enters every type.

#include "Db/Schema/Type.h"
#include "Lang/TypeName.h"
#include "Rc/IRefCount.h"
#include "Rc/Pointer.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Db {

class TypeCache : public Rc::IRefCount {
public:
    using ById = std::map<std::int32_t, Rc::Pointer<Type>>;
    using List = std::vector<Rc::Pointer<Type>>;

    TypeCache() = default;
    TypeCache(const TypeCache&) = delete;
    TypeCache& operator=(const TypeCache&) = delete;

    // Types by id: the entry of an id is the type found for it.
    ById& byId() noexcept { return m_byId; }
    const ById& byId() const noexcept { return m_byId; }

    // Types in the order a search by name walks them; the first of a name
    // is the one found.
    List& types() noexcept { return m_types; }
    const List& types() const noexcept { return m_types; }

protected:
    ~TypeCache() = default;

private:
    ById m_byId;  // type id -> type
    List m_types; // searched by name, first match wins
};

LANG_TYPE_NAME(TypeCache, "class Db::TypeCache")

} // namespace Db
