// Field, attribute and parent access of the evaluator over a record view,
// and formulas of the record view that read their record.

#include "Db/Schema/GlobalFixture.h"
#include "Db/View/Frames.h"

#include "Db/Storage/SystemEnumerations.h"
#include "Db/Vm/Run/Evaluator.h"
#include "Db/Vm/Run/Program.h"
#include "Lang/Exception.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using Db::ContextFrame;
using Db::Vm::Word;
using Testing::constantFormula;
using Testing::member;
using Testing::recordFrame;
using Testing::withId;
namespace Builtin = Testing::Builtin;

namespace {

// Used as the id of a get field word, it names no member: the run moves to the parent frame, and
// the next field word looks up its member there.
constexpr std::uint32_t parent = 0x80000000;

// Get field. Flag 4 enters the member and pushes nothing, so the next word works on it; flag 2
// takes an array position from the stack, which must be pushed first; 6 does both. The type is
// that of the pushed slot: 0 is i, 1 is u and 2 is f.
Word field(std::uint8_t type, std::uint16_t flags, std::uint32_t id) { return Word::instruction(27, type, flags, id); }
// Get attribute of the frame a navigation reached, or of the starting frame without one. Ids 0 to
// 3 are length, offset, count and index, the first two in bits.
Word attribute(std::uint32_t id) { return Word::instruction(28, 0, 0, id); }
// Get global. It enters the record view of the global and pushes nothing; a field word must follow
// to read a value.
Word global(std::uint8_t type, std::uint32_t id) { return Word::instruction(29, type, 0, id); }
Word constant(std::uint32_t value) { return Word::instruction(1, 0x10, 0, value); }

// gtest builds a new fixture object for each test, so a test can change its types and formulas
// without touching those of another.
class EvaluatorFramesTest : public testing::Test {
protected:
    // Rec { a Int32; b Uint16; f Float32; n Uint8; arr Uint8[n]; s { x };
    //       kind; u union { p (1); q (2) } chosen by kind }
    Rc::Pointer<Db::Type> rec()
    {
        const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "Rec");
        type->addField(withId(schema.field("a", Builtin::Int32), 1));
        type->addField(withId(schema.field("b", Builtin::Uint16), 2));
        type->addField(withId(schema.field("f", Builtin::Float32), 3));
        const Rc::Pointer<Db::Field> n = withId(schema.field("n", Builtin::Uint8), 4);
        type->addField(n);
        const Rc::Pointer<Db::Field> arr = withId(schema.field("arr", Builtin::Uint8), 5);
        // The byte n holds 3, so arr has three elements, and the place of everything after it
        // depends on the data: s starts at byte 11 + 3 = 14.
        arr->setCountField(n);
        type->addField(arr);
        const Rc::Pointer<Db::Type> inner = schema.type(Db::TYPE_CLASS_STRUCT, "S");
        // Nested members have ids that no member of Rec has, so a word that runs on the wrong
        // frame fails as a non-member access instead of reading another field.
        inner->addField(withId(schema.field("x", Builtin::Uint8), 11));
        type->addField(withId(schema.field("s", inner), 6));
        const Rc::Pointer<Db::Field> kind = withId(schema.field("kind", Builtin::Uint8), 7);
        type->addField(kind);
        const Rc::Pointer<Db::Type> choice = schema.type(Db::TYPE_CLASS_UNION, "U");
        const Rc::Pointer<Db::Field> p = withId(schema.field("p", Builtin::Uint8), 21);
        // p is the active member when kind reads 1, and q when it reads 2. The bytes give 1, so
        // u.p reads 42 and a read of u.q is refused.
        p->setCondition(1);
        const Rc::Pointer<Db::Field> q = withId(schema.field("q", Builtin::Uint16), 22);
        q->setCondition(2);
        choice->addField(p);
        choice->addField(q);
        const Rc::Pointer<Db::Field> u = withId(schema.field("u", choice), 8);
        u->setDescriminatorField(kind);
        type->addField(u);
        return type;
    }

