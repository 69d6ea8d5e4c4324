// Byte code checked once and run with checks only where some path fails:
// the check refuses words that fail whatever the data, with the exception
// their run word by word throws, and every other run of the words ends as it
// ends word by word.

#include "Db/Vm/Code/Code.h"
#include "Db/Vm/Run/Evaluator.h"
#include "Db/Vm/Run/Program.h"
#include "Db/Vm/Run/RunOutcome.h"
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
using Testing::immediateI;
using Testing::operator+;
using Testing::pushF;
using Testing::pushI;
using Testing::pushU;
using Testing::repeated;
using Testing::single;
using Testing::word;

namespace {



// The words run checked once or word by word.
std::string outcome(const Code& words, bool checkedOnce)
{
    return Testing::runOutcome(Rc::Pointer<Db::ContextFrame>(), words, checkedOnce);
}

std::string outcome(const Db::Vm::Program& program)
{
    return Testing::runOutcomeOf(Rc::Pointer<Db::ContextFrame>(),
                                 [&](Db::Vm::Evaluator& evaluator) { evaluator.run(program); });
}

TEST(ProgramTest, RefusesWordsThatFailWhateverTheDataBeforeAnyWordRuns)
{
    struct Case {
        const char* name;
        Code words;
        Testing::Thrown expected;
    };
    const Testing::Thrown invalid{"Invalid Instruction", "Db::Vm::Evaluator::invalid"};
    const Testing::Thrown underflow{"Stack underflow", "Db::Vm::Evaluator::pop"};
    const Testing::Thrown overflow{"Stack overflow", "Db::Vm::Evaluator::push"};
    const Case cases[] = {
        {"a word without behaviour", immediateI(1) + word(9, 0x02), invalid},
        {"an opcode above 31", word(32, 0x00), invalid},
        {"byte 1 bit 7", word(0, 0x80), invalid},
        {"a 64-bit immediate without its extension", word(1, 0x30), invalid},
        {"a jump past the end", word(25, 0x10, 1), invalid},
        {"a jump backwards", immediateI(1) + word(25, 0x10, 0xFFFF), invalid},
        {"a switch whose table runs past the end", immediateI(0) + word(26, 0x00, 2) + extension(std::uint64_t{0}),
         invalid},
        {"a register load above 31", word(1, 0x20, 0, 32u << 24), invalid},
        {"a mov into register 32", immediateI(1) + word(31, 0x00, 0, 32), invalid},
        {"a cast of an immediate to type 3", word(1, 0x10, 3, 5),
         {"Bad Type Cast Instruction", "Db::Vm::Evaluator::iCastImm"}},
        {"a cast of a double to type 7", pushF(1.0) + word(1, 0x02, 7),
         {"Bad Type Cast Instruction", "Db::Vm::Evaluator::fCast"}},
        // The cast's target is checked before its extension word is looked for.
        {"a bad cast without its extension", word(1, 0x30, 3), {"Bad Type Cast Instruction", "Db::Vm::Evaluator::iCastImm64"}},
        {"an unknown function", pushF(1.0) + word(30, 0x12, 0, 99),
         {"Function invalid not found", "Db::Vm::Evaluator::iCall"}},
        {"too few arguments", pushF(1.0) + word(30, 0x12, 0, 1), {"Not enough arguments to pow", "Db::Vm::Evaluator::iCall"}},
        {"a pop of an empty stack", word(5, 0x02), underflow},
        {"a switch on an empty stack", word(26, 0x00, 0), underflow},
        {"a push onto 64 values", repeated(immediateI(1), 65), overflow},
        {"the first failing word counts", word(5, 0x00) + word(32, 0x00), underflow},
        {"a division by zero before an underflow", immediateI(1) + immediateI(0) + word(8, 0x00) + word(5, 0x00),
         {"Divide by zero", "Db::Vm::Evaluator::iDiv"}},
        // Both ways of a switch without a default fail, with one exception.
        {"a switch hit and a miss, both short", immediateI(4) + word(26, 0x00, 1) + extension(std::uint64_t{4}) +
                                                   word(25, 0x10, 0) + immediateI(1) + word(5, 0x00),
         underflow},
    };
    for (const Case& c : cases) {
        const Db::Vm::Program program(c.words);
        EXPECT_FALSE(program.accepted()) << c.name;
        EXPECT_EQ(Testing::thrown<Lang::Exception>([&] { program.refuse(); }), c.expected) << c.name;
        EXPECT_EQ(Testing::thrown<Lang::Exception>([&] {
                      Db::Vm::Evaluator evaluator;
                      evaluator.run(program);
                  }),
                  c.expected)
            << c.name;
        EXPECT_EQ(outcome(c.words, false), c.expected.first + " @ " + c.expected.second) << c.name;
    }
}

// Words that fail on some path only, or on every path after a read of the
// record view, are not refused: they run as word by word, on every data.
TEST(ProgramTest, WordsThatFailOnSomePathRunAsWordByWord)
{
    // A switch over selector without a default, laid out as the compiler
    // lays it out: case 4 jumps to its code, which pushes 1; a miss jumps
    // over it, pushing nothing. Then what takes the switch's value.
    const auto noDefault = [](std::int32_t selector, const Code& consumer) {
        return immediateI(selector) + word(26, 0x00, 1) + extension(std::uint64_t{4}) + word(25, 0x10, 1) +
               word(25, 0x10, 1) + immediateI(1) + consumer;
    };
    const auto manyCases = [](std::int32_t selector) {
        constexpr std::uint16_t count = 300;
        Code words = immediateI(selector) + word(26, 0x00, count);
        for (std::uint64_t k = 0; k < count; ++k)
            words = words + extension(k);
        for (std::uint16_t k = 0; k < count; ++k)
            words = words + word(25, 0x10, static_cast<std::uint16_t>(count - k));
        return words + immediateI(0) + immediateI(7);
    };
    struct Case {
        const char* name;
        Code words;
        const char* expected;
    };
    const Case cases[] = {
        {"a jump not taken, outside the words", immediateI(1) + word(25, 0x00, 5, 1) + immediateI(2), "0: 2"},
        {"a jump taken, outside the words", immediateI(0) + word(25, 0x00, 5, 1) + immediateI(2),
         "Invalid Instruction @ Db::Vm::Evaluator::invalid"},
        {"a case not chosen, jumping outside", immediateI(5) + word(26, 0x00, 1) + extension(std::uint64_t{1}) +
                                                   word(25, 0x10, 9) + immediateI(3),
         "0: 3"},
        {"a case chosen, jumping outside", immediateI(1) + word(26, 0x00, 1) + extension(std::uint64_t{1}) +
                                               word(25, 0x10, 9) + immediateI(3),
         "Invalid Instruction @ Db::Vm::Evaluator::invalid"},
        {"a branch not taken that underflows", immediateI(1) + word(25, 0x00, 1, 0) + word(5, 0x00) + immediateI(2), "0: 2"},
        {"a branch taken that underflows", immediateI(0) + word(25, 0x00, 1, 0) + word(5, 0x00) + immediateI(2),
         "Stack underflow @ Db::Vm::Evaluator::pop"},
        {"a hit under an addition", immediateI(1) + noDefault(4, word(5, 0x00)), "0: 2"},
        {"a miss under an addition", immediateI(1) + noDefault(3, word(5, 0x00)), "Stack underflow @ Db::Vm::Evaluator::pop"},
        {"a hit under an immediate addition", noDefault(4, word(5, 0x10, 0, 1)), "0: 2"},
        {"a miss under an immediate addition", noDefault(3, word(5, 0x10, 0, 1)),
         "Stack underflow @ Db::Vm::Evaluator::pop"},
        {"a hit as a jump's condition", noDefault(4, word(25, 0x00, 1, 0) + immediateI(7) + immediateI(8)), "0: 8"},
        {"a miss as a jump's condition", noDefault(3, word(25, 0x00, 1, 0) + immediateI(7) + immediateI(8)),
         "Stack underflow @ Db::Vm::Evaluator::pop"},
        {"a hit as a call's argument", noDefault(4, word(1, 0x00, 2) + word(30, 0x12, 0, 2)), "0: 4607182418800017408"},
        {"a miss as a call's argument", noDefault(3, word(1, 0x00, 2) + word(30, 0x12, 0, 2)),
         "Stack underflow @ Db::Vm::Evaluator::pop"},
        {"a miss before a call of two", immediateI(2) + word(1, 0x00, 2) + noDefault(3, word(30, 0x12, 0, 3)),
         "Not enough arguments to min @ Db::Vm::Evaluator::iCall"},
        {"a hit stored in a register", noDefault(4, word(31, 0x00, 0, 2) + word(1, 0x20, 0, 2u << 24)), "0: 1"},
        {"a miss stored in a register", noDefault(3, word(31, 0x00, 0, 2) + word(1, 0x20, 0, 2u << 24)),
         "Stack underflow @ Db::Vm::Evaluator::pop"},
        {"a miss, then a push onto 64 values", repeated(immediateI(1), 63) + noDefault(3, immediateI(2)), "63: 2"},
        {"a hit, then a push onto 64 values", repeated(immediateI(1), 63) + noDefault(4, immediateI(2)),
         "Stack overflow @ Db::Vm::Evaluator::push"},
        // A constant, the cast to u that keeps its bits and a shift run as
        // one step; a jump onto the cast runs it alone.
        {"a jump onto a constant's cast, taken", immediateI(8) + immediateI(2) + immediateI(1) + word(25, 0x00, 1, 0) +
                                                     immediateI(1) + word(1, 0x00, 1) + word(12, 0x00),
         "0: 32"},
        {"a jump onto a constant's cast, not taken", immediateI(8) + immediateI(2) + immediateI(0) + word(25, 0x00, 1, 0) +
                                                         immediateI(1) + word(1, 0x00, 1) + word(12, 0x00),
         "1: 4"},
        // More cases than a step's number holds: each jumps past the
        // default, which pushes 0 under the 7 after it.
        {"a hit in the last of 300 cases", manyCases(299), "0: 7"},
        {"a miss after 300 cases", manyCases(300), "1: 7"},
        // Word by word the missing frame is met first.
        {"an index popped from an empty stack", word(27, 0x00, 2, 5),
         "NULL class Db::ContextFrame pointer @ Rc::Pointer<class Db::ContextFrame>::operator ->"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Db::Vm::Program(c.words).accepted()) << c.name;
        EXPECT_EQ(outcome(c.words, false), c.expected) << c.name;
        EXPECT_EQ(outcome(c.words, true), c.expected) << c.name;
    }
}

// A moved-from program is refused, whatever it held; the program moved into
// runs as the words do.
TEST(ProgramTest, MovedFromProgramIsRefused)
{
    for (const Code& words : {Code{}, immediateI(3), word(5, 0x00)}) {
        Db::Vm::Program p(words);
        const Db::Vm::Program q(std::move(p));
        Db::Vm::Program s(words);
        Db::Vm::Program r;
        r = std::move(s);
        // The moved-from state is what is asserted.
        const Db::Vm::Program* const movedFrom[] = {&p, &s};
        const Db::Vm::Program* const movedInto[] = {&q, &r};
        for (const Db::Vm::Program* moved : movedFrom) {
            EXPECT_FALSE(moved->accepted());
            EXPECT_EQ(outcome(*moved), "Invalid Instruction @ Db::Vm::Evaluator::invalid");
        }
        for (const Db::Vm::Program* kept : movedInto) {
            EXPECT_EQ(kept->accepted(), Db::Vm::Program(words).accepted());
            EXPECT_EQ(outcome(*kept), outcome(words, false));
        }
    }
}

// A copy runs as the words do after the program it was copied from is gone.
TEST(ProgramTest, CopiesRunOnTheirOwnSteps)
{
    for (const Code& words : {Code{}, immediateI(3), word(0, 0x00) + immediateI(7) + word(3, 0x00), word(5, 0x00)}) {
        Db::Vm::Program assigned;
        std::vector<Db::Vm::Program> copies;
        {
            const Db::Vm::Program original(words);
            copies.emplace_back(original);
            assigned = original;
        }
        copies.push_back(assigned);
        copies.emplace_back(copies.front());
        for (const Db::Vm::Program& copy : copies) {
            EXPECT_EQ(copy.accepted(), Db::Vm::Program(words).accepted());
            EXPECT_EQ(outcome(copy), outcome(words, false));
        }
        EXPECT_EQ(outcome(assigned), outcome(words, false));
    }
}

// Random words, most of them well formed: checked once, they end as they
// end word by word, refused or not.
TEST(ProgramTest, RandomWordsRunAsWordByWord)
{
    std::mt19937 random(85);
    const std::uint8_t controls[] = {0x00, 0x01, 0x02, 0x10, 0x11, 0x12, 0x20, 0x22, 0x30, 0x31, 0x32, 0x03, 0x40};
    std::uniform_int_distribution<int> opcode(0, 32), control(0, static_cast<int>(std::size(controls)) - 1), small(0, 4), length(1, 14);
    int accepted = 0;
    for (int program = 0; program < 20000; ++program) {
        Code words;
        for (int n = length(random); n > 0; --n) {
            const std::uint32_t operand32 = small(random) == 0 ? static_cast<std::uint32_t>(random()) : small(random);
            words = words + word(static_cast<std::uint8_t>(opcode(random)), controls[control(random)],
                                 static_cast<std::uint16_t>(small(random)), operand32 | (operand32 << 24));
        }
        accepted += Db::Vm::Program(words).accepted() ? 1 : 0;
        ASSERT_EQ(outcome(words, true), outcome(words, false)) << program;
    }
    EXPECT_GT(accepted, 100);
}

} // namespace

