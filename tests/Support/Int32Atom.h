#pragma once

// A key value for the tables whose records start with 32-bit ids.

#include "Variant/Atom.h"

#include <cstdint>

namespace Testing {

inline Lang::Atom int32Of(std::int32_t value)
{
    Lang::Atom atom;
    atom.setInt32(value);
    return atom;
}

} // namespace Testing
