/*
 * Checks the expression nodes of the Db::Vm tree: the type they settle on, the text they print,
 * the instruction words they encode to and the exceptions they raise. Two tables drive the bulk of
 * it: one builds nodes and compares type, text and word bytes, the other runs failing calls and
 * compares message and throwing function. The separate tests cover what a table row cannot show,
 * such as changes a new parent makes to its operand, state kept after a refused call, and stream
 * formatting. One test goes past the tree and sends compiled words through the evaluator.
 */
#include "Db/Schema/Field.h"
#include "Db/Schema/Schema.h"
#include "Db/Vm/Run/Evaluator.h"
#include "Db/Vm/Tree/AndLExpression.h"
#include "Db/Vm/Tree/BinaryExpression.h"
#include "Db/Vm/Tree/BooleanExpression.h"
#include "Db/Vm/Tree/CallExpression.h"
#include "Db/Vm/Tree/CastExpression.h"
#include "Db/Vm/Tree/Compiler.h"
#include "Db/Vm/Tree/GetAttributeExpression.h"
#include "Db/Vm/Tree/GetFieldExpression.h"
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

#include <functional>
#include <limits>
#include <sstream>
#include <vector>

using namespace Db::Vm;
using Testing::constant;
using Testing::constI;
using Testing::field;
using Testing::hex;
using Testing::make;
using Testing::text;

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// The node's own word, and its 64-bit immediate as a second word when the
// word's form takes one; nothing for the nodes without a word.
std::vector<Word> wordsOf(const ExpressionPointer& node)
{
    // Pairs a word with its immediate. The caller passes the immediate whatever the form is, and
    // it is kept only when the form says the evaluator needs a second word.
    auto withImmediate = [](Word word, std::uint64_t immediate) {
        std::vector<Word> words{word};
        // A 32-bit immediate already sits in the last four bytes of the word itself, so adding it
        // again would report a word the node doesn't have. The constant 5 gives the single word
        // "01 10 00 00 05 00 00 00" as an i32, but "01 30 00 00 00 00 00 00" followed by "05 00 00
        // 00 00 00 00 00" as an i64.
        if (word.form() == formImm64)
            words.push_back(Word::ofBits(immediate));
        return words;
    };
    Expression* e = node.get();
    // Constants take this branch too: their expected words start with 01, the same first byte as a
    // cast, with the value as immediate in place of an operand.
    if (auto* n = dynamic_cast<CastExpression*>(e))
        return withImmediate(n->word(), n->immediate());
    if (auto* n = dynamic_cast<BasicUnaryExpression*>(e))
        return withImmediate(n->word(), n->immediate());
    // Comparisons and the logical && and || are expected to yield words in the table, and they get
    // them through this base class, as no other branch here names them.
    if (auto* n = dynamic_cast<BasicBinaryExpression*>(e))
        return withImmediate(n->word(), n->immediate());
    // From here on the word is complete by itself. Field, attribute, global and function numbers
    // fit its last four bytes, so there is no immediate to ask for.
    if (auto* n = dynamic_cast<GetFieldExpression*>(e))
        return {n->word()};
    if (auto* n = dynamic_cast<GetAttributeExpression*>(e))
        return {n->word()};
    if (auto* n = dynamic_cast<GetGlobalExpression*>(e))
        return {n->word()};
    if (auto* n = dynamic_cast<CallExpression*>(e))
        return {n->word()};
    return {};
}

// Adds two operands through the node whose word starts with 05. Null operands are passed on
// unchecked, which the failure rows rely on to reach the node's own null handling.
ExpressionPointer sum(const ExpressionPointer& a, const ExpressionPointer& b)
{
    return make<BinaryExpression<5>>(a, b);
}

// A conditional over three fields from first on.
ExpressionPointer choiceOf(std::int32_t first)
{
    // The condition, the then branch and the else branch take consecutive ids, so choiceOf(2)
    // reads fields 2, 3 and 4 and a row can go on with 5. All three have the default type i, so no
    // branch needs a cast.
    return make<IfThenElseExpression>(field(first), field(first + 1), field(first + 2));
}

ExpressionPointer sampleSwitch()
{
    auto node = Rc::Heap<SwitchExpression>::create(field(4), constI(0));
    // The cases go in as 2 and then 1, while the expected texts list case 1 first. The printed
    // order therefore follows the case value and not the order of insertion.
    node->addCase(2, constI(20));
    node->addCase(1, constI(10));
    return node;
}

// One row of the node table. A row is judged by the node at the root of the tree it builds; the
// operands below show up in the text but not in the words.
struct TreeCase {
    const char* name;
    // A function rather than a finished node, so that the tree is built inside the running test.
    // The table is a namespace-scope object, and an exception thrown while it was being
    // initialised would end the program before any test could report it.
    std::function<ExpressionPointer()> build;
    // The type of the node's result, which can differ from the type in its word. Comparing a u
    // field with 0.5 yields an i, yet its word "16 32 ..." carries type 2, because the comparison
    // itself is done in f.
    std::uint8_t type;
    // The suffix of a constant tells its width and type: 5 is 32 bits wide, 5I64 and 5UI64 are 64
    // bits wide, 1.5f is a 32-bit real and 1.5 a 64-bit one. Whole reals keep a ".0", so 2.0 can't
    // be mistaken for the integer 2.
    const char* text;
    // Bytes are listed in memory order, lowest first. The first is the operation, equal to the
    // template argument: 17 shows as 11. The second holds the form in its high digit (1 for a
    // 32-bit immediate, 3 for a 64-bit one) and the type in its low digit (0 for i, 1 for u, 2 for
    // f). In a cast that low digit is the source type and the third byte the target, so f to i is
    // "01 02 00". The last four bytes hold a 32-bit immediate or an id.
    const char* words; // the node's own word and 64-bit immediate
};

