/*
 * Numbers log item entries by name, then sorts them by code for binary search. Both sorts work in
 * place on the array behind the view. Lookups prepare nothing themselves, so preparation must come
 * first.
 */
#include "ImportVelkDb/LogItemTable.h"

#include <algorithm>
#include <cstring>

namespace ImportVelkDb {

void prepareLogItems(LogItemView view)
{
    // Stable sorts both: equal names must be numbered in their array order.
    std::stable_sort(view.begin(), view.end(), [](const LogItemEntry& a, const LogItemEntry& b) {
        return std::strcmp(a.name, b.name) < 0;
    });
    std::uint32_t ordinal = 0;
    for (LogItemEntry& entry : view)
        entry.ordinal = ordinal++;
    std::stable_sort(view.begin(), view.end(), [](const LogItemEntry& a, const LogItemEntry& b) {
        return a.code < b.code;
    });
}

LogItemView logItemTable()
{
    // Prepared once: a second pass would renumber equal names in code order.
    static const LogItemView table = [] {
        LogItemView view = builtinLogItemData();
        prepareLogItems(view);
        return view;
    }();
    return table;
}

const LogItemEntry* findLogItem(LogItemView view, std::uint32_t code)
{
    // Higher bits are dropped, so 0x12345 looks up 0x2345.
    const std::uint16_t key = static_cast<std::uint16_t>(code & 0xFFFF);
    const LogItemEntry* found = std::lower_bound(view.begin(), view.end(), key,
        [](const LogItemEntry& entry, std::uint16_t wanted) { return entry.code < wanted; });
    // The search stops at the first code not below key, which may be a larger one or the end; the
    // end must be ruled out before dereferencing. Among equal codes the lowest ordinal wins.
    if (found == view.end() || found->code != key)
        return nullptr;
    return found;
}

std::string logItemName(std::uint32_t code, LogItemView view)
{
    const LogItemEntry* entry = findLogItem(view, code);
    return entry ? std::string(entry->name) : std::string();
}

} // namespace ImportVelkDb
