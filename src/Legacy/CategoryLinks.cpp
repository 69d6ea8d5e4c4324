#include "Legacy/CategoryLinks.h"

#include "Legacy/LegacyReport.h"
#include "Xtl/Format.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

namespace CategoryLinks {

bool cutMissingParents(CategoryTable& categories, const char* itemDisplayName, cDB2StatusLog* sink)
{
    bool result = true;
    for (auto& [id, category] : categories) {
        if (category.parentId == -1 || categories.contains(static_cast<std::uint32_t>(category.parentId)))
            continue;
        reportLegacy(sink, Xtl::format("DB [%s] Missing ID, parent ID %u", itemDisplayName,
                                       static_cast<std::uint32_t>(category.parentId)),
                     LegacyLevel::error);
        category.parentId = -1;
        result = false;
    }
    return result;
}

bool cutLoops(CategoryTable& categories, const char* itemDisplayName, cDB2StatusLog* sink)
{
    // The parents form chains that end at -1, at a missing id or in a ring.
    // Taken in id order, the first category of a ring to be taken is the
    // one whose walk comes back to itself, and cutting it breaks that ring
    // and no other: so each ring loses the link of its smallest id. One walk
    // per chain finds them: a category is walked once, marked while its
    // chain is followed, and settled after.
    enum class Mark : std::uint8_t { none, onWalk, settled };
    std::unordered_map<std::uint32_t, Mark> marks;
    marks.reserve(categories.size());
    std::set<std::uint32_t> cut;
    std::vector<CategoryTable::iterator> walk;
    for (auto start = categories.begin(); start != categories.end(); ++start) {
        if (marks[start->first] != Mark::none)
            continue;
        walk.clear();
        auto at = start;
        while (true) {
            marks[at->first] = Mark::onWalk;
            walk.push_back(at);
            const std::int32_t parent = at->second.parentId;
            if (parent == -1)
                break;
            const auto next = categories.find(static_cast<std::uint32_t>(parent));
            if (next == categories.end())
                break;
            const Mark mark = marks[next->first];
            if (mark == Mark::settled)
                break;
            if (mark == Mark::onWalk) {
                // A ring: the walk from next back to at.
                std::uint32_t smallest = next->first;
                for (auto member = walk.rbegin(); (*member)->first != next->first; ++member)
                    smallest = std::min(smallest, (*member)->first);
                cut.insert(smallest);
                break;
            }
            at = next;
        }
        for (const auto& walked : walk)
            marks[walked->first] = Mark::settled;
    }

    for (const std::uint32_t id : cut) {
        CategoryRow& category = categories.at(id);
        reportLegacy(sink, Xtl::format("DB [%s] Loop in category, parent ID %u", itemDisplayName,
                                       static_cast<std::uint32_t>(category.parentId)),
                     LegacyLevel::error);
        category.parentId = -1;
    }
    return cut.empty();
}

void reportMissingCategory(cDB2StatusLog* sink, const char* itemDisplayName, std::int32_t id, const RowText& name)
{
    reportLegacy(sink,
                 Xtl::format("DB [%s] Missing ID, category ID %u, reference %s", itemDisplayName,
                             static_cast<std::uint32_t>(id), name.value_or(Lang::String()).c_str()),
                 LegacyLevel::error);
}

} // namespace CategoryLinks