    // a = -3, b = 5, f = 0.5, n = 3, arr = {10, 20, 30}, s.x = 7, kind = 1, u.p = 42
    const std::vector<std::uint8_t> bytes = {0xFD, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0, 0, 0x3F, 3,
                                             10,   20,   30,   7,    1, 42, 0};
    // Must stay before schema, whose initializer calls database.get(): members are initialized in
    // the order of their declaration.
    const Rc::Pointer<Db::Database> database = Rc::Heap<Db::Database>::create(4096u);
    Testing::Schema schema{database.get()};
};

// The top slot as the type asks, or the message thrown and its site; the
// words run word by word, or checked once (Db::Vm::Program).
std::string run(const Rc::Pointer<ContextFrame>& frame, const std::vector<Word>& words, char as = 'i',
                bool checkedOnce = false)
{
    // The building of the Program and the final topSlot() lie inside the try too, so a failure at
    // any stage becomes text that a row can expect. Words that only navigate end as "Stack
    // underflow" in this way.
    try {
        Db::Vm::Evaluator evaluator(frame);
        if (checkedOnce)
            evaluator.run(Db::Vm::Program(words));
        else
            evaluator.execute(words.data(), words.data() + words.size());
        const Db::Vm::Slot top = evaluator.topSlot();
        // The letter must match the type of the last word, since it only selects how the slot is
        // read. std::to_string prints a double with six decimals, hence "-3.000000" in the tables.
        return as == 'u' ? std::to_string(top.asUint64())
               : as == 'f' ? std::to_string(top.asDouble())
                           : std::to_string(top.asInt64());
    } catch (const Lang::Exception& e) {
        // The location ends in " : " and the function's name; adding 3 skips that separator.
        const std::string location = e.location();
        return std::string(e.what()) + " @ " + location.substr(location.rfind(" : ") + 3);
    }
}

