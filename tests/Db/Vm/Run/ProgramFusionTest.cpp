// Steps run two words at a time give what the two words give run word by
// word: every pair that runs as one step, at the start, after a step run
// through its handler, reached from another path (where it runs apart), over
// no record view and over views whose reads take each way. So do the steps
// taken while every read has its place, where a register that only holds a
// read is read from the member.

#include "Db/Schema/Schema.h"
#include "Db/View/Frames.h"
#include "Db/Vm/Code/Code.h"
#include "Db/Vm/Run/Evaluator.h"
#include "Db/Vm/Run/Program.h"
#include "Db/Vm/Run/RunOutcome.h"
#include "Lang/Exception.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

using Testing::Code;
using Testing::operator+;
using Testing::pushF;
using Testing::pushI;
using Testing::pushU;
using Testing::word;

namespace {

// How a run over frame ended (see Testing::runOutcome).
std::string outcome(const Code& words, const Rc::Pointer<Db::ContextFrame>& frame, bool checkedOnce)
{
    return Testing::runOutcome(frame, words, checkedOnce);
}

constexpr std::int32_t float64 = 12;

Code readX() { return word(27, 0x02, 0, 2); } // the double x
Code readY() { return word(27, 0x02, 0, 3); } // the double y
Code load(std::uint8_t reg) { return word(1, 0x22, 2, std::uint32_t{reg} << 24); }
Code mov(std::uint8_t reg) { return word(31, 0x02, 0, reg); }

class ProgramFusionTest : public testing::Test {
protected:
    // { lead Uint8; x Float64; y Float64 } over bytes.
    Rc::Pointer<Db::ContextFrame> view(const std::vector<std::uint8_t>& content)
    {
        const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "R");
        type->addField(Testing::withId(schema.field("lead", Testing::Builtin::Uint8), 1));
        type->addField(Testing::withId(schema.field("x", float64), 2));
        type->addField(Testing::withId(schema.field("y", float64), 3));
        return Testing::recordFrame(type, content);
    }

    const Rc::Pointer<Db::Database> database = Rc::Heap<Db::Database>::create(4096u);
    Testing::Schema schema{database.get()};
};

// The steps of words, by name, in the order of the words: a step that
// joins several words stands for all of them.
std::string stepNames(const Code& words)
{
    const Db::Vm::Program program(words);
    std::string names;
    for (const Db::Vm::Program::Step* step = program.entry(); step->op != Db::Vm::Program::Op::end;
         step += step->length)
        names += std::string(names.empty() ? "" : " ") + Db::Vm::Program::nameOf(step->op);
    return names;
}

