/*
 * Checks the operator tables from two sides: which function sits in a cell, and what comes out
 * when an operator is applied to two atoms. Table indexes tie the tests together: sampleAt turns
 * an index into an operand and classAt turns the same index into an operand class, so the two have
 * to agree. From those classes the tests work out whether a cell should be invalidOperands, the
 * operator's own refusal or a computing cell.
 */
#include "Variant/AtomOperatorCases.h"
#include "Variant/AtomReports.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace AtomOperatorCases;

// NamesAndRefusalReports compares these entries by position with its list of names, so a change of
// order here has to be made there too.
const AtomOperator* const allOperators[] = {
    &AtomOperators::Equal,     &AtomOperators::Less,       &AtomOperators::Add,       &AtomOperators::Subtract,
    &AtomOperators::Multiply,  &AtomOperators::Divide,     &AtomOperators::Modulus,   &AtomOperators::ShiftRight,
    &AtomOperators::ShiftLeft, &AtomOperators::BinaryAnd,  &AtomOperators::BinaryOr,  &AtomOperators::BinaryXor,
};

// One atom of each kind, by table index; none of the numbers is zero.
Atom sampleAt(std::size_t index)
{
    // Index 0 falls to the default and gives an Empty atom. A zero among the numbers would put a
    // zero divisor into the Divide and Modulus calls that run over these samples.
    switch (index) {
    case 1: return boolAtom(true);
    case 2: return Atom(std::int8_t{-3});
    case 3: return Atom(std::int16_t{300});
    case 4: return Atom(std::int32_t{-70000});
    case 5: return Atom(std::int64_t{1} << 40);
    case 6: return Atom(std::uint8_t{200});
    case 7: return Atom(std::uint16_t{60000});
    case 8: return Atom(std::uint32_t{3000000000u});
    case 9: return Atom((std::uint64_t{1} << 63) + 5);
    case 10: return char8('a');
    case 11: return char16(u'b');
    case 12: return Atom(1.5f);
    case 13: return Atom(-2.25);
    case 14: return Atom("12");
    case 15: return utf16(u"x");
    case 16: return blobAtom();
    case 17: return char32('c');
    case 18: return utf32(U"y");
    default: return Atom();
    }
}

enum class OperandClass { None, IntegerLike, Floating, Text };

// Has to follow the numbering in sampleAt. Of the 19 indexes 2 are None, 2 Floating and 3 Text,
// which leaves 12 IntegerLike, Bool and the single characters among them.
OperandClass classAt(std::size_t index)
{
    if (index == 0 || index == 16)
        return OperandClass::None;
    if (index == 12 || index == 13)
        return OperandClass::Floating;
    if (index == 14 || index == 15 || index == 18)
        return OperandClass::Text;
    return OperandClass::IntegerLike;
}

// How many cells of a table hold each kind of cell, as the tables are meant
// to be laid out.
struct CellCounts {
    const AtomOperator* op;
    int invalidOperands; // Empty or Blob on a side
    int refused;         // the operator's invalid-pair cell
    int numeric;         // computing cells with two numbers
    int text;            // computing cells with a text
};