TEST_F(EvaluatorFramesTest, WordRuns)
{
    const Rc::Pointer<Db::Type> type = rec();
    // The fields lie without gaps: a at byte 0, b at 4, f at 6, n at 10, arr at 11, s at 14, kind
    // at 15 and u at 16.
    const Rc::Pointer<ContextFrame> top = recordFrame(type, bytes);
    const Rc::Pointer<ContextFrame> s = member(top, "s");
    struct Case {
        const char* name;
        Rc::Pointer<ContextFrame> frame;
        std::vector<Word> words;
        char as;
        std::string result;
    };
    // Once a value or attribute is pushed, the next word starts from the base frame again: .s.x
    // gives 7, .a then gives -3, and their sum is 4. arr starts at byte 11 with three one-byte
    // elements, so its offset is 88 bits, its length 24, and position 3 is the first one out of
    // range. Without an element the index is -1 in 32 bits, which widens with zeros to 4294967295.
    const Case cases[] = {
        {"a as i", top, {field(0, 0, 1)}, 'i', "-3"},
        {"a as u", top, {field(1, 0, 1)}, 'u', "18446744073709551613"},
        {"a as f", top, {field(2, 0, 1)}, 'f', "-3.000000"},
        {"f as f", top, {field(2, 0, 3)}, 'f', "0.500000"},
        {"f as i", top, {field(0, 0, 3)}, 'i', "0"},
        {"b", top, {field(0, 0, 2)}, 'i', "5"},
        {".s.x then .a from the base frame", top, {field(0, 4, 6), field(0, 0, 11), field(0, 0, 1), Word::instruction(5, 0)}, 'i', "4"},
        {".arr[2]", top, {constant(2), field(0, 2, 5)}, 'i', "30"},
        {".arr[3]", top, {constant(3), field(0, 2, 5)}, 'i',
         "\"Rec\".\"arr\"[ pos ] (3) out of range @ Db::Vm::Evaluator::getField"},
        {"active union member", top, {field(0, 4, 8), field(0, 0, 21)}, 'i', "42"},
        {"inactive union member", top, {field(0, 4, 8), field(1, 0, 22)}, 'i',
         "Invalid operand \"Rec\".\"u\".\"q\" @ Db::Vm::Evaluator::uGetField"},
        {".^.a from s", s, {field(0, 0, parent), field(0, 0, 1)}, 'i', "-3"},
        {".^ at the top", top, {field(0, 0, parent)}, 'i',
         "No parent context available @ Db::Vm::Evaluator::getField"},
        {"non-member", top, {field(0, 0, 99)}, 'i',
         "Attempting to access non-member field {id:99} in \"Rec\" @ Db::Vm::Evaluator::getField"},
        {"navigation leaves no value", top, {field(0, 4, 6)}, 'i', "Stack underflow @ Db::Vm::Evaluator::pop"},
        {"length of arr", top, {field(0, 4, 5), attribute(0)}, 'i', "24"},
        {"offset of arr", top, {field(0, 4, 5), attribute(1)}, 'i', "88"},
        {"count of arr", top, {field(0, 4, 5), attribute(2)}, 'i', "3"},
        {"index of .arr[1]", top, {constant(1), field(0, 6, 5), attribute(3)}, 'i', "1"},
        {"index of no element, zero-extended", top, {attribute(3)}, 'i', "4294967295"},
        {"attribute then the base frame", top, {field(0, 4, 6), attribute(0), field(0, 0, 2)}, 'i', "5"},
        {"attribute id 4", top, {attribute(4)}, 'i', "Invalid attribute id @ Db::Vm::Evaluator::iGetAttribute"},
        {"get field in form 2", top, {Word::instruction(27, 0x10, 0, 1)}, 'i',
         "Invalid Instruction @ Db::Vm::Evaluator::invalid"},
        {"index without one on the stack", top, {field(0, 2, 5)}, 'i', "Stack underflow @ Db::Vm::Evaluator::pop"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.frame, c.words, c.as), c.result) << c.name;
        // Both ways must agree in the value and also in the text and site of an exception. Each
        // call makes its own evaluator, so the first run leaves nothing for the second.
        EXPECT_EQ(run(c.frame, c.words, c.as, true), c.result) << c.name << ", checked once";
    }
}

// Doubles read straight from the record's bytes when checked once: at the
// frame the run started from, and through the frames after a navigation, a
// parent or an object.
TEST_F(EvaluatorFramesTest, CheckedDoubleReadsAgreeWithReadsWordByWord)
{
    constexpr std::int32_t float64 = 12; // the built-in type id
    const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "D");
    // Three bytes in front put x at byte 3, so its eight bytes are not aligned to eight.
    type->addField(withId(schema.field("lead", Builtin::Uint8, 3), 1));
    type->addField(withId(schema.field("x", float64), 2));
    type->addField(withId(schema.field("i", Builtin::Int32), 3));
    const Rc::Pointer<Db::Type> inner = schema.type(Db::TYPE_CLASS_STRUCT, "E");
    inner->addField(withId(schema.field("y", float64), 11));
    type->addField(withId(schema.field("e", inner), 4));
    const std::vector<std::uint8_t> data = {0x9C, 0xF1, 0x5A, 0x87, 0xE3, 0x3D, 0xB6, 0x42, 0xC9, 0x7F, 0x18,
                                            0xA5, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x00};
    const Rc::Pointer<ContextFrame> top = recordFrame(type, data);
    const Rc::Pointer<ContextFrame> e = member(top, "e");
    const Word add = Word::instruction(5, 0x02);
    // The programs differ in what accompanies the double: nothing, a second double, an Int32 read
    // as f, or a navigation into e and the return to the base frame. No member has id 9, so the
    // last one compares the texts of exceptions.
    const std::vector<std::vector<Word>> programs = {
        {field(2, 0, 2)},
        {field(2, 0, 2), field(2, 0, 2), add},
        {field(2, 0, 3), field(2, 0, 2), add},
        {field(2, 4, 4), field(2, 1, 11), field(2, 0, 2), add},
        {field(2, 0, 1), field(2, 0, 9)},
    };
    for (const std::vector<Word>& words : programs)
        EXPECT_EQ(run(top, words, 'f', true), run(top, words, 'f')) << words.size();
    EXPECT_EQ(run(e, {field(2, 0, parent), field(2, 0, 2)}, 'f', true), run(e, {field(2, 0, parent), field(2, 0, 2)}, 'f'));
    EXPECT_EQ(run(e, {field(2, 0, 11)}, 'f', true), run(e, {field(2, 0, 11)}, 'f'));
    // Cut short by the buffer's end: read through the frame.
    const Rc::Pointer<ContextFrame> cut = recordFrame(type, {1, 2, 3, 4});
    // lead takes three of the four bytes, which leaves one for x, so reading eight from there
    // would pass the end of the buffer.
    EXPECT_EQ(run(cut, {field(2, 0, 2)}, 'f', true), run(cut, {field(2, 0, 2)}, 'f'));
}

