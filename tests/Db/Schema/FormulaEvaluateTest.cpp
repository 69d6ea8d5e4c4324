// Evaluating formulas: the output type tag decides how the value left on top
// is read.

#include "Db/Schema/Formula.h"
#include "Db/Tables/Database.h"
#include "Db/Vm/Code/Code.h"
#include "Lang/Exception.h"
#include "Rc/Heap.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

using Testing::Code;
using Testing::immediateI;
using Testing::operator+;
using Testing::pushF;
using Testing::pushI;
using Testing::word;

namespace {

// The output type tag of a result type.
Code tag(std::uint8_t resultType) { return word(0, resultType); }

// An atom's kind and the bits of its value.
struct Value {
    Lang::Atom::Kind kind;
    // Holding a double as its bit pattern makes the comparison exact: 0.0 and -0.0 differ, and a
    // NaN equals another with the same bits.
    std::uint64_t bits;
    // Both members must match, so int64(3) and uint64(3) are unequal although their bits are the
    // same.
    friend bool operator==(const Value&, const Value&) = default;
};

// Reads the atom through the getter of its own kind, so no numeric conversion can hide a wrong
// result type. Kinds other than Int64 and Double go through getUint64.
Value valueOf(const Lang::Atom& atom)
{
    switch (atom.kind()) {
    case Lang::Atom::Int64:
        return {atom.kind(), static_cast<std::uint64_t>(atom.getInt64())};
    case Lang::Atom::Double:
        return {atom.kind(), std::bit_cast<std::uint64_t>(atom.getDouble())};
    default:
        return {atom.kind(), atom.getUint64()};
    }
}

Value int64(std::int64_t value) { return {Lang::Atom::Int64, static_cast<std::uint64_t>(value)}; }
Value uint64(std::uint64_t value) { return {Lang::Atom::Uint64, value}; }
Value real(double value) { return {Lang::Atom::Double, std::bit_cast<std::uint64_t>(value)}; }

// A 32-bit constant of type i.

class FormulaEvaluateTest : public testing::Test {
protected:
    // Stores the words exactly as given, so the caller supplies the tag as word 0. This lets the
    // tests build formulas with a bad tag, no tag or no words at all.
    Rc::Pointer<Db::Formula> formulaOf(const Code& words) const
    {
        const Rc::Pointer<Db::Formula> formula = Rc::Heap<Db::Formula>::create(database);
        formula->setInstructions(words);
        return formula;
    }

