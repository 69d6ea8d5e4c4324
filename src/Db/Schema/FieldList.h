#pragma once

// The members of one structure or union, indexed by their position; an empty
// entry is a gap in the positions.

#include "Db/Schema/MemberPlaces.h"
#include "Lang/TypeName.h"
#include "Rc/Pointer.h"

#include <cstdint>
#include <vector>

namespace Db {

class Field;

class FieldList {
public:
    using Entries = std::vector<Rc::Pointer<Field>>;

    FieldList();
    ~FieldList();
    FieldList(const FieldList&) = delete;
    FieldList& operator=(const FieldList&) = delete;

    // Puts field at its position (nothing for null), with gaps before it when
    // the list is shorter. Throws Lang::Exception `Fields "a" and "b" have the
    // same position in type "T"` when the position is taken; the list is then
    // only extended.
    void insert(const Rc::Pointer<Field>& field);

    // Appends field (nothing for null), its position the number of entries
    // before it; marks it modified.
    void append(const Rc::Pointer<Field>& field);

    // The entries in position order.
    const Entries& entries() const noexcept { return m_list; }

    // Empties the list.
    void clear();

    // MemberPlaces::followingOffset of member in this list.
    bool followingOffset(const Field& member, std::uint32_t& offset) const
    {
        return m_places.followingOffset(m_list, member, offset);
    }

private:
    Entries m_list;                 // by position; null: a gap
    mutable MemberPlaces m_places;  // what the layout fixes of the members, kept with them
};

LANG_TYPE_NAME(FieldList, "class Db::FieldList")

} // namespace Db