TEST_F(EvaluatorFramesTest, WithoutFrameFieldAccessThrowsCleanly)
{
    // The evaluator can be built without a frame. The throw comes from the pointer class when the
    // word follows the null frame, and as a Lang::Exception it is turned into text by run().
    EXPECT_EQ(run(nullptr, {field(0, 0, 1)}),
              "NULL class Db::ContextFrame pointer @ Rc::Pointer<class Db::ContextFrame>::operator ->");
}

// Callers pass only the words that compute. The word put in front has opcode 0, which does nothing
// when run, and tags the result as type i.
Rc::Pointer<Db::Formula> formulaOf(const std::vector<Word>& words)
{
    const Rc::Pointer<Db::Formula> formula = Rc::Heap<Db::Formula>::create(nullptr);
    std::vector<Word> all{Word::instruction(0, 0)};
    all.insert(all.end(), words.begin(), words.end());
    formula->setInstructions(all);
    return formula;
}

// Length, count, offset and discriminator formulas that read a sibling.
TEST_F(EvaluatorFramesTest, RecordViewFormulasReadASibling)
{
    const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "Sib");
    const Rc::Pointer<Db::Field> n = withId(schema.field("n", Builtin::Uint8), 1);
    type->addField(n);
    const Rc::Pointer<Db::Field> data = withId(schema.field("data", Builtin::Uint8), 2);
    // Id 1 is n, a member of the enclosing record, so the formula runs on that record and not on
    // data itself.
    data->setCountFormula(formulaOf({field(0, 0, 1)}));
    type->addField(data);
    // With bytes as the length unit the formula's 2 means two bytes, which getLength() reports as
    // 16 bits.
    const Rc::Pointer<Db::Field> blob = withId(schema.field("blob", Builtin::Blob, 0, Db::FIELD_LENGTH_UNIT_BYTES), 3);
    blob->setLengthFormula(formulaOf({field(0, 0, 1)}));
    type->addField(blob);
    const Rc::Pointer<Db::Type> choice = schema.type(Db::TYPE_CLASS_UNION, "C");
    const Rc::Pointer<Db::Field> one = withId(schema.field("one", Builtin::Uint8), 21);
    one->setCondition(1);
    const Rc::Pointer<Db::Field> two = withId(schema.field("two", Builtin::Uint16), 22);
    two->setCondition(2);
    choice->addField(one);
    choice->addField(two);
    const Rc::Pointer<Db::Field> u = withId(schema.field("u", choice), 4);
    u->setDescriminatorFormula(formulaOf({field(0, 0, 1)}));
    type->addField(u);

    // With n = 2, data takes bytes 1 and 2, blob bytes 3 and 4, and u starts at 5. Each offset
    // rests on the sizes before it, so a wrong count or length would also move blob off bit 24 or
    // u off bit 40.
    const Rc::Pointer<ContextFrame> top = recordFrame(type, {2, 0xA, 0xB, 0xC, 0xD, 0x34, 0x12});
    EXPECT_EQ(member(top, "data")->getCount(), 2u);
    EXPECT_EQ(member(top, "blob")->getOffset(), 24u);
    EXPECT_EQ(member(top, "blob")->getLength(), 16u);
    EXPECT_EQ(member(top, "u")->getDescriminator(), 2);
    EXPECT_EQ(member(top, "u")->getOffset(), 40u);
    // The choice 2 matches the condition of two, whose bytes 0x34 0x12 are read low byte first:
    // 0x1234 is 4660.
    EXPECT_EQ(Testing::shown(member(member(top, "u"), "two")->getValue()), "4660");
}

