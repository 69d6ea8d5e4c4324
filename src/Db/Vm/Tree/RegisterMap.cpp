/*
 * Numbers the reads that get registers and tracks which registers count as filled, by a flag in
 * each entry and a summary in m_state.
 */
#include "Db/Vm/Tree/RegisterMap.h"

namespace Db::Vm {

bool RegisterMap::contains(const ReadKey& read) const { return find(read) != end(); }

bool RegisterMap::isActive(const ReadKey& read) const
{
    const auto at = find(read);
    return at != end() && at->second.active != 0;
}

std::int32_t RegisterMap::allocate(const ReadKey& read)
{
    const auto [at, inserted] = emplace(read, RegisterInfo{});
    if (inserted) {
        // size() already counts the new entry, so the first read gets 0 and the third gets 2. A
        // read already present keeps its number and its flag.
        at->second = {static_cast<std::int32_t>(size() - 1), 1};
        if (m_state == State::inactive)
            m_state = State::mixed;
    }
    return at->second.number;
}

std::int32_t RegisterMap::registerOf(const ReadKey& read) const
{
    const auto at = find(read);
    return at != end() ? at->second.number : -1;
}

void RegisterMap::deactivateAll()
{
    for (auto& entry : *this)
        entry.second.active = 0;
    m_state = State::inactive;
}

void RegisterMap::activateAll()
{
    for (auto& entry : *this)
        entry.second.active = 1;
    m_state = State::active;
}

} // namespace Db::Vm
