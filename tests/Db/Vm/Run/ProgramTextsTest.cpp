// The words the compiler writes for random formula texts, checked once, end
// as they end word by word: over no record, a full record, a record moved to
// other bytes, one cut short and one whose first bit lies inside a byte.

#include "Db/Vm/Text/ReaderFixture.h"

#include "Bit/Buffer.h"
#include "Db/Schema/Formula.h"
#include "Db/Vm/Run/Evaluator.h"
#include "Db/Vm/Run/Program.h"
#include "Db/Vm/Run/RunOutcome.h"
#include "Lang/Exception.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t float64 = 12; // the built-in type id

class ProgramTextsTest : public Testing::ReaderFixture {
protected:
    // Rec with a double at its end, which the checked run reads straight
    // from the record's bytes.
    ProgramTextsTest() { rec->addField(Testing::withId(schema.field("d", float64), 9109)); }

    // Random texts of every form, each form's operands texts of any form,
    // nested up to depth levels.
    std::string text(int depth)
    {
        static const char* const leaves[] = {
            "0",      "1",      "-3",      "4",         "7u",       "2.5",        "0.5f",    "'a'",
            "4294967296i64",    ".a",      ".b",        ".f",       ".i",         ".d",      ".length",
            ".s.x",   ".arr[0]", ".arr[.i]", ".@index", ".arr.@index", ".arr.@count", ".s.@count", ".^.p",
            "G.f",    "G.n",    "E.V",     "sizeof .a", "sizeof .s", "sizeof .arr",
            // A double read more than once, kept in a register.
            "(.d * .d)", "(.d < 0 ? -.d : .d)",
        };
        static const char* const binaries[] = {"+",  "-",  "*",  "/",  "%",  "<<", ">>", "&",  "|",  "^",
                                               "&&", "||", "==", "!=", "<",  ">",  "<=", ">="};
        static const char* const unaries[] = {"-", "~", "!"};
        static const char* const calls[] = {"sqrt", "min", "max", "pow"};
        static const char* const caseValues[] = {"0", "1", "3", "4"};
        if (depth == 0 || pick(4) == 0)
            return leaves[pick(std::size(leaves))];
        const auto operand = [&] { return text(depth - 1); };
        switch (pick(8)) {
        case 0:
            return std::string(unaries[pick(std::size(unaries))]) + "(" + operand() + ")";
        case 1:
        case 2:
            return "(" + operand() + ") " + binaries[pick(std::size(binaries))] + " (" + operand() + ")";
        case 3:
            return "(" + operand() + ") ? " + operand() + " : " + operand();
        case 4: {
            const std::size_t call = pick(std::size(calls));
            return std::string(calls[call]) + "(" + operand() + (call == 0 ? "" : ", " + operand()) + ")";
        }
        case 5:
            return ".arr[" + operand() + "]";
        default: {
            // The selector is often a constant or the record's i (1), so
            // that cases are hit and missed.
            const std::string selector = pick(2) == 0 ? caseValues[pick(std::size(caseValues))] : operand();
            std::string cases;
            for (std::size_t k = 0, count = 1 + pick(2); k < count; ++k)
                cases += std::string("case ") + caseValues[k * 2 + pick(2)] + ": " + operand() + "; ";
            if (pick(2) == 0)
                cases += "default: " + operand() + "; ";
            return "switch (" + selector + ") { " + cases + "}";
        }
        }
    }

    std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); }

    std::mt19937 random{90};
};

using Testing::runOutcome;

// How a run over frame ended (see Testing::runOutcome).
std::string outcome(const Rc::Pointer<Db::ContextFrame>& frame, const std::vector<Db::Vm::Word>& words,
                    bool checkedOnce)
{
    return runOutcome(frame, words, checkedOnce);
}

// The bits of bytes from bit shift on: bit i of the result is bit i - shift.
std::vector<std::uint8_t> shifted(const std::vector<std::uint8_t>& bytes, std::uint32_t shift)
{
    std::vector<std::uint8_t> result(bytes.size() + 2, 0xA5);
    for (std::uint32_t bit = 0; bit < bytes.size() * 8; ++bit) {
        const std::uint32_t to = bit + shift;
        const auto mask = static_cast<std::uint8_t>(1u << (to % 8));
        if ((bytes[bit / 8] >> (bit % 8) & 1) != 0)
            result[to / 8] = static_cast<std::uint8_t>(result[to / 8] | mask);
        else
            result[to / 8] = static_cast<std::uint8_t>(result[to / 8] & ~mask);
    }
    return result;
}

TEST_F(ProgramTextsTest, RandomTextsRunCheckedOnceAsWordByWord)
{
    // length 7, a -3, b 5, f 0.5, i 1, arr {10, 20, 30}, s.x 7, flag 0, d -1.25;
    // the other record: i 2, a 4, s.x 3, d 2^-1074.
    const std::vector<std::uint8_t> full = {7,  0,  0xFD, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0, 0,    0x3F, 1,
                                            10, 20, 30,   7,    0,    0,    0, 0, 0, 0, 0xF4, 0xBF};
    const std::vector<std::uint8_t> other = {9, 0, 4, 0, 0, 0, 5, 0, 0, 0, 0x80, 0x3F, 2,
                                             1, 2, 3, 3, 1, 1, 0, 0, 0, 0, 0,    0};
    const std::vector<std::uint8_t> cut(full.begin(), full.begin() + 7);
    const std::vector<std::uint8_t> inside = shifted(full, 3);
    const auto bits = static_cast<std::uint32_t>(full.size() * 8);

    const Rc::Pointer<Db::ContextFrame> moved = Testing::recordFrame(rec, full);
    const Rc::Pointer<Db::ContextFrame> offset = Testing::recordFrame(rec, full);
    offset->setBuffer(Bit::Buffer::fromBits(inside.data(), bits, 3));
    const Rc::Pointer<Db::ContextFrame> sliced = Testing::recordFrame(rec, full);
    const Bit::Buffer wide = Bit::Buffer::fromBits(inside.data(), bits + 16, 0);
    sliced->setBuffer(wide.slice(3, bits, true));
    const Rc::Pointer<Db::ContextFrame> frames[] = {nullptr, record(), Testing::recordFrame(rec, cut), offset, sliced};
    const char* const frameNames[] = {"no record", "full", "short", "bit offset", "slice"};

    int compiled = 0, misses = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::string written = text(3);
        Rc::Pointer<Db::Formula> formula;
        try {
            formula = Db::Formula::compile(written.c_str(), rec, nullptr);
        } catch (const Lang::Exception&) {
            continue; // a text the reader refuses (a shift of a double, say)
        }
        ++compiled;
        const std::vector<Db::Vm::Word>& words = formula->getInstructions();
        for (std::size_t k = 0; k < std::size(frames); ++k) {
            const std::string byWord = outcome(frames[k], words, false);
            misses += byWord == "Stack underflow @ Db::Vm::Evaluator::pop" ? 1 : 0;
            ASSERT_EQ(outcome(frames[k], words, true), byWord) << written << " over " << frameNames[k];
        }
        // One frame over one record and then another: what the run found
        // in the first is not taken for the second.
        for (const std::vector<std::uint8_t>* bytes : {&full, &other, &full}) {
            moved->setBuffer(Testing::bytesBuffer(*bytes));
            ASSERT_EQ(outcome(moved, words, true), outcome(moved, words, false)) << written << " moved";
        }
    }
    // The texts reach the evaluator, and switches without a default miss.
    EXPECT_GT(compiled, 1000);
    EXPECT_GT(misses, 50);
}

} // namespace
