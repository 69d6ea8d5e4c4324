/*
 * Combines the counts of reads as the compiler climbs a formula tree. A subtree that surely runs
 * is summed into its parent's map, a part that may be skipped adds its totals alone, and the
 * branches of a choice are folded in one after another. The pair of counts that results decides
 * whether a read is shared. The map merged from is left as it was in all three cases.
 */
#include "Db/Vm/Tree/DependencyMap.h"

#include "Db/Vm/Tree/Expression.h"

#include <algorithm>

namespace Db::Vm {

namespace {

// Counts of formulas never come near the limits; they wrap rather than
// overflow all the same.
std::int32_t plus(std::int32_t a, std::int32_t b)
{
    // Signed overflow is undefined in C++, so the sum is made in unsigned.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

} // namespace

void DependencyMap::countUse(const ReadKey& read, Expression* node)
{
    DependencyInfo& info = (*this)[read];
    info.unconditional = plus(info.unconditional, 1);
    info.total = plus(info.total, 1);
    info.node = node;
}

void DependencyMap::mergeInto(DependencyMap& parent) const
{
    for (const auto& [text, info] : *this) {
        // An existing entry is left untouched by emplace, which then gives its place, so one
        // lookup serves both cases.
        const auto [at, inserted] = parent.emplace(text, info);
        if (!inserted) {
            at->second.unconditional = plus(at->second.unconditional, info.unconditional);
            at->second.total = plus(at->second.total, info.total);
            at->second.node = info.node;
        }
    }
}

void DependencyMap::mergeConditional(const DependencyMap& other)
{
    for (const auto& [text, info] : other) {
        // With 0 unconditional uses a read found only here is not shared, however large its total.
        // One counted {1, 1} before that meets {2, 2} here becomes {1, 3} and is shared; its node
        // stays.
        const auto [at, inserted] = emplace(text, DependencyInfo{0, info.total, info.node});
        if (!inserted)
            at->second.total = plus(at->second.total, info.total);
    }
}

void DependencyMap::mergeBranch(const DependencyMap& branch, std::int32_t mode)
{
    // A read this branch lacks is not made on every path; its total stands, as the largest so far.
    for (auto& [text, info] : *this) {
        if (branch.find(text) == branch.end())
            info.unconditional = 0;
    }
    for (const auto& [text, info] : branch) {
        const auto at = find(text);
        if (at == end()) {
            emplace(text, mode == 1 ? info : DependencyInfo{0, info.total, info.node});
            continue;
        }
        // Branches with {2, 2} and {1, 3} give {1, 3}: one use is certain, three are possible.
        at->second.unconditional = std::min(at->second.unconditional, info.unconditional);
        at->second.total = std::max(at->second.total, info.total);
        at->second.node = info.node;
    }
}

bool DependencyMap::isShared(const DependencyInfo& info)
{
    // A total that wrapped below zero reads as a large unsigned number and still passes.
    return static_cast<std::uint32_t>(info.total) > 1 && info.unconditional != 0;
}

bool DependencyMap::isShared(const ReadKey& read) const
{
    const auto at = find(read);
    return at != end() && isShared(at->second);
}

Rc::Pointer<Expression> DependencyMap::heldExpression(const ReadKey& read) const
{
    const auto at = find(read);
    return at != end() ? at->second.node : nullptr;
}

} // namespace Db::Vm
