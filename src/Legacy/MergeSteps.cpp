/*
 * Merges categories in two passes that share the id map. The first maps each participating
 * category to an existing one of the same name or to a new id; the second copies the new ones,
 * with parents translated through the finished map.
 */
#include "Legacy/MergeSteps.h"

#include <set>

namespace MergeSteps {

namespace {

// The first category of categories, in id order, that takes part and bears name.
const CategoryRow* findByName(const CategoryTable& categories, const Lang::String& name)
{
    // takesPart goes first, so a category without a name is passed over before its name is
    // dereferenced.
    for (const auto& entry : categories)
        if (takesPart(entry.second) && *entry.second.name == name)
            return &entry.second;
    return nullptr;
}

} // namespace

bool mergeCategories(const CategoryTable& otherCategories, CategoryTable& categories, const char* name,
                     cDB2StatusLog* sink, MergeIdMap& map)
{
    // Every id is decided before anything is copied, so "free" means free in
    // the table as it stood and not yet handed out by this call.
    std::uint32_t counter = categories.empty() ? 0 : categories.rbegin()->first + 1;
    std::set<std::uint32_t> handedOut;
    std::vector<std::uint32_t> toCopy;
    for (const auto& entry : otherCategories) {
        const CategoryRow& source = entry.second;
        if (!takesPart(source))
            continue;
        // The table does not change during this pass, so two source categories sharing a name that
        // is new here are both copied.
        if (const CategoryRow* found = findByName(categories, *source.name)) {
            map[entry.first] = found->id;
            reportLegacy(sink,
                         Xtl::format("DB Merge [%s] Duplicate category '%s' detected, using existing ID %u", name,
                                     found->name->c_str(), found->id),
                         LegacyLevel::warning);
            continue;
        }
        std::uint32_t id = entry.first;
        if (categories.count(id) != 0 || handedOut.count(id) != 0) {
            // The counter starts above the highest key, so only handed-out ids can collide. With 1
            // and 2 in the table and new categories 2, 3 and 4, they get 3, 4 and 5.
            while (handedOut.count(counter) != 0)
                ++counter;
            id = counter++;
        }
        handedOut.insert(id);
        map[entry.first] = id;
        toCopy.push_back(entry.first);
    }

    bool result = true;
    for (const std::uint32_t otherId : toCopy) {
        const CategoryRow& source = otherCategories.at(otherId);
        CategoryRow copy = cloneCategoryRow(source);
        copy.id = map.at(otherId);
        // Needs the complete map: a parent may have a higher id than its child. A parent that was
        // not mapped becomes -1.
        copy.parentId = mapReference(map, copy.parentId);
        copy.descriptionId = DescriptionMark::mark(copy.descriptionId);
        if (copy.parentId >= -1 && isNonEmpty(copy.name) && copy.descriptionId >= -1) {
            categories[copy.id] = copy;
        } else {
            reportLegacy(sink, Xtl::format("DB Merge [%s] Error copying category '%s'", name, source.name->c_str()),
                         LegacyLevel::error);
            result = false;
        }
    }
    return result;
}

} // namespace MergeSteps
