/*
 * Runs short hand-built word sequences on an evaluator without a record frame and checks what they
 * leave: the stack depth, the top slot, or the message and function of an exception. Code values
 * are joined with + and go to execute(), which works on an evaluator the test keeps, or to run(),
 * which makes a new one and returns an Outcome. Tables cover operations, jumps, switches and
 * calls; then come refused code, a sweep over opcode, type and form, and random words that may
 * only return or throw Lang::Exception.
 */
#include "Db/Vm/Run/Evaluator.h"

#include "Db/Vm/Code/Code.h"
#include "Lang/Exception.h"
#include "Lang/NullPointerException.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

using Db::Vm::Evaluator;
using Testing::Code;
using Testing::extension;
using Testing::immediateI;
using Testing::operator+;
using Testing::pushF;
using Testing::pushI;
using Testing::pushU;
using Testing::single;
using Testing::word;

namespace {

// Negating this value or dividing it by -1 leaves the 64-bit range; the rows expect a wrap, which
// gives the same value back.
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
// The same 64 bits are -1 as i and the greatest value as u, so they tell signed from unsigned
// handling.
constexpr std::uint64_t allOnes = ~std::uint64_t{0};
constexpr double aNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Expected values are compared as bit patterns, so -0.0 and 0.0 count as different. A plain int
// argument would be ambiguous between the two overloads, which is why the rows write
// std::int64_t{-5}.
std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }
std::uint64_t bits(std::int64_t value) { return static_cast<std::uint64_t>(value); }

// The evaluator belongs to the caller, so its stack and registers can be examined or used again
// after the run, even after an exception.
void execute(Evaluator& evaluator, const Code& code) { evaluator.execute(code.data(), code.data() + code.size()); }

// The stack depth and top a run leaves (top 0 when the stack is empty).
struct Outcome {
    std::int32_t depth;
    std::uint64_t top;
};

Outcome run(const Code& code)
{
    Evaluator evaluator;
    execute(evaluator, code);
    const std::int32_t depth = evaluator.topIndex() + 1;
    // topSlot() throws on an empty stack, so the depth has to be tested first.
    return {depth, depth > 0 ? evaluator.topSlot().bits : 0};
}

// A 32-bit constant of type i.

// The 32-bit operand of a register load naming register n (byte 7).
constexpr std::uint32_t inByte7(std::uint32_t n) { return n << 24; }

// The code of a row starts from an empty stack. The default depth fits operations that end with a
// single value; rows that leave two state it. nan exists because a NaN has many bit patterns, so
// its bits cannot be compared with one expected number.
struct OperationCase {
    const char* name;
    Code code;
    std::uint64_t top;      // the expected top; ignored when nan is set
    std::int32_t depth = 1; // the expected number of values left
    bool nan = false;       // the top must be a NaN
};

} // namespace

TEST(Evaluator, StartsEmptyAndCleared)
{
    Evaluator evaluator;
    EXPECT_EQ(evaluator.topIndex(), -1);
    EXPECT_EQ(Testing::thrown<Lang::Exception>([&] { evaluator.topSlot(); }),
              Testing::Thrown("Stack underflow", "Db::Vm::Evaluator::pop"));
    Code loads;
    // Each register is loaded and at once combined with the value below it by |, opcode 14. The
    // result starts at 0 and stays 0 only if all 32 registers hold 0, so one comparison covers
    // them.
    for (std::uint32_t n = 0; n < 32; ++n)
        loads = loads + word(1, 0x20, 0, inByte7(n)) + word(14, 0x00);
    execute(evaluator, pushI(0) + loads);
    EXPECT_EQ(evaluator.topIndex(), 0);
    EXPECT_EQ(evaluator.topSlot().bits, 0u);
    // Code without words does nothing, whether given as an empty range or as two null pointers:
    // the value of the run before stays.
    execute(evaluator, {});
    evaluator.execute(nullptr, nullptr);
    EXPECT_EQ(evaluator.topIndex(), 0);
}

TEST(Evaluator, WorkedExampleLeavesEight)
{
    // The output type tag, the constant 5, + 3.
    const Code code = word(0, 0x00) + word(1, 0x10, 0, 5) + word(5, 0x10, 0, 3);
    Evaluator evaluator;
    execute(evaluator, code);
    // The tag pushes nothing, the constant pushes 5, and the addition takes 3 from its own word
    // and replaces the top, so the single value 8 is left.
    EXPECT_EQ(evaluator.topIndex(), 0);
    EXPECT_EQ(evaluator.topSlot().asInt64(), 8);
}

TEST(Evaluator, RunsAgainOnTheSameStackAndRegisters)
{
    Evaluator evaluator;
    // The mov takes 5 off the stack into register 3, then 2 is pushed. The second run finds both:
    // it loads 5 above the 2 and multiplies, 2 * 5 = 10.
    execute(evaluator, immediateI(5) + word(31, 0x00, 0, 3) + immediateI(2));
    execute(evaluator, word(1, 0x20, 0, inByte7(3)) + word(7, 0x00));
    EXPECT_EQ(evaluator.topIndex(), 0);
    EXPECT_EQ(evaluator.topSlot().asInt64(), 10);
}

