// Reading formula text into expression trees over a schema: the trees, the
// published messages and what is thrown.

#include "Db/Vm/Text/ReaderFixture.h"

#include "Db/Vm/Tree/BinaryExpression.h"
#include "Db/Vm/Tree/CastExpression.h"
#include "Db/Vm/Tree/GetFieldExpression.h"
#include "Lang/Exception.h"
#include "Lang/NullPointerException.h"
#include "Support/PublishedMessages.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Db::Vm::ExpressionReader;
using Testing::Published;

namespace {

// Feeds formula text to the reader and compares the printed tree, the published messages and the
// exceptions with expected tables. The reader works as a stack machine: each on... handler pushes
// an expression together with the type in which a following name is looked up, and operators and
// functions pop their operands from it. Some tests skip the text and call those handlers directly
// to reach states on their own. Failures come in two kinds, and the tests keep them apart: some
// are published and still leave a result, others throw out of read.
class ExpressionReaderTest : public Testing::ReaderFixture {};

TEST_F(ExpressionReaderTest, TextsGiveTheirTrees)
{
    struct Case {
        const char* text;
        const char* tree;
    };
    // Fields print by id, so a row shows exactly which field a name resolved to. Several spellings
    // leave no node behind: parentheses, unary plus, the (Int32) cast and the unary & and * all
    // vanish from the tree. sizeof turns into the @size read of its field, and E.V becomes a
    // 64-bit constant, hence 3I64.
    const Case cases[] = {
        {".length + 2", ".{id:9101} + 2"},
        {".timeLengthFlag == 0", ".{id:9108} == 0"},
        {".s.x", ".{id:9107}.{id:9201}"},
        {".s[.i].x", ".{id:9107}[.{id:9105}].{id:9201}"},
        {".arr[.i + 1]", ".{id:9106}[.{id:9105} + 1]"},
        {".\"b\" + .a", ".{id:9103} + .{id:9102}"},
        {".^", ".^"},
        {".^.p", ".^.{id:9301}"},
        {".@index + .@count", ".@index + .@count"},
        {".s.@count * .arr.@index", ".{id:9107}.@count * .{id:9106}.@index"},
        {"sizeof .a", ".{id:9102}.@size"},
        {"E.V", "3I64"},
        {"G.f", "\"G\".{id:9401}"},
        {"(.a) * 2", ".{id:9102} * 2"},
        {"+.a * 2", ".{id:9102} * 2"},
        {".a * 2", ".{id:9102} * 2"},
        {"-.a", "- .{id:9102}"},
        {"~.a", "~ .{id:9102}"},
        {"!.a", "! .{id:9102}"},
        {"(Int32).a + &.b + *.i", "(.{id:9102} + .{id:9103}) + .{id:9105}"},
        {".a ? .b : 2u", ".{id:9102} ? .{id:9103} : 2"},
        {".a && .b || .i", ".{id:9102} && .{id:9103} || .{id:9105}"},
        {"sqrt(.a)", "sqrt(.{id:9102})"},
        {"pow(.a, .b) + min(1, 2)", "pow(.{id:9102}, .{id:9103}) + min(1, 2)"},
        {"switch(.i){case 1: 10; case 2: 20; default: 30;}",
         "switch( .{id:9105}) { case 1: 10; case 2: 20; default: 30; }"},
        {"switch(.i){case 1: 10; case 2: .a;}", "switch( .{id:9105}) { case 1: 10; case 2: .{id:9102}; }"},
        {"switch(.i){default: .b;}", "switch( .{id:9105}) { default: .{id:9103}; }"},
        {"4294967296i64 + 1u", "4294967296I64 + 1"},
        {"1.5f + 0.1", "1.5f + 0.1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(treeOf(c.text), c.tree) << c.text;
}

// Each operator slot gives the node of its own opcode.
TEST_F(ExpressionReaderTest, OperatorsKeepTheirOperandsInOrder)
{
    // The operands .a and .i have different ids, 9102 and 9105, so swapped operands would change
    // the printed text.
    const char* operators[] = {"+", "-", "*", "/", "%", "<<", ">>", "&", "|", "^",
                               "==", "!=", "<", ">", "<=", ">=", "&&", "||"};
    for (const char* op : operators) {
        const std::string text = std::string(".a ") + op + " .i";
        EXPECT_EQ(treeOf(text.c_str()), std::string(".{id:9102} ") + op + " .{id:9105}") << text;
    }
}

TEST_F(ExpressionReaderTest, ConstantsKeepTheKindOfTheirLiteral)
{
    struct Case {
        const char* text;
        std::uint8_t type;
        const char* printed;
    };
    // The type column matters because 5 and 5u print alike. Character escapes are narrowed to one
    // signed byte: octal 377 is 255 and becomes -1, and hex 141 is 321, whose low byte 0x41 is 65.
    // A wide literal is not narrowed that way, so its 0xFF stays 255. Only the first character
    // counts, as in 'ab' giving 97, an unknown escape gives the character itself, and an empty
    // literal gives 0. 2.5 prints with an f and 0.1 without, since only 2.5 is exact as a float.
    const Case cases[] = {
        {"5", Db::Vm::typeI, "5"},
        {"5u", Db::Vm::typeU, "5"},
        {"4294967296i64", Db::Vm::typeI, "4294967296I64"},
        {"18446744073709551615u", Db::Vm::typeU, "18446744073709551615UI64"},
        {"2.5", Db::Vm::typeF, "2.5f"},
        {"0.1", Db::Vm::typeF, "0.1"},
        {"'a'", Db::Vm::typeI, "97"},
        {"L'a'", Db::Vm::typeI, "97"},
        {"'\\n'", Db::Vm::typeI, "10"},
        {"'\\''", Db::Vm::typeI, "39"},
        {"'\\377'", Db::Vm::typeI, "-1"},
        {"'\\101B'", Db::Vm::typeI, "65"},
        {"'\\xFF'", Db::Vm::typeI, "-1"},
        {"L'\\xFF'", Db::Vm::typeI, "255"},
        {"'\\x141'", Db::Vm::typeI, "65"},
        {"'\\q'", Db::Vm::typeI, "113"},
        {"'ab'", Db::Vm::typeI, "97"},
        {"''", Db::Vm::typeI, "0"},
    };
    for (const Case& c : cases) {
        ExpressionReader reader(database, nullptr, rec);
        const Db::Vm::ExpressionPointer tree = reader.read(c.text);
        // Stops the test before the null tree is dereferenced below.
        ASSERT_TRUE(tree) << c.text;
        EXPECT_EQ(tree->getType(), c.type) << c.text;
        EXPECT_EQ(printed(tree), c.printed) << c.text;
        EXPECT_TRUE(reader.succeeded()) << c.text;
    }
}

TEST_F(ExpressionReaderTest, FieldReadsCarryTheFieldAndItsType)
{
    ExpressionReader reader(database, nullptr, rec);
    const Db::Vm::ExpressionPointer tree = reader.read(".length + 2");
    // The add must be the node class instantiated for its own opcode, 5; a printed "+" alone would
    // not prove that.
    const auto* add = dynamic_cast<const Db::Vm::BinaryExpression<5>*>(tree.get());
    ASSERT_NE(add, nullptr);
    const auto* read = dynamic_cast<const Db::Vm::GetFieldExpression*>(add->left().get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->fieldId(), 9101);
    EXPECT_EQ(read->getType(), Db::Vm::typeU);
    // A field of the record itself is read without an object; only a chained read such as .s.x has
    // one.
    EXPECT_FALSE(read->object());
    // The signed constant, cast to the field's unsigned type by the add.
    const auto* cast = dynamic_cast<const Db::Vm::CastExpression*>(add->right().get());
    ASSERT_NE(cast, nullptr);
    EXPECT_EQ(cast->getType(), Db::Vm::typeU);
    // A constant is a CastExpression too, built from a value instead of an operand, so the outer
    // cast wraps a second one that still has the literal's signed type.
    const auto* two = dynamic_cast<const Db::Vm::CastExpression*>(cast->operand().get());
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->getType(), Db::Vm::typeI);
    EXPECT_EQ(printed(cast->operand()), "2");

    // The entry of a field read holds the field's type, in which a following
    // name is looked up.
    ExpressionReader member(database, nullptr, rec);
    member.onGetThisFieldExpression(Lang::Atom("s"));
    EXPECT_EQ(member.currentType(), s);
    // This handler starts from the reader's default type, not from the entry on top. The top is s,
    // which has no parent, yet the result is p, the parent of rec.
    member.onGetThisFieldParentExpression();
    EXPECT_EQ(member.currentType(), p);
}

// One text with the tree it still yields and every message it publishes, in order. An empty list
// also means that the read must count as succeeded.
struct MessageCase {
    const char* text;
    const char* tree;
    std::vector<Published> messages;
};

// Prefix of the origin recorded with messages and exceptions; the tests append the handler's name.
const std::string site = "Db::Vm::ExpressionReader::";

TEST_F(ExpressionReaderTest, UnresolvedNamesAndSyntaxErrorsArePublished)
{
    const std::string notFound = site + "onGetFieldExpression";
    // The rows show how the reader recovers. A field that is not found still pushes a read, which
    // has no id and therefore prints as ".^". When the left side is no field read, as in (5).b,
    // the object is dropped and b is looked up in the record, giving .{id:9103}; for (5)[1] the
    // index is dropped and 5 remains. Unknown enum values and global fields push nothing, so the
    // tree is null. A syntax error keeps what was pushed before it, here .a.
    const MessageCase cases[] = {
        {".a +", ".{id:9102}", {{2, "Expression Parser Error", "syntax error, unexpected $end( 4, 5 )", site + "onError"}}},
        {"", "<null>", {{2, "Expression Parser Error", "syntax error, unexpected $end( 1, 1 )", site + "onError"}}},
        {".x", ".^", {{1, "Field not found", "Unable to find field \"x\"", site + "onGetThisFieldExpression"}}},
        // b is looked up in the type of a, which has no members.
        {".a.b", ".{id:9102}.^", {{1, "Field not found", "Unable to find field \"b\"", notFound}}},
        {"(5).b", ".{id:9103}", {{1, "Invalid LHS expression for get parent op", "", notFound}}},
        {"(5).x", ".^",
         {{1, "Invalid LHS expression for get parent op", "", notFound},
          {1, "Field not found", "Unable to find field \"x\"", notFound}}},
        {"(5)[1]", "5", {{1, "Invalid LHS expression for indexer", "", site + "onGetArrayFieldExpression"}}},
        {".^.^", ".^.^",
         {{1, "Could not get parent type info",
           "Parent type info not available for type P. Please check that the parentTypeId field has been properly set.",
           site + "onGetFieldParentExpression"}}},
        {".s.^", ".{id:9107}.^",
         {{1, "Invalid LHS expression for get parent op", "", site + "onGetFieldParentExpression"},
          {1, "Could not get parent type info",
           "Parent type info not available for type S. Please check that the parentTypeId field has been properly set.",
           site + "onGetFieldParentExpression"}}},
        {"E.W", "<null>",
         {{2, "Unknown Value: E.W", "Type \"E\" does not have a value named \"W\"", site + "onEnumOrGlobalValue"}}},
        {"X.Y", "<null>", {{2, "X is not an enum type or global name", "", site + "onEnumOrGlobalValue"}}},
        // A bitmask's names are no values: they go on to the globals.
        {"M.V", "<null>", {{2, "M is not an enum type or global name", "", site + "onEnumOrGlobalValue"}}},
        {"G.y", "<null>", {{2, "G does not contain field \"y\"", "", site + "onEnumOrGlobalValue"}}},
        {".a + .b", ".{id:9102} + .{id:9103}", {}},
    };
    for (const MessageCase& c : cases) {
        // Collected anew for each row, so messages of an earlier text cannot leak into the
        // comparison.
        Testing::PublishedMessages published;
        ExpressionReader reader(database, nullptr, rec);
        EXPECT_EQ(printed(reader.read(c.text)), c.tree) << c.text;
        EXPECT_EQ(published.messages, c.messages) << c.text;
        // In these rows any message, even one that leaves a usable tree, marks the read as failed.
        EXPECT_EQ(reader.succeeded(), c.messages.empty()) << c.text;
    }
}

TEST_F(ExpressionReaderTest, NamesReachMessagesCutToTheirStoredLength)
{
    // 300 characters go in and the message shows 256: the name is cut when it is turned into a
    // stored name, before the lookup and the message.
    const std::string longName(300, 'n');
    Testing::PublishedMessages published;
    ExpressionReader reader(database, nullptr, rec);
    reader.read(("." + longName).c_str());
    // An assertion, since the next line indexes the first message.
    ASSERT_EQ(published.messages.size(), 1u);
    EXPECT_EQ(published.messages[0].text, "Unable to find field \"" + std::string(256, 'n') + "\"");
}

TEST_F(ExpressionReaderTest, WithoutADefaultTypeFieldsAreSearchedEverywhere)
{
    Testing::PublishedMessages published;
    ExpressionReader reader(database, nullptr, nullptr);
    // No field anywhere is called zz, so the notice about the global search is followed by a
    // second message, and that one makes the read fail.
    reader.read(".zz");
    const std::vector<Published> expected = {
        {1, "No type context available", "Type info not available to find field \"zz\". Performing global search.",
         site + "onGetThisFieldExpression"},
        {1, "Field not found", "Unable to find field \"zz\"", site + "onGetThisFieldExpression"},
    };
    EXPECT_EQ(published.messages, expected);
    EXPECT_FALSE(reader.succeeded());
}

// A text with the message and origin of the exception that ends its reading.
struct ThrowCase {
    const char* text;
    Testing::Thrown thrown;
};

TEST_F(ExpressionReaderTest, RefusedTextsThrow)
{
    const std::string nullExpression = "NULL class Db::Vm::Expression pointer";
    const std::string expressionPointer = "Rc::Pointer<class Db::Vm::Expression>::operator ->";
    // Function names are case-sensitive, and the argument count is checked at the call, so in a
    // text with two bad calls the first one throws. E.W only publishes its message and pushes
    // nothing, so the failure comes later, when an operator uses the null operand or a function
    // finds no argument. sizeof needs a field read, which 5 is not. In the "defined" row the
    // literal is split before E, because E is a hex digit and would otherwise be taken into the
    // \x9D escape.
    const ThrowCase cases[] = {
        {"foo(.a)", {"Function foo not found", site + "onFunctionCall"}},
        {"Sqrt(.a)", {"Function Sqrt not found", site + "onFunctionCall"}},
        {"pow(.a)", {"Not enough arguments to pow", site + "onFunctionCall"}},
        {"sqrt(.a, .b)", {"Too many arguments to function sqrt", site + "onFunctionCall"}},
        {"sqrt(.a, .b) + pow(.i)", {"Too many arguments to function sqrt", site + "onFunctionCall"}},
        // The argument was written but pushed nothing.
        {"sqrt(E.W)", {"Not enough arguments to sqrt", site + "onFunctionCall"}},
        {"E.W + 1", {nullExpression, expressionPointer}},
        {"-E.W", {nullExpression, expressionPointer}},
        // "defined" pushes nothing, and the byte it meets is skipped.
        {"0?1:defined\x9D" "E", {nullExpression, expressionPointer}},
        {"sizeof 5", {"NULL class Db::Vm::GetFieldExpression pointer",
                      "Rc::Pointer<class Db::Vm::GetFieldExpression>::operator ->"}},
    };
    for (const ThrowCase& c : cases) {
        ExpressionReader reader(database, nullptr, rec);
        EXPECT_EQ(Testing::thrown<Lang::Exception>([&] { reader.read(c.text); }), c.thrown) << c.text;
    }
}

TEST_F(ExpressionReaderTest, ParentOfTheRecordNeedsADefaultType)
{
    ExpressionReader reader(database, nullptr, nullptr);
    // A plain name can fall back to a search of all fields, but a parent can only be found through
    // a type, so the null default type is dereferenced and throws.
    EXPECT_EQ(Testing::thrown<Lang::NullPointerException>([&] { reader.read(".^"); }),
              Testing::Thrown("NULL class Db::Type pointer", "Rc::Pointer<class Db::Type>::operator ->"));
}

TEST_F(ExpressionReaderTest, SwitchOperationsNeedASwitchOnTop)
{
    ExpressionReader reader(database, nullptr, rec);
    // Two integer constants lie on the stack and no switch beneath them, so the case list finds no
    // switch to attach to.
    reader.onIntegerConstant(Lang::Atom(std::int32_t{1}));
    reader.onIntegerConstant(Lang::Atom(std::int32_t{2}));
    EXPECT_EQ(Testing::thrown<Lang::NullPointerException>([&] { reader.onCaseList(Lang::Atom(std::int32_t{1})); }),
              Testing::Thrown("NULL class Db::Vm::SwitchExpression pointer",
                              "Rc::Pointer<class Db::Vm::SwitchExpression>::operator ->"));
}

TEST_F(ExpressionReaderTest, LongTextsAreRefused)
{
    std::string sum = "1";
    // Starts at 1 because the string already holds the first term. 600 terms and 599 additions
    // would make 1199 pushes.
    for (int term = 1; term < 600; ++term)
        sum += "+1";
    ExpressionReader reader(database, nullptr, rec);
    // The limit counts pushes, not entries alive at once: the sum is reduced from the left, so
    // only a few are on the stack at any moment. It lies above the 999 pushes accepted below and
    // within the 1199 attempted here.
    EXPECT_EQ(Testing::thrown<Lang::Exception>([&] { reader.read(sum.c_str()); }),
              Testing::Thrown("Formula expression is too large", site + "push"));

    // 500 terms push 999 entries.
    sum = "1";
    for (int term = 1; term < 500; ++term)
        sum += "+1";
    ExpressionReader within(database, nullptr, rec);
    EXPECT_TRUE(within.read(sum.c_str()));
    EXPECT_TRUE(within.succeeded());
}

TEST_F(ExpressionReaderTest, StackOperations)
{
    ExpressionReader reader(database, nullptr, rec);
    // On an empty stack pop and top return null instead of throwing, and the current type is the
    // reader's default type.
    EXPECT_FALSE(reader.pop());
    EXPECT_FALSE(reader.top());
    EXPECT_EQ(reader.currentType(), rec);
    const Db::Vm::ExpressionPointer five = Rc::Heap<Db::Vm::CastExpression>::create(std::int32_t{5}, Db::Vm::typeI);
    reader.push(five, s);
    reader.push(five);
    EXPECT_EQ(reader.currentType(), s); // a null type is the current one
    EXPECT_EQ(reader.top(), five);
    // Both entries hold the same node, so the size check that follows is what proves that only one
    // was removed.
    EXPECT_EQ(reader.pop(), five);
    EXPECT_EQ(reader.size(), 1u);
    // Constants of kinds that are no numbers push nothing.
    reader.onIntegerConstant(Lang::Atom("5"));
    reader.onFloatingConstant(Lang::Atom(std::int32_t{5}));
    EXPECT_EQ(reader.size(), 1u);
}

TEST_F(ExpressionReaderTest, UncalledFunctionSlotsPopTheirArguments)
{
    ExpressionReader reader(database, nullptr, rec);
    // Pushed in argument order: a must come first to print as the first argument of pow.
    reader.onGetThisFieldExpression(Lang::Atom("a"));
    reader.onGetThisFieldExpression(Lang::Atom("b"));
    // pow takes two entries and pushes one; sqrt and atan each replace the top. The single entry
    // left at the end shows that the arguments were consumed.
    reader.onPow();
    reader.onSqrt();
    reader.onArcTangent();
    EXPECT_EQ(printed(reader.top()), "atan(sqrt(pow(.{id:9102}, .{id:9103})))");
    EXPECT_EQ(reader.size(), 1u);
    // Empties the stack, so that log10 finds no argument. The origin is then onLog10 itself, not
    // onFunctionCall as for a call written in text.
    reader.pop();
    EXPECT_EQ(Testing::thrown<Lang::Exception>([&] { reader.onLog10(); }),
              Testing::Thrown("Not enough arguments to log10", site + "onLog10"));
}

// A cache answers before the database: by id for field, parent and global
// types, by name for enum types.
TEST_F(ExpressionReaderTest, TypeCacheIsAskedFirst)
{
    const Rc::Pointer<Db::Type> otherParent = stored(Db::TYPE_CLASS_STRUCT, "P2", 6000);
    otherParent->addField(Testing::withId(schema.field("q", Testing::Builtin::Int32), 9601));
    const Rc::Pointer<Db::Type> otherS = stored(Db::TYPE_CLASS_STRUCT, "S2", 6001);
    otherS->addField(Testing::withId(schema.field("y", Testing::Builtin::Int32), 9602));
    const Rc::Pointer<Db::Type> otherE = stored(Db::TYPE_CLASS_ENUM, "E", 6002);
    otherE->addEnumValue(Db::EnumValue::create(4, Testing::nameOf("V")));
    const Rc::Pointer<Db::Type> otherGt = stored(Db::TYPE_CLASS_STRUCT, "GT2", 6003);
    otherGt->addField(Testing::withId(schema.field("g", Testing::Builtin::Int32), 9603));

    const Rc::Pointer<Db::TypeCache> cache = Rc::Heap<Db::TypeCache>::create();
    // The keys are the ids of the stored types, while the types filed under them have other ids. A
    // hit therefore proves that the lookup goes by the key.
    cache->byId()[pId] = otherParent;
    cache->byId()[sId] = otherS;
    cache->byId()[gtId] = otherGt;
    // The list searched by name is separate from the map by id, so otherE is reachable only by
    // name and otherS only by id.
    cache->types() = {otherParent, otherE, rec};

    EXPECT_EQ(treeOf(".^.q", cache), ".^.{id:9601}");
    EXPECT_EQ(treeOf(".s.y", cache), ".{id:9107}.{id:9602}");
    EXPECT_EQ(treeOf("E.V", cache), "4I64");
    // The global G is still found as before; only its type, looked up under gtId, comes from the
    // cache, which makes g readable.
    EXPECT_EQ(treeOf("G.g", cache), "\"G\".{id:9603}");
    // The same text without the cache: the stored S has no y, so the read stays unresolved.
    EXPECT_EQ(treeOf(".s.y"), ".{id:9107}.^");

    EXPECT_EQ(ExpressionReader::lookupById(cache, sId), otherS);
    // rec is in the list but not in the map, so a lookup by id misses it even though the lookup by
    // name below finds it.
    EXPECT_FALSE(ExpressionReader::lookupById(cache, recId));
    EXPECT_FALSE(ExpressionReader::lookupById(nullptr, sId));
    EXPECT_EQ(ExpressionReader::lookupByName(cache, Testing::nameOf("E")), otherE);
    EXPECT_EQ(ExpressionReader::lookupByName(cache, Testing::nameOf("Rec")), rec);
    // Names must match in full: neither the prefix "Re" nor the longer "Recs" finds "Rec".
    EXPECT_FALSE(ExpressionReader::lookupByName(cache, Testing::nameOf("Re")));
    EXPECT_FALSE(ExpressionReader::lookupByName(cache, Testing::nameOf("Recs")));
    // A null cache is a plain miss in both lookups, which lets the reader go on to the database.
    EXPECT_FALSE(ExpressionReader::lookupByName(nullptr, Testing::nameOf("E")));
}

} // namespace
