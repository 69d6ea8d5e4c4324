/*
 * Checks how a constant in a VM word becomes text: the shortest decimal form that reads back to
 * the same bits, with an f after singles and signed hexadecimal under bitwise operators. The first
 * tests hand words straight to printConstant and read its text back with the C library. The later
 * ones go through expression trees: they are printed, compiled to words and run on an Evaluator.
 * The texts matter beyond display, because the compiler shares reads by their text and an
 * ExpressionReader must get the same value from it.
 */
#include "Db/Vm/Code/ConstantPrinter.h"

#include "Db/Vm/Code/Opcode.h"
#include "Db/Vm/Run/Evaluator.h"
#include "Db/Vm/Text/ExpressionReader.h"
#include "Db/Vm/Tree/BinaryExpression.h"
#include "Db/Vm/Tree/Compiler.h"
#include "Db/Vm/Tree/Trees.h"
#include "Db/Vm/Tree/UnaryExpression.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace Db::Vm;
using Testing::constant;
using Testing::constI;
using Testing::field;
using Testing::make;
using Testing::text;

namespace {

// Puts the typed operand form 0x30 in the word and passes the 64 bits of the value as the separate
// last argument. The overload for float uses form 0x10, where the 32 bits sit in the word itself
// and the last argument is 0. The type of the argument therefore picks which encoding is tested.
std::string printed(double value)
{
    std::ostringstream stream;
    printConstant(stream, Word::instruction(1, 0x30 | typeF, typeF), std::bit_cast<std::uint64_t>(value));
    return stream.str();
}

std::string printed(float value)
{
    std::ostringstream stream;
    printConstant(stream, Word::instruction(1, 0x10 | typeF, typeF, std::bit_cast<std::uint32_t>(value)), 0);
    return stream.str();
}

// General notation with 15 significant digits and the point always shown,
// zeros at the end of the fraction dropped down to one.
std::string fifteenDigits(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%#.15g", value);
    std::string digits = buffer;
    const std::size_t exponentAt = digits.find('e');
    // The exponent is cut off before the zeros are dropped, since those zeros stand in front of
    // it: 1.00000000000000e+20 becomes 1.0 and gets its e+20 back at the end.
    const std::string exponent = exponentAt == std::string::npos ? std::string() : digits.substr(exponentAt);
    digits.resize(digits.size() - exponent.size());
    // Stops at the zero right after the point, so 2.00000000000000 gives 2.0. A text that ends in
    // the point itself, such as 999999999999999., has no zero at its end and stays as it is.
    while (digits.size() > 1 && digits.back() == '0' && digits[digits.size() - 2] != '.')
        digits.pop_back();
    return digits + exponent;
}

struct TextCase {
    double value;
    const char* text;
};

// The values sit on the borders of the format. 0.1 needs one digit, but its neighbour
// 0.10000000000000002 needs 17. 999999999999999 uses up fifteen digits before the point, so
// nothing follows the point, while 1e15 would need a sixteenth and changes to an exponent. The
// table also holds the smallest subnormal, the largest double and a negative zero, whose sign must
// show.
const TextCase doubleTexts[] = {
    {0.1, "0.1"},
    {0.10000000000000002, "0.10000000000000002"},
    {1.0 / 3.0, "0.3333333333333333"},
    {2.0, "2.0"},
    {-0.0, "-0.0"},
    {1e20, "1.0e+20"},
    {1.0000000000000001e20, "1.0000000000000002e+20"},
    {18446744073709551616.0, "1.8446744073709552e+19"},
    {1.25e-5, "1.25e-05"},
    {1e-4, "0.0001"},
    {123456789012345.67, "123456789012345.67"},
    {99999999999999.0, "99999999999999.0"},
    {999999999999999.0, "999999999999999."},
    {9999999999999998.0, "9.999999999999998e+15"},
    {1e15, "1.0e+15"},
    {5e-324, "5.0e-324"},
    {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
    {-std::numeric_limits<double>::infinity(), "-inf"},
    {std::numeric_limits<double>::quiet_NaN(), "NaN"},
};

struct FloatCase {
    float value;
    const char* text;
};

// 16777217 is 2^24 + 1, which a float can't hold, so the literal is already 16777216 when it gets
// here. The suffix f follows infinity too, which gives "inff".
const FloatCase floatTexts[] = {
    {0.1f, "0.1f"},
    {0.25f, "0.25f"},
    {16777217.0f, "16777216.0f"},
    {3.4028235e38f, "3.4028235e+38f"},
    {1e-10f, "1.0e-10f"},
    {std::numeric_limits<float>::infinity(), "inff"},
};

} // namespace

TEST(ConstantPrinter, PrintsTheShortestTextThatReadsBack)
{
    for (const TextCase& c : doubleTexts)
        EXPECT_EQ(printed(c.value), c.text) << c.text;
    for (const FloatCase& c : floatTexts)
        EXPECT_EQ(printed(c.value), c.text) << c.text;
}

// Random bit patterns read back from their texts, and values that fifteen
// digits give exactly keep the text those digits give.
TEST(ConstantPrinter, ReadsBackAndKeepsExactFifteenDigitTexts)
{
    // A fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937_64 random(68);
    for (int i = 0; i < 20000; ++i) {
        const double value = std::bit_cast<double>(random());
        // The bits of a NaN can't be recovered from the text "NaN", so the comparison below takes
        // finite values.
        if (!std::isfinite(value))
            continue;
        const std::string text = printed(value);
        // Bits are compared instead of values, because -0.0 == 0.0 would hide a lost sign.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(std::strtod(text.c_str(), nullptr)),
                  std::bit_cast<std::uint64_t>(value))
            << text;
        const float single = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        if (std::isfinite(single)) {
            std::string singleText = printed(single);
            // Takes off the suffix f, which is not part of the number that strtof reads.
            singleText.pop_back();
            ASSERT_EQ(std::strtof(singleText.c_str(), nullptr), single) << singleText;
        }
        // Subnormal values have fewer digits than fifteen to give.
        const double exact = std::strtod(fifteenDigits(value).c_str(), nullptr);
        // Besides subnormals this leaves out zero and infinity. Infinity can occur: the largest
        // double rounds to 1.79769313486232e+308 at fifteen digits, which is beyond the range and
        // reads back as infinity.
        if (std::isnormal(exact)) {
            // exact is the double nearest to a text of fifteen digits, so those digits are enough
            // to read it back and no longer text may be printed.
            ASSERT_EQ(printed(exact), fifteenDigits(exact));
        }
    }
}