// A raw number passed as the right operand becomes an immediate of the binary word, while a
// constant node stays a separate operand: "& 255" gives "0D 10 00 00 FF ..." from
// std::int32_t{255}, but "| 255" gives "0E 00 ..." from constI(255). Constants are converted when
// they are built: -2.75f as i is cut to -2, and 1e10f, too large for an i, becomes -2147483648. In
// a read word the third byte holds flags, 1 for an object and 2 for an index, so a read with both
// shows 03.
const TreeCase treeCases[] = {
    // Constants.
    {"i32", [] { return constI(5); }, typeI, "5", "01 10 00 00 05 00 00 00"},
    {"i32Negative", [] { return constI(-2); }, typeI, "-2", "01 10 00 00 FE FF FF FF"},
    {"u32", [] { return constant(std::uint32_t{5}, typeU); }, typeU, "5", "01 11 01 00 05 00 00 00"},
    {"i32AsU", [] { return constant(std::int32_t{-1}, typeU); }, typeU, "4294967295", "01 11 01 00 FF FF FF FF"},
    {"i32AsF", [] { return constant(std::int32_t{3}, typeF); }, typeF, "3.0f", "01 12 02 00 00 00 40 40"},
    {"f32", [] { return constant(1.5f, typeF); }, typeF, "1.5f", "01 12 02 00 00 00 C0 3F"},
    {"f32Quarter", [] { return constant(0.25f, typeF); }, typeF, "0.25f", "01 12 02 00 00 00 80 3E"},
    {"f32AsI", [] { return constant(-2.75f, typeI); }, typeI, "-2", "01 10 00 00 FE FF FF FF"},
    {"f32AsIOutOfRange", [] { return constant(1e10f, typeI); }, typeI, "-2147483648", "01 10 00 00 00 00 00 80"},
    {"f32AsULow32Bits", [] { return constant(-1.0f, typeU); }, typeU, "4294967295", "01 11 01 00 FF FF FF FF"},
    {"i64", [] { return constant(std::int64_t{5}, typeI); }, typeI, "5I64",
     "01 30 00 00 00 00 00 00, 05 00 00 00 00 00 00 00"},
    {"u64", [] { return constant(std::uint64_t{5}, typeU); }, typeU, "5UI64",
     "01 31 01 00 00 00 00 00, 05 00 00 00 00 00 00 00"},
    {"u64AsF", [] { return constant(~std::uint64_t{0}, typeF); }, typeF, "1.8446744073709552e+19",
     "01 32 02 00 00 00 00 00, 00 00 00 00 00 00 F0 43"},
    {"f64", [] { return constant(1.5, typeF); }, typeF, "1.5", "01 32 02 00 00 00 00 00, 00 00 00 00 00 00 F8 3F"},
    {"f64Whole", [] { return constant(2.0, typeF); }, typeF, "2.0", "01 32 02 00 00 00 00 00, 00 00 00 00 00 00 00 40"},
    {"f64Zero", [] { return constant(0.0, typeF); }, typeF, "0.0", "01 32 02 00 00 00 00 00, 00 00 00 00 00 00 00 00"},
    {"f64AsIOutOfRange", [] { return constant(1e300, typeI); }, typeI, "-9223372036854775808I64",
     "01 30 00 00 00 00 00 00, 00 00 00 00 00 00 00 80"},
    // Exponents keep their digits, so texts of different values differ.
    {"f64Exponent20", [] { return constant(1e20, typeF); }, typeF, "1.0e+20",
     "01 32 02 00 00 00 00 00, 40 8C B5 78 1D AF 15 44"},
    {"f64Exponent200", [] { return constant(1e200, typeF); }, typeF, "1.0e+200", ""},
    {"f64Small", [] { return constant(1.25e-5, typeF); }, typeF, "1.25e-05", ""},
    {"f64Infinity", [] { return constant(infinity, typeF); }, typeF, "inf", ""},
    {"f64NegativeInfinity", [] { return constant(-infinity, typeF); }, typeF, "-inf", ""},
    {"f64NaN", [] { return constant(std::numeric_limits<double>::quiet_NaN(), typeF); }, typeF, "NaN", ""},
    {"f32NegativeInfinity", [] { return constant(-std::numeric_limits<float>::infinity(), typeF); }, typeF, "-inff",
     ""},

    // Casts: a narrowing cast shows, a widening one prints its operand.
    {"castNarrowing", [] { return make<CastExpression>(field(3, typeF), typeI); }, typeI, "(Int)(.{id:3})",
     "01 02 00 00 00 00 00 00"},
    {"castToUint", [] { return make<CastExpression>(field(3, typeF), typeU); }, typeU, "(Uint)(.{id:3})",
     "01 02 01 00 00 00 00 00"},
    {"castWidening", [] { return make<CastExpression>(field(3), typeF); }, typeF, ".{id:3}", "01 00 02 00 00 00 00 00"},
    {"castWideningKeepsOperandPrecedence",
     [] { return make<BinaryExpression<7>>(make<CastExpression>(sum(field(1), field(2)), typeF), field(3, typeF)); },
     typeF, "(.{id:1} + .{id:2}) * .{id:3}", "07 02 00 00 00 00 00 00"},

    // Parentheses where the operand binds no tighter.
    {"leftNested", [] { return sum(sum(field(1), field(2)), field(3)); }, typeI, "(.{id:1} + .{id:2}) + .{id:3}",
     "05 00 00 00 00 00 00 00"},
    {"rightNested", [] { return sum(field(1), sum(field(2), field(3))); }, typeI, ".{id:1} + (.{id:2} + .{id:3})",
     ""},
    {"tighterOperand", [] { return sum(field(1), make<BinaryExpression<7>>(field(2), field(3))); }, typeI,
     ".{id:1} + .{id:2} * .{id:3}", ""},
    {"comparisonOfSum", [] { return make<BooleanExpression<17>>(sum(field(1), field(2)), field(3)); }, typeI,
     ".{id:1} + .{id:2} == .{id:3}", "11 00 00 00 00 00 00 00"},
    {"comparisonOfReals", [] { return make<BooleanExpression<18>>(field(1, typeF), field(2)); }, typeI,
     ".{id:1} < .{id:2}", "12 02 00 00 00 00 00 00"},
    {"andL", [] { return make<AndLExpression>(field(1), field(2)); }, typeI, ".{id:1} && .{id:2}",
     "17 00 00 00 00 00 00 00"},
    {"orL", [] { return make<OrLExpression>(field(1), std::uint32_t{1}); }, typeI, ".{id:1} || 1",
     "18 11 00 00 01 00 00 00"},

    // Unary nodes.
    {"negate", [] { return make<UnaryExpression<2>>(field(3)); }, typeI, "- .{id:3}", "02 00 00 00 00 00 00 00"},
    {"notOfNegate", [] { return make<UnaryExpression<16>>(make<UnaryExpression<2>>(field(3, typeF))); }, typeI,
     "! (- .{id:3})", "10 02 00 00 00 00 00 00"},
    {"increment", [] { return make<UnaryExpression<3>>(field(3, typeU)); }, typeU, "++ (.{id:3})",
     "03 01 00 00 00 00 00 00"},
    {"negateI32", [] { return make<UnaryExpression<2>>(std::int32_t{5}); }, typeI, "- 5", "02 10 00 00 05 00 00 00"},
    {"negateF32", [] { return make<UnaryExpression<2>>(0.5f); }, typeF, "- 0.5f", "02 12 00 00 00 00 00 3F"},
    {"negateF64", [] { return make<UnaryExpression<2>>(0.5); }, typeF, "- 0.5",
     "02 32 00 00 00 00 00 00, 00 00 00 00 00 00 E0 3F"},
    {"complementU64", [] { return make<UnaryExpression<10>>(std::uint64_t{5}); }, typeU, "~ 5UI64",
     "0A 31 00 00 00 00 00 00, 05 00 00 00 00 00 00 00"},
    {"notU32", [] { return make<UnaryExpression<16>>(std::uint32_t{0}); }, typeI, "! 0", "10 11 00 00 00 00 00 00"},

    // Binary immediates follow the left operand's type.
    {"iPlusI32", [] { return make<BinaryExpression<5>>(field(1), std::int32_t{-1}); }, typeI, ".{id:1} + -1",
     "05 10 00 00 FF FF FF FF"},
    {"uPlusI32", [] { return make<BinaryExpression<5>>(field(1, typeU), std::int32_t{2}); }, typeU, ".{id:1} + 2",
     "05 11 00 00 02 00 00 00"},
    {"fPlusI32", [] { return make<BinaryExpression<5>>(field(1, typeF), std::int32_t{2}); }, typeF,
     ".{id:1} + 2.0f", "05 12 00 00 00 00 00 40"},
    {"iPlusU32ReadsAsU", [] { return make<BinaryExpression<5>>(field(1), std::uint32_t{2}); }, typeU, ".{id:1} + 2",
     "05 11 00 00 02 00 00 00"},
    {"iPlusI64", [] { return make<BinaryExpression<6>>(field(1), std::int64_t{2}); }, typeI, ".{id:1} - 2I64",
     "06 30 00 00 00 00 00 00, 02 00 00 00 00 00 00 00"},
    {"uPlusI64", [] { return make<BinaryExpression<6>>(field(1, typeU), std::int64_t{2}); }, typeU,
     ".{id:1} - 2UI64", "06 31 00 00 00 00 00 00, 02 00 00 00 00 00 00 00"},
    {"fPlusI64", [] { return make<BinaryExpression<6>>(field(1, typeF), std::int64_t{2}); }, typeF,
     ".{id:1} - 2.0", "06 32 00 00 00 00 00 00, 00 00 00 00 00 00 00 40"},
    {"iPlusU64", [] { return make<BinaryExpression<9>>(field(1), std::uint64_t{2}); }, typeU, ".{id:1} % 2UI64",
     "09 31 00 00 00 00 00 00, 02 00 00 00 00 00 00 00"},
    {"iTimesF32CastsLeft", [] { return make<BinaryExpression<7>>(field(1), 1.5f); }, typeF, ".{id:1} * 1.5f",
     "07 12 00 00 00 00 C0 3F"},
    {"uTimesF64CastsLeft", [] { return make<BooleanExpression<22>>(field(1, typeU), 0.5); }, typeI,
     ".{id:1} >= 0.5", "16 32 00 00 00 00 00 00, 00 00 00 00 00 00 E0 3F"},

    // Bitwise nodes print integers in hexadecimal, nested arithmetic in
    // decimal, and unary nodes in the enclosing format.
    {"hexUnderAnd", [] { return make<BinaryExpression<13>>(field(1), std::int32_t{255}); }, typeI, ".{id:1} & 0XFF",
     "0D 10 00 00 FF 00 00 00"},
    {"hexConstantNode", [] { return make<BinaryExpression<14>>(field(1), constI(255)); }, typeI,
     ".{id:1} | 0XFF", "0E 00 00 00 00 00 00 00"},
    {"decimalUnderNestedPlus",
     [] { return make<BinaryExpression<13>>(field(1), make<BinaryExpression<5>>(field(2), std::int32_t{255})); },
     typeI, ".{id:1} & .{id:2} + 255", ""},
    {"zeroUnderShift", [] { return make<BinaryExpression<11>>(field(1), std::uint32_t{0}); }, typeU,
     ".{id:1} >> 0", "0B 11 00 00 00 00 00 00"},
    {"complementInEnclosingFormat",
     [] { return make<BinaryExpression<15>>(field(1), make<UnaryExpression<10>>(std::int32_t{255})); }, typeI,
     ".{id:1} ^ ~ 0XFF", ""},
    {"idsStayDecimal", [] { return make<BinaryExpression<12>>(field(31), field(26)); }, typeI,
     ".{id:31} << .{id:26}", ""},

    // Promotion: i < u < f, and the common type is the word's.
    {"promoteIU", [] { return sum(field(1), field(2, typeU)); }, typeU, ".{id:1} + .{id:2}", "05 01 00 00 00 00 00 00"},
    {"promoteFI", [] { return sum(field(1, typeF), field(2)); }, typeF, ".{id:1} + .{id:2}", "05 02 00 00 00 00 00 00"},

    // Reads.
    {"fieldOfObjectAtIndex", [] { return field(12, typeI, field(7), field(9)); }, typeI, ".{id:7}.{id:12}[.{id:9}]",
     "1B 00 03 00 0C 00 00 00"},
    {"fieldOfRecord", [] { return field(3, typeF); }, typeF, ".{id:3}", "1B 02 00 00 03 00 00 00"},
    {"parent", [] { return field(GetFieldExpression::parentId); }, typeI, ".^", "1B 00 00 00 00 00 00 80"},
    {"parentOfObject", [] { return field(GetFieldExpression::parentId, typeI, field(7)); }, typeI, ".{id:7}.^",
     "1B 00 01 00 00 00 00 80"},
    {"countOfRecord", [] { return make<GetAttributeExpression>(std::uint16_t{2}, nullptr); }, typeI, ".@count",
     "1C 00 00 00 02 00 00 00"},
    {"sizeOfObject", [] { return make<GetAttributeExpression>(std::uint16_t{0}, field(7)); }, typeI,
     ".{id:7}.@size", "1C 00 01 00 00 00 00 00"},
    {"unknownAttribute", [] { return make<GetAttributeExpression>(std::uint16_t{9}, nullptr); }, typeI,
     ".@invalid", "1C 00 00 00 09 00 00 00"},
    {"global", [] { return make<GetGlobalExpression>(nullptr, 1000001); }, typeI, "{id:1000001}",
     "1D 00 00 00 41 42 0F 00"},

    // Calls cast their arguments to f.
    {"pow", [] { return make<CallExpression>(FunctionId(1), field(3), constant(2.0, typeF)); }, typeF,
     "pow(.{id:3}, 2.0)", "1E 12 00 00 01 00 00 00"},
    {"callWithoutArguments", [] { return make<CallExpression>(FunctionId(2)); }, typeF, "sqrt()",
     "1E 12 00 00 02 00 00 00"},
    {"callOutsideTable", [] { return make<CallExpression>(FunctionId(40)); }, typeF, "invalid()",
     "1E 12 00 00 28 00 00 00"},

    // A conditional adds no parentheses of its own but around a condition
    // that binds no tighter (the operator groups to the right); as an operand
    // it takes them like any other.
    {"ifThenElse", [] { return make<IfThenElseExpression>(field(1), field(2), field(3, typeU)); }, typeU,
     ".{id:1} ? .{id:2} : .{id:3}", ""},
    {"conditionalOperand", [] { return sum(choiceOf(1), field(4)); }, typeI,
     "(.{id:1} ? .{id:2} : .{id:3}) + .{id:4}", ""},
    {"conditionalRightOperand", [] { return make<BinaryExpression<6>>(field(4), choiceOf(1)); }, typeI,
     ".{id:4} - (.{id:1} ? .{id:2} : .{id:3})", ""},
    {"conditionalUnderUnary", [] { return make<UnaryExpression<16>>(choiceOf(1)); }, typeI,
     "! (.{id:1} ? .{id:2} : .{id:3})", ""},
    {"conditionalUnderNarrowingCast",
     [] { return make<CastExpression>(make<IfThenElseExpression>(field(1), field(2, typeF), field(3)), typeI); },
     typeI, "(Int)(.{id:1} ? .{id:2} : .{id:3})", ""},
    {"conditionalAsCondition", [] { return make<IfThenElseExpression>(choiceOf(1), field(4), field(5)); }, typeI,
     "(.{id:1} ? .{id:2} : .{id:3}) ? .{id:4} : .{id:5}", ""},
    {"conditionalAsConditionTwice",
     [] { return make<IfThenElseExpression>(make<IfThenElseExpression>(choiceOf(1), field(4), field(5)), constI(1),
                                            constI(2)); },
     typeI, "((.{id:1} ? .{id:2} : .{id:3}) ? .{id:4} : .{id:5}) ? 1 : 2", ""},
    {"widenedConditionalAsCondition",
     [] { return make<IfThenElseExpression>(make<CastExpression>(choiceOf(1), typeF), field(4), field(5)); }, typeI,
     "(.{id:1} ? .{id:2} : .{id:3}) ? .{id:4} : .{id:5}", ""},
    {"conditionalInThen", [] { return make<IfThenElseExpression>(field(1), choiceOf(2), field(5)); }, typeI,
     ".{id:1} ? .{id:2} ? .{id:3} : .{id:4} : .{id:5}", ""},
    {"conditionalInElse", [] { return make<IfThenElseExpression>(field(1), field(2), choiceOf(3)); }, typeI,
     ".{id:1} ? .{id:2} : .{id:3} ? .{id:4} : .{id:5}", ""},
    {"orLAsCondition",
     [] { return make<IfThenElseExpression>(make<OrLExpression>(field(1), field(2)), field(3), field(4)); }, typeI,
     ".{id:1} || .{id:2} ? .{id:3} : .{id:4}", ""},
    // A switch closes its text, so it keeps the text it had as a condition.
    {"switchAsCondition", [] { return make<IfThenElseExpression>(sampleSwitch(), constI(1), constI(2)); }, typeI,
     "switch( .{id:4}) { case 1: 10; case 2: 20; default: 0; } ? 1 : 2", ""},
    {"widenedSwitchAsCondition",
     [] { return make<IfThenElseExpression>(make<CastExpression>(sampleSwitch(), typeF), constI(1), constI(2)); },
     typeI, "switch( .{id:4}) { case 1: 10; case 2: 20; default: 0; } ? 1 : 2", ""},
    {"switchOperand", [] { return sum(sampleSwitch(), field(1)); }, typeI,
     "(switch( .{id:4}) { case 1: 10; case 2: 20; default: 0; }) + .{id:1}", ""},
    {"switch", sampleSwitch, typeI, "switch( .{id:4}) { case 1: 10; case 2: 20; default: 0; }", ""},
    {"switchNoDefault",
     [] {
         // A real selector is cast to u, and since that cast narrows it appears in the text as
         // "(Uint)(...)". The null default is allowed and leaves the default part out of the text.
         auto node = Rc::Heap<SwitchExpression>::create(field(4, typeF), nullptr);
         // The largest 64-bit value checks that case values keep their full unsigned width: it
         // must print as 18446744073709551615 and not as -1. With no default, this single branch
         // alone decides the type of the switch, u.
         node->addCase(~std::uint64_t{0}, constant(std::uint32_t{7}, typeU));
         return ExpressionPointer(node);
     },
     typeU, "switch( (Uint)(.{id:4})) { case 18446744073709551615: 7; }", ""},
};

