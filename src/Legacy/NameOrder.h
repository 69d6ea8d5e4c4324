#pragma once

// The case-insensitive order of legacy names: ASCII letters fold to lower
// case, every other byte compares by its unsigned value.

#include "Lang/Strings.h"

// Both are not null and a sorts before b.
bool lessNoCase(const char* a, const char* b);

// Both are not null and equal without regard to ASCII case.
bool equalNoCase(const char* a, const char* b);

// lessNoCase over whole strings, for ordered containers of names.
struct NoCaseLess {
    bool operator()(const Lang::String& a, const Lang::String& b) const;
};
