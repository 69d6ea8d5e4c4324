// Compiling, decoding and compiling again: the decoded tree prints as the
// original did and gives the same words.

#include "Db/Vm/Run/Evaluator.h"
#include "Db/Vm/Tree/AndLExpression.h"
#include "Db/Vm/Tree/BinaryExpression.h"
#include "Db/Vm/Tree/BooleanExpression.h"
#include "Db/Vm/Tree/CallExpression.h"
#include "Db/Vm/Tree/CastExpression.h"
#include "Db/Vm/Tree/Compiler.h"
#include "Db/Vm/Tree/Decompiler.h"
#include "Db/Vm/Tree/GetAttributeExpression.h"
#include "Db/Vm/Tree/GetGlobalExpression.h"
#include "Db/Vm/Tree/IfThenElseExpression.h"
#include "Db/Vm/Tree/OrLExpression.h"
#include "Db/Vm/Tree/SwitchExpression.h"
#include "Db/Vm/Tree/Trees.h"
#include "Db/Vm/Tree/UnaryExpression.h"
#include "Lang/Exception.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace Db::Vm;
using Testing::constant;
using Testing::constI;
using Testing::field;
using Testing::hex;
using Testing::make;

namespace {

ExpressionPointer sum(const ExpressionPointer& a, const ExpressionPointer& b)
{
    return make<BinaryExpression<5>>(a, b);
}

ExpressionPointer choice(const ExpressionPointer& c, const ExpressionPointer& t, const ExpressionPointer& e)
{
    return make<IfThenElseExpression>(c, t, e);
}

// A conditional over three fields from first on.
ExpressionPointer choiceOf(std::int32_t first) { return choice(field(first), field(first + 1), field(first + 2)); }

ExpressionPointer switchOf(const ExpressionPointer& selector, const ExpressionPointer& defaultBranch,
                           const std::vector<ExpressionPointer>& cases)
{
    const Rc::Pointer<SwitchExpression> node = Rc::Heap<SwitchExpression>::create(selector, defaultBranch);
    std::uint64_t value = 1;
    for (const ExpressionPointer& branch : cases)
        node->addCase(value++, branch);
    return node;
}

ExpressionPointer indexed() { return field(1, typeI, nullptr, field(2)); }

std::vector<Word> decompiledTop(const std::vector<Word>& words, std::string& printed)
{
    Decompiler decompiler(nullptr);
    decompiler.execute(words.data(), words.data() + words.size());
    EXPECT_EQ(decompiler.size(), 1u);
    const ExpressionPointer tree = decompiler.pop();
    printed = Testing::text(tree);
    return Compiler().compile(tree);
}

struct RoundTripCase {
    const char* name;
    std::function<ExpressionPointer()> build;
};

const RoundTripCase roundTripCases[] = {
    {"sharedRead", [] { return sum(field(1), field(1)); }},
    {"sharedReadInThen", [] { return choice(field(1), sum(field(2), field(2)), field(3)); }},
    {"sharedAcrossBranches", [] { return choice(field(5), sum(field(2), field(2)), sum(field(1), field(1))); }},
    {"sharedInRightOfAndL", [] { return make<AndLExpression>(field(2), sum(field(1), field(1))); }},
    {"sharedIndexedReadAndIndex", [] { return sum(indexed(), indexed()); }},
    {"sharedIndexedReadOneNode",
     [] {
         const ExpressionPointer read = indexed();
         return make<BinaryExpression<7>>(sum(read, read), field(2));
     }},
    // The decoded tree holds one indexed read at both places, so the
    // reads of its index are counted once at each.
    {"sharedIndexedReadAcrossAndL",
     [] { return make<AndLExpression>(indexed(), make<BooleanExpression<18>>(field(3), indexed())); }},
    {"sharedIndexedReadAcrossOrL",
     [] { return make<OrLExpression>(indexed(), make<OrLExpression>(field(3), sum(indexed(), field(4)))); }},
    {"sharedAttribute",
     [] {
         return sum(make<GetAttributeExpression>(std::uint16_t{0}, field(1)),
                    make<GetAttributeExpression>(std::uint16_t{0}, field(1)));
     }},
    {"conditionalInCondition", [] { return choice(choiceOf(1), field(4), field(5)); }},
    {"conditionalInThen", [] { return choice(field(1), choiceOf(2), field(5)); }},
    {"conditionalInElse", [] { return choice(field(1), field(2), choiceOf(3)); }},
    {"conditionalInBothBranches", [] { return choice(field(1), choiceOf(2), choiceOf(5)); }},
    {"conditionalInLeftOfAndL", [] { return make<AndLExpression>(choiceOf(1), field(4)); }},
    {"conditionalInRightOfAndL", [] { return make<AndLExpression>(field(1), choiceOf(2)); }},
    {"conditionalInRightOfOrL", [] { return make<OrLExpression>(field(1), choiceOf(2)); }},
    {"orLInRightOfAndL", [] { return make<AndLExpression>(field(1), make<OrLExpression>(field(2), field(3))); }},
    {"conditionalInCaseAndDefault", [] { return switchOf(field(1), choiceOf(2), {choiceOf(5), field(8)}); }},
    {"switchWithDefault", [] { return switchOf(field(1), constI(0), {constI(10), constI(20)}); }},
    {"switchWithoutDefault", [] { return switchOf(field(1), nullptr, {field(2), field(3), field(4)}); }},
    {"switchInCase", [] { return switchOf(field(1), nullptr, {switchOf(field(2), constI(0), {constI(5)})}); }},
    {"switchOfWideCases",
     [] { return switchOf(field(1, typeF), constant(std::uint64_t{1} << 40, typeU), {constant(1.5, typeF)}); }},
    {"switchInOperand", [] { return sum(switchOf(field(1), constI(0), {constI(10)}), field(2)); }},
    {"constantI32", [] { return constI(-5); }},
    {"constantU32", [] { return constant(std::uint32_t{4000000000u}, typeU); }},
    {"constantF32", [] { return constant(1.5f, typeF); }},
    {"constantI64", [] { return constant(std::int64_t{-5000000000}, typeI); }},
    {"constantU64", [] { return constant(std::uint64_t{18000000000000000000u}, typeU); }},
    {"constantF64", [] { return constant(0.1, typeF); }},
    {"immediateI32", [] { return make<BinaryExpression<6>>(field(1), std::int32_t{-3}); }},
    {"immediateU32", [] { return make<BinaryExpression<11>>(field(1, typeU), std::uint32_t{4}); }},
    {"immediateF32", [] { return make<BooleanExpression<19>>(field(1, typeF), 0.5f); }},
    {"immediateI64", [] { return make<BinaryExpression<9>>(field(1), std::int64_t{5000000000}); }},
    {"immediateU64", [] { return make<BinaryExpression<15>>(field(1, typeU), ~std::uint64_t{0}); }},
    {"immediateF64", [] { return make<BinaryExpression<8>>(field(1), 0.25); }},
    {"andLImmediate32", [] { return make<AndLExpression>(field(1), std::int32_t{2}); }},
    {"orLImmediate64", [] { return make<OrLExpression>(field(1), std::int64_t{2}); }},
    {"orLImmediate64InElse", [] { return choice(field(1), field(2), make<OrLExpression>(field(3), 2.5)); }},
    {"unaryImmediates",
     [] {
         return sum(make<UnaryExpression<2>>(std::int32_t{3}),
                    sum(make<UnaryExpression<10>>(std::uint64_t{5}), make<UnaryExpression<16>>(std::uint32_t{0})));
     }},
    {"unaryOperators",
     [] {
         return make<UnaryExpression<16>>(
             make<UnaryExpression<3>>(make<UnaryExpression<4>>(make<UnaryExpression<10>>(field(1)))));
     }},
    {"calls",
     [] {
         return make<CallExpression>(FunctionId(1), make<CallExpression>(FunctionId(2), field(1)), field(2, typeU));
     }},
    {"casts",
     [] {
         return sum(make<CastExpression>(field(1), typeU), make<CastExpression>(field(2, typeF), typeI));
     }},
    {"mixedTypes", [] { return make<BooleanExpression<22>>(field(1, typeU), sum(field(2), field(3, typeF))); }},
    {"fieldOfObject", [] { return field(3, typeI, field(1), field(2)); }},
    {"globalAndParent",
     [] { return sum(make<GetGlobalExpression>(nullptr, 4), field(GetFieldExpression::parentId)); }},
};

class RoundTripTest : public testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTripTest, DecodedTreePrintsAndCompilesTheSame)
{
    const ExpressionPointer tree = GetParam().build();
    const std::string printed = Testing::text(tree);
    const std::vector<Word> first = Compiler().compile(tree);
    std::string decodedText;
    const std::vector<Word> second = decompiledTop(first, decodedText);
    EXPECT_EQ(decodedText, printed);
    EXPECT_EQ(hex(second), hex(first));
}

