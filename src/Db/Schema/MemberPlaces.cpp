/*
 * Works out at which bit each member of a structure starts as long as only fixed lengths come
 * before it, and answers from that table until the list or the schema changes. followingOffset
 * calls layOut when the table was forgotten or its generation is old, then looks the member up by
 * its stored position.
 */
#include "Db/Schema/MemberPlaces.h"

#include "Db/Schema/Field.h"
#include "Db/Schema/LayoutGeneration.h"

namespace Db {

bool MemberPlaces::followingOffset(const Entries& entries, const Field& member, std::uint32_t& offset)
{
    if (!m_known || m_generation != LayoutGeneration::current())
        layOut(entries);
    const std::uint32_t position = member.getRecord().position;
    // A member looked up elsewhere than at its position is walked for.
    if (position >= m_offsets.size() || entries[position].get() != &member || m_offsets[position] == unknown)
        return false;
    offset = m_offsets[position];
    return true;
}

void MemberPlaces::layOut(const Entries& entries)
{
    m_offsets.assign(entries.size(), unknown);
    std::uint32_t running = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Field* const member = entries[i].get();
        if (member == nullptr)
            continue;
        // A walk to a member stops at the first entry of its position.
        if (member->getRecord().position != i)
            break;
        // With lengths 32, 8 and -1 the first three members get 0, 32 and 40; members after the
        // third stay unknown, because its length is not fixed.
        m_offsets[i] = running;
        if (member->getFixedOffset() != -1 || member->isOffsetField() || member->isOffsetFormula())
            break;
        const std::int32_t length = member->getFixedLength();
        if (length == -1)
            break;
        const std::uint64_t next = std::uint64_t{running} + static_cast<std::uint32_t>(length);
        // An offset equal to the mark would read as unknown, so the walk ends before reaching it.
        if (next >= unknown)
            break;
        running = static_cast<std::uint32_t>(next);
    }
    m_known = true;
    m_generation = LayoutGeneration::current();
}

} // namespace Db
