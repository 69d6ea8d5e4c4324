// Steps run two words at a time give what the two words give run word by
// word: every pair that runs as one step, at the start, after a step run
// through its handler, reached from another path (where it runs apart), over
// no record view and over views whose reads take each way.

#include "Db/Schema/Schema.h"
#include "Db/View/Frames.h"
#include "Db/Vm/Code.h"
#include "Db/Vm/Evaluator.h"
#include "Db/Vm/Program.h"
#include "Db/Vm/RunOutcome.h"
#include "Lang/Exception.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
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
            // The constant that is an integer cast to double, as compiled.
            if (type == 2)
                pairs.push_back({"cast constant, opcode " + std::to_string(opcode),
                                 word(1, 0x10, 0, 3) + word(1, 0x00, 2), word(opcode, type), left});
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
        // A division by zero runs through its handler just before.
        {"after a handler", [](const Pair& p) {
             return p.left + pushI(1) + pushI(0) + word(8, 0x00) + mov(7) + p.first + p.second;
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
                    moved->setBuffer(Testing::bytesBuffer(content));
                }
            }
        }
}

} // namespace