TEST_F(ProgramFusionTest, WordsBecomeTheStepsTheirFusionsName)
{
    struct Case {
        const char* name;
        Code words;
        const char* steps;
    };
    const Code branchOverOne = word(25, 0x00, 2, 0) + pushF(1.0);
    const Case cases[] = {
        {"two reads and +", readX() + readY() + word(5, 0x02), "fAddMM"},
        {"two reads and min", readX() + readY() + word(30, 0x12, 0, 3), "minMM"},
        {"a read and * by a constant", readX() + pushF(2.0) + word(7, 0x02), "fMulMK"},
        {"a read and - by an immediate", readX() + word(6, 0x12, 0, Testing::single(0.5f)), "fSubMK"},
        {"a constant and a read", pushF(2.0) + readX() + word(8, 0x02), "push fDivM"},
        {"a read and a register", pushF(1.5) + mov(4) + readX() + load(4) + word(5, 0x02), "push mov readDouble fAddR"},
        {"a read into a register", readX() + mov(4), "readMov"},
        {"a comparison of two reads and its branch", readX() + readY() + word(18, 0x02) + branchOverOne,
         "fLtMMT push"},
        {"the same, branching when it fails", readX() + readY() + word(21, 0x02) + word(25, 0x00, 2, 1) + pushF(1.0),
         "fLeMMF push"},
        {"an integer constant and +", pushI(7) + pushI(-3) + word(5, 0x00), "push iAddK"},
        {"a constant and <<", pushI(7) + word(1, 0x10, 0, 3) + word(1, 0x00, 1) + word(12, 0x00), "push iShlK"},
        {"a stack operation", readX() + word(2, 0x02) + readY() + word(5, 0x02), "readDouble fNeg fAddM"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stepNames(c.words), c.steps) << c.name;
}

TEST_F(ProgramFusionTest, EveryPairInEveryPositionRunsAsWordByWord)
{
    struct Pair {
        std::string name;
        Code first;  // the word that gives the right operand
        Code second; // the operation that takes it
        Code left;   // what lies below
    };
    std::vector<Pair> pairs;
    // A constant and every binary operation of its type.
    for (std::uint8_t opcode = 5; opcode <= 24; ++opcode)
        for (std::uint8_t type = 0; type < 3; ++type) {
            if (!Db::Vm::Evaluator::hasBehaviour(Db::Vm::Word::instruction(opcode, type)))
                continue;
            const Code constant = type == 0 ? pushI(-3) : type == 1 ? pushU(3) : pushF(-2.5);
            const Code left = type == 0 ? pushI(7) : type == 1 ? pushU(0xFFFFFFFFFFFFFFF0) : pushF(0.75);
            pairs.push_back({"constant, opcode " + std::to_string(opcode) + " type " + std::to_string(type), constant,
                             word(opcode, type), left});
            // The constant as compiled for a u operand: an i immediate and a
            // cast to u that keeps its bits, both part of the push.
            if (type < 2)
                pairs.push_back({"constant cast to u, opcode " + std::to_string(opcode) + " type " +
                                     std::to_string(type),
                                 word(1, 0x10, 0, 0xFFFFFFFD) + word(1, 0x00, 1), word(opcode, type), left});
            // The constant that is an integer cast to double, as compiled,
            // and both over a read, which runs with them as one step.
            if (type == 2) {
                const Code cast = word(1, 0x10, 0, 3) + word(1, 0x00, 2);
                pairs.push_back({"cast constant, opcode " + std::to_string(opcode), cast, word(opcode, type), left});
                pairs.push_back({"constant over a read, opcode " + std::to_string(opcode), constant, word(opcode, type),
                                 readX()});
                pairs.push_back({"cast constant over a read, opcode " + std::to_string(opcode), cast,
                                 word(opcode, type), readX()});
            }
        }
    // Registers and reads with each double operation, min and max.
    std::vector<Code> reals;
    for (const std::uint8_t opcode : {5, 6, 7, 8, 17, 18, 19, 20, 21, 22})
        reals.push_back(word(opcode, 0x02));
    reals.push_back(word(30, 0x12, 0, 3));
    reals.push_back(word(30, 0x12, 0, 4));
    for (std::size_t k = 0; k < reals.size(); ++k) {
        const std::string form = "double operation " + std::to_string(k);
        pairs.push_back({"register, " + form, load(4), reals[k], pushF(1.5) + mov(4) + pushF(-0.5)});
        pairs.push_back({"read, " + form, readY(), reals[k], readX()});
        pairs.push_back({"read, " + form + " over a constant", readX(), reals[k], pushF(2.0)});
    }
    pairs.push_back({"read into a register", readY(), mov(6), readX() + load(6) + word(5, 0x02)});
    pairs.push_back({"read into a register, loaded", readX(), mov(6) + load(6) + word(7, 0x02), pushF(3.0)});

    // Each pair in its positions; the words leave its result on top.
    struct Position {
        const char* name;
        Code (*place)(const Pair&);
    };
    const Position positions[] = {
        {"first", [](const Pair& p) { return p.left + p.first + p.second; }},
        // An integer division runs through its handler just before.
        {"after a handler", [](const Pair& p) {
             return p.left + pushI(0) + pushI(1) + word(8, 0x00) + mov(7) + p.first + p.second;
         }},
        // The operation is reached from a jump too: both paths, by the selector.
        {"reached from a jump, taken", [](const Pair& p) {
             const Code jumped = p.first + word(25, 0x10, static_cast<std::uint16_t>(p.first.size()));
             return p.left + pushI(0) + word(25, 0x00, static_cast<std::uint16_t>(jumped.size()), 1) + jumped +
                    p.first + p.second;
         }},
        {"reached from a jump, not taken", [](const Pair& p) {
             const Code jumped = p.first + word(25, 0x10, static_cast<std::uint16_t>(p.first.size()));
             return p.left + pushI(1) + word(25, 0x00, static_cast<std::uint16_t>(jumped.size()), 1) + jumped +
                    p.first + p.second;
         }},
        // A switch's case jumps onto the operation.
        {"a case onto the operation", [](const Pair& p) {
             const Code defaults = p.first + word(25, 0x10, static_cast<std::uint16_t>(p.first.size()));
             return p.left + p.first + pushI(1) + word(26, 0x00, 1) + Testing::extension(std::uint64_t{1}) +
                    word(25, 0x10, static_cast<std::uint16_t>(defaults.size() + p.first.size())) + defaults +
                    p.first + p.second;
         }},
    };

    std::vector<std::uint8_t> content(20);
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<std::uint8_t>(0x41 + 13 * i);
    std::vector<std::uint8_t> other(content.rbegin(), content.rend());
    const std::vector<std::uint8_t> shorter(other.begin(), other.begin() + 12);
    // The views the reads take each way through: none, whole, moved, cut
    // inside y, starting inside a byte.
    struct View {
        const char* name;
        Rc::Pointer<Db::ContextFrame> frame;
    };
    const Rc::Pointer<Db::ContextFrame> moved = view(content);
    const Rc::Pointer<Db::ContextFrame> cut = view(content);
    cut->setBuffer(cut->getBuffer().slice(0, 100, true));
    const Rc::Pointer<Db::ContextFrame> inside = view(content);
    inside->setBuffer(Bit::Buffer::fromBits(content.data(), 157, 3));
    const View views[] = {
        {"no view", nullptr}, {"whole", view(content)}, {"moved", moved}, {"cut", cut}, {"inside a byte", inside}};

    for (const Pair& pair : pairs)
        for (const Position& position : positions) {
            const Code words = word(0, 0x02) + position.place(pair);
            for (const View& v : views) {
                const std::string name = pair.name + ", " + position.name + ", " + v.name;
                ASSERT_TRUE(Db::Vm::Program(words).accepted()) << name;
                EXPECT_EQ(outcome(words, v.frame, true), outcome(words, v.frame, false)) << name;
                if (v.frame == moved) {
                    moved->setBuffer(Testing::bytesBuffer(other));
                    EXPECT_EQ(outcome(words, v.frame, true), outcome(words, v.frame, false)) << name << " moved";
                    // Too short for the reads, then back to bytes of the first length.
                    moved->setBuffer(Testing::bytesBuffer(shorter));
                    EXPECT_EQ(outcome(words, v.frame, true), outcome(words, v.frame, false)) << name << " shorter";
                    moved->setBuffer(Testing::bytesBuffer(content));
                    EXPECT_EQ(outcome(words, v.frame, true), outcome(words, v.frame, false)) << name << " back";
                }
            }
        }
}

// Registers that hold a member's read, and registers that hold more: the
// steps taken while every read has its place are steps of their own only
// where some register only ever holds one read, stored on every path before
// it is loaded, and no step goes through a handler; either way every view
// gives what the words give word by word.
TEST_F(ProgramFusionTest, RegistersHoldingReadsRunAsWordByWord)
{
    const Code fAdd = word(5, 0x02);
    const Code fMul = word(7, 0x02);
    // A conditional jump over offset words when the selector pushed before
    // it is not zero.
    const auto jumpWhenSet = [](std::size_t offset) { return word(25, 0x00, static_cast<std::uint16_t>(offset), 0); };
    struct Case {
        const char* name;
        Code body;  // after the output type tag; some take a selector first
        bool apart; // whether the placed steps are steps of their own
    };
    std::vector<Case> cases = {
        {"one register loaded twice", readX() + mov(4) + load(4) + load(4) + fMul, true},
        {"two registers, each loaded twice",
         readX() + mov(4) + readY() + mov(5) + load(4) + load(4) + fMul + load(5) + load(5) + fMul + fAdd, true},
        {"a register and a constant in another", readX() + mov(4) + pushF(1.5) + mov(5) + load(4) + load(5) + fAdd,
         true},
        {"one register stored from two reads", readX() + mov(4) + load(4) + readY() + mov(4) + load(4) + fAdd, false},
        {"a step through a handler between",
         readX() + mov(4) + pushI(0) + pushI(1) + word(8, 0x00) + mov(7) + load(4) + load(4) + fMul, false},
    };
    // Register forms of each double operation, min and max.
    std::vector<Code> reals;
    for (const std::uint8_t opcode : {5, 6, 7, 8, 17, 18, 19, 20, 21, 22})
        reals.push_back(word(opcode, 0x02));
    reals.push_back(word(30, 0x12, 0, 3));
    reals.push_back(word(30, 0x12, 0, 4));
    for (std::size_t k = 0; k < reals.size(); ++k)
        cases.push_back({"register form of double operation", readY() + mov(5) + readX() + load(5) + reals[k], true});
    // Paths by the selector: a jump over the read and store, onto the store
    // alone, and over one of two stores of the same read.
    for (const std::int64_t selector : {0, 1}) {
        const Code store = readX() + mov(4);
        cases.push_back({"a jump onto the read and store",
                         pushI(selector) + jumpWhenSet(3) + pushF(7.0) + mov(5) + store + load(4) + load(4) + fAdd,
                         true});
        cases.push_back({"a path that skips the store",
                         pushI(selector) + jumpWhenSet(store.size()) + store + load(4), false});
        cases.push_back({"a jump onto the store alone",
                         pushF(2.5) + pushI(selector) + jumpWhenSet(1) + store + load(4) + load(4) + fMul, false});
        cases.push_back({"the same read stored on both paths",
                         store + pushI(selector) + jumpWhenSet(store.size()) + store + load(4) + load(4) + fMul, true});
        // A switch on the selector with case 1 and a default, whose case
        // stores into the register or not.
        const auto switchOver = [&](const Code& body) {
            const Code defaults = pushF(3.0) + word(25, 0x10, static_cast<std::uint16_t>(body.size()));
            return pushI(selector) + word(26, 0x00, 1) + Testing::extension(std::uint64_t{1}) +
                   word(25, 0x10, static_cast<std::uint16_t>(defaults.size())) + defaults + body;
        };
        cases.push_back({"a switch's case beside the register", store + switchOver(pushF(2.0)) + load(4) + fMul, true});
        cases.push_back({"a switch's case storing into the register",
                         store + switchOver(pushF(2.0) + mov(4)) + load(4) + load(4) + fMul, false});
    }

    // A comparison of two reads and the branch that takes it, either way,
    // reached from the start and, after a handler, from a jump onto the
    // comparison's read form.
    for (const std::uint8_t opcode : {17, 18, 19, 20, 21, 22})
        for (const std::uint32_t whenZero : {0u, 1u}) {
            const Code otherwise = pushF(1.0) + word(25, 0x10, 2);
            const Code branch = word(opcode, 0x02) + word(25, 0x00, static_cast<std::uint16_t>(otherwise.size()), whenZero) +
                                otherwise + pushF(2.0);
            cases.push_back({"a comparison of two reads and its branch", readX() + readY() + branch, false});
            cases.push_back({"a comparison of a read and a register and its branch",
                             readY() + mov(5) + readX() + load(5) + branch, true});
            cases.push_back({"a branch reached onto the comparison's read form",
                             readX() + pushI(0) + pushI(1) + word(8, 0x00) + mov(7) + pushI(0) + word(25, 0x00, 1, 1) +
                                 readX() + readY() + branch,
                             false});
        }

    std::vector<std::uint8_t> content(20);
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<std::uint8_t>(0x37 + 11 * i);
    const std::vector<std::uint8_t> other(content.rbegin(), content.rend());
    const std::vector<std::uint8_t> shorter(other.begin(), other.begin() + 12);
    const Rc::Pointer<Db::ContextFrame> moved = view(content);
    const Rc::Pointer<Db::ContextFrame> cut = view(content);
    cut->setBuffer(cut->getBuffer().slice(0, 100, true));
    const Rc::Pointer<Db::ContextFrame> inside = view(content);
    inside->setBuffer(Bit::Buffer::fromBits(content.data(), 157, 3));
    const Rc::Pointer<Db::ContextFrame> views[] = {nullptr, view(content), moved, cut, inside};
    const char* const viewNames[] = {"no view", "whole", "moved", "cut", "inside a byte"};

    for (const Case& c : cases) {
        const Code words = word(0, 0x02) + c.body;
        const Db::Vm::Program program(words);
        ASSERT_TRUE(program.accepted()) << c.name;
        EXPECT_EQ(program.placedStepsApart(), c.apart) << c.name;
        for (std::size_t v = 0; v < std::size(views); ++v) {
            const std::string name = std::string(c.name) + ", " + viewNames[v];
            EXPECT_EQ(outcome(words, views[v], true), outcome(words, views[v], false)) << name;
            if (views[v] == moved) {
                // Moved to other bytes of the same length, to too few for
                // the reads, then back.
                moved->setBuffer(Testing::bytesBuffer(other));
                EXPECT_EQ(outcome(words, moved, true), outcome(words, moved, false)) << name << " moved";
                moved->setBuffer(Testing::bytesBuffer(shorter));
                EXPECT_EQ(outcome(words, moved, true), outcome(words, moved, false)) << name << " shorter";
                moved->setBuffer(Testing::bytesBuffer(content));
                EXPECT_EQ(outcome(words, moved, true), outcome(words, moved, false)) << name << " back";
            }
        }
    }
}

} // namespace
