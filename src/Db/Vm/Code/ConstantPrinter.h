#pragma once

#include "Db/Vm/Code/Word.h"

#include <cstdint>
#include <iosfwd>

namespace Db::Vm {

// Writes the constant held by word (a constant's or an immediate form's
// word) and, for a 64-bit immediate, by immediate; returns stream. The low
// four bits of byte 1 say how to read it:
//   i  a 32-bit immediate as a signed 32-bit number, a 64-bit one as a signed
//      64-bit number followed by "I64";
//   u  likewise unsigned, the 64-bit one followed by "UI64";
//   f  the single-precision immediate or the double as the shortest text
//      that reads back as the same value in its own width, in general
//      notation with the point always shown ("2.0", "0.1", "1.0e+20",
//      "1.25e-05"), "inf", "-inf" or "NaN" for the values that are not
//      finite, and "f" after a single-precision immediate.
// Integers use the stream's current number format; doubles do not. A
// negative signed 32-bit number prints as a minus sign and its magnitude in
// every base ("-106", or "-0X6A" in hexadecimal), so that its text reads back
// as that number. Every different value prints as a different text.
std::ostream& printConstant(std::ostream& stream, Word word, std::uint64_t immediate);

} // namespace Db::Vm
