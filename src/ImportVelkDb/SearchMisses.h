#pragma once

#include "Db/Schema/Type.h"
#include "Db/Storage/RecordText.h"
#include "Rc/Pointer.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>

namespace ImportVelkDb {

// The converted types a name was searched through without a match, during
// one entity's conversion. The members of a type whose conversion is over
// no longer change, so such a search need not be made again: without this,
// each reference out of a struct converted again and again searches every
// struct converted before it. The types are held, so that an address is
// never that of another type.
class SearchMisses {
public:
    SearchMisses() = default;
    SearchMisses(const SearchMisses&) = delete;
    SearchMisses& operator=(const SearchMisses&) = delete;

    // Whether name was searched for below type without a match, unions
    // entered or not.
    bool holds(const ::Db::Type& type, const ::Db::NameText& name, bool intoUnions) const;

    // Notes that search. REQUIRES: the conversion of type and of every type
    // below it is over.
    void add(const Rc::Pointer<::Db::Type>& type, const ::Db::NameText& name, bool intoUnions);

    // Forgets every search and lets go of the types.
    void clear() noexcept;

private:
    using Key = std::tuple<const ::Db::Type*, bool, std::string>;

    std::set<Key> m_misses;                                     // type, unions entered, name
    std::map<const ::Db::Type*, Rc::Pointer<::Db::Type>> m_types; // the types named in m_misses
};

} // namespace ImportVelkDb
