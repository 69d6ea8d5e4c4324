#pragma once

// The steps of a merge that work on one table at a time: the categories and
// items of one entity kind, and the re-pointing of marked description ids.

#include "Legacy/LegacyReport.h"
#include "Legacy/LegacyTables.h"
#include "Legacy/MergeIdMap.h"
#include "Legacy/RowCopy.h"
#include "Xtl/Format.h"

#include <cstdint>
#include <map>
#include <vector>


namespace DescriptionMark {
inline constexpr std::int32_t offset = 0x0F000000; // added to a copied row's description id

// Marks a description id of 0 or more; -1 and below stay. The sum is taken
// modulo 2^32: an id too large to be marked comes out negative, which the
// copy's own check then refuses.
inline std::int32_t mark(std::int32_t id)
{
    if (id < 0)
        return id;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(id) + static_cast<std::uint32_t>(offset));
}

inline bool isMarked(std::int32_t id)
{
    return id >= offset;
}
} // namespace DescriptionMark

namespace MergeSteps {

// The name for messages, "?" when null or empty.
inline const char* shownName(const char* displayName)
{
    return displayName == nullptr || *displayName == '\0' ? "?" : displayName;
}

// The test a category must pass to take part in a merge.
inline bool takesPart(const CategoryRow& category)
{
    return category.parentId >= -1 && isNonEmpty(category.name) && category.descriptionId >= -1;
}

// A reference of 0 or more through map; without a mapping it becomes -1.
inline std::int32_t mapReference(const MergeIdMap& map, std::int32_t id)
{
    if (id < 0)
        return id;
    const auto found = map.find(static_cast<std::uint32_t>(id));
    return found == map.end() ? -1 : static_cast<std::int32_t>(found->second);
}

// Decides the ids of the other's categories, then copies those not found by
// name. False when a copy failed.
bool mergeCategories(const CategoryTable& otherCategories, CategoryTable& categories, const char* name,
                     cDB2StatusLog* sink, MergeIdMap& map);

} // namespace MergeSteps

// Merges the other database's categories and items of one entity kind into
// categories and items: categories found by name are reused, the others
// copied under a free id, items copied under their own key with their
// category ids mapped and their description ids marked. False when a copy
// failed.
template <class ItemTable>
bool mergeCategoriesAndItems(const CategoryTable& otherCategories, const ItemTable& otherItems,
                             CategoryTable& categories, ItemTable& items, const char* displayName,
                             cDB2StatusLog* sink)
{
    const char* name = MergeSteps::shownName(displayName);
    MergeIdMap map;
    bool result = MergeSteps::mergeCategories(otherCategories, categories, name, sink, map);
    for (const auto& entry : otherItems) {
        const auto& source = entry.second;
        if (!source.isValid())
            continue;
        auto copy = cloneItemRow(source);
        IdSet mapped;
        for (const std::int32_t id : source.categoryIds)
            mapped.insert(MergeSteps::mapReference(map, id));
        copy.categoryIds = mapped;
        copy.descriptionId = DescriptionMark::mark(copy.descriptionId);
        if (!copy.isValid()) {
            reportLegacy(sink, Xtl::format("DB Merge [%s] Error copying item '%s'", name, source.name->c_str()),
                         LegacyLevel::error);
            result = false;
            continue;
        }
        const auto existing = items.find(entry.first);
        if (existing != items.end()) {
            reportLegacy(sink,
                         Xtl::format("DB Merge [%s] Duplicate item '%s' detected, replacing '%s'", name,
                                     source.name->c_str(), existing->second.name.value_or(Lang::String()).c_str()),
                         LegacyLevel::warning);
            existing->second = copy;
        } else {
            items.emplace(entry.first, copy);
        }
    }
    return result;
}

// Replaces each marked description id of rows by its new id in map; a
// marked id without one stays and gives "DB Merge [%s] Error reassigning
// description ID %u, new ID not found" (error, the unmarked id). False when
// one was not found.
template <class Table>
bool reassignDescriptionIds(const MergeIdMap& map, Table& rows, const char* displayName, cDB2StatusLog* sink)
{
    bool result = true;
    for (auto& entry : rows) {
        std::int32_t& id = entry.second.descriptionId;
        if (!DescriptionMark::isMarked(id))
            continue;
        const auto otherId = static_cast<std::uint32_t>(id - DescriptionMark::offset);
        const auto found = map.find(otherId);
        if (found == map.end()) {
            reportLegacy(sink,
                         Xtl::format("DB Merge [%s] Error reassigning description ID %u, new ID not found",
                                     MergeSteps::shownName(displayName), otherId),
                         LegacyLevel::error);
            result = false;
            continue;
        }
        id = static_cast<std::int32_t>(found->second);
    }
    return result;
}
