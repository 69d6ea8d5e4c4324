#pragma once

#include "Legacy/ItemRow.h"

// One event of EventID.txt.
struct EventIdRow : ItemRow {};
