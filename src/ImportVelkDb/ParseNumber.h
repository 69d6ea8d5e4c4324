#pragma once

#include <cstdint>

namespace ImportVelkDb {

// An identifier given on the command line, read by the system's number
// rules: "true" and "false" in any case, a base-2 text ending in "b", a
// decimal, "0x" hexadecimal or "0" octal integer, or a real truncated toward
// zero, each read from the start as far as it goes ("12abc" gives 12). A
// null text gives 0, a text with no number -1.
std::int64_t parseNumber(const char* text);

} // namespace ImportVelkDb