// The second argument of word() holds the type in its low half, 0 for i, 1 for u and 2 for f, and
// the form in its high half: 0x00 takes operands from the stack, 0x10 the word's 32-bit operand,
// 0x20 a register and 0x30 the word that follows. A binary operation with an immediate replaces
// the top; a unary one ignores the stack and pushes. In + an immediate of 0xFFFFFFFF is -1 for i
// but 4294967295 for u.
TEST(Evaluator, Operations)
{
    // Some rows need working out. i negates its immediate in 32 bits and widens afterwards, so
    // 0x80000000 stays itself and becomes 0xFFFFFFFF80000000; u widens with the sign first, so
    // 0x80000000 gives 0x80000000 and 1 gives all ones. A cast from f to u goes through the signed
    // range: -1.5 gives -1, all ones, and 1e19, too large for int64, gives the same bits as NaN.
    // Where a jump passes the constant, the cast must work on the -8 already on the stack, not on
    // the 9 in front of it.
    const OperationCase cases[] = {
        // Negate: the unary immediate forms push.
        {"i neg", pushI(5) + word(2, 0x00), bits(std::int64_t{-5})},
        {"i neg wraps", pushI(int64Min) + word(2, 0x00), bits(int64Min)},
        {"i neg imm", pushI(9) + word(2, 0x10, 0, 3), bits(std::int64_t{-3}), 2},
        {"i neg imm 0x80000000", word(2, 0x10, 0, 0x80000000), 0xFFFFFFFF80000000},
        {"u neg imm 0x80000000", word(2, 0x11, 0, 0x80000000), 0x80000000},
        {"u neg imm 1", word(2, 0x11, 0, 1), allOnes},
        {"i neg imm64", word(2, 0x30) + extension(std::uint64_t{5}), bits(std::int64_t{-5})},
        {"u neg imm64", word(2, 0x31) + extension(std::uint64_t{1}), allOnes},
        {"f neg", pushF(1.5) + word(2, 0x02), bits(-1.5)},
        {"f neg imm", word(2, 0x12, 0, single(1.5f)), bits(-1.5)},
        {"f neg imm64", word(2, 0x32) + extension(2.25), bits(-2.25)},
        // ++ and --.
        {"i inc wraps", pushI(int64Max) + word(3, 0x00), bits(int64Min)},
        {"u dec wraps", pushU(0) + word(4, 0x01), allOnes},
        {"f inc", pushF(1.5) + word(3, 0x02), bits(2.5)},
        {"f dec", pushF(1.5) + word(4, 0x02), bits(0.5)},
        // + - *: the stack form takes L op R; immediates by type.
        {"i add wraps", pushI(int64Max) + pushI(1) + word(5, 0x00), bits(int64Min)},
        {"i add imm sign-extended", pushI(0) + word(5, 0x10, 0, 0xFFFFFFFF), allOnes},
        {"u add imm zero-extended", pushU(0) + word(5, 0x11, 0, 0xFFFFFFFF), 0xFFFFFFFF},
        {"i add imm64", pushI(1) + word(5, 0x30) + extension(std::uint64_t{0x100000000}), 0x100000001},
        {"f add imm single", pushF(1.0) + word(5, 0x12, 0, single(0.5f)), bits(1.5)},
        {"i sub order", pushI(7) + pushI(2) + word(6, 0x00), 5},
        {"i sub imm", pushI(0) + word(6, 0x10, 0, 0xFFFFFFFF), 1},
        {"u sub imm", pushU(0) + word(6, 0x11, 0, 1), allOnes},
        {"f sub", pushF(1.0) + pushF(0.25) + word(6, 0x02), bits(0.75)},
        {"i mul wraps", pushI(0x100000000) + pushI(0x100000000) + word(7, 0x00), 0},
        {"i mul imm", pushI(5) + word(7, 0x10, 0, static_cast<std::uint32_t>(-3)), bits(std::int64_t{-15})},
        {"u mul imm", pushU(2) + word(7, 0x11, 0, 0xFFFFFFFF), 0x1FFFFFFFE},
        {"f mul imm64", pushF(1.5) + word(7, 0x32) + extension(4.0), bits(6.0)},
        // / and %.
        {"i div truncates", pushI(-7) + pushI(2) + word(8, 0x00), bits(std::int64_t{-3})},
        {"i mod sign of L", pushI(-7) + pushI(2) + word(9, 0x00), bits(std::int64_t{-1})},
        {"i mod negative R", pushI(7) + pushI(-2) + word(9, 0x00), 1},
        {"i div min by -1", pushI(int64Min) + pushI(-1) + word(8, 0x00), bits(int64Min)},
        {"i mod min by -1", pushI(int64Min) + pushI(-1) + word(9, 0x00), 0},
        {"i div imm min by -1", pushI(int64Min) + word(8, 0x10, 0, 0xFFFFFFFF), bits(int64Min)},
        {"i div imm sign-extended", pushI(10) + word(8, 0x10, 0, static_cast<std::uint32_t>(-2)),
         bits(std::int64_t{-5})},
        {"i mod imm64", pushI(-10) + word(9, 0x30) + extension(std::uint64_t{4}), bits(std::int64_t{-2})},
        {"u div", pushU(allOnes) + pushU(2) + word(8, 0x01), 0x7FFFFFFFFFFFFFFF},
        {"u div imm zero-extended", pushU(allOnes) + word(8, 0x11, 0, 0xFFFFFFFF), 0x100000001},
        {"u mod", pushU(allOnes) + pushU(10) + word(9, 0x01), 5},
        {"u mod imm64", pushU(10) + word(9, 0x31) + extension(std::uint64_t{4}), 2},
        {"f div by zero", pushF(1.0) + pushF(0.0) + word(8, 0x02), bits(infinity)},
        {"f div imm by -0", pushF(1.0) + word(8, 0x12, 0, single(-0.0f)), bits(-infinity)},
        {"f div 0 by 0", pushF(0.0) + word(8, 0x32) + extension(0.0), 0, 1, true},
        // ~: the 32-bit immediate is extended with zeros, for i too.
        {"~", pushI(0) + word(10, 0x00), allOnes},
        {"~ i imm 0", word(10, 0x10, 0, 0), allOnes},
        {"~ i imm -1", word(10, 0x10, 0, 0xFFFFFFFF), 0xFFFFFFFF00000000},
        {"~ u imm64", word(10, 0x31) + extension(std::uint64_t{0xF0}), ~std::uint64_t{0xF0}},
        // Shifts: logical, by the low 32 bits of R, 0 from 64 on.
        {">> logical for i", pushI(-1) + pushI(1) + word(11, 0x00), 0x7FFFFFFFFFFFFFFF},
        {">> by 64", pushI(-1) + pushI(64) + word(11, 0x00), 0},
        {">> low 32 bits of R", pushI(-1) + pushI(0x100000001) + word(11, 0x00), 0x7FFFFFFFFFFFFFFF},
        {">> imm", pushU(0x80) + word(11, 0x11, 0, 4), 8},
        {">> imm64 by 100", pushU(allOnes) + word(11, 0x31) + extension(std::uint64_t{100}), 0},
        {"<< by 63", pushI(1) + pushI(63) + word(12, 0x00), 0x8000000000000000},
        {"<< by 64", pushI(1) + pushI(64) + word(12, 0x00), 0},
        {"<< imm", pushI(1) + word(12, 0x10, 0, 4), 16},
        {"<< imm by 0xFFFFFFFF", pushI(1) + word(12, 0x10, 0, 0xFFFFFFFF), 0},
        // & | ^.
        {"& i imm sign-extended", pushI(0x123456789) + word(13, 0x10, 0, 0xFFFFFFFF), 0x123456789},
        {"& u imm zero-extended", pushU(0x123456789) + word(13, 0x11, 0, 0xFFFFFFFF), 0x23456789},
        {"|", pushI(0xF0) + pushI(0x0F) + word(14, 0x00), 0xFF},
        {"| i imm", pushI(0) + word(14, 0x10, 0, 0x80000000), 0xFFFFFFFF80000000},
        {"| u imm", pushU(0) + word(14, 0x11, 0, 0x80000000), 0x80000000},
        {"^ imm64", pushI(0xFF) + word(15, 0x30) + extension(std::uint64_t{0x0F}), 0xF0},
        {"^ u imm", pushU(allOnes) + word(15, 0x11, 0, 0xFFFFFFFF), 0xFFFFFFFF00000000},
        // !: all bits tested, also for f.
        {"! 0", pushI(0) + word(16, 0x00), 1},
        {"! high bits only", pushI(0x100000000) + word(16, 0x00), 0},
        {"! f -0.0", pushF(-0.0) + word(16, 0x02), 0},
        {"! f 0.0", pushF(0.0) + word(16, 0x02), 1},
        {"! imm pushes", pushI(5) + word(16, 0x10, 0, 0), 1, 2},
        {"! f imm -0.0", word(16, 0x12, 0, single(-0.0f)), 0},
        {"! imm64", word(16, 0x31) + extension(std::uint64_t{0x100000000}), 0},
        // Comparisons.
        {"== all 64 bits", pushI(0x100000001) + pushI(1) + word(17, 0x00), 0},
        {"== i imm sign-extended", pushI(-1) + word(17, 0x10, 0, 0xFFFFFFFF), 1},
        {"== u imm zero-extended", pushU(allOnes) + word(17, 0x11, 0, 0xFFFFFFFF), 0},
        {"== f NaN", pushF(aNaN) + pushF(aNaN) + word(17, 0x02), 0},
        {"!= f NaN", pushF(aNaN) + pushF(aNaN) + word(20, 0x02), 1},
        {"== f signed zeros", pushF(-0.0) + pushF(0.0) + word(17, 0x02), 1},
        {"== f imm single", pushF(0.5) + word(17, 0x12, 0, single(0.5f)), 1},
        {"!= imm64", pushI(3) + word(20, 0x30) + extension(std::uint64_t{3}), 0},
        {"!= u imm", pushU(0xFFFFFFFF) + word(20, 0x11, 0, 0xFFFFFFFF), 0},
        {"< i signed", pushI(-1) + pushI(0) + word(18, 0x00), 1},
        {"< u unsigned", pushU(allOnes) + pushU(0) + word(18, 0x01), 0},
        {"< f NaN", pushF(aNaN) + pushF(1.0) + word(18, 0x02), 0},
        {"< i imm sign-extended", pushI(5) + word(18, 0x10, 0, 0xFFFFFFFF), 0},
        {"< u imm zero-extended", pushU(5) + word(18, 0x11, 0, 0xFFFFFFFF), 1},
        {"> i signed", pushI(0) + pushI(-1) + word(19, 0x00), 1},
        {"> u imm64", pushU(allOnes) + word(19, 0x31) + extension(std::uint64_t{1}), 1},
        {"> f imm", pushF(1.0) + word(19, 0x12, 0, single(0.5f)), 1},
        {"<= i equal", pushI(-3) + pushI(-3) + word(21, 0x00), 1},
        {"<= u", pushU(1) + pushU(0) + word(21, 0x01), 0},
        {"<= f imm64", pushF(2.0) + word(21, 0x32) + extension(2.0), 1},
        {">= f NaN", pushF(aNaN) + pushF(aNaN) + word(22, 0x02), 0},
        {">= i imm", pushI(-1) + word(22, 0x10, 0, 0xFFFFFFFF), 1},
        {">= u imm", pushU(0xFFFFFFFF) + word(22, 0x11, 0, 0xFFFFFFFF), 1},
        // && and ||: i and u test all bits, the 32-bit immediate as it is;
        // f compares with 0.0; form 3 always consumes its extension word,
        // here one that would underflow if it ran.
        {"&& high bits", pushI(0x100000000) + pushI(1) + word(23, 0x00), 1},
        {"&& zero", pushI(5) + pushI(0) + word(23, 0x00), 0},
        {"&& i imm", pushI(1) + word(23, 0x10, 0, 0), 0},
        {"&& u imm", pushU(1) + word(23, 0x11, 0, 0x80000000), 1},
        {"&& f -0.0", pushF(-0.0) + pushF(1.0) + word(23, 0x02), 0},
        {"&& f NaN", pushF(aNaN) + pushF(1.0) + word(23, 0x02), 1},
        {"&& f imm -0.0", pushF(1.0) + word(23, 0x12, 0, single(-0.0f)), 0},
        {"&& imm64 with L false", pushI(0) + word(23, 0x30) + extension(std::uint64_t{5}), 0},
        {"|| imm64 with L true", pushI(1) + word(24, 0x30) + extension(std::uint64_t{5}), 1},
        {"|| high bits", pushI(0) + pushI(0x100000000) + word(24, 0x00), 1},
        {"|| f zeros", pushF(-0.0) + pushF(0.0) + word(24, 0x02), 0},
        {"|| f imm64 NaN", pushF(0.0) + word(24, 0x32) + extension(aNaN), 1},
        {"|| u imm", pushU(0) + word(24, 0x11, 0, 0), 0},
        // Casts: the word's type is the source, the 16-bit operand the target.
        {"cast i imm -1 to i", word(1, 0x10, 0, 0xFFFFFFFF), allOnes},
        {"cast i imm -1 to u", word(1, 0x10, 1, 0xFFFFFFFF), 0xFFFFFFFF},
        {"cast i imm -1 to f", word(1, 0x10, 2, 0xFFFFFFFF), bits(-1.0)},
        {"cast i -1 to u", pushI(-1) + word(1, 0x00, 1), allOnes},
        {"cast i to f", pushI(int64Min) + word(1, 0x00, 2), bits(-9223372036854775808.0)},
        {"cast i imm64 to f", word(1, 0x30, 2) + extension(bits(std::int64_t{-3})), bits(-3.0)},
        {"cast i imm64 to u", word(1, 0x30, 1) + extension(allOnes), allOnes},
        {"cast u imm to i", word(1, 0x11, 0, 0xFFFFFFFF), 0xFFFFFFFF},
        {"cast u imm to f", word(1, 0x11, 2, 0xFFFFFFFF), bits(4294967295.0)},
        {"cast u to f", pushU(allOnes) + word(1, 0x01, 2), bits(18446744073709551616.0)},
        {"cast u imm64 to f", word(1, 0x31, 2) + extension(std::uint64_t{1} << 63), bits(9223372036854775808.0)},
        {"cast f to i truncates", pushF(-2.9) + word(1, 0x02, 0), bits(std::int64_t{-2})},
        {"cast f -1.5 to u", pushF(-1.5) + word(1, 0x02, 1), allOnes},
        {"cast f 1e19 to u", pushF(1e19) + word(1, 0x02, 1), 0x8000000000000000},
        {"cast f NaN to i", pushF(aNaN) + word(1, 0x02, 0), 0x8000000000000000},
        {"cast f to f", pushF(-0.0) + word(1, 0x02, 2), bits(-0.0)},
        {"cast f imm to i", word(1, 0x12, 0, single(2.75f)), 2},
        {"cast f imm to f", word(1, 0x12, 2, single(0.1f)), bits(static_cast<double>(0.1f))},
        {"cast f imm64 to f", word(1, 0x32, 2) + extension(0.1), bits(0.1)},
        {"cast f imm64 to u", word(1, 0x32, 1) + extension(-1e300), 0x8000000000000000},
        // A constant of a double operation: the constant, then its cast.
        {"i constant cast to f", immediateI(-3) + word(1, 0x00, 2), bits(-3.0)},
        {"i constant cast to f, any 32-bit operand", immediateI(7) + word(1, 0x00, 2, 0xFFFFFFFF), bits(7.0)},
        {"i constant cast to u", immediateI(-1) + word(1, 0x00, 1), allOnes},
        {"u constant cast to f", word(1, 0x11, 1, 0xFFFFFFFF) + word(1, 0x01, 2), bits(4294967295.0)},
        {"cast reached by a jump over the constant", pushI(-8) + word(25, 0x10, 1) + immediateI(9) + word(1, 0x00, 2),
         bits(-8.0)},
        // Registers: mov names its register in byte 4, the load in byte 7.
        {"mov and load", pushI(42) + word(31, 0x00, 0, 5) + word(1, 0x20, 0, inByte7(5)), 42},
        {"register 31 in any type",
         pushF(1.5) + word(31, 0x02, 0, 31) + word(1, 0x22, 0, inByte7(31)) + word(1, 0x21, 0, inByte7(31)), bits(1.5),
         2},
        // nop consumes no word, form 3 included.
        {"nop form 3", pushI(1) + word(0, 0x30) + word(5, 0x10, 0, 2), 3},
        {"nop every type and form", pushI(7) + word(0, 0x12) + word(0, 0x21) + word(0, 0x01) + word(0, 0x32), 7},
    };
    for (const OperationCase& c : cases) {
        const Outcome outcome = run(c.code);
        // The depth catches a result that was pushed above its operands instead of replacing them,
        // which the top alone would not show.
        EXPECT_EQ(outcome.depth, c.depth) << c.name;
        if (c.nan)
            EXPECT_TRUE(std::isnan(std::bit_cast<double>(outcome.top))) << c.name;
        else
            EXPECT_EQ(outcome.top, c.top) << c.name << std::hex << " got 0x" << outcome.top;
    }
}

