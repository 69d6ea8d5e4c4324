#include "Db/Vm/Tree/Compiler.h"

#include "Db/Vm/Run/Evaluator.h"
#include "Db/Vm/Tree/AndLExpression.h"
#include "Db/Vm/Tree/BinaryExpression.h"
#include "Db/Vm/Tree/BooleanExpression.h"
#include "Db/Vm/Tree/CallExpression.h"
#include "Db/Vm/Tree/CastExpression.h"
#include "Db/Vm/Tree/Decompiler.h"
#include "Db/Vm/Tree/GetAttributeExpression.h"
#include "Db/Vm/Tree/GetGlobalExpression.h"
#include "Db/Vm/Tree/IfThenElseExpression.h"
#include "Db/Vm/Tree/OrLExpression.h"
#include "Db/Vm/Tree/SwitchExpression.h"
#include "Db/Vm/Tree/Trees.h"
#include "Db/Vm/Tree/UnaryExpression.h"
#include "Lang/Exception.h"
#include "Lang/NullPointerException.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <limits>
#include <string>

using namespace Db::Vm;
using Testing::constant;
using Testing::constI;
using Testing::field;
using Testing::hex;
using Testing::make;

namespace {

// Every call uses a new Compiler, so no register or count carries over from one tree to the next.
std::vector<Word> compiled(const ExpressionPointer& tree) { return Compiler().compile(tree); }

ExpressionPointer sum(const ExpressionPointer& a, const ExpressionPointer& b)
{
    // The template argument is the operator's number and returns as the first byte of its word:
    // this sum ends in a word that starts with 05.
    return make<BinaryExpression<5>>(a, b);
}

ExpressionPointer choice(const ExpressionPointer& c, const ExpressionPointer& t, const ExpressionPointer& e)
{
    return make<IfThenElseExpression>(c, t, e);
}

// switch (selector) { case 1: 10; case 2: 20; default: 0; }
ExpressionPointer sampleSwitch(const ExpressionPointer& selector)
{
    // The default goes in at construction and the cases follow in the order they are added, which
    // is also their order in the words.
    auto node = Rc::Heap<SwitchExpression>::create(selector, constI(0));
    node->addCase(1, constI(10));
    node->addCase(2, constI(20));
    return node;
}

// switch (.{id:1}) { case 1: a; default: b; }
ExpressionPointer oneCase(const ExpressionPointer& selector, const ExpressionPointer& a, const ExpressionPointer& b)
{
    // Several rows pass 4294967321 as one of the branches. It is 2^32 + 25, so its little-endian
    // bytes are 19 00 00 00 01 00 00 00, and 19 is also the first byte of a jump word.
    auto node = Rc::Heap<SwitchExpression>::create(selector, b);
    node->addCase(1, a);
    return node;
}

// The fourth argument is the index, itself a read. When this tree is used twice, two reads can be
// shared, and the inner one has to be stored first.
ExpressionPointer indexed() { return field(1, typeI, nullptr, field(2)); }

// Loads register 0. The register number is in the last byte, so the load of register 1 ends in 01.
const char* const load0 = "01 20 00 00 00 00 00 00";

// One row pairs a tree with the words it must compile to.
struct WordsCase {
    const char* name;
    // A function and not a tree, so that the nodes are made when the test runs and no two tests
    // share them.
    std::function<ExpressionPointer()> build;
    // Words are eight bytes each, in hex, parted by commas.
    std::string words;
};

// A jump counts the words to skip after itself. In "ifThenElse" the word 19 00 02 skips the else
// branch and its closing jump to reach the then branch, and 19 10 01 skips that one-word then
// branch. In "switch" the word 1A 00 02 gives two cases; their two values follow, then one jump
// for each, then the default. The first of these jumps, 19 10 03, skips the second jump, the
// default and the default's closing jump, and lands on the constant 10.
const WordsCase wordsCases[] = {
    {"andL", [] { return make<AndLExpression>(field(1), field(2)); },
     "1B 00 00 00 01 00 00 00, 19 00 02 00 03 00 00 00, 1B 00 00 00 02 00 00 00, 17 00 00 00 00 00 00 00"},
    {"orLWithImmediate", [] { return make<OrLExpression>(field(1), std::int64_t{2}); },
     "1B 00 00 00 01 00 00 00, 19 00 02 00 02 00 00 00, 18 30 00 00 00 00 00 00, 02 00 00 00 00 00 00 00"},
    {"ifThenElse", [] { return choice(field(1), field(2), field(3)); },
     "1B 00 00 00 01 00 00 00, 19 00 02 00 00 00 00 00, 1B 00 00 00 03 00 00 00, 19 10 01 00 00 00 00 00, "
     "1B 00 00 00 02 00 00 00"},
    {"switch", [] { return sampleSwitch(field(1)); },
     "1B 00 00 00 01 00 00 00, 1A 00 02 00 00 00 00 00, 01 00 00 00 00 00 00 00, 02 00 00 00 00 00 00 00, "
     "19 10 03 00 00 00 00 00, 19 10 04 00 00 00 00 00, 01 10 00 00 00 00 00 00, 19 10 03 00 00 00 00 00, "
     "01 10 00 00 0A 00 00 00, 19 10 01 00 00 00 00 00, 01 10 00 00 14 00 00 00"},
    {"sumOfOneRead", [] { return sum(field(1), field(1)); },
     std::string("1B 00 00 00 01 00 00 00, 1F 00 00 00 00 00 00 00, ") + load0 + ", " + load0 +
         ", 05 00 00 00 00 00 00 00"},
    {"singlePlusInt", [] { return sum(constant(1.5f, typeF), constI(1)); },
     "01 12 02 00 00 00 C0 3F, 01 10 00 00 01 00 00 00, 01 00 02 00 00 00 00 00, 05 02 00 00 00 00 00 00"},
    {"sqrt", [] { return make<CallExpression>(FunctionId(2), constI(16)); },
     "01 10 00 00 10 00 00 00, 01 00 02 00 00 00 00 00, 1E 12 00 00 02 00 00 00"},
    {"immediates", [] { return make<BinaryExpression<6>>(make<UnaryExpression<2>>(std::uint64_t{5}), std::int32_t{1}); },
     "02 31 00 00 00 00 00 00, 05 00 00 00 00 00 00 00, 06 11 00 00 01 00 00 00"},
    {"castToOwnTypeEmitsNothing", [] { return make<CastExpression>(make<CastExpression>(field(1), typeU), typeU); },
     "1B 00 00 00 01 00 00 00, 01 00 01 00 00 00 00 00"},

    // Hoisting.
    {"oncePerBranchNotHoisted", [] { return choice(field(1), field(2), field(2)); },
     "1B 00 00 00 01 00 00 00, 19 00 02 00 00 00 00 00, 1B 00 00 00 02 00 00 00, 19 10 01 00 00 00 00 00, "
     "1B 00 00 00 02 00 00 00"},
    {"twiceInThenHoistedThere", [] { return choice(field(1), sum(field(2), field(2)), field(3)); },
     std::string("1B 00 00 00 01 00 00 00, 19 00 02 00 00 00 00 00, 1B 00 00 00 03 00 00 00, "
                 "19 10 05 00 00 00 00 00, 1B 00 00 00 02 00 00 00, 1F 00 00 00 00 00 00 00, ") +
         load0 + ", " + load0 + ", 05 00 00 00 00 00 00 00"},
    {"bothOperandsOfAndL", [] { return make<AndLExpression>(field(1), field(1)); },
     std::string("1B 00 00 00 01 00 00 00, 1F 00 00 00 00 00 00 00, ") + load0 + ", 19 00 02 00 03 00 00 00, " +
         load0 + ", 17 00 00 00 00 00 00 00"},
    {"twiceInRightOfAndL", [] { return make<AndLExpression>(field(2), sum(field(1), field(1))); },
     std::string("1B 00 00 00 02 00 00 00, 19 00 06 00 03 00 00 00, 1B 00 00 00 01 00 00 00, "
                 "1F 00 00 00 00 00 00 00, ") +
         load0 + ", " + load0 + ", 05 00 00 00 00 00 00 00, 17 00 00 00 00 00 00 00"},
    {"registersInAllocationOrder",
     [] { return choice(field(5), sum(field(2), field(2)), sum(field(1), field(1))); },
     std::string("1B 00 00 00 05 00 00 00, 19 00 06 00 00 00 00 00, 1B 00 00 00 01 00 00 00, "
                 "1F 00 00 00 00 00 00 00, ") +
         load0 + ", " + load0 +
         ", 05 00 00 00 00 00 00 00, 19 10 05 00 00 00 00 00, 1B 00 00 00 02 00 00 00, 1F 00 00 00 01 00 00 00, "
         "01 20 00 00 00 00 00 01, 01 20 00 00 00 00 00 01, 05 00 00 00 00 00 00 00"},
    {"attributeReadShared",
     [] {
         // The two nodes are made separately and still share one read: what counts is that they
         // read the same attribute, not that they are one object. The result is one read, one
         // store (1F) and two loads.
         return sum(make<GetAttributeExpression>(std::uint16_t{2}, nullptr),
                    make<GetAttributeExpression>(std::uint16_t{2}, nullptr));
     },
     std::string("1C 00 00 00 02 00 00 00, 1F 00 00 00 00 00 00 00, ") + load0 + ", " + load0 +
         ", 05 00 00 00 00 00 00 00"},
    {"callArgumentsShareARead", [] { return make<CallExpression>(FunctionId(1), field(1), field(1)); },
     std::string("1B 00 00 00 01 00 00 00, 1F 00 00 00 00 00 00 00, ") + load0 + ", 01 00 02 00 00 00 00 00, " +
         load0 + ", 01 00 02 00 00 00 00 00, 1E 12 00 00 01 00 00 00"},
    {"globalsAreNotHoisted", [] { return sum(make<GetGlobalExpression>(nullptr, 5), make<GetGlobalExpression>(nullptr, 5)); },
     "1D 00 00 00 05 00 00 00, 1D 00 00 00 05 00 00 00, 05 00 00 00 00 00 00 00"},
    {"switchWithOnlyDefault", [] { return make<SwitchExpression>(field(1), constI(7)); },
     "1B 00 00 00 01 00 00 00, 1A 00 00 00 00 00 00 00, 01 10 00 00 07 00 00 00"},

    // A move runs after the moves whose registers its code loads.
    {"movesInDependencyOrder", [] { return sum(indexed(), indexed()); },
     "1B 00 00 00 02 00 00 00, 1F 00 00 00 01 00 00 00, 01 20 00 00 00 00 00 01, 1B 00 02 00 01 00 00 00, "
     "1F 00 00 00 00 00 00 00, 01 20 00 00 00 00 00 00, 01 20 00 00 00 00 00 00, 05 00 00 00 00 00 00 00"},
    // One node met at two places keeps its key after its index became a
    // register load at the first.
    {"sharedNodeKeepsItsKey",
     [] {
         // The expected words equal those of the row before, where the two reads are separate
         // nodes.
         const ExpressionPointer read = indexed();
         return sum(read, read);
     },
     "1B 00 00 00 02 00 00 00, 1F 00 00 00 01 00 00 00, 01 20 00 00 00 00 00 01, 1B 00 02 00 01 00 00 00, "
     "1F 00 00 00 00 00 00 00, 01 20 00 00 00 00 00 00, 01 20 00 00 00 00 00 00, 05 00 00 00 00 00 00 00"},

    // Reads that print alike and differ are two reads: the same field in two
    // types, and two indexes whose sums print without their parentheses.
    {"oneFieldInTwoTypes", [] { return sum(field(1, typeI), field(1, typeF)); },
     "1B 00 00 00 01 00 00 00, 01 00 02 00 00 00 00 00, 1B 02 00 00 01 00 00 00, 05 02 00 00 00 00 00 00"},
    {"indexesThatPrintAlike",
     [] {
         const ExpressionPointer sumAsObject = field(3, typeI, sum(field(1), field(2)));
         const ExpressionPointer sumOfRead = sum(field(1), field(3, typeI, field(2)));
         return sum(field(9, typeI, nullptr, sumAsObject), field(9, typeI, nullptr, sumOfRead));
     },
     "1B 00 00 00 01 00 00 00, 1B 00 00 00 02 00 00 00, 05 00 00 00 00 00 00 00, 1B 00 01 00 03 00 00 00, "
     "1B 00 02 00 09 00 00 00, 1B 00 00 00 01 00 00 00, 1B 00 04 00 02 00 00 00, 1B 00 01 00 03 00 00 00, "
     "05 00 00 00 00 00 00 00, 1B 00 02 00 09 00 00 00, 05 00 00 00 00 00 00 00"},

    // Only the switch's own placeholders are patched: a 64-bit constant whose
    // extension word reads as a jump by 0 stays as it is.
    {"wideConstantInCase", [] { return oneCase(field(1), constant(std::int64_t{4294967321}, typeI), constI(0)); },
     "1B 00 00 00 01 00 00 00, 1A 00 01 00 00 00 00 00, 01 00 00 00 00 00 00 00, 19 10 02 00 00 00 00 00, "
     "01 10 00 00 00 00 00 00, 19 10 02 00 00 00 00 00, 01 30 00 00 00 00 00 00, 19 00 00 00 01 00 00 00"},
    {"wideConstantInDefault", [] { return oneCase(field(1), constI(0), constant(std::int64_t{4294967321}, typeI)); },
     "1B 00 00 00 01 00 00 00, 1A 00 01 00 00 00 00 00, 01 00 00 00 00 00 00 00, 19 10 03 00 00 00 00 00, "
     "01 30 00 00 00 00 00 00, 19 00 00 00 01 00 00 00, 19 10 01 00 00 00 00 00, 01 10 00 00 00 00 00 00"},
};

class CompiledWords : public testing::TestWithParam<WordsCase> {};

} // namespace

