#pragma once

#include <cstddef>
#include <cstdint>

namespace Fuzz {

// The input as a run of 8-byte words (bytes past the last whole word are
// dropped), evaluated by a fresh evaluator without a record view. Checks that
// the stack stays within its slots. Any outcome but success or a
// Lang::Exception escapes.
void runByteCode(const std::uint8_t* data, std::size_t size);

} // namespace Fuzz
