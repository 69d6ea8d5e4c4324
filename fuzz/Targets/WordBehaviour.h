#pragma once

// Which byte-code words the evaluator gives a behaviour, as its dispatch
// table does.

#include "Db/Vm/Code/Opcode.h"
#include "Db/Vm/Code/Word.h"

namespace Fuzz {

// Opcodes 9 to 15 take only integer types, the switch only i, and each
// opcode its own forms.
inline bool hasBehaviour(const Db::Vm::Word& word)
{
    using Db::Vm::Opcode;
    const std::uint8_t opcode = word.opcode();
    const std::uint8_t type = word.operandType();
    const std::uint8_t form = word.form();
    if (opcode > 31 || type > 2 || (word.bytes[1] & 0xC0) != 0)
        return false;
    if (opcode >= 9 && opcode <= 15 && type == Db::Vm::typeF)
        return false;
    switch (static_cast<Opcode>(opcode)) {
    case Opcode::nop:
    case Opcode::cast:
        return true;
    case Opcode::increment:
    case Opcode::decrement:
    case Opcode::getField:
    case Opcode::getAttribute:
    case Opcode::getGlobal:
    case Opcode::mov:
        return form == Db::Vm::formStack;
    case Opcode::switchCase:
        return form == Db::Vm::formStack && type == Db::Vm::typeI;
    case Opcode::jump:
    case Opcode::call:
        return form == Db::Vm::formStack || form == Db::Vm::formImm;
    default:
        return form != Db::Vm::formRegister;
    }
}

} // namespace Fuzz