INSTANTIATE_TEST_SUITE_P(Trees, RoundTripTest, testing::ValuesIn(roundTripCases),
                         [](const testing::TestParamInfo<RoundTripCase>& info) {
                             return std::string(info.param.name);
                         });

// The value of the words as a type i value's bits, or the message they throw.
std::string outcome(const std::vector<Word>& words)
{
    Evaluator evaluator;
    try {
        evaluator.execute(words.data(), words.data() + words.size());
        return std::to_string(evaluator.topSlot().bits);
    } catch (const Lang::Exception& e) {
        return e.what();
    }
}

ExpressionPointer divideByZero() { return make<BinaryExpression<8>>(constI(1), constI(0)); }

struct DefaultOnlyCase {
    const char* name;
    std::function<ExpressionPointer()> build;
    const char* value;   // what the words give
    bool sameText;       // whether the decoded tree prints as the original
};

// Nothing marks the end of a switch's lone default: the words after it that
// build on its value may move into it, so the words may change order, never
// their value, and nothing from before the switch moves in.
const DefaultOnlyCase defaultOnlyCases[] = {
    {"alone", [] { return switchOf(constI(3), sum(constI(5), constI(2)), {}); }, "7", true},
    {"rightOperand", [] { return sum(constI(1), switchOf(constI(3), constI(5), {})); }, "6", true},
    {"leftOperand", [] { return make<BinaryExpression<6>>(switchOf(constI(3), constI(5), {}), constI(2)); }, "3",
     false},
    {"elseBranch", [] { return choice(constI(0), constI(4), switchOf(constI(3), constI(5), {})); }, "5", true},
    {"rightOfOrL", [] { return make<OrLExpression>(constI(1), switchOf(divideByZero(), constI(2), {})); }, "1", true},
    {"rightOfAndL", [] { return make<AndLExpression>(constI(0), switchOf(divideByZero(), constI(2), {})); }, "0",
     true},
    {"rightOfAndLRuns", [] { return make<AndLExpression>(constI(1), switchOf(constI(3), constI(2), {})); }, "1", true},
    {"unmatchedSwitchInside",
     [] {
         return make<AndLExpression>(constI(0), switchOf(constI(3), switchOf(constI(9), nullptr, {constI(5)}), {}));
     },
     "0", true},
    {"nested", [] { return switchOf(constI(1), sum(constI(1), switchOf(constI(2), constI(5), {})), {}); }, "6", true},
};

class DefaultOnlySwitch : public testing::TestWithParam<DefaultOnlyCase> {};

TEST_P(DefaultOnlySwitch, KeepsItsValueThroughTheTree)
{
    const DefaultOnlyCase& c = GetParam();
    const ExpressionPointer tree = c.build();
    const std::string printed = Testing::text(tree);
    const std::vector<Word> first = Compiler().compile(tree);
    std::string decodedText;
    const std::vector<Word> second = decompiledTop(first, decodedText);
    std::string againText;
    const std::vector<Word> third = decompiledTop(second, againText);
    EXPECT_EQ(outcome(first), c.value);
    EXPECT_EQ(outcome(second), c.value) << decodedText;
    EXPECT_EQ(outcome(third), c.value) << againText;
    if (c.sameText) {
        EXPECT_EQ(decodedText, printed);
    }
    EXPECT_EQ(againText, decodedText);
}

INSTANTIATE_TEST_SUITE_P(Trees, DefaultOnlySwitch, testing::ValuesIn(defaultOnlyCases),
                         [](const testing::TestParamInfo<DefaultOnlyCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