    const Rc::Pointer<Db::Database> database = Rc::Heap<Db::Database>::create(4096u);
};

TEST_F(FormulaEvaluateTest, TagTypeReadsTheTopBits)
{
    struct Case {
        const char* name;
        Code words;
        Value expected;
    };
    // The tag reinterprets bits and converts nothing: 1.0 under tag 0 gives 0x3FF0000000000000,
    // its own encoding, and 0x4000000000000000 under tag 2 is 2.0. The 32-bit -1 is sign-extended
    // before it is read as unsigned, hence 64 set bits. In the last case the 1 left below the 2 is
    // no error.
    const Case cases[] = {
        {"signed constant", tag(0) + immediateI(5), int64(5)},
        {"signed sum", tag(0) + immediateI(5) + word(5, 0x10, 0, 3), int64(8)},
        {"unsigned over -1", tag(1) + immediateI(-1), uint64(0xFFFFFFFFFFFFFFFF)},
        {"double", tag(2) + pushF(2.5), real(2.5)},
        {"double bits read as signed", tag(0) + pushF(1.0), int64(0x3FF0000000000000)},
        {"signed bits read as double", tag(2) + pushI(0x4000000000000000), real(2.0)},
        {"only the top counts", tag(0) + immediateI(1) + immediateI(2), int64(2)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(valueOf(formulaOf(c.words)->evaluate(nullptr)), c.expected) << c.name;
}

TEST_F(FormulaEvaluateTest, Failures)
{
    struct Case {
        const char* name;
        Code words;
        Testing::Thrown expected;
    };
    const Testing::Thrown unknownType("Unknown return type", "Db::Formula::evaluate");
    const Testing::Thrown noValue("Formula left no value", "Db::Formula::evaluate");
    // Type 3 on an empty stack reports the type, so an unknown type takes precedence over a
    // missing value. Without words there is no tag either, and the missing value is what gets
    // reported.
    const Case cases[] = {
        {"tag type 3", tag(3) + immediateI(5), unknownType},
        {"tag type 3 on an empty stack", tag(3), unknownType},
        {"tag alone", tag(0), noValue},
        {"no words", {}, noValue},
        {"division by zero", tag(0) + immediateI(1) + word(8, 0x10, 0, 0), {"Divide by zero", "Db::Vm::Evaluator::iDivImm"}},
        {"invalid instruction", tag(0) + word(9, 0x02), {"Invalid Instruction", "Db::Vm::Evaluator::invalid"}},
        {"tag with byte 1 bit 6", word(0, 0x40) + immediateI(5), {"Invalid Instruction", "Db::Vm::Evaluator::invalid"}},
    };
    // The formula is built inside the lambda, so a throw while setting the words would be caught
    // too; the function name in the expected pair tells where the exception came from.
    for (const Case& c : cases)
        EXPECT_EQ(Testing::thrown<Lang::Exception>([&] { formulaOf(c.words)->evaluate(nullptr); }), c.expected)
            << c.name;
}

TEST_F(FormulaEvaluateTest, EvaluatingChangesNothing)
{
    // The last word adds one to the top of the stack, 7 becoming 8.
    const Code words = tag(0) + immediateI(7) + word(3, 0x00);
    const Rc::Pointer<Db::Formula> formula = formulaOf(words);
    EXPECT_EQ(valueOf(formula->evaluate(nullptr)), int64(8));
    // A second run gives 8 again, not 9, because it starts from the constant and keeps nothing of
    // the first run's stack.
    EXPECT_EQ(valueOf(formula->evaluate(nullptr)), int64(8));
    EXPECT_EQ(formula->getInstructions(), words);
}

TEST_F(FormulaEvaluateTest, SetInstructionsReplacesTheWords)
{
    const Rc::Pointer<Db::Formula> formula = formulaOf(tag(0) + immediateI(1) + immediateI(2));
    formula->setInstructions(tag(1) + immediateI(3));
    EXPECT_EQ(formula->getInstructions(), tag(1) + immediateI(3));
    // The new tag must take effect with the new words: under the earlier tag 0 the result would be
    // int64(3), which does not compare equal.
    EXPECT_EQ(valueOf(formula->evaluate(nullptr)), uint64(3));
}

// The result type is that of the words as they now are, whichever way they
// were replaced.
TEST_F(FormulaEvaluateTest, TheResultTypeFollowsTheWords)
{
    const Rc::Pointer<Db::Formula> formula = formulaOf(tag(3) + immediateI(5));
    // The unknown type surfaces on evaluation; setting the words did not throw. The steps below
    // reuse this same formula, so they also show that the failure does not stick.
    EXPECT_EQ(Testing::thrown<Lang::Exception>([&] { formula->evaluate(nullptr); }),
              Testing::Thrown("Unknown return type", "Db::Formula::evaluate"));
    formula->setInstructions(tag(0) + immediateI(-1));
    EXPECT_EQ(valueOf(formula->evaluate(nullptr)), int64(-1));
    formula->setInstructions(tag(1) + immediateI(-1));
    // The constant is the same -1 as before and the tag alone differs, so a result type kept from
    // the previous words would show up here as int64(-1).
    EXPECT_EQ(valueOf(formula->evaluate(nullptr)), uint64(0xFFFFFFFFFFFFFFFF));
    // decompile retags the words with the type they give.
    formula->setInstructions(tag(1) + immediateI(7));
    // The words hold a signed constant under tag 1. Had the tag stayed, the value would be
    // uint64(7); int64(7) shows that word 0 became tag 0.
    formula->decompile();
    EXPECT_EQ(valueOf(formula->evaluate(nullptr)), int64(7));
    formula->setInstructions({});
    // Neither the 7 nor its type survives from the words replaced.
    EXPECT_EQ(Testing::thrown<Lang::Exception>([&] { formula->evaluate(nullptr); }),
              Testing::Thrown("Formula left no value", "Db::Formula::evaluate"));
}

// The words are checked whenever they are replaced, and words that fail are
// refused before any of them runs.
TEST_F(FormulaEvaluateTest, WordsAreCheckedWhenSet)
{
    const Rc::Pointer<Db::Formula> formula = formulaOf(tag(0) + immediateI(1));
    EXPECT_EQ(valueOf(formula->evaluate(nullptr)), int64(1));
    formula->setInstructions(tag(0) + word(5, 0x00));
    // This form of the addition takes both operands from the stack, which is empty after the tag,
    // so its first pop fails. The exception comes from evaluate, not from setInstructions.
    EXPECT_EQ(Testing::thrown<Lang::Exception>([&] { formula->evaluate(nullptr); }),
              Testing::Thrown("Stack underflow", "Db::Vm::Evaluator::pop"));
    // Refused with what the words throw word by word: the division comes
    // before the word without behaviour.
    formula->setInstructions(tag(0) + immediateI(1) + word(8, 0x10, 0, 0) + word(32, 0x00));
    EXPECT_EQ(Testing::thrown<Lang::Exception>([&] { formula->evaluate(nullptr); }),
              Testing::Thrown("Divide by zero", "Db::Vm::Evaluator::iDivImm"));
    // The same words without the division, so the word without behaviour is now the first to fail.
    formula->setInstructions(tag(0) + immediateI(1) + word(32, 0x00));
    EXPECT_EQ(Testing::thrown<Lang::Exception>([&] { formula->evaluate(nullptr); }),
              Testing::Thrown("Invalid Instruction", "Db::Vm::Evaluator::invalid"));
    // Valid words make a refused formula usable again.
    formula->setInstructions(tag(0) + immediateI(2));
    EXPECT_EQ(valueOf(formula->evaluate(nullptr)), int64(2));
}

} // namespace
