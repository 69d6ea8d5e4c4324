#pragma once

// What the layout fixes of a structure's members, worked out once per member
// list and schema edit (LayoutGeneration) and kept with the list: the offset of
// each member that follows only members of fixed lengths, none with a fixed
// offset or an offset source, the way a record view would add their lengths
// up. A member whose offset the data decide has none.

#include "Rc/Pointer.h"

#include <cstdint>
#include <vector>

namespace Db {

class Field;

class MemberPlaces {
public:
    static constexpr std::uint32_t unknown = 0xFFFFFFFF; // an offset the data decide

    MemberPlaces() = default;
    MemberPlaces(const MemberPlaces&) = delete;
    MemberPlaces& operator=(const MemberPlaces&) = delete;

    using Entries = std::vector<Rc::Pointer<Field>>;

    // The offset in bits of member, one of entries (the list the places are
    // kept with), after the members before it when those have fixed lengths
    // and follow one another; false when the data decide it or member is
    // not at its position. The places are worked out again after forget and
    // when the generation changed.
    // REQUIRES: member has no fixed offset and no offset source.
    bool followingOffset(const Entries& entries, const Field& member, std::uint32_t& offset);
    // The list changed: the places are worked out again when next asked.
    void forget() noexcept { m_known = false; }

private:
    // Works the offsets of entries out.
    void layOut(const Entries& entries);

    bool m_known = false;               // the offsets are of the list as it is
    std::uint64_t m_generation = 0;     // the LayoutGeneration they were worked out under
    std::vector<std::uint32_t> m_offsets; // by position: the running offset before it, or unknown
};

} // namespace Db
