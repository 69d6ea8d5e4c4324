#pragma once

#include "Legacy/ItemRow.h"

// One NV item of NVItem.txt.
struct NvItemRow : ItemRow {};
