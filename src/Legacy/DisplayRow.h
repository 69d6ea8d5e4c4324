#pragma once

#include "Legacy/EventIdRow.h"

// One display of Display.txt: the columns and rules of an event.
struct DisplayRow : EventIdRow {};