// The 32-bit operand of a conditional jump has two bits: bit 0 jumps on zero instead of non-zero,
// bit 1 keeps a truth value instead of popping. With 3 and the value 5 there is no jump and 5
// becomes 1, so 42, 1, 99 remain. The bits are tested, so f -0.0 counts as non-zero. The 16-bit
// operand counts words from the one after the jump: 1 skips the constant, 0 goes on.
TEST(Evaluator, ConditionalAndUnconditionalJumps)
{
    // 42 marks the bottom; the constant 99 after the jump is what it skips.
    const struct {
        const char* name;
        Code code;
        // Listed from the bottom up: the size gives the expected depth and the last element the
        // expected top.
        std::vector<std::int64_t> stack;
    } cases[] = {
        {"keep, jump on zero, zero", immediateI(42) + immediateI(0) + word(25, 0x00, 1, 3) + immediateI(99), {42, 0}},
        {"keep, jump on zero, five", immediateI(42) + immediateI(5) + word(25, 0x00, 1, 3) + immediateI(99), {42, 1, 99}},
        {"pop, jump on non-zero, seven", immediateI(42) + immediateI(7) + word(25, 0x00, 1, 0) + immediateI(99), {42}},
        {"pop, jump on non-zero, zero", immediateI(42) + immediateI(0) + word(25, 0x00, 1, 0) + immediateI(99), {42, 99}},
        {"keep, jump on non-zero, f -0.0", immediateI(42) + pushF(-0.0) + word(25, 0x02, 1, 2) + immediateI(99), {42, 1}},
        {"pop, jump on zero, seven", immediateI(42) + immediateI(7) + word(25, 0x00, 1, 1) + immediateI(99), {42, 99}},
        {"unconditional", immediateI(42) + word(25, 0x10, 1) + immediateI(99), {42}},
        {"offset 0 goes on", immediateI(42) + word(25, 0x10, 0) + immediateI(99), {42, 99}},
        {"to the end", immediateI(42) + word(25, 0x11, 2) + immediateI(99) + immediateI(98), {42}},
    };
    // Landing exactly on the end of the code is a normal finish: in the last row offset 2 passes
    // both constants and only 42 is left.
    for (const auto& c : cases) {
        Evaluator evaluator;
        execute(evaluator, c.code);
        ASSERT_EQ(evaluator.topIndex() + 1, static_cast<std::int32_t>(c.stack.size())) << c.name;
        EXPECT_EQ(evaluator.topSlot().asInt64(), c.stack.back()) << c.name;
    }
}

