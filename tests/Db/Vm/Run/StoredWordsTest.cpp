// Stored words that reach a step with a full stack on one path only, as a
// database file can bring them: evaluated as formulas, set in memory and
// loaded by id from a reopened file, over no record view and over views of
// the member read at a byte and at a bit offset, they give what their run
// word by word gives.

#include "Db/Schema/Schema.h"
#include "Db/Schema/StoredDatabase.h"
#include "Db/Tables/FormulaTable.h"
#include "Db/View/Frames.h"
#include "Db/Vm/Code/Code.h"
#include "Db/Vm/Run/RunOutcome.h"
#include "Lang/Exception.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using Testing::Code;
using Testing::immediateI;
using Testing::operator+;
using Testing::repeated;
using Testing::word;

namespace {

constexpr std::int32_t float64 = 12; // the built-in type id



// The formula's value as text, or "<message> @ <function>".
std::string evaluated(const Rc::Pointer<Db::Formula>& formula, const Rc::Pointer<Db::ContextFrame>& frame)
{
    std::string value;
    const Testing::Thrown thrown = Testing::thrown<Lang::Exception>([&] { value = formula->evaluate(frame).toString8(); });
    return thrown.first == "<nothing thrown>" ? value : thrown.first + " @ " + thrown.second;
}

TEST(StoredWordsTest, WordsReachingAFullStackOnOnePathGiveWhatTheyMean)
{
    const Code readA = word(27, 0x02, 0, 1);
    const Code overPushes = immediateI(0) + word(25, 0x00, 64, 1); // jump when zero over 64 pushes
    const Code pushes = repeated(immediateI(1), 64);
    struct Case {
        const char* name;
        Code words;
        const char* withView;    // over a record whose a is 2.5
        const char* withoutView; // over no record view
    };
    const char* const noFrame = "NULL class Db::ContextFrame pointer @ Rc::Pointer<class Db::ContextFrame>::operator ->";
    const Case cases[] = {
        {"a register stored inline, loaded through its handler",
         word(0, 0x00) + immediateI(7) + word(31, 0x00, 0, 0) + overPushes + pushes + word(1, 0x20, 0, 0), "7", "7"},
        {"a read stored in a register, loaded through its handler",
         word(0, 0x02) + readA + word(31, 0x02, 0, 0) + overPushes + pushes + word(1, 0x22, 2, 0), "2.5", noFrame},
        {"a constant cast to double onto 64 values",
         word(0, 0x02) + readA + repeated(immediateI(1), 63) + immediateI(5) + word(1, 0x00, 2) + word(5, 0x02),
         "Stack overflow @ Db::Vm::Evaluator::push", noFrame},
    };

    // { a Float64 } with a = 2.5, at bit offset 0 and at bit offset 1.
    Testing::StoredDatabase database;
    Testing::Schema schema{database.get().get()};
    const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "R");
    type->addField(Testing::withId(schema.field("a", float64), 1));
    std::vector<std::uint8_t> bytes(8);
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(2.5);
    std::memcpy(bytes.data(), &bits, sizeof bits);
    const Rc::Pointer<Db::ContextFrame> whole = Testing::recordFrame(type, bytes);
    std::vector<std::uint8_t> shifted(9);
    for (std::size_t bit = 0; bit < 64; ++bit)
        if ((bits >> bit & 1) != 0)
            shifted[(bit + 1) / 8] |= static_cast<std::uint8_t>(1u << ((bit + 1) % 8));
    const Rc::Pointer<Db::ContextFrame> inside = Testing::recordFrame(type, bytes);
    inside->setBuffer(Bit::Buffer::fromBits(shifted.data(), 64, 1));
    struct View {
        const char* name;
        Rc::Pointer<Db::ContextFrame> frame;
    };
    const View views[] = {{"no view", nullptr}, {"bit offset 0", whole}, {"bit offset 1", inside}};