TEST(AtomOperatorTables, CellClassesAgainstTheirCounts)
{
    // A table has 19 x 19 = 361 cells, and 17 x 17 = 289 of them have neither Empty nor Blob on a
    // side, which leaves 72. The 14 number kinds make 196 pairs, so 289 - 196 = 93 pairs hold a
    // text. Operators that take integers alone compute 12 x 12 = 144 pairs and refuse 289 - 144 =
    // 145. A new kind changes these numbers in each row.
    const CellCounts expected[] = {
        {&AtomOperators::Equal, 72, 0, 196, 93},      {&AtomOperators::Less, 72, 0, 196, 93},
        {&AtomOperators::Add, 72, 0, 196, 93},        {&AtomOperators::Subtract, 72, 93, 196, 0},
        {&AtomOperators::Multiply, 72, 93, 196, 0},   {&AtomOperators::Divide, 72, 93, 196, 0},
        {&AtomOperators::Modulus, 72, 145, 144, 0},   {&AtomOperators::ShiftRight, 72, 145, 144, 0},
        {&AtomOperators::ShiftLeft, 72, 145, 144, 0}, {&AtomOperators::BinaryAnd, 72, 145, 144, 0},
        {&AtomOperators::BinaryOr, 72, 145, 144, 0},  {&AtomOperators::BinaryXor, 72, 145, 144, 0},
    };
    for (const CellCounts& e : expected) {
        CellCounts counted{e.op, 0, 0, 0, 0};
        for (std::size_t l = 0; l < Atom::TableSize; ++l) {
            for (std::size_t r = 0; r < Atom::TableSize; ++r) {
                const Atom::Cell cell = e.op->cells[l][r];
                // A null cell has to end the test here. Equal, Less and Add have a null refusal,
                // so a null cell would otherwise be counted as refused below.
                ASSERT_NE(cell, nullptr) << e.op->name << " [" << l << "][" << r << "]";
                const bool none = classAt(l) == OperandClass::None || classAt(r) == OperandClass::None;
                const bool text = classAt(l) == OperandClass::Text || classAt(r) == OperandClass::Text;
                EXPECT_EQ(cell == &Lang::invalidOperands, none) << e.op->name << " [" << l << "][" << r << "]";
                // The refusal is tested before the text because Subtract, for one, refuses pairs
                // with a text; the other order would move its 93 refused cells into the text
                // count.
                if (cell == &Lang::invalidOperands)
                    ++counted.invalidOperands;
                else if (cell == e.op->refusal)
                    ++counted.refused;
                else if (text)
                    ++counted.text;
                else
                    ++counted.numeric;
            }
        }
        EXPECT_EQ(counted.invalidOperands, e.invalidOperands) << e.op->name;
        EXPECT_EQ(counted.refused, e.refused) << e.op->name;
        EXPECT_EQ(counted.numeric, e.numeric) << e.op->name;
        EXPECT_EQ(counted.text, e.text) << e.op->name;
        EXPECT_EQ(e.op->refusal == nullptr, e.refused == 0) << e.op->name;
    }
}

TEST(AtomOperatorTables, RefusedPairsByOperandClass)
{
    // States the refusal rule cell by cell. Counts can match while two cells have changed places,
    // and this finds the misplaced one.
    struct Refusals {
        const AtomOperator* op;
        bool floating; // refuses Float and Double
        bool text;     // refuses the text kinds
    };
    const Refusals refusals[] = {
        {&AtomOperators::Equal, false, false},     {&AtomOperators::Less, false, false},
        {&AtomOperators::Add, false, false},       {&AtomOperators::Subtract, false, true},
        {&AtomOperators::Multiply, false, true},   {&AtomOperators::Divide, false, true},
        {&AtomOperators::Modulus, true, true},     {&AtomOperators::ShiftRight, true, true},
        {&AtomOperators::ShiftLeft, true, true},   {&AtomOperators::BinaryAnd, true, true},
        {&AtomOperators::BinaryOr, true, true},    {&AtomOperators::BinaryXor, true, true},
    };
    for (const Refusals& e : refusals) {
        for (std::size_t l = 0; l < Atom::TableSize; ++l) {
            for (std::size_t r = 0; r < Atom::TableSize; ++r) {
                const OperandClass a = classAt(l);
                const OperandClass b = classAt(r);
                if (a == OperandClass::None || b == OperandClass::None)
                    continue;
                // One offending side is enough. For Subtract, [1][14] (Bool with String8) is
                // refused for its text, while [1][12] (Bool with Float) must compute.
                const bool refused = (e.floating && (a == OperandClass::Floating || b == OperandClass::Floating)) ||
                                     (e.text && (a == OperandClass::Text || b == OperandClass::Text));
                EXPECT_EQ(e.op->cells[l][r] == e.op->refusal, refused)
                    << e.op->name << " [" << l << "][" << r << "]";
            }
        }
    }
}

TEST(AtomOperatorTables, EmptyAndBlobOperandsGiveEmpty)
{
    for (const AtomOperator* op : allOperators) {
        for (std::size_t index = 0; index < Atom::TableSize; ++index) {
            const Atom other = sampleAt(index);
            for (const Atom& unusable : {Atom(), blobAtom()}) {
                EXPECT_EQ((*op)(unusable, other).kind(), Atom::Empty) << op->name << " " << index;
                EXPECT_EQ((*op)(other, unusable).kind(), Atom::Empty) << op->name << " " << index;
            }
        }
    }
}

TEST(AtomOperatorTables, TagsOutsideTheKindsActAsEmpty)
{
    // Used unchecked as table indexes, tags such as 1000 or INT32_MIN would reach far outside the
    // 19 rows.
    for (std::int32_t tag : {18, 19, 1000, -2, INT32_MIN}) {
        const Atom odd = rawAtom(tag, 1);
        for (const AtomOperator* op : allOperators) {
            EXPECT_EQ((*op)(odd, Atom(1)).kind(), Atom::Empty) << op->name << " " << tag;
            EXPECT_EQ((*op)(Atom(1), odd).kind(), Atom::Empty) << op->name << " " << tag;
        }
    }
}

