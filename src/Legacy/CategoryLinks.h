#pragma once

#include "Legacy/LegacyTables.h"
#include "Legacy/cDB2StatusLog.h"

namespace CategoryLinks {

// A parent id that no category has is reported and cut to -1.
bool cutMissingParents(CategoryTable& categories, const char* itemDisplayName, cDB2StatusLog* sink);

// A category whose walk up the parents comes back to itself is reported and
// cut from its parent; one that merely hangs below a loop keeps its parent.
// A parent id that no category has ends its walk (cutMissingParents cuts it).
bool cutLoops(CategoryTable& categories, const char* itemDisplayName, cDB2StatusLog* sink);

// "Missing ID, category ID %u, reference %s" for an item's category.
void reportMissingCategory(cDB2StatusLog* sink, const char* itemDisplayName, std::int32_t id, const RowText& name);

} // namespace CategoryLinks

// Checks a category tree and the categories its items are listed in; every
// message is an error under the item table's display name:
// - "DB [%s] Missing ID, parent ID %u": a parent that does not exist, which
//   becomes -1;
// - "DB [%s] Loop in category, parent ID %u": a category that is its own
//   ancestor, with its parent id, which becomes -1;
// - "DB [%s] Missing ID, category ID %u, reference %s": for each item in key
//   order, a category id other than -1 that no category has, with the
//   item's name; the id stays in the item's set.
// Returns false when anything was reported. Items is a table of any item row.
template <class ItemTable>
bool checkCategoryLinks(CategoryTable& categories, const ItemTable& items, const char* itemDisplayName,
                        cDB2StatusLog* sink)
{
    bool result = CategoryLinks::cutMissingParents(categories, itemDisplayName, sink);
    result = CategoryLinks::cutLoops(categories, itemDisplayName, sink) && result;
    for (const auto& entry : items) {
        for (const std::int32_t id : entry.second.categoryIds) {
            if (id != -1 && !categories.contains(static_cast<std::uint32_t>(id))) {
                CategoryLinks::reportMissingCategory(sink, itemDisplayName, id, entry.second.name);
                result = false;
            }
        }
    }
    return result;
}