namespace {

// What the check takes a word to do (Program::effectOf) is what its handler
// does: over three values, every word of every cell takes needs values and
// puts pushes on, with the words effectOf gives it; a word effectOf finds
// failing on every path throws, and every other word throws only what its
// operation throws. Reads of the record view, which find none
// here, are left to the tests of the frames, and where a jump lands to the
// tests of the paths.
TEST(ProgramTest, EffectOfEveryWordIsWhatItsHandlerDoes)
{
    const Code below = pushF(1.5) + pushF(2.5) + pushF(3.5);
    // Types i, u, f and one past them in each form, and byte 1 with bit 6.
    std::vector<std::uint8_t> controls{0x40};
    for (std::uint8_t form = 0; form < 4; ++form)
        for (std::uint8_t type = 0; type < 4; ++type)
            controls.push_back(static_cast<std::uint8_t>(form * 0x10 + type));
    int checked = 0;
    for (std::uint8_t opcode = 0; opcode < 32; ++opcode) {
        if (opcode >= 27 && opcode <= 29)
            continue;
        for (const std::uint8_t control : controls)
            for (const std::uint16_t operand16 : {0, 1, 2, 3})
                for (const std::uint32_t operand32 : {0u, 1u, 2u, 3u, 31u, 32u, 40u, 3u << 24, 32u << 24}) {
                    // Where a jump lands is the paths' matter, not the word's.
                    if (opcode == 25 && operand16 != 0)
                        continue;
                    for (const bool extended : {false, true}) {
                        Code words = below + word(opcode, control, operand16, operand32);
                        if (extended)
                            words = words + extension(std::uint64_t{2});
                        const Db::Vm::Program::Effect effect = Db::Vm::Program::effectOf(words, below.size());
                        const std::string name = std::to_string(opcode) + "/" + std::to_string(control) + "/" +
                                                 std::to_string(operand16) + "/" + std::to_string(operand32) +
                                                 (extended ? " extended" : "");
                        // The words effectOf counts, and nothing after them.
                        if (!effect.fails)
                            words.resize(below.size() + effect.length);
                        Db::Vm::Evaluator evaluator;
                        try {
                            evaluator.execute(words.data(), words.data() + words.size());
                        } catch (const Lang::Exception& e) {
                            // A division by the immediate 0 fails on its operand.
                            EXPECT_TRUE(effect.fails || std::string(e.what()) == "Divide by zero") << name;
                            continue;
                        }
                        ASSERT_FALSE(effect.fails) << name;
                        EXPECT_EQ(evaluator.topIndex(), 2 - effect.needs + effect.pushes) << name;
                        ++checked;
                    }
                }
    }
    EXPECT_GT(checked, 1000);
}

} // namespace
