/*
 * Answers questions about an opcode's number: its printed name, its precedence and its operator
 * group. The name and precedence come from one table indexed by opcode, while the groups are
 * ranges of numbers, so renumbering opcodes affects both.
 */
#include "Db/Vm/Code/Opcode.h"

namespace Db::Vm {

namespace {

struct OpcodeEntry {
    const char* name;        // printed name
    std::int32_t precedence; // -1: not printed with a precedence
};

constexpr OpcodeEntry opcodes[32] = {
    {"nop", 0},     {"cast", 0},   {"-", 1},       {"++", 0},        {"--", 0},     {"+", 3},     {"-", 3},
    {"*", 2},       {"/", 2},      {"%", 2},       {"~", 1},         {">>", 4},     {"<<", 4},    {"&", 7},
    {"|", 9},       {"^", 8},      {"!", 1},       {"==", 6},        {"<", 5},      {">", 5},     {"!=", 6},
    {"<=", 5},      {">=", 5},     {"&&", 10},     {"||", 11},       {"jmp", -1},   {"switch", 12},
    {".", 1},       {".@", 1},     {"getGlobal", 1}, {"call", -1},   {"mov", -1},
};

bool isOpcode(std::int32_t opcode) { return opcode >= 0 && opcode < 32; }

} // namespace

const char* opcodeName(std::int32_t opcode) { return isOpcode(opcode) ? opcodes[opcode].name : "invalid"; }

// Multiply (7) gives 2 and add (5) gives 3, so the product binds tighter; jmp and call hold -1 in
// the table itself.
std::int32_t precedenceOf(std::int32_t opcode) { return isOpcode(opcode) ? opcodes[opcode].precedence : -1; }

bool isBitwiseOpcode(std::int32_t opcode) { return opcode >= 10 && opcode <= 15; }

bool isBooleanOpcode(std::int32_t opcode) { return opcode >= 16 && opcode <= 24; }

} // namespace Db::Vm