TEST(AtomOperatorTables, EveryComparableCellGivesABool)
{
    for (const AtomOperator* op : {&AtomOperators::Equal, &AtomOperators::Less}) {
        for (std::size_t l = 0; l < Atom::TableSize; ++l) {
            for (std::size_t r = 0; r < Atom::TableSize; ++r) {
                // Mixed pairs count too: a number compared with a text has to yield a Bool,
                // whichever value it holds.
                const Atom result = (*op)(sampleAt(l), sampleAt(r));
                const bool none = classAt(l) == OperandClass::None || classAt(r) == OperandClass::None;
                EXPECT_EQ(result.kind(), none ? Atom::Empty : Atom::Bool) << op->name << " [" << l << "][" << r << "]";
            }
        }
    }
}

// Bool and Uint8, Int8 and Char8, Uint16 and Char16, Int32 and Char32 stand
// for the same numbers: swapping one for the other changes no result.
TEST(AtomOperatorTables, KindsOfOneNumberTypeBehaveAlike)
{
    struct Alike {
        Atom a;
        Atom b;
    };
    // Each pair is one number in two kinds: 0xE9 as a signed byte is 233 - 256 = -23, and 65 is
    // the code of 'A'. The pair of false and 0 also brings zero divisors, where both kinds have to
    // give the same result.
    const Alike pairs[] = {
        {boolAtom(true), Atom(std::uint8_t{1})},
        {boolAtom(false), Atom(std::uint8_t{0})},
        {Atom(std::int8_t{-23}), char8(0xE9)},
        {Atom(std::int8_t{65}), char8('A')},
        {Atom(std::uint16_t{0xFFFF}), char16(0xFFFF)},
        {Atom(std::int32_t{-8}), char32(-8)},
        {Atom(std::int32_t{0x1F600}), char32(0x1F600)},
    };
    // Text partners are left out: there a character counts as its text.
    for (const AtomOperator* op : allOperators) {
        for (const Alike& p : pairs) {
            for (std::size_t index = 0; index < Atom::TableSize; ++index) {
                if (classAt(index) == OperandClass::Text)
                    continue;
                const Atom other = sampleAt(index);
                // Result kind and payload bits both have to match, so an equal number in another
                // kind fails. With an Empty or Blob partner both results are Empty, which counts
                // as the same.
                EXPECT_TRUE(sameAtom((*op)(p.a, other), (*op)(p.b, other))) << op->name << " left, " << index;
                EXPECT_TRUE(sameAtom((*op)(other, p.a), (*op)(other, p.b))) << op->name << " right, " << index;
            }
        }
    }
}

TEST(AtomOperatorTables, NamesAndRefusalReports)
{
    const std::vector<std::string> names = {"Equal",      "Less",      "Add",       "Subtract",
                                            "Multiply",   "Divide",    "Modulus",   "ShiftRight",
                                            "ShiftLeft",  "BinaryAnd", "BinaryOr",  "BinaryXor"};
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(allOperators[i]->name, names[i]);

    EXPECT_EQ(Lang::invalidPairReport(AtomOperators::Divide.name, Atom(std::int8_t{5}), Atom("abc")),
              "Invalid: Divide(Int8: 5, String8: abc)\r\n");
    EXPECT_EQ(Lang::invalidPairReport(AtomOperators::BinaryOr.name, Atom(std::int8_t{5}), Atom("abc")),
              "Invalid: BinaryOr(Int8: 5, String8: abc)\r\n");
}

TEST(AtomOperatorTables, RefusedPairsGiveEmptyAndLeaveTheOperands)
{
    // The text stands on the right, on the left and on both sides in turn, then a floating operand
    // takes its place. 7.5 modulo 2 is refused rather than cut to 7 first.
    checkCases(AtomOperators::Divide, {{Atom(std::int8_t{5}), Atom("abc"), Atom()}});
    checkCases(AtomOperators::Subtract, {{Atom("a"), Atom(1), Atom()}});
    checkCases(AtomOperators::Multiply, {{utf16(u"a"), utf16(u"b"), Atom()}});
    checkCases(AtomOperators::BinaryOr, {{Atom(1.0f), Atom(1), Atom()}});
    checkCases(AtomOperators::ShiftLeft, {{Atom(1), Atom(2.0), Atom()}});
    checkCases(AtomOperators::Modulus, {{Atom(7.5f), Atom(2), Atom()}});
}

} // namespace