// An empty fixture that ties the row type to the suite. TEST_P and the instantiation must both
// name it, and a table with another row type needs a fixture of its own.
class Trees : public testing::TestWithParam<TreeCase> {};

} // namespace

// Builds the node of one row once and checks the three views of it in turn. The checks don't stop
// the test, so a row that is wrong in type still reports its text and words.
TEST_P(Trees, TypeTextAndWords)
{
    const TreeCase& c = GetParam();
    const ExpressionPointer node = c.build();
    EXPECT_EQ(node->getType(), c.type);
    EXPECT_EQ(text(node), c.text);
    // An empty string in the row means that the words aren't compared at all. It doesn't assert
    // that the node has none, so a row for a node that gains a word must be given its bytes to be
    // covered.
    if (*c.words != '\0') {
        EXPECT_EQ(hex(wordsOf(node)), c.words);
    }
}

// The row names become part of the test names, so they must be unique within the table and consist
// of letters and digits; GoogleTest rejects duplicates when it registers the suite.
INSTANTIATE_TEST_SUITE_P(Expression, Trees, testing::ValuesIn(treeCases),
                         [](const testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.name); });

// A node may be an operand of several trees, so promotion has to wrap it in a new cast and must
// not change its type in place. Here an i field meets a u field, first in a sum and then in a
// conditional.
TEST(Expression, PromotionCastsTheNarrowerOperandAndLeavesSharedNodesAlone)
{
    const ExpressionPointer shared = field(1);
    const auto node = Rc::Heap<BinaryExpression<5>>::create(shared, field(2, typeU));
    const auto* left = dynamic_cast<const CastExpression*>(node->left().get());
    // A fatal check, because the lines below dereference the result: if the left operand weren't
    // wrapped in a cast, the pointer would be null.
    ASSERT_NE(left, nullptr);
    // Source type 0 and target type 1: the cast goes from i to u, the wider of the two operand
    // types.
    EXPECT_EQ(hex({left->word()}), "01 00 01 00 00 00 00 00");
    EXPECT_EQ(left->operand(), shared);
    EXPECT_EQ(shared->getType(), typeI);
    // The word still has type 0 in its second byte, so the shared read keeps loading an i for any
    // other tree that holds it.
    EXPECT_EQ(hex({dynamic_cast<GetFieldExpression&>(*shared).word()}), "1B 00 00 00 01 00 00 00");

    // The same shared node now becomes a then branch. The u in the else branch forces a cast
    // around it, so the stored branch is a different node. The condition takes no part in choosing
    // the type.
    const auto choice = Rc::Heap<IfThenElseExpression>::create(field(1), shared, field(3, typeU));
    EXPECT_NE(choice->thenBranch(), shared);
    EXPECT_EQ(choice->thenBranch()->getType(), typeU);
    EXPECT_EQ(choice->elseBranch()->getType(), typeU);
}

