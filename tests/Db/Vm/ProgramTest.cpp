// Byte code checked once and run without checks per word: the check refuses
// what the per-word checks refuse, with their messages, and words it accepts
// run as they run word by word.

#include "Db/Vm/Code.h"
#include "Db/Vm/Evaluator.h"
#include "Db/Vm/Program.h"
#include "Lang/Exception.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using Testing::Code;
using Testing::extension;
using Testing::operator+;
using Testing::pushF;
using Testing::pushI;
using Testing::pushU;
using Testing::single;
using Testing::word;

namespace {

// Takes a single word, with the value in the 32-bit operand. That matters wherever a jump skips
// it, since offsets count words.
Code constI(std::int32_t value) { return word(1, 0x10, 0, static_cast<std::uint32_t>(value)); }

Code repeated(const Code& code, int times)
{
    Code result;
    for (int i = 0; i < times; ++i)
        result = result + code;
    return result;
}

// How a run ended: the message and the function that threw it, or the top
// index and the top value's bits.
std::string outcome(const Code& words, bool checkedOnce)
{
    // Each run gets a new evaluator, so no stack or register contents carry over between the two
    // ways of running.
    Db::Vm::Evaluator evaluator;
    try {
        if (checkedOnce)
            evaluator.run(Db::Vm::Program(words));
        else
            evaluator.execute(words.data(), words.data() + words.size());
    } catch (const Lang::Exception& e) {
        // The function name is what follows the last " : " of the location. The rest is dropped,
        // so results can be compared with the expected function.
        const std::string location = e.location();
        return std::string(e.what()) + " @ " + location.substr(location.rfind(" : ") + 3);
    }
    // An empty stack has no top slot to read.
    if (evaluator.topIndex() < 0)
        return "empty";
    // The value goes in as an integer, so a NaN equals itself and the two zeros differ when the
    // texts are compared.
    return std::to_string(evaluator.topIndex()) + ": " + std::to_string(evaluator.topSlot().asUint64());
}

TEST(ProgramTest, RefusesWhatThePerWordChecksRefuseBeforeAnyWordRuns)
{
    struct Case {
        const char* name;
        Code words;
        Testing::Thrown expected;
        bool perWord; // the words run word by word throw the same
    };
    const Testing::Thrown invalid{"Invalid Instruction", "Db::Vm::Evaluator::invalid"};
    const Testing::Thrown underflow{"Stack underflow", "Db::Vm::Evaluator::pop"};
    const Testing::Thrown overflow{"Stack overflow", "Db::Vm::Evaluator::push"};
    // An offset is counted from the word after the jump, and landing exactly on the end is
    // allowed. The lone jump with offset 1 therefore aims one word too far, and 0xFFFF is -1,
    // which aims at the jump itself. Register numbers end at 31: a load has its number in the top
    // byte of the 32-bit operand, a mov has it there directly. The stack holds 64 values, so the
    // 65th push overflows.
    const Case cases[] = {
        {"a word without behaviour", constI(1) + word(9, 0x02), invalid, true},
        {"an opcode above 31", word(32, 0x00), invalid, true},
        {"byte 1 bit 7", word(0, 0x80), invalid, true},
        {"a 64-bit immediate without its extension", word(1, 0x30), invalid, true},
        {"a jump past the end", word(25, 0x10, 1), invalid, true},
        {"a jump backwards", constI(1) + word(25, 0x10, 0xFFFF), invalid, true},
        {"a switch whose table runs past the end", constI(0) + word(26, 0x00, 2) + extension(std::uint64_t{0}),
         invalid, true},
        {"a register load above 31", word(1, 0x20, 0, 32u << 24), invalid, true},
        {"a mov into register 32", constI(1) + word(31, 0x00, 0, 32), invalid, true},
        {"a cast of an immediate to type 3", word(1, 0x10, 3, 5),
         {"Bad Type Cast Instruction", "Db::Vm::Evaluator::iCastImm"}, true},
        {"a cast of a double to type 7", pushF(1.0) + word(1, 0x02, 7),
         {"Bad Type Cast Instruction", "Db::Vm::Evaluator::fCast"}, true},
        {"an unknown function", pushF(1.0) + word(30, 0x12, 0, 99),
         {"Function invalid not found", "Db::Vm::Evaluator::iCall"}, true},
        {"too few arguments", pushF(1.0) + word(30, 0x12, 0, 1), {"Not enough arguments to pow", "Db::Vm::Evaluator::iCall"},
         true},
        {"a pop of an empty stack", word(5, 0x02), underflow, true},
        {"a switch on an empty stack", word(26, 0x00, 0), underflow, true},
        // Word by word the missing frame is refused first.
        {"an index popped from an empty stack", word(27, 0x00, 2, 5), underflow, false},
        {"a push onto 64 values", repeated(constI(1), 65), overflow, true},
        {"the first refused word counts", word(5, 0x00) + word(32, 0x00), underflow, true},
        // Every path counts, also one the data do not take.
        {"a jump not taken, outside the words", constI(1) + word(25, 0x00, 5, 1) + constI(2), invalid, false},
        {"a case not chosen, jumping outside", constI(5) + word(26, 0x00, 1) + extension(std::uint64_t{1}) +
                                                   word(25, 0x10, 9),
         invalid, false},
        {"a branch not taken that underflows", constI(1) + word(25, 0x00, 1, 0) + word(5, 0x00) + constI(2),
         underflow, false},
    };
    for (const Case& c : cases) {
        // Building a Program from bad words doesn't throw. The reason is kept, and refuse() or a
        // run throws it later.
        const Db::Vm::Program program(c.words);
        EXPECT_FALSE(program.accepted()) << c.name;
        EXPECT_EQ(Testing::thrown<Lang::Exception>([&] { program.refuse(); }), c.expected) << c.name;
        // Running the refused program must throw the same error as refuse(), so a caller that
        // doesn't ask accepted() gets the same message.
        EXPECT_EQ(Testing::thrown<Lang::Exception>([&] {
                      Db::Vm::Evaluator evaluator;
                      evaluator.run(program);
                  }),
                  c.expected)
            << c.name;
        // Written in the form that outcome() gives for an exception.
        const std::string expected = c.expected.first + " @ " + c.expected.second;
        // For the other cases the run must end differently, with another error or with none. This
        // keeps the flag honest: a case whose run does throw the same can't be marked false.
        if (c.perWord)
            EXPECT_EQ(outcome(c.words, false), expected) << c.name;
        else
            EXPECT_NE(outcome(c.words, false), expected) << c.name;
    }
}

// Words no path reaches are not checked: the words after an unconditional
// jump over them, and a switch's case values and jump words.
TEST(ProgramTest, WordsNoPathReachesAreNotChecked)
{
    // In the first case the jump skips an unknown opcode and an addition that would underflow, and
    // lands exactly on the end. In the second the value 2 matches no case, so the run goes on
    // behind the table, at constI(10). The word with opcode 40 stands in the place of the case's
    // jump: its offset counts as a path, but its opcode isn't looked at.
    const Code cases[] = {
        constI(4) + word(25, 0x10, 2) + word(32, 0x00) + word(5, 0x00),
        constI(2) + word(26, 0x00, 1) + extension(std::uint64_t{0xFFFFFFFFFFFFFFFF}) + word(40, 0x10, 1) +
            constI(10) + constI(20),
    };
    for (const Code& words : cases) {
        EXPECT_TRUE(Db::Vm::Program(words).accepted());
        EXPECT_EQ(outcome(words, true), outcome(words, false));
    }
    // Two equal outcomes could both be wrong, so the results are also given outright.
    EXPECT_EQ(outcome(cases[0], true), "0: 4");
    // The top index is 1 after two pushes, which shows that the switch has popped its value.
    EXPECT_EQ(outcome(cases[1], true), "1: 20");
}

TEST(ProgramTest, EveryDecodedFormRunsAsWordByWord)
{
    struct Case {
        std::string name;
        Code words;
    };
    // A switch is followed by its case values, then one jump word per case, then the default. Jump
    // words count from their own place. In "a switch choosing a case" the value 2 picks the second
    // jump, word 5, whose offset 4 leads to 6 + 4 = 10, constI(20). Acceptance doesn't promise a
    // good end: a field access without a frame is accepted, as the frame isn't part of the words,
    // and so is a load of register 4, which no word has stored. Both ways must then end alike.
    std::vector<Case> cases = {
        {"no words", {}},
        {"the tag alone", word(0, 0x02)},
        {"i constant to i, u and f", constI(-5) + word(1, 0x10, 1, 0xFFFFFFFB) + word(1, 0x10, 2, 0xFFFFFFFB)},
        {"u constant", word(1, 0x11, 1, 0xFFFFFFFF) + word(1, 0x11, 2, 0xFFFFFFFF)},
        {"f constant to f and i", word(1, 0x12, 2, single(-2.75f)) + word(1, 0x12, 0, single(-2.75f))},
        {"64-bit constants", pushI(-7) + pushU(0xFFFFFFFFFFFFFFFF) + pushF(0.1) + word(1, 0x32, 0) + extension(-1e300) +
                                 word(1, 0x30, 2) + extension(std::uint64_t{3}) + word(1, 0x31, 2) +
                                 extension(std::uint64_t{0xFFFFFFFFFFFFFFFF})},
        {"a constant and its cast to f", constI(3) + word(1, 0x00, 2)},
        {"a jump onto the cast of a constant", pushI(5) + word(25, 0x10, 1) + constI(3) + word(1, 0x00, 2)},
        {"stack casts", pushI(-3) + word(1, 0x00, 2) + pushU(0xFFFFFFFFFFFFFFFF) + word(1, 0x01, 2) + pushF(-2.5) +
                            word(1, 0x02, 0) + pushF(1e300) + word(1, 0x02, 1) + pushI(4) + word(1, 0x00, 1)},
        {"negations", pushI(5) + word(2, 0x00) + pushF(0.0) + word(2, 0x02) + word(2, 0x10, 0, 7) +
                          word(2, 0x11, 0, 0xFFFFFFFF) + word(2, 0x12, 0, single(1.5f)) + word(2, 0x30) +
                          extension(std::uint64_t{9}) + word(2, 0x32) + extension(2.0)},
        {"complements and nots", word(10, 0x10, 0, 0xFFFFFFFF) + word(10, 0x30) + extension(std::uint64_t{5}) +
                                     pushI(0) + word(16, 0x00) + pushF(-0.0) + word(16, 0x02) + word(16, 0x11, 0, 0) +
                                     word(16, 0x31) + extension(std::uint64_t{0})},
        {"registers", pushI(11) + word(31, 0x00, 0, 3) + word(1, 0x20, 0, 3u << 24) + word(1, 0x20, 0, 4u << 24) +
                          word(5, 0x00)},
        {"a register stored on the path taken", constI(0) + word(25, 0x00, 2, 0) + constI(8) + word(31, 0x00, 0, 1) +
                                                    word(1, 0x20, 0, 1u << 24)},
        {"a register stored on the path not taken", constI(1) + word(25, 0x00, 2, 0) + constI(8) +
                                                        word(31, 0x00, 0, 1) + word(1, 0x20, 0, 1u << 24)},
        {"calls", pushF(2.0) + word(30, 0x12, 0, 2) + pushF(3.0) + word(30, 0x12, 0, 1) + pushF(-1.0) +
                      word(30, 0x12, 0, 3) + pushF(0.5) + word(30, 0x12, 0, 4) + word(30, 0x02, 0, 6)},
        {"min and max with a NaN", pushF(std::bit_cast<double>(std::uint64_t{0x7FF8000000000001})) + pushF(1.0) +
                                       word(30, 0x12, 0, 3) + pushF(1.0) +
                                       pushF(std::bit_cast<double>(std::uint64_t{0x7FF8000000000002})) +
                                       word(30, 0x12, 0, 4) + word(5, 0x02)},
        {"integer division by zero", constI(1) + constI(0) + word(8, 0x00)},
        {"the handlers' own operations", pushI(-9) + word(8, 0x10, 0, 2) + pushI(7) + word(9, 0x01) + word(11, 0x10, 0, 65) +
                                             word(3, 0x00) + word(4, 0x02) + pushF(0.0) + word(23, 0x02)},
        {"a switch choosing a case", constI(2) + word(26, 0x00, 2) + extension(std::uint64_t{1}) +
                                         extension(std::uint64_t{2}) + word(25, 0x10, 3) + word(25, 0x10, 4) +
                                         constI(0) + word(25, 0x10, 3) + constI(10) + word(25, 0x10, 1) + constI(20)},
        {"a switch falling to its default", constI(7) + word(26, 0x00, 1) + extension(std::uint64_t{1}) +
                                                word(25, 0x10, 2) + constI(0) + word(25, 0x10, 1) + constI(10)},
        {"field access without a frame", word(27, 0x02, 0, 1)},
        {"attribute access without a frame", word(28, 0x00, 0, 0)},
    };
    // Each binary operation of every type in the stack form and with a 32-bit
    // and a 64-bit immediate, over values that tell signed, unsigned and
    // double comparisons apart.
    for (std::uint8_t opcode = 5; opcode <= 24; ++opcode) {
        // ~ and ! take one operand, so the two-operand forms below don't fit them.
        if (opcode == 10 || opcode == 16)
            continue;
        for (std::uint8_t type = 0; type < 3; ++type) {
            // Some pairs have no behaviour, such as opcode 9, the remainder, on doubles. The check
            // would refuse them.
            if (!Db::Vm::Evaluator::hasBehaviour(Db::Vm::Word::instruction(opcode, type)))
                continue;
            // The bits of -2 are less than 3 as a signed number but far greater as an unsigned
            // one. For doubles, -0.0 equals the immediate 0.0 although the bits differ, so a
            // comparison by bits would show.
            const std::uint64_t left = type == 2 ? std::bit_cast<std::uint64_t>(-0.0) : 0xFFFFFFFFFFFFFFFE;
            const std::uint32_t right = type == 2 ? single(0.0f) : 3;
            const std::uint64_t right64 = type == 2 ? std::bit_cast<std::uint64_t>(2.5) : 3;
            // Form 0x30 takes its 64 bits from the following word, which extension() supplies.
            const Code l = word(1, static_cast<std::uint8_t>(0x30 | type), type) + extension(left);
            const Code r = word(1, static_cast<std::uint8_t>(0x30 | type), type) + extension(right64);
            const std::string name = "opcode " + std::to_string(opcode) + " type " + std::to_string(type);
            cases.push_back({name, l + r + word(opcode, type)});
            // The immediate has 32 bits, so for doubles it is given as a single.
            cases.push_back({name + " immediate", l + word(opcode, static_cast<std::uint8_t>(0x10 | type), 0, right)});
            cases.push_back(
                {name + " 64-bit immediate", l + word(opcode, static_cast<std::uint8_t>(0x30 | type)) + extension(right64)});
        }
    }
    // The four conditional jumps and the unconditional one over a true and a
    // false condition; -0.0 is true by its bits.
    for (const std::uint32_t flags : {0u, 1u, 2u, 3u})
        for (const Code& condition : {constI(0), constI(-1), pushF(-0.0)})
            cases.push_back({"jump flags " + std::to_string(flags),
                             constI(100) + condition + word(25, 0x00, 1, flags) + constI(1) + constI(2)});
    // Offset 1 skips constI(2), so the run leaves 1 and 3.
    cases.push_back({"unconditional jump", constI(1) + word(25, 0x10, 1) + constI(2) + constI(3)});

    for (const Case& c : cases) {
        // Without this a refused case would fail below with a less telling difference of outcomes.
        ASSERT_TRUE(Db::Vm::Program(c.words).accepted()) << c.name;
        // The outcomes contain the message and function of an exception, so a run that fails has
        // to fail in the same place both ways.
        EXPECT_EQ(outcome(c.words, true), outcome(c.words, false)) << c.name;
    }
}

// Random words, most of them well formed: whatever the check accepts ends
// as it ends word by word.
TEST(ProgramTest, RandomWordsTheCheckAcceptsRunAsWordByWord)
{
    // The seed makes runs repeatable with one standard library. The distributions may draw
    // differently in another, so the test doesn't count on particular programs.
    std::mt19937 random(85);
    // The last two are malformed, one with type 3 and one with a bit above the form bits. They
    // keep refused words in the mix.
    const std::uint8_t controls[] = {0x00, 0x01, 0x02, 0x10, 0x11, 0x12, 0x20, 0x22, 0x30, 0x31, 0x32, 0x03, 0x40};
    // Opcode 32 is the first one outside the table. Small operands of 0 to 4 make it likely that
    // jumps, registers and function numbers are in range.
    std::uniform_int_distribution<int> opcode(0, 32), control(0, static_cast<int>(std::size(controls)) - 1), small(0, 4), length(1, 14);
    int accepted = 0;
    for (int program = 0; program < 20000; ++program) {
        Code words;
        for (int n = length(random); n > 0; --n) {
            // About one operand in five gets 32 random bits, the others a value from 0 to 4.
            const std::uint32_t operand32 = small(random) == 0 ? static_cast<std::uint32_t>(random()) : small(random);
            // The operand is also copied into the top byte, where a load looks for its register: 3
            // becomes 0x03000003, which names register 3 for a load. Without it most loads would
            // use register 0.
            words = words + word(static_cast<std::uint8_t>(opcode(random)), controls[control(random)],
                                 static_cast<std::uint16_t>(small(random)), operand32 | (operand32 << 24));
        }
        // Runs before the check is asked, so refused programs go through the word-by-word checks
        // too and must come to an end there.
        const std::string byWord = outcome(words, false);
        if (!Db::Vm::Program(words).accepted())
            continue;
        ++accepted;
        ASSERT_EQ(outcome(words, true), byWord) << program;
    }
    // If the check refused everything, the loop would compare nothing and still pass. The bound
    // catches that.
    EXPECT_GT(accepted, 100);
}

} // namespace