    std::vector<std::int32_t> ids;
    for (const Case& c : cases)
        ids.push_back(database.storeFormula(c.words));
    database.reopen();
    const Rc::Pointer<Db::FormulaTable> table = database->getFormulaTable();
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        const Rc::Pointer<Db::Formula> set = Rc::Heap<Db::Formula>::create(nullptr);
        set->setInstructions(c.words);
        const Rc::Pointer<Db::Formula> loaded = table->getFormula(ids[k]);
        ASSERT_EQ(loaded->getInstructions(), c.words) << c.name;
        for (const View& v : views) {
            const std::string name = std::string(c.name) + ", " + v.name;
            const std::string expected = v.frame ? c.withView : c.withoutView;
            EXPECT_EQ(evaluated(set, v.frame), expected) << name << ", set";
            EXPECT_EQ(evaluated(loaded, v.frame), expected) << name << ", loaded";
            // The words themselves, checked once and word by word.
            EXPECT_EQ(Testing::runOutcome(v.frame, c.words, true), Testing::runOutcome(v.frame, c.words, false))
                << name;
        }
    }
}

// Two NaNs of distinct payloads meet in every form of + and *, and of - and
// / as well: the result is the left operand's NaN, checked once as word by
// word, whatever the form (stack, K, R, M, MM, MK) and whichever operand a
// read gives. With the output tag u the value is the NaN's bits.
TEST(StoredWordsTest, TwoNaNsGiveTheLeftOnesPayloadInEveryForm)
{
    constexpr std::uint64_t nanX = 0x7FF8000000000001;        // x
    constexpr std::uint64_t nanY = 0xFFF8000000000002;        // y
    constexpr std::uint64_t nanK = 0x7FF800000000000C;        // a constant
    const Code tag = word(0, 0x01);                           // the value as u
    const Code readX = word(27, 0x02, 0, 1);
    const Code readY = word(27, 0x02, 0, 2);
    const Code constant = word(1, 0x32, 2) + Testing::extension(nanK);
    const auto stack = [](std::uint8_t opcode) { return word(opcode, 0x02); };
    const auto withK = [](std::uint8_t opcode) { return word(opcode, 0x32) + Testing::extension(nanK); };
    const Code storeY = readY + word(31, 0x02, 0, 0);
    const Code loadY = word(1, 0x22, 2, 0);
    struct Case {
        std::string name;
        Code words;
        std::uint64_t bits;
    };
    struct Operation {
        std::uint8_t opcode;
        const char* name;
    };
    std::vector<Case> cases;
    for (const auto& [opcode, operation] : {Operation{5, "+"}, Operation{7, "*"}, Operation{6, "-"}, Operation{8, "/"}}) {
        const std::vector<Case> forms = {
            {"read x; read y (MM)", readX + readY + stack(opcode), nanX},
            {"read y; read x (MM)", readY + readX + stack(opcode), nanY},
            {"read x; constant (MK)", readX + withK(opcode), nanX},
            {"constant; read x (M)", constant + readX + stack(opcode), nanK},
            {"read x; register y (R)", storeY + readX + loadY + stack(opcode), nanX},
            {"register y; read x (M)", storeY + loadY + readX + stack(opcode), nanY},
            {"constant; constant (K)", constant + word(1, 0x32, 2) + Testing::extension(nanX) + stack(opcode), nanK},
            {"constant; K", constant + withK(opcode), nanK},
        };
        for (const Case& form : forms)
            cases.push_back({std::string(operation) + " of " + form.name, tag + form.words, form.bits});
    }

    // { x Float64; y Float64 } holding the two NaNs.
    Testing::StoredDatabase database;
    Testing::Schema schema{database.get().get()};
    const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "R");
    type->addField(Testing::withId(schema.field("x", float64), 1));
    type->addField(Testing::withId(schema.field("y", float64), 2));
    std::vector<std::uint8_t> bytes(16);
    std::memcpy(bytes.data(), &nanX, 8);
    std::memcpy(bytes.data() + 8, &nanY, 8);
    const Rc::Pointer<Db::ContextFrame> frame = Testing::recordFrame(type, bytes);

    std::vector<std::int32_t> ids;
    for (const Case& c : cases)
        ids.push_back(database.storeFormula(c.words));
    database.reopen();
    const Rc::Pointer<Db::FormulaTable> table = database->getFormulaTable();
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        const std::string& name = c.name;
        const Rc::Pointer<Db::Formula> set = Rc::Heap<Db::Formula>::create(nullptr);
        set->setInstructions(c.words);
        EXPECT_EQ(evaluated(set, frame), std::to_string(c.bits)) << name << ", set";
        EXPECT_EQ(evaluated(table->getFormula(ids[k]), frame), std::to_string(c.bits)) << name << ", loaded";
        EXPECT_EQ(Testing::runOutcome(frame, c.words, true), Testing::runOutcome(frame, c.words, false)) << name;
    }
}

} // namespace