// Building a read on top of a field read changes that field read: its third byte gains the flag 4,
// meaning its result serves as an object. The tests therefore look at the operand after the outer
// node was made and not at the outer node.
TEST(Expression, FieldAndAttributeReadsMarkTheirObject)
{
    const ExpressionPointer object = field(7);
    const auto* read = dynamic_cast<const GetFieldExpression*>(object.get());
    // The new node is dropped at once. Its construction alone sets the flag on the object, and the
    // flag stays after the node is gone.
    field(12, typeI, object);
    EXPECT_EQ(hex({read->word()}), "1B 00 04 00 07 00 00 00");

    const ExpressionPointer other = field(8, typeI, field(2));
    Rc::Heap<GetAttributeExpression>::create(std::uint16_t{1}, other);
    // The flags add up: 1 because this read has an object of its own, field 2, and 4 because an
    // attribute is read from it, which gives 05.
    EXPECT_EQ(hex({dynamic_cast<const GetFieldExpression&>(*other).word()}), "1B 00 05 00 08 00 00 00");

    // A non-field object gets no flag, and setIndex follows the index.
    const auto indexed = Rc::Heap<GetFieldExpression>::create(nullptr, 5, typeU, sum(field(1), field(2)), nullptr);
    // The node was made with an object but no index, so its flags start at 1. Setting an index
    // adds 2 and gives 03; setting null below takes it away again and gives 01. The word has to
    // follow, since the flags state which operands the read has.
    indexed->setIndex(field(9));
    EXPECT_EQ(hex({indexed->word()}), "1B 01 03 00 05 00 00 00");
    EXPECT_EQ(text(indexed), ".{id:1} + .{id:2}.{id:5}[.{id:9}]");
    indexed->setIndex(nullptr);
    EXPECT_EQ(hex({indexed->word()}), "1B 01 01 00 05 00 00 00");
}