// The switch word is followed by the case values, then by one jump for each value, then by the
// default. A match runs the jump at the same position as its value; without a match the run goes
// on behind the jumps. The selector is popped either way.
TEST(Evaluator, SwitchJumpsToTheMatchingCase)
{
    // switch (selector) { case 1: 10; case 2: 20; default: 0; } as the
    // compiler lays it out, then 77 after the whole switch.
    const auto program = [](Code selector) {
        // Offsets count from the word after each jump. The first entry, 3, passes the second
        // entry, the default's constant and its jump, and lands on 10; the second entry, 4, starts
        // one word later and lands on 20. The jumps after 0 and 10 lead to 77.
        return selector + word(26, 0x00, 2) + extension(std::uint64_t{1}) + extension(std::uint64_t{2}) +
               word(25, 0x10, 3) + word(25, 0x10, 4) + immediateI(0) + word(25, 0x10, 3) + immediateI(10) +
               word(25, 0x10, 1) + immediateI(20) + immediateI(77);
    };
    const struct {
        std::int64_t selector;
        std::int64_t value;
    } cases[] = {{1, 10}, {2, 20}, {3, 0}, {0, 0}, {-1, 0}};
    for (const auto& c : cases) {
        Evaluator evaluator;
        execute(evaluator, program(pushI(c.selector)));
        // The case's value and 77 remain. If case 1 ran on into case 2, there would be three
        // values.
        ASSERT_EQ(evaluator.topIndex(), 1) << c.selector;
        EXPECT_EQ(evaluator.topSlot().asInt64(), 77);
        // The mov takes 77 off the stack and so uncovers the value the case pushed.
        execute(evaluator, word(31, 0x00, 0, 0));
        EXPECT_EQ(evaluator.topSlot().asInt64(), c.value) << c.selector;
    }
}

