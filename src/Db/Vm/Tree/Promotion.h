#pragma once

#include "Db/Vm/Tree/Expression.h"

#include <cstdint>

namespace Db::Vm {

// operand when it already has type, otherwise a new cast of it to type. The
// operand itself is never changed: it may have other parents.
ExpressionPointer castTo(const ExpressionPointer& operand, std::uint8_t type);

// The casts castTo has made on this thread so far: what a node's constructor
// adds to the operands it was given is the difference over the call.
std::int64_t castsMade();

// Brings two operands to their common type, the wider of the two (i < u < f),
// by replacing the narrower one with a cast; returns that type. Both must be
// set.
std::uint8_t promote(ExpressionPointer& first, ExpressionPointer& second);

} // namespace Db::Vm