// { items { v }, until the element's v is zero; after }
TEST_F(EvaluatorFramesTest, CountUntilArrayEndsAtItsZeroElement)
{
    const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "Until");
    const Rc::Pointer<Db::Type> element = schema.type(Db::TYPE_CLASS_STRUCT, "E");
    element->addField(withId(schema.field("v", Builtin::Uint8), 11));
    const Rc::Pointer<Db::Field> items = withId(schema.field("items", element), 1);
    // The formula is the test v == 0. Id 11 belongs to the element type, so it runs on an element
    // and not on Until.
    items->setCountFormula(formulaOf({field(0, 0, 11), Word::instruction(17, 0x10, 0, 0)}));
    // This flag makes the result a stop condition; a plain count formula gives the number of
    // elements.
    items->setFlags(Db::FIELD_COUNT_UNTIL, 0, Db::FIELD_COUNT_FORMULA | Db::FIELD_COUNT_UNTIL, 0);
    type->addField(items);
    type->addField(withId(schema.field("after", Builtin::Uint8), 2));
    // 5 and 6 let the array go on; the 0 ends it and is still counted. That makes three elements
    // of 8 bits, and after is the fourth byte, 9.
    const Rc::Pointer<ContextFrame> top = recordFrame(type, {5, 6, 0, 9, 0});
    EXPECT_EQ(member(top, "items")->getCount(), 3u);
    EXPECT_EQ(member(top, "items")->getLength(), 24u);
    EXPECT_EQ(Testing::shown(member(top, "after")->getValue()), "9");
}

// A schema from a file can make a count formula read its own field.
TEST_F(EvaluatorFramesTest, FormulaNeedingItsOwnResultIsRefused)
{
    const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "Loop");
    const Rc::Pointer<Db::Field> items = withId(schema.field("items", Builtin::Uint8), 1);
    // Reading items needs its count, which is this formula again. It reads twice, so each level
    // that was not refused would start two more.
    items->setCountFormula(formulaOf({field(0, 0, 1), field(0, 0, 1), Word::instruction(5, 0)}));
    type->addField(items);
    type->addField(withId(schema.field("after", Builtin::Uint8), 2));
    const Rc::Pointer<ContextFrame> top = recordFrame(type, {1, 2, 3});
    EXPECT_EQ(member(top, "items")->getCount(), 0u);
}