// With signed comparison the middle value 2^63 would be the lowest of all, and the search for 5
// would go to the upper half, where 5 is not.
TEST(Evaluator, SwitchSearchesCaseValuesAsUnsigned)
{
    // Cases 5, 2^63 and -1 are ascending only as unsigned numbers; each case
    // falls through into the next, so the depth tells which one ran.
    const auto program = [](std::int64_t selector) {
        // The three table entries share offset 4, and as each stands one word after the last, they
        // lead to the consecutive constants 1, 2 and 3. Case 5 therefore leaves 1, 2, 3, case 2^63
        // leaves 2, 3 and case -1 leaves 3. The default pushes 0 and jumps past them all.
        return pushI(selector) + word(26, 0x00, 3) + extension(std::uint64_t{5}) +
               extension(std::uint64_t{1} << 63) + extension(allOnes) + word(25, 0x10, 4) + word(25, 0x10, 4) +
               word(25, 0x10, 4) + immediateI(0) + word(25, 0x10, 3) + immediateI(1) + immediateI(2) + immediateI(3);
    };
    const struct {
        std::int64_t selector;
        std::int32_t depth;
        // Needed beside the depth, since the last case and the default both leave one value: 3 for
        // the case, 0 for the default.
        std::int64_t top;
    } cases[] = {{5, 3, 3}, {int64Min, 2, 3}, {-1, 1, 3}, {6, 1, 0}, {-2, 1, 0}};
    for (const auto& c : cases) {
        const Outcome outcome = run(program(c.selector));
        EXPECT_EQ(outcome.depth, c.depth) << c.selector;
        EXPECT_EQ(static_cast<std::int64_t>(outcome.top), c.top) << c.selector;
    }
}

TEST(Evaluator, SwitchOverValuesOutOfOrderTakesWhatTheSearchByHalvesFinds)
{
    // Stored cases 5, 1, 9: halving from the middle finds 9 only. Each case
    // falls through into the next, so the depth tells which one ran.
    const auto program = [](std::int64_t selector) {
        return pushI(selector) + word(26, 0x00, 3) + extension(std::uint64_t{5}) + extension(std::uint64_t{1}) +
               extension(std::uint64_t{9}) + word(25, 0x10, 4) + word(25, 0x10, 4) + word(25, 0x10, 4) + immediateI(0) +
               word(25, 0x10, 3) + immediateI(1) + immediateI(2) + immediateI(3);
    };
    // The results fit a search for the first value not below the selector, with equality tested
    // only at the end. For 9 the middle value 1 is below, so the search goes up and ends on 9. For
    // 5 it also goes up and ends on 9, no match. For 1 the middle is not below, so it goes down
    // and ends on 5, no match, although 1 is in the table.
    const struct {
        std::int64_t selector;
        std::int32_t depth;
        std::int64_t top;
    } cases[] = {{9, 1, 3}, {5, 1, 0}, {1, 1, 0}, {0, 1, 0}};
    for (const auto& c : cases) {
        const Outcome outcome = run(program(c.selector));
        EXPECT_EQ(outcome.depth, c.depth) << c.selector;
        EXPECT_EQ(static_cast<std::int64_t>(outcome.top), c.top) << c.selector;
    }
}

