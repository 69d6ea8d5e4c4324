/*
 * Names operand types for printed output, adding the number when the stream asks for it.
 */
#include "Db/Vm/Code/OperandTypeName.h"

#include "Db/Vm/Code/Word.h"

#include <ostream>
#include <string>

namespace Db::Vm {

std::ostream& printOperandTypeName(std::ostream& stream, std::uint8_t type)
{
    switch (type) {
    case typeI:
        stream << "Int";
        break;
    case typeU:
        stream << "Uint";
        break;
    case typeF:
        stream << "Float";
        break;
    default:
        stream << "Invalid";
        break;
    }
    // Converted to text first, since a stream would write a std::uint8_t as a character.
    if ((stream.flags() & std::ios_base::showpoint) != 0)
        stream << " (" << std::to_string(type) << ")";
    return stream;
}

} // namespace Db::Vm
