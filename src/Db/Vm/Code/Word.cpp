/*
 * Patches single bytes or 16-bit halves of an instruction word. Each setter checks its index
 * before it writes, so a throw leaves the word as it was, and returns the word so that calls can
 * be chained.
 */
#include "Db/Vm/Code/Word.h"

#include "Lang/OutOfRangeException.h"
#include "Lang/Throw.h"

namespace Db::Vm {

Word& Word::setI16(std::uint32_t which, std::int16_t value)
{
    if (which >= 4)
        LANG_THROW("Db::Vm::Word::setI16", Lang::OutOfRangeException("which", which));
    // Unsigned bits for the split: -2 becomes 0xFFFE, stored as FE, then FF.
    const auto bits = static_cast<std::uint16_t>(value);
    bytes[2 * which] = static_cast<std::uint8_t>(bits);
    bytes[2 * which + 1] = static_cast<std::uint8_t>(bits >> 8);
    return *this;
}

Word& Word::setU16(std::uint32_t which, std::uint16_t value)
{
    if (which >= 4)
        LANG_THROW("Db::Vm::Word::setU16", Lang::OutOfRangeException("which", which));
    bytes[2 * which] = static_cast<std::uint8_t>(value);
    bytes[2 * which + 1] = static_cast<std::uint8_t>(value >> 8);
    return *this;
}

Word& Word::setU8(std::uint32_t which, std::uint8_t value)
{
    if (which >= 8)
        LANG_THROW("Db::Vm::Word::setU8", Lang::OutOfRangeException("which", which));
    bytes[which] = value;
    return *this;
}

} // namespace Db::Vm
