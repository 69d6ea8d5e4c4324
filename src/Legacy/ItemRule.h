#pragma once

#include "Legacy/IdLists.h"
#include "Legacy/RowText.h"

#include <cstdint>

// The rule every item row shares: it is listed in at least one category,
// every category id is at least -1 (-1 lists it in none) and its name is not
// empty.
bool itemRuleHolds(const IdSet& categoryIds, const RowText& name);

// The same rule, and a description id of at least -1.
bool itemRuleHolds(const IdSet& categoryIds, const RowText& name, std::int32_t descriptionId);
