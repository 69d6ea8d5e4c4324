/*
 * Pins down the tables that describe opcodes: the printed name, the operator precedence, where a
 * lower number binds tighter (* has 2, + has 3), and the ranges that count as bitwise or boolean.
 * The position in the table is the opcode.
 */
#include "Db/Vm/Code/Opcode.h"

#include <gtest/gtest.h>

#include <string>

TEST(Opcode, NamesAndPrecedences)
{
    const struct {
        const char* name;
        std::int32_t precedence;
    } table[] = {
        {"nop", 0},  {"cast", 0}, {"-", 1},  {"++", 0},  {"--", 0},  {"+", 3},    {"-", 3},      {"*", 2},
        {"/", 2},    {"%", 2},    {"~", 1},  {">>", 4},  {"<<", 4},  {"&", 7},    {"|", 9},      {"^", 8},
        {"!", 1},    {"==", 6},   {"<", 5},  {">", 5},   {"!=", 6},  {"<=", 5},   {">=", 5},     {"&&", 10},
        {"||", 11},  {"jmp", -1}, {"switch", 12}, {".", 1}, {".@", 1}, {"getGlobal", 1}, {"call", -1}, {"mov", -1},
    };
    for (std::int32_t opcode = 0; opcode < 32; ++opcode) {
        EXPECT_EQ(std::string(Db::Vm::opcodeName(opcode)), table[opcode].name) << opcode;
        EXPECT_EQ(Db::Vm::precedenceOf(opcode), table[opcode].precedence) << opcode;
    }
    // -1 is also the precedence of jmp, call and mov, so precedence alone doesn't show that an
    // opcode is invalid.
    for (std::int32_t outside : {32, 255, -1}) {
        EXPECT_EQ(std::string(Db::Vm::opcodeName(outside)), "invalid") << outside;
        EXPECT_EQ(Db::Vm::precedenceOf(outside), -1) << outside;
    }
}

TEST(Opcode, BitwiseAndBooleanRanges)
{
    // Runs one past both ends, so -1 and 32 must belong to neither range.
    for (std::int32_t opcode = -1; opcode <= 32; ++opcode) {
        EXPECT_EQ(Db::Vm::isBitwiseOpcode(opcode), opcode >= 10 && opcode <= 15) << opcode;
        EXPECT_EQ(Db::Vm::isBooleanOpcode(opcode), opcode >= 16 && opcode <= 24) << opcode;
    }
}