// Each quantity a formula gives falls back when the formula needs itself;
// the refused run leaves nothing behind on the thread.
TEST_F(EvaluatorFramesTest, CircularFormulasGiveTheFallbackOfTheirQuantity)
{
    // { data Uint8[.data@count]; blob of .blob@length bytes; u union { p (1) } chosen by .u.p }
    const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "Cycles");
    // Enters data and asks for its count, the very number it is meant to give. The pointer is kept
    // because the test evaluates this formula by itself at the end.
    const Rc::Pointer<Db::Formula> count = formulaOf({field(0, 4, 1), attribute(2)});
    const Rc::Pointer<Db::Field> data = withId(schema.field("data", Builtin::Uint8), 1);
    data->setCountFormula(count);
    type->addField(data);
    const Rc::Pointer<Db::Field> blob = withId(schema.field("blob", Builtin::Blob, 0, Db::FIELD_LENGTH_UNIT_BYTES), 2);
    blob->setLengthFormula(formulaOf({field(0, 4, 2), attribute(0)}));
    type->addField(blob);
    const Rc::Pointer<Db::Type> choice = schema.type(Db::TYPE_CLASS_UNION, "Choice");
    const Rc::Pointer<Db::Field> p = withId(schema.field("p", Builtin::Uint8), 21);
    p->setCondition(1);
    choice->addField(p);
    const Rc::Pointer<Db::Field> u = withId(schema.field("u", choice), 3);
    // Reading p requires knowing whether p is the active member, and that is the choice this
    // formula has to make.
    u->setDescriminatorFormula(formulaOf({field(0, 4, 3), field(0, 0, 21)}));
    type->addField(u);
    const Rc::Pointer<ContextFrame> top = recordFrame(type, {1, 2, 3, 4});

    // The fallbacks differ by quantity: 0 for a count, ContextFrame::unknown for a length and the
    // lowest 32-bit integer for a choice.
    EXPECT_EQ(member(top, "data")->getCount(), 0u);
    EXPECT_EQ(member(top, "blob")->getLength(), ContextFrame::unknown);
    EXPECT_EQ(member(top, "u")->getDescriminator(), static_cast<std::int32_t>(0x80000000));
    // The condition of p is 1, which the fallback choice does not match, so p is inactive and
    // shows as empty.
    EXPECT_EQ(Testing::shown(member(member(top, "u"), "p")->getValue()), "<empty>");

    // The same formula on the same frame, run again once the cycle is gone.
    data->setCountFormula(constantFormula(2));
    // A mark left over from the refused run would make this one look circular too. Instead it
    // reads the count of data, now the constant 2.
    EXPECT_EQ(Testing::shown(count->evaluate(top)), "2");
}

// A run whose handler throws is no longer one that others nest in: the same
// formula over the same frame throws the handler's exception again, not a
// circular run.
TEST_F(EvaluatorFramesTest, ARunThatThrowsFromAHandlerNestsNothing)
{
    const Rc::Pointer<ContextFrame> top = recordFrame(rec(), bytes);
    const Rc::Pointer<Db::Formula> outOfRange = formulaOf({constant(3), field(0, 2, 5)});
    const Testing::Thrown expected{"\"Rec\".\"arr\"[ pos ] (3) out of range", "Db::Vm::Evaluator::getField"};
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(Testing::thrown<Lang::Exception>([&] { outOfRange->evaluate(top); }), expected) << run;
        // Null here means that the exception's way out, and not just a normal end, takes the run
        // off the thread's chain.
        EXPECT_EQ(Db::Vm::Evaluator::nested(), nullptr) << run;
    }
}

// The same loop reached through the parent: every step makes new frames of
// the same bits.
TEST_F(EvaluatorFramesTest, FormulaNeedingItsOwnResultThroughItsParentEnds)
{
    const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "Outer");
    const Rc::Pointer<Db::Type> inner = schema.type(Db::TYPE_CLASS_STRUCT, "Inner");
    const Rc::Pointer<Db::Field> items = withId(schema.field("items", Builtin::Uint8), 11);
    // Up from s to Outer, down into s again, then items, whose count is this formula. The frame
    // reached is not the object the run began on, so comparing frames by identity alone would not
    // notice the loop.
    const std::vector<Word> read = {field(0, 0, parent), field(0, 4, 1), field(0, 0, 11)};
    std::vector<Word> twice = read;
    twice.insert(twice.end(), read.begin(), read.end());
    twice.push_back(Word::instruction(5, 0));
    items->setCountFormula(formulaOf(twice));
    inner->addField(items);
    type->addField(withId(schema.field("s", inner), 1));
    const Rc::Pointer<ContextFrame> top = recordFrame(type, {1, 2, 3});
    EXPECT_EQ(member(member(top, "s"), "items")->getCount(), 0u);
}

