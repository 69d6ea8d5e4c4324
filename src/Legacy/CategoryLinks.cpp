#include "Legacy/CategoryLinks.h"

#include "Legacy/LegacyReport.h"
#include "Xtl/Format.h"

#include <set>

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
    bool result = true;
    for (auto& [id, category] : categories) {
        // Every id passed is remembered, so that a loop above the category
        // ends the walk even when it does not lead back to the category.
        std::set<std::uint32_t> passed{id};
        std::int32_t parent = category.parentId;
        while (parent != -1) {
            const auto next = static_cast<std::uint32_t>(parent);
            if (next == id) {
                reportLegacy(sink, Xtl::format("DB [%s] Loop in category, parent ID %u", itemDisplayName,
                                               static_cast<std::uint32_t>(category.parentId)),
                             LegacyLevel::error);
                category.parentId = -1;
                result = false;
                break;
            }
            const auto found = categories.find(next);
            if (!passed.insert(next).second || found == categories.end())
                break;
            parent = found->second.parentId;
        }
    }
    return result;
}

void reportMissingCategory(cDB2StatusLog* sink, const char* itemDisplayName, std::int32_t id, const RowText& name)
{
    reportLegacy(sink,
                 Xtl::format("DB [%s] Missing ID, category ID %u, reference %s", itemDisplayName,
                             static_cast<std::uint32_t>(id), name.value_or(Lang::String()).c_str()),
                 LegacyLevel::error);
}

} // namespace CategoryLinks