TEST(Evaluator, SwitchWithoutCasesPopsTheSelector)
{
    // With a count of 0 the next word is already the default: 7 is popped and 9 lands on 42.
    const Outcome outcome = run(immediateI(42) + immediateI(7) + word(26, 0x00, 0) + immediateI(9));
    EXPECT_EQ(outcome.depth, 2);
    EXPECT_EQ(outcome.top, 9u);
    // A switch may also be the last word; the run then ends behind it with 42 alone.
    EXPECT_EQ(run(immediateI(42) + immediateI(7) + word(26, 0x00, 0)).depth, 1);
}

// The low half of the 32-bit operand is the function's id: 0xABCD0000 names 0, log10, which gives
// 2 for 100, and 2 is sqrt, which gives 2.5 for 6.25. The arguments are read as doubles whatever
// type the word has. The first one pushed is the first argument: 2 and 10 give pow 2^10 = 1024,
// not 10^2 = 100.
TEST(Evaluator, CallReplacesItsArgumentsByTheResult)
{
    const struct {
        const char* name;
        Code code;
        std::int32_t depth;
        double top;
    } cases[] = {
        {"min", pushF(4.0) + pushF(2.5) + word(30, 0x00, 0, 3), 1, 2.5},
        {"max keeps what lies below", pushF(9.0) + pushF(4.0) + pushF(2.5) + word(30, 0x02, 0, 4), 2, 4.0},
        {"form 2", pushF(6.25) + word(30, 0x12, 0, 2), 1, 2.5},
        {"low 16 bits of the id", pushF(100.0) + word(30, 0x10, 0, 0xABCD0000), 1, 2.0},
        {"pow", pushF(2.0) + pushF(10.0) + word(30, 0x01, 0, 1), 1, 1024.0},
    };
    for (const auto& c : cases) {
        Evaluator evaluator;
        execute(evaluator, c.code);
        EXPECT_EQ(evaluator.topIndex() + 1, c.depth) << c.name;
        EXPECT_EQ(evaluator.topSlot().asDouble(), c.top) << c.name;
    }
}

TEST(Evaluator, CallFailures)
{
    Evaluator evaluator;
    // The function is looked up before the arguments are counted: the stack is empty here, yet the
    // message is about the function.
    EXPECT_EQ(Testing::thrown<Lang::NullPointerException>([&] { execute(evaluator, word(30, 0x00, 0, 12)); }),
              Testing::Thrown("Function invalid not found", "Db::Vm::Evaluator::iCall"));
    EXPECT_EQ(Testing::thrown<Lang::Exception>([&] { execute(evaluator, pushF(1.0) + word(30, 0x00, 0, 3)); }),
              Testing::Thrown("Not enough arguments to min", "Db::Vm::Evaluator::iCall"));
    // The arguments are counted before one is taken, so a refused call leaves the stack as it was.
    EXPECT_EQ(evaluator.topIndex(), 0) << "the argument stays";
    // A second evaluator is needed, since the 1.0 still on the first would serve as the argument
    // of sqrt.
    Evaluator empty;
    EXPECT_EQ(Testing::thrown<Lang::Exception>([&] { execute(empty, word(30, 0x10, 0, 2)); }),
              Testing::Thrown("Not enough arguments to sqrt", "Db::Vm::Evaluator::iCall"));
}