// A get global word reaches its global through the database of the frame it runs on, so the record
// in m_top must belong to the database that holds the globals.
class EvaluatorGlobalsTest : public Testing::GlobalFixture {
protected:
    EvaluatorGlobalsTest()
    {
        // Limits { value Int32 = -7 }, id 1000001; Untyped without a type, id 1000002.
        const Rc::Pointer<Db::Global> limits = newGlobal("Limits", 1000001);
        limits->setType(storedStruct("LimitsRecord", 2000001, Testing::Builtin::Int32));
        limits->setValue(0, Lang::Atom(std::int32_t{-7}));
        m_globals->addGlobal(limits);
        // Found by its id but without a type, so its failure differs from that of an id that is
        // not there.
        m_globals->addGlobal(newGlobal("Untyped", 1000002));
        // The record the formula runs on: Rec { a Int32 = 12 }.
        const Rc::Pointer<Db::Type> type = m_schema.type(Db::TYPE_CLASS_STRUCT, "Rec");
        type->addField(withId(m_schema.field("a", Testing::Builtin::Int32), 1));
        m_top = recordFrame(type, {12, 0, 0, 0});
    }

    static constexpr std::uint32_t valueId = 2000002; // the member of LimitsRecord
    Rc::Pointer<ContextFrame> m_top;                  // a record of the database
};

TEST_F(EvaluatorGlobalsTest, WordRuns)
{
    struct Case {
        const char* name;
        std::vector<Word> words;
        char as;
        std::string result;
    };
    // Rows start on m_top. In "then the base frame" the global's field pushes -7, the next read is
    // back on the record and pushes 12, and the sum is 5. The type of the global word has no
    // effect: with u there and f on the field word the result is -7.0.
    const Case cases[] = {
        {"a global's field", {global(0, 1000001), field(0, 0, valueId)}, 'i', "-7"},
        {"as u and f, through the i handler", {global(1, 1000001), field(2, 0, valueId)}, 'f', "-7.000000"},
        {"the view is named after the global", {global(0, 1000001), field(0, 0, 99)}, 'i',
         "Attempting to access non-member field {id:99} in \"Rec\".\"Limits\" @ Db::Vm::Evaluator::getField"},
        {"the view's parent is the top frame", {global(0, 1000001), field(0, 0, parent), field(0, 0, 1)}, 'i', "12"},
        {"then the base frame", {global(0, 1000001), field(0, 0, valueId), field(0, 0, 1), Word::instruction(5, 0)},
         'i', "5"},
        {"nothing is pushed", {global(0, 1000001)}, 'i', "Stack underflow @ Db::Vm::Evaluator::pop"},
        {"an unknown global id", {global(0, 1000003), field(0, 0, valueId)}, 'i',
         "NULL class Db::Global pointer @ Rc::Pointer<class Db::Global>::operator ->"},
        {"a global without a type", {global(0, 1000002), field(0, 0, valueId)}, 'i',
         "NULL class Db::Field pointer @ Rc::Pointer<class Db::Field>::operator *"},
        {"get global in form 1", {Word::instruction(29, 0x20, 0, 1000001)}, 'i',
         "Invalid Instruction @ Db::Vm::Evaluator::invalid"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(m_top, c.words, c.as), c.result) << c.name;
}

TEST_F(EvaluatorGlobalsTest, WithoutDatabaseGlobalAccessThrowsCleanly)
{
    // The database is reached through the frame, so without one the null pointer reported is the
    // database's, not the frame's as for a field word.
    EXPECT_EQ(run(nullptr, {global(0, 1000001)}),
              "NULL class Db::Database pointer @ Rc::Pointer<class Db::Database>::operator ->");
}

} // namespace
