/*
 * Tests the limits on categories, name and description that item rows share.
 */
#include "Legacy/ItemRule.h"

bool itemRuleHolds(const IdSet& categoryIds, const RowText& name)
{
    // The empty test must come first, as begin() of an empty set cannot be dereferenced. Checking
    // one id relies on ascending order: {-2, 5} fails on its first.
    return !categoryIds.empty() && *categoryIds.begin() >= -1 && isNonEmpty(name);
}

bool itemRuleHolds(const IdSet& categoryIds, const RowText& name, std::int32_t descriptionId)
{
    return itemRuleHolds(categoryIds, name) && descriptionId >= -1;
}
