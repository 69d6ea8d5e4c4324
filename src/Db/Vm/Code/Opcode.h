#pragma once

#include <cstdint>

namespace Db::Vm {

// The 32 opcodes of byte code (byte 0 of a Db::Vm::Word).
enum class Opcode : std::uint8_t {
    nop = 0,           // no operation; also the output type tag
    cast = 1,          // convert, push a constant, or (form 1) load a register
    negate = 2,
    increment = 3,
    decrement = 4,
    add = 5,
    subtract = 6,
    multiply = 7,
    divide = 8,
    remainder = 9,
    complement = 10,
    shiftRight = 11,
    shiftLeft = 12,
    bitAnd = 13,
    bitOr = 14,
    bitXor = 15,
    logicalNot = 16,
    equal = 17,
    less = 18,
    greater = 19,
    notEqual = 20,
    lessEqual = 21,
    greaterEqual = 22,
    logicalAnd = 23,
    logicalOr = 24,
    jump = 25,         // form 0 conditional, form 2 unconditional
    switchCase = 26,   // multi-way jump on the popped value
    getField = 27,
    getAttribute = 28,
    getGlobal = 29,
    call = 30,         // a built-in function
    mov = 31,          // pop into a register
};

// The opcode as byte 0 of a word holds it and as the expression templates
// take it.
constexpr std::uint8_t code(Opcode opcode) noexcept { return static_cast<std::uint8_t>(opcode); }

// The printed name of an opcode ("-" for both 2 and 6); "invalid" for any
// value outside 0 to 31.
const char* opcodeName(std::int32_t opcode);

// The precedence an expression prints its operator with (smaller binds
// tighter) for opcodes 0 to 30; -1 for any other value, mov included.
std::int32_t precedenceOf(std::int32_t opcode);

// True for opcodes 10 to 15 (~, >>, <<, &, |, ^).
bool isBitwiseOpcode(std::int32_t opcode);

// True for opcodes 16 to 24 (!, the comparisons, && and ||), whose result is
// a truth value of type i.
bool isBooleanOpcode(std::int32_t opcode);

} // namespace Db::Vm
