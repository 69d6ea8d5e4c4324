// Formulas built from expression trees, their output type tag, and two
// formulas joined through their decoded trees.

#include "Db/Schema/Formula.h"
#include "Db/Storage/Ids.h"
#include "Db/Tables/Database.h"
#include "Db/Vm/Tree/AndLExpression.h"
#include "Db/Vm/Tree/BinaryExpression.h"
#include "Db/Vm/Tree/BooleanExpression.h"
#include "Db/Vm/Tree/CallExpression.h"
#include "Db/Vm/Tree/Compiler.h"
#include "Db/Vm/Tree/Decompiler.h"
#include "Db/Vm/Tree/Trees.h"
#include "Lang/NullPointerException.h"
#include "Rc/Heap.h"
#include "Support/Thrown.h"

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

class FormulaFromExpressionTest : public testing::Test {
protected:
    const Rc::Pointer<Db::Database> database = Rc::Heap<Db::Database>::create(4096u);
};

// The tag is word 0, in front of the compiled words, with the tree's type.
TEST_F(FormulaFromExpressionTest, TagCarriesTheResultType)
{
    struct Case {
        std::function<ExpressionPointer()> build;
        std::string tag;
    };
    const Case cases[] = {
        {[] { return make<BinaryExpression<5>>(constI(2), constI(3)); }, "00 00 00 00 00 00 00 00"},
        {[] { return make<BinaryExpression<6>>(constant(std::uint32_t{2}, typeU), constI(3)); },
         "00 01 00 00 00 00 00 00"},
        {[] { return make<CallExpression>(FunctionId(2), constI(16)); }, "00 02 00 00 00 00 00 00"},
    };
    for (const Case& c : cases) {
        const std::vector<Word> compiled = Compiler().compile(c.build());
        const Rc::Pointer<Db::Formula> formula = Db::Formula::fromExpression(database, c.build());
        EXPECT_EQ(formula->getId(), Db::noId);
        EXPECT_EQ(hex(formula->getInstructions()), c.tag + ", " + hex(compiled));
    }
}

TEST_F(FormulaFromExpressionTest, TagReplacesAWordZeroOfOpcodeZero)
{
    const Rc::Pointer<Db::Formula> formula =
        Db::Formula::fromExpression(database, make<BinaryExpression<7>>(field(1, typeF), constI(2)));
    const std::vector<Word> before = formula->getInstructions();
    formula->decompile();
    EXPECT_EQ(hex(formula->getInstructions()), hex(before));
    EXPECT_EQ(hex({before.front()}), "00 02 00 00 00 00 00 00");
}

// An empty formula gets the tag alone; a lone tag rebuilds only the empty
// expression, whose type cannot be asked for.
TEST_F(FormulaFromExpressionTest, EmptyFormulaAndLoneTag)
{
    const Rc::Pointer<Db::Formula> formula = Rc::Heap<Db::Formula>::create(database);
    formula->decompile();
    EXPECT_EQ(hex(formula->getInstructions()), "00 00 00 00 00 00 00 00");
    EXPECT_EQ(Testing::thrown<Lang::NullPointerException>([&] { formula->decompile(); }),
              Testing::Thrown("NULL class Db::Vm::Expression pointer",
                              "Rc::Pointer<class Db::Vm::Expression>::operator ->"));
    EXPECT_EQ(hex(formula->getInstructions()), "00 00 00 00 00 00 00 00");
}

TEST_F(FormulaFromExpressionTest, NullExpressionIsRefused)
{
    EXPECT_EQ(Testing::thrown<Lang::NullPointerException>([&] { Db::Formula::fromExpression(database, nullptr); }),
              Testing::Thrown("Formula Expression is NULL", "Db::Vm::Compiler::analyze"));
}

// Two stored formulas decoded one after the other by one decoder without a
// database, each taken off after its run, joined by "&&" with the first on
// the left. Both use register 0 for a read of their own.
TEST_F(FormulaFromExpressionTest, JoinOfTwoDecodedFormulas)
{
    const auto first = [] {
        return make<BooleanExpression<19>>(make<BinaryExpression<5>>(field(1), field(1)), std::int32_t{2});
    };
    const auto second = [] {
        return make<BooleanExpression<20>>(field(2, typeF), make<BinaryExpression<7>>(field(2, typeF), constI(3)));
    };
    const Rc::Pointer<Db::Formula> one = Db::Formula::fromExpression(database, first());
    const Rc::Pointer<Db::Formula> two = Db::Formula::fromExpression(database, second());

    Decompiler decompiler(nullptr);
    const Db::Formula::Instructions& a = one->getInstructions();
    decompiler.execute(a.data(), a.data() + a.size());
    const ExpressionPointer left = decompiler.pop();
    const Db::Formula::Instructions& b = two->getInstructions();
    decompiler.execute(b.data(), b.data() + b.size());
    const ExpressionPointer right = decompiler.pop();
    EXPECT_EQ(decompiler.size(), 2u);

    const ExpressionPointer joined = make<AndLExpression>(left, right);
    EXPECT_EQ(Testing::text(joined), ".{id:1} + .{id:1} > 2 && .{id:2} != .{id:2} * 3");
    const Rc::Pointer<Db::Formula> formula = Db::Formula::fromExpression(database, joined);
    const Rc::Pointer<Db::Formula> expected =
        Db::Formula::fromExpression(database, make<AndLExpression>(first(), second()));
    EXPECT_EQ(hex(formula->getInstructions()), hex(expected->getInstructions()));
}

} // namespace
