/*
 * Finds for each read the entry of the nearest enclosing node that shares it, with the formula's
 * map as the fallback. A Scope lays a node's shared reads over m_inner and logs in m_replaced what
 * each one hid; its destructor undoes that log from the back.
 */
#include "Db/Vm/Tree/SharedReads.h"

#include "Db/Vm/Tree/Expression.h"

namespace Db::Vm {

SharedReads::Scope::Scope(SharedReads& reads, const DependencyMap& own) : m_reads(reads), m_start(reads.m_replaced.size())
{
    for (const auto& [read, info] : own) {
        if (!DependencyMap::isShared(info))
            continue;
        const auto [at, inserted] = reads.m_inner.emplace(&read, &info);
        // Null marks a read that no outer scope shares, so the destructor erases it instead of
        // restoring an entry. The key pointer in m_inner stays that of the outermost sharing
        // scope, which outlives the inner ones.
        reads.m_replaced.emplace_back(&read, inserted ? nullptr : at->second);
        at->second = &info;
    }
}

SharedReads::Scope::~Scope()
{
    while (m_reads.m_replaced.size() > m_start) {
        const auto [read, hidden] = m_reads.m_replaced.back();
        m_reads.m_replaced.pop_back();
        if (hidden)
            m_reads.m_inner.find(read)->second = hidden;
        else
            m_reads.m_inner.erase(read);
    }
}

const DependencyInfo* SharedReads::find(const ReadKey& read) const
{
    if (const auto at = m_inner.find(&read); at != m_inner.end())
        return at->second;
    if (!m_formula)
        return nullptr;
    const auto at = m_formula->find(read);
    return at != m_formula->end() ? &at->second : nullptr;
}

bool SharedReads::isShared(const ReadKey& read) const
{
    const DependencyInfo* info = find(read);
    return info && DependencyMap::isShared(*info);
}

Rc::Pointer<Expression> SharedReads::heldExpression(const ReadKey& read) const
{
    const DependencyInfo* info = find(read);
    return info ? info->node : nullptr;
}

} // namespace Db::Vm