// A switch has one type for all its branches, and each added branch can raise it. Branches stored
// earlier, the default included, are then cast as well.
TEST(Expression, SwitchUnifiesEveryBranchWithTheWidest)
{
    const auto node = Rc::Heap<SwitchExpression>::create(field(1), constI(0));
    node->addCase(1, constI(1));
    node->addCase(2, constant(2.5, typeF));
    // The default and case 1 were added as i. The 2.5 in case 2 raises the switch to f, and both
    // earlier branches must follow.
    EXPECT_EQ(node->getType(), typeF);
    EXPECT_EQ(node->defaultBranch()->getType(), typeF);
    EXPECT_EQ(node->cases().at(1)->getType(), typeF);
    // The branches now are casts to f, but a widening cast prints just its operand, so the text
    // still shows 1 and 0 and not 1.0 and 0.0.
    EXPECT_EQ(text(node), "switch( .{id:1}) { case 1: 1; case 2: 2.5; default: 0; }");

    // A narrower branch is cast; a refused case keeps the cases as they were,
    // after the widening was applied.
    node->addCase(3, constant(std::uint32_t{3}, typeU));
    EXPECT_EQ(node->cases().at(3)->getType(), typeF);
    const auto unsignedSwitch = Rc::Heap<SwitchExpression>::create(field(1), nullptr);
    unsignedSwitch->addCase(1, constI(1));
    const ExpressionPointer first = unsignedSwitch->cases().at(1);
    // The value 1 is already taken, so the case is refused, but the u branch has raised the type
    // from i to u by then. A caller that catches the exception is left with the old set of cases
    // under the new type, as the next checks show.
    EXPECT_THROW(unsignedSwitch->addCase(1, constant(std::uint32_t{2}, typeU)), Lang::Exception);
    EXPECT_EQ(unsignedSwitch->cases().size(), 1u);
    EXPECT_EQ(unsignedSwitch->getType(), typeU);
    EXPECT_EQ(unsignedSwitch->cases().at(1)->getType(), typeU);
    EXPECT_EQ(text(unsignedSwitch), "switch( .{id:1}) { case 1: 1; }");

    // A default set later takes the switch's type too.
    unsignedSwitch->setDefault(constI(0));
    EXPECT_EQ(unsignedSwitch->defaultBranch()->getType(), typeU);
}

