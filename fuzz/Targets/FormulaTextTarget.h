#pragma once

#include <cstddef>
#include <cstdint>

namespace Fuzz {

// The input as formula text (up to its first zero byte): scanned to its end,
// parsed, then read over a small fixed schema (FormulaSchema), compiled and
// evaluated against a record of it. Checks the scanner's promises (the end
// within a call per byte and one more, locations never going back), the
// parser's (a result of 0, 1 or 2 with exactly one error message for 1 and
// 2, none for 0) and the reader's (a complete read compiles to words that
// start with the output type tag). A compiled formula is decompiled,
// printed and its text compiled again: the same words, or, where the
// printer's limits change them, the same value, or words that reprint to
// themselves. Neither scanner nor parser throws, so only the reader's,
// compiler's and evaluator's Lang::Exception are taken; anything else
// escapes.
void runFormulaText(const std::uint8_t* data, std::size_t size);

} // namespace Fuzz