namespace {

// The operands are functions, so the expressions are built inside the running test and not while
// the static table is initialised. GoogleTest uses name as part of the test name, so it has to be
// unique and free of spaces and punctuation.
struct PairCase {
    const char* name;
    ExpressionPointer (*first)();
    ExpressionPointer (*second)();
};

// The neighbouring value is the smallest difference two constants can have. The overload for float
// matters: a step taken in double from 0.1f would vanish when stored as a float.
double next(double value) { return std::nextafter(value, std::numeric_limits<double>::infinity()); }
float next(float value) { return std::nextafter(value, std::numeric_limits<float>::infinity()); }

// Signed zeros compare equal, and 0.1f and 0.1 share their decimal digits, so these two pairs are
// told apart by the printed sign and by the suffix f.
const PairCase constantPairs[] = {
    {"tenth", [] { return constant(0.1, typeF); }, [] { return constant(0.10000000000000002, typeF); }},
    {"exponent", [] { return constant(1e20, typeF); }, [] { return constant(next(1e20), typeF); }},
    {"small", [] { return constant(1.25e-5, typeF); }, [] { return constant(next(1.25e-5), typeF); }},
    {"signedZero", [] { return constant(0.0, typeF); }, [] { return constant(-0.0, typeF); }},
    {"single", [] { return constant(0.1f, typeF); }, [] { return constant(next(0.1f), typeF); }},
    {"singleAndDouble", [] { return constant(0.1f, typeF); }, [] { return constant(0.1, typeF); }},
};

class ConstantPairs : public testing::TestWithParam<PairCase> {};

} // namespace

// The texts are the keys of shared reads: two reads at indexes that differ
// are two reads.
TEST_P(ConstantPairs, PrintApartAndCompileToTwoReads)
{
    const ExpressionPointer left = field(1, typeI, nullptr, GetParam().first());
    const ExpressionPointer right = field(1, typeI, nullptr, GetParam().second());
    EXPECT_NE(text(left), text(right));
    // BinaryExpression<5> is the addition, so both reads end up in one program, where the compiler
    // could share them.
    const std::vector<Word> words = Compiler().compile(make<BinaryExpression<5>>(left, right));
    std::size_t reads = 0;
    std::size_t moves = 0;
    for (const Word& word : words) {
        reads += word.opcode() == static_cast<std::uint8_t>(Opcode::getField);
        moves += word.opcode() == static_cast<std::uint8_t>(Opcode::mov);
    }
    // Two getField words and no mov show that neither read was kept in a register for the other.
    EXPECT_EQ(reads, 2u);
    EXPECT_EQ(moves, 0u);
}