// Printing a bitwise node changes the number format of the caller's stream, so the node must put
// it back on both ways out. The check gives the stream settings that differ from the defaults, so
// a reset to the defaults would be noticed as well.
TEST(Expression, BinaryNodesRestoreTheStreamFormatAlsoWhenPrintingThrows)
{
    const auto check = [](const ExpressionPointer& node, bool throws) {
        std::ostringstream stream;
        stream.flags(std::ios_base::hex | std::ios_base::left);
        // The standard inserters set the width back to 0 after use, so it can still be 9 at the
        // end only if the node saves and restores it explicitly.
        stream.width(9);
        stream.precision(3);
        stream.fill('*');
        if (throws)
            EXPECT_THROW(node->print(stream), Lang::NullPointerException);
        else
            node->print(stream);
        EXPECT_EQ(stream.flags(), std::ios_base::hex | std::ios_base::left);
        EXPECT_EQ(stream.width(), 9);
        EXPECT_EQ(stream.precision(), 3);
        EXPECT_EQ(stream.fill(), '*');
    };
    // The outer & prints integers in hexadecimal and the nested sum prints 300 in decimal, so the
    // format changes twice within one print.
    check(make<BinaryExpression<13>>(field(1), sum(field(2), constI(300))), false);
    // A switch accepts a null selector when it is made and fails only when it is printed. As the
    // right operand it throws in the middle of the outer node's output, after the left operand was
    // written.
    const ExpressionPointer noSelector = make<SwitchExpression>(nullptr, constI(1));
    check(make<BinaryExpression<13>>(field(1), noSelector), true);
}

// With showpoint set, the number behind a name is printed after it in parentheses, 3 after @index
// and 1 after Uint.
TEST(Expression, ShowpointAddsTypeAndAttributeNumbers)
{
    std::ostringstream stream;
    stream.setf(std::ios_base::showpoint);
    // The cast from i to f widens and so prints nothing of its own, which is why no type name
    // stands before ".@index (3)". The second cast, from f to u, narrows and shows its type with
    // the number.
    make<CastExpression>(make<GetAttributeExpression>(std::uint16_t{3}, nullptr), typeF)->print(stream);
    make<CastExpression>(field(3, typeF), typeU)->print(stream << ", ");
    EXPECT_EQ(stream.str(), ".@index (3), (Uint (1))(.{id:3})");
}