// Hex text is compared instead of the words themselves, so a failure shows the differing bytes.
TEST_P(CompiledWords, MatchByteForByte) { EXPECT_EQ(hex(compiled(GetParam().build())), GetParam().words); }

// The row's name becomes part of the test's name, so it must be unique in its table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Compiler, CompiledWords, testing::ValuesIn(wordsCases),
                         [](const testing::TestParamInfo<WordsCase>& info) { return std::string(info.param.name); });

namespace {

// The bits of -1 in 64 bits, which is also what an unsigned 2 - 3 wraps to.
constexpr std::uint64_t allOnes = ~std::uint64_t{0};

// A right-nested chain of additions of the constant 1, count operands long.
ExpressionPointer rightNestedSum(int count)
{
    // Nesting to the right makes each left operand wait on the stack until the right one is done,
    // so the depth grows with count: 1 + (1 + 1) has three values on the stack before its first
    // addition. Nesting to the left would stay at two.
    ExpressionPointer tree = constI(1);
    for (int i = 1; i < count; ++i)
        tree = sum(constI(1), tree);
    return tree;
}

// One row gives a tree with either the value it must leave on the stack or the message it must
// throw.
struct RunCase {
    const char* name;
    std::function<ExpressionPointer()> build;
    std::uint8_t type;     // the tree's type, by which the top is read
    // The raw slot is compared. A real result is given as the bits of a double, even when the
    // operand was an integer, as in the square root of 16.
    std::uint64_t bits;    // the top's bits
    const char* message;   // the message thrown, when not null
};

// The rows are chosen so that a wrong rule gives another number: 7 - 2 - 1 is 4, but grouped to
// the right it would be 6. Both short-circuit rows put 5 / 0 on the right, which would throw if it
// ran. The "or" of 3 also shows that the result is 1 and not the operand. In "conditionalPromoted"
// the -1 is converted to the common unsigned type of the two branches, although the other branch
// is not taken.
const RunCase runCases[] = {
    {"leftAssociative", [] { return make<BinaryExpression<6>>(make<BinaryExpression<6>>(constI(7), constI(2)), constI(1)); },
     typeI, 4, nullptr},
    {"unsignedWraps", [] { return make<BinaryExpression<6>>(constant(std::uint32_t{2}, typeU), constI(3)); }, typeU,
     allOnes, nullptr},
    {"minusOnePromotedToU", [] { return make<BooleanExpression<18>>(constI(-1), constant(std::uint32_t{1}, typeU)); },
     typeI, 0, nullptr},
    {"conditionalPromoted", [] { return choice(constI(1), constI(-1), constant(std::uint32_t{2}, typeU)); }, typeU,
     allOnes, nullptr},
    {"nestedConditional", [] { return choice(constI(0), constI(1), choice(constI(0), constI(2), constI(3))); },
     typeI, 3, nullptr},
    {"switchMatches", [] { return sampleSwitch(constI(2)); }, typeI, 20, nullptr},
    {"switchDefault", [] { return sampleSwitch(constI(5)); }, typeI, 0, nullptr},
    {"switchFirstCase", [] { return sampleSwitch(constI(1)); }, typeI, 10, nullptr},
    {"switchWideDefault", [] { return oneCase(constI(5), constI(0), constant(std::int64_t{4294967321}, typeI)); },
     typeI, 4294967321u, nullptr},
    {"realDivideByZero", [] { return make<BinaryExpression<8>>(constant(1.0, typeF), constI(0)); }, typeF,
     std::bit_cast<std::uint64_t>(std::numeric_limits<double>::infinity()), nullptr},
    {"integerDivideByZero", [] { return make<BinaryExpression<8>>(constI(5), constI(0)); }, typeI, 0,
     "Divide by zero"},
    {"andLSkipsRight", [] { return make<AndLExpression>(constI(0), make<BinaryExpression<8>>(constI(5), constI(0))); },
     typeI, 0, nullptr},
    {"orLSkipsRight", [] { return make<OrLExpression>(constI(3), make<BinaryExpression<8>>(constI(5), constI(0))); },
     typeI, 1, nullptr},
    {"andLRunsRight", [] { return make<AndLExpression>(constI(2), constI(0)); }, typeI, 0, nullptr},
    {"sqrt", [] { return make<CallExpression>(FunctionId(2), constI(16)); }, typeF, std::bit_cast<std::uint64_t>(4.0),
     nullptr},
    {"sixtyFourSlots", [] { return rightNestedSum(64); }, typeI, 64, nullptr},
};

class CompiledRuns : public testing::TestWithParam<RunCase> {};

} // namespace

