#pragma once

#include <cstdint>
#include <iosfwd>

namespace Db::Vm {

// Writes the name of an operand type: "Int", "Uint", "Float", or "Invalid"
// for any other value; with the stream's showpoint flag set, " (", the number
// and ")" follow. Returns stream.
std::ostream& printOperandTypeName(std::ostream& stream, std::uint8_t type);

} // namespace Db::Vm
