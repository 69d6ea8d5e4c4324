#pragma once

// ASCII text written in any of the three unit types, for tests that run one
// table of cases over narrow, UTF-16 and UTF-32 text.

#include "Lang/Strings.h"

#include <string>

namespace Support {

template <typename Unit>
std::basic_string<Unit> unitsOf(const std::string& text)
{
    std::basic_string<Unit> units;
    for (char c : text)
        units.push_back(static_cast<Unit>(static_cast<unsigned char>(c)));
    return units;
}

} // namespace Support