// Rows that share a message differ in the function, so a word sent to the handler of another type
// or form shows up. A zero divisor is an error for i and u only; f gives an infinity or a NaN.
// Cast targets are 0 to 2, and the whole 16-bit operand counts: 0x100 is refused although its low
// byte alone would mean a cast to i.
TEST(Evaluator, FailingOperationsNameTheirHandler)
{
    const struct {
        Code code;
        const char* message;
        const char* function;
    } cases[] = {
        {pushI(1) + pushI(0) + word(8, 0x00), "Divide by zero", "Db::Vm::Evaluator::iDiv"},
        {pushI(1) + word(8, 0x10, 0, 0), "Divide by zero", "Db::Vm::Evaluator::iDivImm"},
        {pushI(1) + word(8, 0x30) + extension(std::uint64_t{0}), "Divide by zero", "Db::Vm::Evaluator::iDivImm64"},
        {pushU(1) + pushU(0) + word(8, 0x01), "Divide by zero", "Db::Vm::Evaluator::uDiv"},
        {pushU(1) + word(8, 0x11, 0, 0), "Divide by zero", "Db::Vm::Evaluator::uDivImm"},
        {pushU(1) + word(8, 0x31) + extension(std::uint64_t{0}), "Divide by zero", "Db::Vm::Evaluator::uDivImm64"},
        {pushI(1) + pushI(0) + word(9, 0x00), "Divide by zero", "Db::Vm::Evaluator::iMod"},
        {pushI(1) + word(9, 0x10, 0, 0), "Divide by zero", "Db::Vm::Evaluator::iModImm"},
        {pushI(1) + word(9, 0x30) + extension(std::uint64_t{0}), "Divide by zero", "Db::Vm::Evaluator::iModImm64"},
        {pushU(1) + pushU(0) + word(9, 0x01), "Divide by zero", "Db::Vm::Evaluator::uMod"},
        {pushU(1) + word(9, 0x11, 0, 0), "Divide by zero", "Db::Vm::Evaluator::uModImm"},
        {pushU(1) + word(9, 0x31) + extension(std::uint64_t{0}), "Divide by zero", "Db::Vm::Evaluator::uModImm64"},
        {pushI(1) + word(1, 0x00, 3), "Bad Type Cast Instruction", "Db::Vm::Evaluator::iCast"},
        {word(1, 0x10, 3), "Bad Type Cast Instruction", "Db::Vm::Evaluator::iCastImm"},
        {word(1, 0x30, 0xFFFF) + extension(std::uint64_t{0}), "Bad Type Cast Instruction",
         "Db::Vm::Evaluator::iCastImm64"},
        {pushU(1) + word(1, 0x01, 3), "Bad Type Cast Instruction", "Db::Vm::Evaluator::uCast"},
        {word(1, 0x11, 3), "Bad Type Cast Instruction", "Db::Vm::Evaluator::uCastImm"},
        {word(1, 0x31, 3) + extension(std::uint64_t{0}), "Bad Type Cast Instruction", "Db::Vm::Evaluator::uCastImm64"},
        {pushF(1) + word(1, 0x02, 3), "Bad Type Cast Instruction", "Db::Vm::Evaluator::fCast"},
        {word(1, 0x12, 0x100), "Bad Type Cast Instruction", "Db::Vm::Evaluator::fCastImm"},
        {word(1, 0x32, 3) + extension(std::uint64_t{0}), "Bad Type Cast Instruction", "Db::Vm::Evaluator::fCastImm64"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Testing::thrown<Lang::Exception>([&] { run(c.code); }), Testing::Thrown(c.message, c.function))
            << c.function;

    // The stack-form divisor is gone when the division throws.
    Evaluator evaluator;
    EXPECT_ANY_THROW(execute(evaluator, pushI(1) + pushI(0) + word(8, 0x00)));
    // Index 0 is the dividend 1, still on the stack for whoever goes on with this evaluator.
    EXPECT_EQ(evaluator.topIndex(), 0);
}

// Jumps may lead forward as far as the end itself: with one word left, offset 1 would finish and 2
// is refused. Offsets such as 0xFFFF, -1 as a signed number, are refused too, so code cannot loop
// and each run ends. A switch with two cases needs four words after it, two values and two jumps;
// the row gives three. Registers end at 31, and a word of form 3 must have another word behind it.
TEST(Evaluator, MalformedCodeIsRefused)
{
    // The stack holds 64 values, so the last of these pushes is the one that overflows.
    Code sixtyFive;
    for (int i = 0; i < 65; ++i)
        sixtyFive = sixtyFive + immediateI(i);
    const char* const invalid = "Db::Vm::Evaluator::invalid";
    const struct {
        const char* name;
        Code code;
        const char* message;
        const char* function;
    } cases[] = {
        {"opcode 32", word(32, 0x00), "Invalid Instruction", invalid},
        {"operand type 3", word(5, 0x03), "Invalid Instruction", invalid},
        {"operand type 15", pushI(1) + word(0, 0x0F), "Invalid Instruction", invalid},
        {"byte 1 bit 6", pushI(1) + word(0, 0x40), "Invalid Instruction", invalid},
        {"byte 1 bit 7", pushI(1) + word(0, 0x80), "Invalid Instruction", invalid},
        {"f remainder", pushF(1) + pushF(1) + word(9, 0x02), "Invalid Instruction", invalid},
        {"f shift", pushF(1) + pushF(1) + word(11, 0x02), "Invalid Instruction", invalid},
        {"++ immediate", word(3, 0x10, 0, 1), "Invalid Instruction", invalid},
        {"register form of +", pushI(1) + word(5, 0x20), "Invalid Instruction", invalid},
        {"u switch", pushU(1) + word(26, 0x01, 0), "Invalid Instruction", invalid},
        {"get field in form 2", word(27, 0x10, 0, 1), "Invalid Instruction", invalid},
        {"get attribute in form 3", word(28, 0x30, 0, 0), "Invalid Instruction", invalid},
        {"get global in form 2", word(29, 0x10, 0, 1), "Invalid Instruction", invalid},
        {"call form 3", pushF(1) + word(30, 0x32, 0, 2) + extension(std::uint64_t{0}), "Invalid Instruction",
         invalid},
        {"imm64 without its extension", word(1, 0x30, 0), "Invalid Instruction", invalid},
        {"binary imm64 without its extension", pushI(1) + word(5, 0x30), "Invalid Instruction", invalid},
        {"jump past the end", word(25, 0x10, 2) + immediateI(1), "Invalid Instruction", invalid},
        {"conditional jump past the end", immediateI(1) + word(25, 0x00, 1, 0), "Invalid Instruction", invalid},
        {"jump backwards", immediateI(1) + word(25, 0x10, 0xFFFF), "Invalid Instruction", invalid},
        {"conditional jump backwards", immediateI(1) + word(25, 0x00, 0xFFFE, 0), "Invalid Instruction", invalid},
        {"switch tables past the end", immediateI(1) + word(26, 0x00, 2) + extension(std::uint64_t{1}) +
                                           extension(std::uint64_t{2}) + word(25, 0x10, 0),
         "Invalid Instruction", invalid},
        {"switch case past the end",
         immediateI(1) + word(26, 0x00, 1) + extension(std::uint64_t{1}) + word(25, 0x10, 1), "Invalid Instruction",
         invalid},
        {"switch case backwards",
         immediateI(1) + word(26, 0x00, 1) + extension(std::uint64_t{1}) + word(25, 0x10, 0xFFFD), "Invalid Instruction",
         invalid},
        {"mov register 32", immediateI(1) + word(31, 0x00, 0, 32), "Invalid Instruction", invalid},
        {"load register 255", word(1, 0x20, 0, inByte7(255)), "Invalid Instruction", invalid},
        {"65th push", sixtyFive, "Stack overflow", "Db::Vm::Evaluator::push"},
        {"binary on one value", immediateI(1) + word(5, 0x00), "Stack underflow", "Db::Vm::Evaluator::pop"},
        {"binary imm on none", word(5, 0x10, 0, 1), "Stack underflow", "Db::Vm::Evaluator::pop"},
        {"unary on none", word(2, 0x00), "Stack underflow", "Db::Vm::Evaluator::pop"},
        {"cast on none", word(1, 0x00, 1), "Stack underflow", "Db::Vm::Evaluator::pop"},
        {"mov of none", word(31, 0x00, 0, 0), "Stack underflow", "Db::Vm::Evaluator::pop"},
        {"jump on none", word(25, 0x00, 0, 0), "Stack underflow", "Db::Vm::Evaluator::pop"},
        {"switch on none", word(26, 0x00, 0), "Stack underflow", "Db::Vm::Evaluator::pop"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Testing::thrown<Lang::Exception>([&] { run(c.code); }), Testing::Thrown(c.message, c.function))
            << c.name;
}

TEST(Evaluator, CellsWithBehaviour)
{
    // The cells that run, by opcode: the types and forms that have a
    // behaviour.
    struct Row {
        int types; // 2 for i and u, 3 for i, u and f, 1 for i only
        // The numbers index formBits below: 0 is the stack form, 1 the register, 2 the 32-bit
        // immediate and 3 the extension word.
        std::vector<int> forms;
    };
    // The shapes that recur: binary is all without the register form, integer is binary without f,
    // and stack takes its operands from the stack only.
    const Row all{3, {0, 1, 2, 3}}, binary{3, {0, 2, 3}}, integer{2, {0, 2, 3}}, stack{3, {0}};
    // The position in the list is the opcode, so the order must be kept. Three opcodes have shapes
    // of their own: 25 and 30 run in forms 0 and 2, and 26 runs in form 0 for i only.
    const Row rows[32] = {all,     all,     binary,  stack,   stack,   binary,  binary,       binary,
                          binary,  integer, integer, integer, integer, integer, integer,      integer,
                          binary,  binary,  binary,  binary,  binary,  binary,  binary,       binary,
                          binary,  {3, {0, 2}}, {1, {0}}, stack, stack, stack,   {3, {0, 2}},  stack};
    // Form 1 sets bit 5 of the byte and form 2 sets bit 4, so a plain shift of the form number
    // would mix the two up.
    const std::uint8_t formBits[4] = {0x00, 0x20, 0x10, 0x30};
    for (std::uint8_t opcode = 0; opcode < 32; ++opcode) {
        for (std::uint8_t type = 0; type < 3; ++type) {
            for (std::uint8_t form = 0; form < 4; ++form) {
                const Row& row = rows[opcode];
                // Types are numbered i, u, f from 0, so the count in the row works as a limit: 2
                // admits i and u and leaves out f.
                const bool expected = type < row.types &&
                                      std::find(row.forms.begin(), row.forms.end(), form) != row.forms.end();
                // Operands that make every behaviour succeed: values that
                // divide, target i, offset 0, register 0, log10.
                const Code code = pushF(1.0) + pushF(1.0) + pushF(1.0) +
                                  word(opcode, static_cast<std::uint8_t>(formBits[form] | type)) +
                                  extension(std::uint64_t{0});
                // Only the message decides. Opcodes 27 to 29 meet a null pointer here for lack of
                // a frame, and a zero immediate divisor throws "Divide by zero", yet both count as
                // behaviour. For forms that take no extension, the last word runs as opcode 0 and
                // does nothing.
                const auto outcome = Testing::thrown<Lang::Exception>([&] { run(code); });
                EXPECT_EQ(outcome.first != "Invalid Instruction", expected)
                    << "opcode " << int(opcode) << " type " << int(type) << " form " << int(form) << ": "
                    << outcome.first;
            }
        }
    }
}

TEST(Evaluator, RandomWordsReturnOrThrowTheSystemsException)
{
    // The fixed seed lets a failing sequence be produced again.
    std::mt19937 random(20240611);
    const auto below = [&random](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
    const std::uint8_t formBits[4] = {0x00, 0x20, 0x10, 0x30};
    for (int runIndex = 0; runIndex < 20000; ++runIndex) {
        Code code(1 + below(24));
        for (Db::Vm::Word& w : code) {
            // About one word in 32 is 64 random bits, with no regard to opcode, type or form.
            if (below(32) == 0) {
                w = Db::Vm::Word::ofBits((std::uint64_t{random()} << 32) | random());
                continue;
            }
            // Mostly words near the valid ones, so that runs go deep.
            const std::uint32_t pick = below(20);
            // Of the twenty picks ten give the stack form, five the 32-bit immediate, four the
            // extension word and one the register form.
            const std::uint8_t form = pick < 10 ? 0 : pick < 15 ? 2 : pick < 19 ? 3 : 1;
            auto opcode = static_cast<std::uint8_t>(below(32) == 0 ? below(256) : below(32));
            // These opcodes need a frame, which this evaluator lacks, so they would end the run
            // early. Three out of four are replaced by an addition.
            if (opcode >= 27 && opcode <= 29 && below(4) != 0)
                opcode = 5;
            const auto type = static_cast<std::uint8_t>(below(32) == 0 ? below(16) : below(3));
            // Mostly 0 to 3: short forward jumps, and cast targets that are valid except for 3.
            const auto operand16 = static_cast<std::uint16_t>(below(8) == 0 ? random() : below(4));
            // 0 to 32 takes in the registers a mov can name and the first number past them.
            const std::uint32_t operand32 = below(4) == 0 ? random() : below(33);
            w = Db::Vm::Word::instruction(opcode, static_cast<std::uint8_t>(formBits[form] | type), operand16,
                                          operand32);
        }
        // A few values first, so that operations have operands.
        const Code values = pushI(3) + pushF(2.0) + immediateI(-1);
        // Made outside the try so that its stack can still be examined after an exception. Only
        // Lang::Exception is an accepted failure; one of another type would leave the test body
        // and fail the test.
        Evaluator evaluator;
        try {
            execute(evaluator, values + code);
        } catch (const Lang::Exception&) {
        }
        // However a run ended, the index must lie between -1 for an empty stack and stackSize - 1
        // for a full one.
        ASSERT_GE(evaluator.topIndex(), -1);
        ASSERT_LT(evaluator.topIndex(), Evaluator::stackSize);
    }
}