TEST(Expression, RegisterLoadPrintsTheTextOfTheReadItReplaces)
{
    // This form of cast has no operand node: it loads register 3, and the text comes from the key
    // handed in here. In the word below, the high digit 2 of the second byte marks the register
    // form, and the last byte is the register number.
    const auto load = Rc::Heap<CastExpression>::create(CastExpression::RegisterLoad{}, std::uint8_t{3}, typeU,
                                                       Db::Vm::ReadKey(".{id:1}[.{id:2}]", {}));
    EXPECT_EQ(load->getType(), typeU);
    EXPECT_EQ(load->precedence(), 0);
    EXPECT_EQ(text(load), ".{id:1}[.{id:2}]");
    EXPECT_EQ(hex({load->word()}), "01 21 01 00 00 00 00 03");
}

namespace {

// One row of the failure table. Message and function are both compared, so a call that fails with
// the right text but from another place doesn't pass.
struct FailureCase {
    const char* name;
    std::function<void()> call;
    bool nullPointer; // Lang::NullPointerException, else Lang::Exception
    const char* message;
    const char* function;
};

// Shared by the rows in which a null operand is caught by the smart pointer when it is first
// dereferenced. The node has no message of its own there, so the site below names the pointer's
// operator and not a constructor.
const char* const nullExpression = "NULL class Db::Vm::Expression pointer";
const char* const nullExpressionSite = "Rc::Pointer<class Db::Vm::Expression>::operator ->";

// Where a null is noticed depends on its place. A null branch of a conditional fails when the node
// is made, since its type is needed for promotion, but a null condition is accepted and fails only
// in printing, so that row calls text(). Likewise a function number outside the table makes a
// valid call node and fails when an argument is appended. An attribute can be read only from a
// field read; a constant as its object ends in a null GetFieldExpression pointer.
const FailureCase failureCases[] = {
    {"tooManyArguments", [] { make<CallExpression>(FunctionId(2), constI(1), constI(2)); }, false,
     "Too many arguments to function sqrt", "Db::Vm::CallExpression::appendArgument"},
    {"appendOutsideTable",
     [] { Rc::Heap<CallExpression>::create(FunctionId(12))->appendArgument(constI(1)); }, true,
     "NULL struct Db::Vm::FunctionIdEnumerationTraits::FunctionInfo const * pointer",
     "Mem::CheckedPointer<struct Db::Vm::FunctionIdEnumerationTraits::FunctionInfo const >::operator ->"},
    {"nullCase", [] { Rc::Heap<SwitchExpression>::create(field(1), nullptr)->addCase(1, nullptr); }, true,
     "Switch case expression is NULL", "Db::Vm::SwitchExpression::addCase"},
    {"duplicateCase",
     [] {
         auto node = Rc::Heap<SwitchExpression>::create(field(1), nullptr);
         node->addCase(1, constI(1));
         // Both branches are of type i, so nothing is widened here and the repeated value 1 is the
         // sole reason for the refusal.
         node->addCase(1, constI(2));
     },
     false, "Failed to add case to switch statment", "Db::Vm::SwitchExpression::addCase"},
    {"constantTypeAboveF", [] { constant(std::int32_t{1}, 3); }, false, "Bad Type Cast Instruction",
     "Db::Vm::CastExpression::CastExpression"},
    {"castTypeAboveF", [] { make<CastExpression>(field(1), std::uint8_t{7}); }, false, "Bad Type Cast Instruction",
     "Db::Vm::CastExpression::CastExpression"},
    {"nullRight", [] { sum(field(1), nullptr); }, true, nullExpression, nullExpressionSite},
    {"nullLeft", [] { sum(nullptr, field(1)); }, true, nullExpression, nullExpressionSite},
    {"nullLeftOfImmediate", [] { make<BinaryExpression<5>>(nullptr, 1.5); }, true, nullExpression,
     nullExpressionSite},
    {"nullCastOperand", [] { make<CastExpression>(nullptr, typeI); }, true, nullExpression, nullExpressionSite},
    {"nullUnaryOperand", [] { make<UnaryExpression<3>>(nullptr); }, true, nullExpression, nullExpressionSite},
    {"nullBranch", [] { make<IfThenElseExpression>(field(1), nullptr, field(2)); }, true, nullExpression,
     nullExpressionSite},
    {"nullConditionPrinted", [] { text(make<IfThenElseExpression>(nullptr, field(1), field(2))); }, true,
     nullExpression, nullExpressionSite},
    {"attributeOfNonField", [] { make<GetAttributeExpression>(std::uint16_t{2}, constI(1)); }, true,
     "NULL class Db::Vm::GetFieldExpression pointer", "Rc::Pointer<class Db::Vm::GetFieldExpression>::operator ->"},
};

class Failures : public testing::TestWithParam<FailureCase> {};

} // namespace

// Runs the call of one row and compares what was thrown. The row's flag picks the exception type
// to catch, as the type is a template argument and can't be stored in the table.
TEST_P(Failures, MessageAndThrowingFunction)
{
    const FailureCase& c = GetParam();
    const Testing::Thrown expected(c.message, c.function);
    if (c.nullPointer)
        EXPECT_EQ(Testing::thrown<Lang::NullPointerException>(c.call), expected);
    else
        EXPECT_EQ(Testing::thrown<Lang::Exception>(c.call), expected);
}

