#pragma once

#include <cstddef>
#include <cstdint>

namespace Fuzz {

// The input as formula text (up to its first zero byte): scanned to its end,
// then parsed. Checks the scanner's promises (the end within a call per byte
// and one more, locations never going back) and the parser's (a result of 0,
// 1 or 2 with exactly one error message for 1 and 2, none for 0). Any
// outcome but success or a Lang::Exception escapes.
void runFormulaText(const std::uint8_t* data, std::size_t size);

} // namespace Fuzz