INSTANTIATE_TEST_SUITE_P(ConstantPrinter, ConstantPairs, testing::ValuesIn(constantPairs),
                         [](const testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

namespace {

// The bits a tree's words leave on top of the stack.
std::uint64_t valueOf(const ExpressionPointer& tree)
{
    const std::vector<Word> words = Compiler().compile(tree);
    Evaluator evaluator;
    evaluator.execute(words.data(), words.data() + words.size());
    return evaluator.topSlot().bits;
}

struct ReadBackCase {
    const char* name;
    std::function<ExpressionPointer()> build;
    const char* text;
    // The raw 64 bits of the slot, so negative results are sign-extended. The shift fills with
    // zeros: 0xFFFFFFFFFFFFFF96 >> 4 is 0x0FFFFFFFFFFFFFF9. A complement over the constant -106
    // gives 105, but over the immediate -106 it inverts 0x00000000FFFFFF96 and gives
    // 0xFFFFFFFF00000069, which is why that operand prints as 4294967190.
    std::uint64_t value;
};

// '\226' is -106 and '\377' is -1. Under a bitwise operator integers print in
// hexadecimal, where the 32 bits of a negative number would read back as a
// positive 64-bit one.
const ReadBackCase readBackCases[] = {
    {"and", [] { return make<BinaryExpression<13>>(constI(-106), constI(-1)); }, "-0X6A & -0X1",
     static_cast<std::uint64_t>(-106)},
    {"or", [] { return make<BinaryExpression<14>>(constI(-106), constI(1)); }, "-0X6A | 0X1",
     static_cast<std::uint64_t>(-105)},
    {"xorOfTheSmallest", [] { return make<BinaryExpression<15>>(constI(INT32_MIN), constI(-1)); },
     "-0X80000000 ^ -0X1", 0x7FFFFFFF},
    {"shiftRight", [] { return make<BinaryExpression<11>>(constI(-106), constI(4)); }, "-0X6A >> 0X4",
     0x0FFFFFFFFFFFFFF9},
    {"complementUnderAnd",
     [] { return make<BinaryExpression<13>>(constI(-1), make<UnaryExpression<10>>(constI(-106))); },
     "-0X1 & ~ -0X6A", 105},
    {"complement", [] { return make<UnaryExpression<10>>(constI(-106)); }, "~ -106", 105},
    {"immediateUnderXor", [] { return make<BinaryExpression<15>>(constI(5), std::int32_t{-106}); },
     "0X5 ^ -0X6A", static_cast<std::uint64_t>(5 ^ -106)},
    // A complement's 32-bit immediate is extended with zeros.
    {"complementImmediate", [] { return make<UnaryExpression<10>>(std::int32_t{-106}); }, "~ 4294967190",
     0xFFFFFFFF00000069},
    {"complementImmediateUnderAnd",
     [] { return make<BinaryExpression<13>>(constI(-1), make<UnaryExpression<10>>(std::int32_t{-106})); },
     "-0X1 & ~ 0XFFFFFF96", 0xFFFFFFFF00000069},
    {"decimalUnderPlus", [] { return make<BinaryExpression<5>>(constI(-106), constI(1)); }, "-106 + 1",
     static_cast<std::uint64_t>(-105)},
};

class NegativeConstants : public testing::TestWithParam<ReadBackCase> {};

} // namespace

TEST_P(NegativeConstants, PrintAsTextThatReadsBackAsTheSameValue)
{
    const ReadBackCase& c = GetParam();
    const ExpressionPointer tree = c.build();
    // Asserted first, because the reader below is given the expected text and not the printed one.
    // The two must be equal for the rest to say something about the printer.
    ASSERT_EQ(text(tree), c.text);
    EXPECT_EQ(valueOf(tree), c.value);
    ExpressionReader reader(nullptr, nullptr, nullptr);
    const ExpressionPointer again = reader.read(c.text);
    ASSERT_TRUE(again);
    // Compares what the trees compute and not their shape, so the reader may build other nodes
    // than the case did.
    EXPECT_EQ(valueOf(again), c.value);
}

INSTANTIATE_TEST_SUITE_P(ConstantPrinter, NegativeConstants, testing::ValuesIn(readBackCases),
                         [](const testing::TestParamInfo<ReadBackCase>& info) { return std::string(info.param.name); });