INSTANTIATE_TEST_SUITE_P(Expression, Failures, testing::ValuesIn(failureCases),
                         [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// The limit is checked before the argument is stored: sqrt takes one, so the second is refused and
// the list still holds one entry. The 16 is cast to f inside the call, but as a widening cast it
// prints plain.
TEST(Expression, RefusedArgumentLeavesTheCallAsItWas)
{
    const auto call = Rc::Heap<CallExpression>::create(FunctionId(2), constI(16));
    EXPECT_THROW(call->appendArgument(constI(2)), Lang::Exception);
    EXPECT_EQ(call->arguments().size(), 1u);
    EXPECT_EQ(text(call), "sqrt(16)");
}

namespace {

// Pairs the storage type of a schema field with the type a read of it must have. Signed integers,
// characters, character arrays and booleans read as i, unsigned integers as u and reals as f;
// Char16 goes with the unsigned ones.
struct FieldTypeCase {
    std::int32_t builtinType;
    std::uint8_t type;
};

} // namespace

TEST(Expression, FieldReadsTakeTheTypeOfTheFieldsStorage)
{
    Testing::Schema schema;
    const FieldTypeCase cases[] = {
        {Testing::Builtin::Int32, typeI},   {Testing::Builtin::Uint16, typeU}, {Testing::Builtin::Float32, typeF},
        {Testing::Builtin::Char8, typeI},   {10, typeU} /* Char16 */,       {Testing::Builtin::Char8Array, typeI},
        {Testing::Builtin::Bool, typeI},    {Testing::Builtin::Uint32, typeU},
    };
    std::int32_t id = 100;
    for (const FieldTypeCase& c : cases) {
        const Rc::Pointer<Db::Field> member = schema.field("f", c.builtinType);
        // The id must be set before the read is created, because the constructor takes it from the
        // field and refuses a field without one, as the last check of this test shows. Counting up
        // from 101 gives each field its own id, so a stale one would be noticed.
        member->editRecord().id = ++id;
        const auto read = Rc::Heap<GetFieldExpression>::create(member);
        EXPECT_EQ(read->getType(), c.type) << c.builtinType;
        EXPECT_EQ(read->fieldId(), id);
        EXPECT_EQ(text(read), ".{id:" + std::to_string(id) + "}");
    }

    const Rc::Pointer<Db::Field> member = schema.field("f", Testing::Builtin::Float32);
    member->editRecord().id = 12;
    const ExpressionPointer object = field(7);
    // A read made from a schema field encodes like one made from a plain id: type 2 for the
    // Float32 storage, flag 1 for the object and id 12 as 0C. It also marks its object with flag
    // 4, as the next line checks.
    EXPECT_EQ(hex(wordsOf(Rc::Heap<GetFieldExpression>::create(member, object))), "1B 02 01 00 0C 00 00 00");
    EXPECT_EQ(hex(wordsOf(object)), "1B 00 04 00 07 00 00 00");

    // This field is never given an id, so the constructor itself must throw, with a message of its
    // own.
    EXPECT_EQ(Testing::thrown<Lang::NullPointerException>(
                  [&] { Rc::Heap<GetFieldExpression>::create(schema.field("g", Testing::Builtin::Int32)); }),
              Testing::Thrown("Field ID is NULL", "Db::Vm::GetFieldExpression::GetFieldExpression"));
}

// A null field stands for a read of the parent. There is no storage to take a type from, so the
// caller's type is used, and the id in the word is the reserved 80000000, stored lowest byte first
// as "00 00 00 80".
TEST(Expression, ParentReadsTakeTheirDefaultType)
{
    const auto parent = Rc::Heap<GetFieldExpression>::create(nullptr, typeU);
    EXPECT_EQ(parent->getType(), typeU);
    EXPECT_EQ(text(parent), ".^");
    const auto ofObject = Rc::Heap<GetFieldExpression>::create(nullptr, typeF, field(7));
    EXPECT_EQ(hex({ofObject->word()}), "1B 02 01 00 00 00 00 80");
    EXPECT_EQ(text(ofObject), ".{id:7}.^");
}

// A shift takes integers only. Over a real operand both sides are promoted
// to f, as for every binary node, and the f shift is a word the evaluator
// refuses.
TEST(Expression, ShiftsOverARealOperandPromoteToFAndEvaluateToInvalidInstruction)
{
    struct Case {
        const char* name;
        std::function<ExpressionPointer()> build;
        const char* lastWord;
    };
    const Case cases[] = {
        {"doubleRight", [] { return make<BinaryExpression<11>>(constI(8), constant(0.8888, typeF)); },
         "0B 02 00 00 00 00 00 00"},
        {"floatRight", [] { return make<BinaryExpression<12>>(constI(8), constant(0.5f, typeF)); },
         "0C 02 00 00 00 00 00 00"},
        {"doubleLeft", [] { return make<BinaryExpression<12>>(constant(0.8888, typeF), constI(1)); },
         "0C 02 00 00 00 00 00 00"},
        {"floatLeft", [] { return make<BinaryExpression<11>>(constant(1.5f, typeF), constI(1)); },
         "0B 02 00 00 00 00 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither building nor compiling refuses the real operand; the error is left to execution.
        // The compiler puts the operands before the operation that uses them, so the shift is the
        // last word.
        const std::vector<Word> words = Compiler().compile(c.build());
        // The low digit 2 in the second byte is the type f. It is there even when just one side is
        // real, because the integer side was promoted.
        EXPECT_EQ(hex({words.back()}), c.lastWord);
        Evaluator evaluator;
        // The evaluator takes the words as a half-open range, from the first to one past the last.
        // The call is wrapped so that it runs inside thrown(), which catches the exception.
        const auto run = [&] { evaluator.execute(words.data(), words.data() + words.size()); };
        EXPECT_EQ(Testing::thrown<Lang::Exception>(run),
                  Testing::Thrown("Invalid Instruction", "Db::Vm::Evaluator::invalid"));
    }
    // A real field read on either side.
    EXPECT_EQ(make<BinaryExpression<11>>(field(1, typeF), constI(2))->getType(), typeF);
    // Field reads have no value until a record is supplied, so these two check the promotion on
    // the node alone, with the real operand on the left and then on the right.
    EXPECT_EQ(make<BinaryExpression<12>>(constI(2), field(1, typeF))->getType(), typeF);
}