TEST_P(CompiledRuns, GiveTheirValue)
{
    const RunCase& c = GetParam();
    const ExpressionPointer tree = c.build();
    // The type belongs to the tree and not to the words, so it is checked before anything is
    // compiled.
    EXPECT_EQ(tree->getType(), c.type);
    const std::vector<Word> words = compiled(tree);
    Evaluator evaluator;
    if (c.message != nullptr) {
        // Compiling has already succeeded by now, so the exception can only come from the run.
        // Only its message is compared, not the function that threw it.
        EXPECT_EQ(Testing::thrown<Lang::Exception>([&] { evaluator.execute(words.data(), words.data() + words.size()); })
                      .first,
                  c.message);
        // A run that threw leaves no result to check.
        return;
    }
    evaluator.execute(words.data(), words.data() + words.size());
    // Index 0 is the bottom slot: exactly one value is left, so no branch has pushed too much or
    // too little.
    EXPECT_EQ(evaluator.topIndex(), 0);
    EXPECT_EQ(evaluator.topSlot().bits, c.bits);
}

INSTANTIATE_TEST_SUITE_P(Compiler, CompiledRuns, testing::ValuesIn(runCases),
                         [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

namespace {

// A sum of count different reads, each used twice.
ExpressionPointer sharedReads(int count)
{
    // Each id is read twice and so takes a register of its own, which makes count the number of
    // registers needed. The sums nest to the left, so the stack stays shallow and the register
    // limit is met first.
    ExpressionPointer tree = sum(field(1), field(1));
    // Starts at 2 because the first sum already uses id 1.
    for (int id = 2; id <= count; ++id)
        tree = sum(tree, sum(field(id), field(id)));
    return tree;
}

ExpressionPointer manyCases(std::uint64_t count)
{
    // There is no default, so that path holds nothing but its closing jump. Every case is one
    // constant, which makes the length of the words easy to work out from count.
    auto node = Rc::Heap<SwitchExpression>::create(constI(0), nullptr);
    for (std::uint64_t value = 0; value < count; ++value)
        node->addCase(value, constI(1));
    return node;
}

// Both the message and the throwing function are compared, since the same kind of exception comes
// from different steps.
struct RefusalCase {
    const char* name;
    std::function<ExpressionPointer()> build;
    const char* message;
    const char* function;
};

// Each count lies past a limit. 33 shared reads need one register too many. With 16385 cases the
// default's jump would have to skip 32769 words, more than the 32767 that a signed 16-bit distance
// can hold. 65536 cases are one more than an unsigned 16-bit count can express, and that is
// refused with its own message. "stackSlotsOnOneBranch" puts the deep sum in the else branch of a
// condition that is 1: the limit holds for every branch, whether or not it would run.
const RefusalCase refusalCases[] = {
    {"registers", [] { return sharedReads(33); }, "Formula needs more than 32 registers", "Db::Vm::Compiler::compile"},
    {"stackSlots", [] { return rightNestedSum(66); }, "Formula needs more than 64 stack slots",
     "Db::Vm::Compiler::compile"},
    {"stackSlotsOnOneBranch", [] { return choice(constI(1), constI(1), rightNestedSum(65)); },
     "Formula needs more than 64 stack slots", "Db::Vm::Compiler::compile"},
    {"branchLength", [] { return manyCases(16385); }, "Formula branch too long", "Db::Vm::Compiler::jumpWord"},
    {"switchCases", [] { return manyCases(65536); }, "Too many switch cases", "Db::Vm::SwitchExpression::compile"},
};

class Refusals : public testing::TestWithParam<RefusalCase> {};

} // namespace

TEST_P(Refusals, ThrowAtCompileTime)
{
    const RefusalCase& c = GetParam();
    // Built outside the lambda, so that an exception from building the tree cannot pass for a
    // refusal by the compiler.
    const ExpressionPointer tree = c.build();
    EXPECT_EQ(Testing::thrown<Lang::Exception>([&] { compiled(tree); }), Testing::Thrown(c.message, c.function));
}

INSTANTIATE_TEST_SUITE_P(Compiler, Refusals, testing::ValuesIn(refusalCases),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// One choice reached from both operands of a sum, as in a tree decoded from
// words that keep it in a register: its second rewrite drops the move its
// first one planned in its then branch, and the move is put back.
TEST(Compiler, ChoiceReachedTwiceCompilesToItsTree)
{
    const ExpressionPointer both = choice(field(5), sum(field(1), field(1)), field(2));
    const ExpressionPointer tree = sum(both, both);
    // Taken before compiling, so that the comparison is with the tree as it was built, whatever
    // compiling does to its nodes.
    const std::string text = Testing::text(tree);
    const std::vector<Word> words = compiled(tree);
    Decompiler decompiler(nullptr);
    decompiler.execute(words.data(), words.data() + words.size());
    // Stops the test here if the count is wrong, because the pop below needs an entry.
    ASSERT_EQ(decompiler.size(), 1u);
    EXPECT_EQ(Testing::text(decompiler.pop()), text);
}

namespace {

// A part of a tree made once and met at every place (shared), as a decoded
// tree holds what its words kept in a register, or made afresh at each.
std::function<ExpressionPointer()> places(bool shared, const std::function<ExpressionPointer()>& make)
{
    if (!shared)
        return make;
    // The maker runs once, here. The returned function holds the pointer, so the node lives as
    // long as the function does and every call gives the same one.
    const ExpressionPointer node = make();
    return [node] { return node; };
}

struct SharedCase {
    const char* name;
    // Called with true and with false, it must describe the same tree; only the identity of its
    // nodes may differ.
    std::function<ExpressionPointer(bool shared)> build;
};

const SharedCase sharedCases[] = {
    // A sum of one indexed read, as the object and as the index of a read.
    {"sumAsObjectAndIndex",
     [](bool shared) {
         // Both levels can be shared. With sharing there is one read node and one sum node;
         // without it, two sums hold four reads, each with an index node of its own.
         const auto read = places(shared, indexed);
         const auto both = places(shared, [read] { return sum(read(), read()); });
         return field(3, typeI, both(), both());
     }},
    {"choiceUnderTwoIncrements",
     [](bool shared) {
         // The indexed read lies only in the then branch, so it is conditional at both places, and
         // neither place can count on the other having stored it.
         const auto once = places(shared, [] { return choice(field(5), indexed(), field(3)); });
         return sum(make<UnaryExpression<3>>(once()), make<UnaryExpression<3>>(once()));
     }},
    {"shortCircuitWithImmediateTwice",
     [](bool shared) {
         // The right operand is an immediate number and not a node. The second use sits in the
         // right operand of an "or", so it runs only on some paths, while the first always runs.
         const auto once = places(shared, [] { return make<AndLExpression>(indexed(), std::int32_t{2}); });
         return sum(once(), make<OrLExpression>(field(4), once()));
     }},
    {"readInBothBranchesAndAfter",
     [](bool shared) {
         // The read occurs in the then branch, in the else branch and once after the choice, so it
         // is needed on every path.
         const auto read = places(shared, indexed);
         return sum(choice(field(5), read(), sum(read(), field(2))), read());
     }},
};

class SharedNodes : public testing::TestWithParam<SharedCase> {};

} // namespace

// A node met at two places compiles as two nodes alike would, and the words
// decode to a tree that compiles to them again.
TEST_P(SharedNodes, CompileAsATreeOfTheirOwn)
{
    const std::vector<Word> words = compiled(GetParam().build(true));
    // The tree is built anew for the second compile, so nothing left in the first tree's nodes can
    // affect it.
    EXPECT_EQ(hex(words), hex(compiled(GetParam().build(false))));
    Decompiler decompiler(nullptr);
    decompiler.execute(words.data(), words.data() + words.size());
    ASSERT_EQ(decompiler.size(), 1u);
    // The decoded tree may hold one node at several places, as the shared one did, and must still
    // give the same words.
    EXPECT_EQ(hex(compiled(decompiler.pop())), hex(words));
}

INSTANTIATE_TEST_SUITE_P(Compiler, SharedNodes, testing::ValuesIn(sharedCases),
                         [](const testing::TestParamInfo<SharedCase>& info) { return std::string(info.param.name); });

TEST(Compiler, LimitsThemselvesCompile)
{
    // 32 reads fill the registers numbered 0 to 31, the most that compile.
    const std::vector<Word> words = compiled(sharedReads(32));
    // The outermost sum comes last, after all its operands.
    EXPECT_EQ(hex({words.back()}), "05 00 00 00 00 00 00 00");
    EXPECT_NE(hex(words).find("1F 00 00 00 1F 00 00 00"), std::string::npos); // register 31
    // The selector and the switch word make 2 words, and the values and their jumps 2 for each
    // case. The rest is a constant for each case, a closing jump for each but the last, and the
    // default's jump: again 2 for each case. The default's jump then skips 2 * 16384 - 1 = 32767
    // words, which still fits.
    EXPECT_EQ(compiled(manyCases(16384)).size(), 2 + 2 * 16384u + 2 * 16384u);
}

TEST(Compiler, RefusesANullExpressionWithoutWords)
{
    // The null is refused during the analysis, with its own exception type.
    EXPECT_EQ(Testing::thrown<Lang::NullPointerException>([] { compiled(nullptr); }),
              Testing::Thrown("Formula Expression is NULL", "Db::Vm::Compiler::analyze"));
}

namespace {

// A read known by its text alone.
ReadKey key(const char* text) { return {text, {}}; }

} // namespace

// An entry keeps two counts: uses that run on every path, and uses in total. The steps below build
// on one map, so their order matters.
TEST(DependencyMap, MergesCountsByTheirRules)
{
    // The counts go by key, so one node can serve for all of them.
    const auto node = field(1);
    DependencyMap map;
    map.countUse(key("a"), node.get());
    map.countUse(key("a"), node.get());
    map.countUse(key("b"), node.get());
    // Two uses make "a" worth a register, one use of "b" does not, and an unknown key is simply
    // not shared.
    EXPECT_TRUE(map.isShared(key("a")));
    EXPECT_FALSE(map.isShared(key("b")));
    EXPECT_FALSE(map.isShared(key("c")));

    DependencyMap conditional;
    conditional.countUse(key("b"), node.get());
    conditional.countUse(key("c"), node.get());
    // Conditional uses raise only the total: "b" goes from 1 to 2 and keeps its one certain use,
    // while "c" enters with a total of 1 and no certain use.
    map.mergeConditional(conditional);
    EXPECT_EQ(map.at(key("b")).unconditional, 1);
    EXPECT_EQ(map.at(key("b")).total, 2);
    EXPECT_EQ(map.at(key("c")).unconditional, 0);
    EXPECT_FALSE(map.isShared(key("c")));

    // A branch lacking "a" makes it conditional; "d" is new after the first
    // branch, so unconditional in none.
    DependencyMap branch;
    branch.countUse(key("b"), node.get());
    branch.countUse(key("d"), node.get());
    // Only one of several branches runs, so the counts are not added: "b" has totals of 2 and 1
    // and keeps 2, where adding would give 3. The second argument is the branch's number, starting
    // at 1.
    map.mergeBranch(branch, 2);
    EXPECT_EQ(map.at(key("a")).unconditional, 0);
    EXPECT_EQ(map.at(key("a")).total, 2);
    EXPECT_EQ(map.at(key("b")).unconditional, 1);
    EXPECT_EQ(map.at(key("b")).total, 2);
    EXPECT_EQ(map.at(key("d")).unconditional, 0);
    DependencyMap first;
    // With the first branch there is no earlier one that could lack "d", so its use stays
    // unconditional.
    first.mergeBranch(branch, 1);
    EXPECT_EQ(first.at(key("d")).unconditional, 1);

    // The total is read as unsigned.
    DependencyMap negative;
    // Read as unsigned, -1 is the largest value and so passes for more than one use.
    negative[key("e")] = {1, -1, nullptr};
    EXPECT_TRUE(negative.isShared(key("e")));

    DependencyMap target;
    target[key("a")] = {5, 5, nullptr};
    // Here the counts are added: 5 and 0 give 5 unconditional uses, 5 and 2 give a total of 7.
    map.mergeInto(target);
    EXPECT_EQ(target.at(key("a")).unconditional, 5);
    EXPECT_EQ(target.at(key("a")).total, 7);
}

TEST(RegisterMap, NumbersTextsInOrderOfFirstAllocation)
{
    RegisterMap registers;
    // "z" gets 0 although it sorts after "a": the number comes from the order of the calls and not
    // from the order of the keys.
    EXPECT_EQ(registers.allocate(key("z")), 0);
    EXPECT_EQ(registers.allocate(key("a")), 1);
    // A second request for the same read returns the number it already has and uses up no new one.
    EXPECT_EQ(registers.allocate(key("z")), 0);
    EXPECT_EQ(registers.registerOf(key("a")), 1);
    // -1 means that the read has no register.
    EXPECT_EQ(registers.registerOf(key("b")), -1);
    EXPECT_TRUE(registers.isActive(key("a")));
    // Deactivating keeps the numbers: "a" is still contained and is still register 1.
    registers.deactivateAll();
    EXPECT_FALSE(registers.isActive(key("a")));
    EXPECT_TRUE(registers.contains(key("a")));
    EXPECT_EQ(registers.allocate(key("a")), 1);
    // Allocating a known read again does not activate it; here only activateAll does.
    EXPECT_FALSE(registers.isActive(key("a")));
    registers.activateAll();
    EXPECT_TRUE(registers.isActive(key("z")));
}
