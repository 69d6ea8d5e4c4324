#include "Db/Vm/Tree/Decompiler.h"

#include "Db/Tables/AllocationCount.h"
#include "Db/Vm/Code/Code.h"
#include "Db/Vm/Tree/BasicBinaryExpression.h"
#include "Db/Vm/Tree/Compiler.h"
#include "Db/Vm/Tree/Trees.h"
#include "Lang/Exception.h"
#include "Lang/NullPointerException.h"
#include "Support/ChildProcess.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace Db::Vm;
using Testing::Code;
using Testing::extension;
using Testing::single;
using Testing::word;
using Testing::operator+;

namespace {

// Words as the decoder's tables name them.
Code field(std::uint32_t id, std::uint8_t type = typeI, std::uint16_t flags = 0) { return word(27, type, flags, id); }
Code constant(std::int32_t value) { return word(1, 0x10, typeI, static_cast<std::uint32_t>(value)); }
Code jump(std::int16_t offset, std::uint8_t flags = 0)
{
    return word(25, 0, static_cast<std::uint16_t>(offset), flags);
}
Code jumpOver(std::int16_t offset) { return word(25, 0x10, static_cast<std::uint16_t>(offset)); }
Code switchOf(std::uint16_t count) { return word(26, typeI, count); }
Code store(std::uint8_t reg) { return word(31, typeI, 0, reg); }
Code load(std::uint8_t reg) { return word(1, 0x20, typeI, std::uint32_t{reg} << 24); }
const Code tag = word(0, 0);
const Code plus = word(5, 0);

std::string entryText(const ExpressionPointer& entry) { return entry ? Testing::text(entry) : "<empty>"; }

// Every entry, bottom first, separated by " | "; the decoder is emptied.
std::string drained(Decompiler& decompiler)
{
    std::string result;
    while (decompiler.size() != 0) {
        const std::string entry = entryText(decompiler.pop());
        result = result.empty() ? entry : entry + " | " + result;
    }
    return result;
}

std::string decoded(const Code& words)
{
    Decompiler decompiler(nullptr);
    decompiler.execute(words.data(), words.data() + words.size());
    return drained(decompiler);
}

struct DecodeCase {
    const char* name;
    Code words;
    std::string stack; // the entries left, bottom first
};

// switch (.{id:1}) { case 1: 10; case 2: 20; default: 0; } as the compiler
// lays it out, followed by + 5.
const Code sampleSwitch = field(1) + switchOf(2) + extension(std::uint64_t{1}) + extension(std::uint64_t{2}) +
                          jumpOver(3) + jumpOver(4) + constant(0) + jumpOver(3) + constant(10) + jumpOver(1) +
                          constant(20) + constant(5) + plus;

const DecodeCase decodeCases[] = {
    {"nothing", {}, ""},
    {"tagAlone", tag, "<empty>"},
    {"tagThenExpression", tag + field(1), "<empty> | .{id:1}"},
    {"conditional", field(1) + jump(2) + field(3) + jumpOver(1) + field(2), ".{id:1} ? .{id:2} : .{id:3}"},
    {"andL", field(1) + jump(2, 3) + field(2) + word(23, 0), ".{id:1} && .{id:2}"},
    {"orLWithImmediate64", field(1) + jump(2, 2) + word(24, 0x30) + extension(std::uint64_t{2}),
     ".{id:1} || 2I64"},
    // The extension word's bytes read as an unconditional jump over 0.
    {"andLWithImmediate64LikeAJump", field(1) + jump(2, 3) + word(23, 0x30) + extension(std::uint64_t{0x1019}),
     ".{id:1} && 4121I64"},
    {"switch", sampleSwitch, "(switch( .{id:1}) { case 1: 10; case 2: 20; default: 0; }) + 5"},
    {"switchWithoutDefault",
     field(1) + switchOf(1) + extension(std::uint64_t{4}) + jumpOver(1) + jumpOver(1) + constant(40) + constant(6),
     "switch( .{id:1}) { case 4: 40; } | 6"},
    {"switchOfDefaultOnly", constant(3) + switchOf(0) + constant(7) + constant(1) + plus,
     "switch( 3) { default: 7 + 1; }"},
    {"conditionalInCase",
     field(1) + switchOf(1) + extension(std::uint64_t{4}) + jumpOver(1) + jumpOver(5) + field(2) + jump(2) +
         field(4) + jumpOver(1) + field(3),
     "switch( .{id:1}) { case 4: .{id:2} ? .{id:3} : .{id:4}; }"},
    {"conditionalInElse",
     field(1) + jump(6) + field(2) + jump(2) + field(4) + jumpOver(1) + field(3) + jumpOver(1) + field(5),
     ".{id:1} ? .{id:5} : .{id:2} ? .{id:3} : .{id:4}"},
    {"sharedRead", field(1) + store(0) + load(0) + load(0) + plus, ".{id:1} + .{id:1}"},
    {"stackOperandOrder", constant(7) + constant(2) + word(6, 0), "7 - 2"},
    {"immediateOperandOrder", constant(7) + word(6, 0x10, 0, 2), "7 - 2"},
    {"callArgumentOrder", constant(7) + constant(2) + word(30, 0x12, 0, 1), "pow(7, 2)"},
    {"callLow16BitsName", constant(16) + word(30, 0x12, 0, 0x10002), "sqrt(16)"},
    {"fieldObjectThenIndex", field(2) + field(1) + field(3, typeI, 3), ".{id:1}.{id:3}[.{id:2}]"},
    {"fieldIndexOnly", field(2) + field(3, typeU, 2), ".{id:3}[.{id:2}]"},
    {"attribute", field(1) + word(28, 0, 1, 2), ".{id:1}.@count"},
    {"attributeOfCurrentRecord", word(28, 0, 0, 0), ".@size"},
    {"global", word(29, 0, 0, 9), "{id:9}"},
    {"narrowingCast", word(1, 0x32, 2) + extension(2.5) + word(1, typeF, typeI), "(Int)(2.5)"},
    {"unaryStack", field(1) + word(2, 0), "- .{id:1}"},
    {"unaryImmediate", word(2, 0x10, 0, static_cast<std::uint32_t>(-3)), "- -3"},
    {"notImmediateUnsignedForI", word(16, 0x10, 0, 0xFFFFFFFF), "! 4294967295"},
    {"notImmediate64UnsignedForF", word(16, 0x32) + extension(~std::uint64_t{0}), "! 18446744073709551615UI64"},
    {"binaryImmediate64", field(1) + word(5, 0x30) + extension(std::uint64_t{5000000000}),
     ".{id:1} + 5000000000I64"},
    {"comparisonFloatImmediate", field(1, typeF) + word(21, 0x12, 0, single(0.5f)), ".{id:1} <= 0.5f"},
    // Words in cells that rebuild nothing leave everything as it was.
    {"floatRemainderSkipped", constant(7) + constant(2) + word(9, typeF), "7 | 2"},
    {"unconditionalJumpSkipped", constant(7) + jumpOver(0), "7"},
    {"unsignedSwitchSkipped", constant(7) + word(26, typeU, 0), "7"},
    {"registerFormOfNegateSkipped", constant(7) + word(2, 0x20), "7"},
};

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, LeavesTheRebuiltTrees)
{
    EXPECT_EQ(decoded(GetParam().words), GetParam().stack);
}

INSTANTIATE_TEST_SUITE_P(Words, DecodeTest, testing::ValuesIn(decodeCases),
                         [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// A constant keeps the type its word reads it as, and a 64-bit one consumes
// its extension word, so the next word is an instruction again.
TEST(DecompilerTest, ConstantsKeepTypeAndValue)
{
    struct Case {
        Code words;
        std::uint8_t type;
        std::string text;
    };
    const Case cases[] = {
        {word(1, 0x10, typeI, static_cast<std::uint32_t>(-5)), typeI, "-5"},
        {word(1, 0x11, typeU, 4000000000u), typeU, "4000000000"},
        {word(1, 0x12, typeF, single(1.5f)), typeF, "1.5f"},
        {word(1, 0x30, typeI) + extension(static_cast<std::uint64_t>(-5000000000)), typeI, "-5000000000I64"},
        {word(1, 0x31, typeU) + extension(std::uint64_t{18000000000000000000u}), typeU, "18000000000000000000UI64"},
        {word(1, 0x32, typeF) + extension(2.25), typeF, "2.25"},
        // The target type is the 16-bit operand's low byte.
        {word(1, 0x10, typeU, 5), typeU, "5"},
    };
    for (const Case& c : cases) {
        const Code words = c.words + constant(9);
        Decompiler decompiler(nullptr);
        decompiler.execute(words.data(), words.data() + words.size());
        ASSERT_EQ(decompiler.size(), 2u) << c.text;
        EXPECT_EQ(entryText(decompiler.pop()), "9");
        const ExpressionPointer top = decompiler.top();
        EXPECT_EQ(top->getType(), c.type) << c.text;
        EXPECT_EQ(Testing::text(top), c.text);
    }
}

TEST(DecompilerTest, RegistersShareTheStoredNode)
{
    const Code words = field(1) + store(3) + load(3) + load(3) + plus + load(4) + constant(2) + store(3) + load(3);
    Decompiler decompiler(nullptr);
    decompiler.execute(words.data(), words.data() + words.size());
    ASSERT_EQ(decompiler.size(), 3u);
    // A later store replaces what the following loads give.
    EXPECT_EQ(entryText(decompiler.pop()), "2");
    // A register never stored holds the empty expression.
    EXPECT_EQ(decompiler.pop(), nullptr);
    const auto* sum = dynamic_cast<const BasicBinaryExpression*>(decompiler.top().get());
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->left().get(), sum->right().get());
}

// The stack and the registers carry over from one run to the next, and each
// stored formula sits above its tag's empty expression.
TEST(DecompilerTest, RunsFollowOneAnother)
{
    const Code first = tag + field(1) + store(0) + load(0) + word(7, 0x10, 0, 2);
    const Code second = tag + load(0) + word(2, 0);
    Decompiler decompiler(nullptr);
    decompiler.execute(first.data(), first.data() + first.size());
    decompiler.execute(second.data(), second.data() + second.size());
    EXPECT_EQ(drained(decompiler), "<empty> | .{id:1} * 2 | <empty> | - .{id:1}");
    EXPECT_EQ(decompiler.pop(), nullptr);
    EXPECT_EQ(decompiler.top(), nullptr);
}

struct RefusedCase {
    const char* name;
    Code words;
    Testing::Thrown thrown; // message and throwing function
};

const Testing::Thrown invalid{"Invalid Instruction", "Db::Vm::Decompiler::invalid"};
const Testing::Thrown unexpectedJump{"Unexpected JMP instruction", "Db::Vm::Decompiler::jmp"};
const Testing::Thrown nullNode{"NULL class Db::Vm::Expression pointer",
                               "Rc::Pointer<class Db::Vm::Expression>::operator ->"};

// One switch of two cases, with case 0's jump word given.
Code twoCases(std::int16_t firstJump)
{
    return constant(1) + switchOf(2) + extension(std::uint64_t{1}) + extension(std::uint64_t{2}) + jumpOver(firstJump) +
           jumpOver(0) + jumpOver(1) + constant(10) + constant(20);
}

// A constant under count negations: a chain count + 1 nodes deep.
Code negations(int count)
{
    Code words = constant(1);
    words.insert(words.end(), static_cast<std::size_t>(count), word(2, 0)[0]);
    return words;
}

// A field read stored, then doubled count times by loading it twice into a
// sum stored again; the last sum loaded: a tree of 2^(count + 1) - 1 nodes.
Code doublings(int count)
{
    Code words = field(1) + store(0);
    for (int i = 0; i < count; ++i)
        words = words + load(0) + load(0) + plus + store(0);
    return words + load(0);
}

// A field read count times at the index of the same field: the compiler
// prints each read with the reads below it.
Code indexChain(int count)
{
    Code words = field(1);
    for (int i = 0; i < count; ++i)
        words = words + field(1, typeI, 2);
    return words;
}

// count distinct fields added up from the left: each sum's dependency map
// holds the texts of all the reads below it.
Code distinctReads(int count)
{
    Code words = field(1);
    for (int i = 0; i < count; ++i)
        words = words + field(static_cast<std::uint32_t>(i + 2)) + plus;
    return words;
}

// count fields joined by "&&" from the left.
Code shortCircuits(int count)
{
    Code words = field(1);
    for (int i = 0; i < count; ++i)
        words = words + jump(2, 3) + field(static_cast<std::uint32_t>(i + 2)) + word(23, 0);
    return words;
}

// A choice between an indexed read and 0, stored, then loaded count times
// into a sum: the compiler gives each place a copy of the choice, and each
// copy reads the indexed read in its own branch.
Code choicesLoaded(int count)
{
    const Code indexedRead = field(2) + field(1, typeI, 2);
    Code words = field(5) + jump(2) + constant(0) + jumpOver(2) + indexedRead + store(0) + load(0);
    for (int i = 1; i < count; ++i)
        words = words + load(0) + plus;
    return words;
}

// The square root of an integer read, stored, then loaded count times into a
// sum: the call casts its argument to a double, a node of its own.
Code callsLoaded(int count)
{
    Code words = field(1) + word(30, 0x12, 0, 2) + store(0) + load(0);
    for (int i = 1; i < count; ++i)
        words = words + load(0) + plus;
    return words;
}

// The largest inputs of each shape that the decoder accepts.
constexpr int maxDoublings = 13;
constexpr int maxIndexChain = 39;
constexpr int maxDistinctReads = 126;
constexpr int maxShortCircuits = 126;
constexpr int maxChoicesLoaded = 1092; // 6 * 1092 - 1 nodes, times 1 + the 4 nodes of 3 reads
constexpr int maxCallsLoaded = 4096;   // 4 * 4096 - 1 nodes, times 1 + 1 read

std::vector<Code> largestAccepted()
{
    return {doublings(maxDoublings), indexChain(maxIndexChain), distinctReads(maxDistinctReads),
            shortCircuits(maxShortCircuits), choicesLoaded(maxChoicesLoaded), callsLoaded(maxCallsLoaded)};
}

Code nestedSwitches(int depth)
{
    Code words;
    for (int i = 0; i < depth; ++i)
        words = words + constant(i) + switchOf(0);
    return words + constant(7);
}

const RefusedCase refusedCases[] = {
    {"jumpOverOrdinaryWord", field(1) + jump(1) + field(2), unexpectedJump},
    {"jumpOverNothing", field(1) + jump(0), unexpectedJump},
    {"opcodeAbove31", word(32, 0), invalid},
    {"typeAbove2", word(1, 0x13), invalid},
    {"bit6OfByte1", word(1, 0x50, 0, 7), invalid},
    {"bit7OfByte1", word(0, 0x80), invalid},
    {"extensionMissing", word(1, 0x30), invalid},
    {"binaryExtensionMissing", field(1) + word(5, 0x31), invalid},
    {"jumpBackwards", field(1) + jump(-1), invalid},
    {"jumpPastEnd", field(1) + jump(3) + field(2), invalid},
    {"thenBlockPastEnd", field(1) + jump(2) + field(3) + jumpOver(2) + field(2), invalid},
    {"switchTablePastEnd", constant(1) + switchOf(2) + extension(std::uint64_t{1}) + jumpOver(0), invalid},
    {"switchDefaultBeforeItsStart",
     constant(1) + switchOf(1) + extension(std::uint64_t{1}) + jumpOver(0) + constant(10), invalid},
    {"switchEndPastRun", constant(1) + switchOf(1) + extension(std::uint64_t{1}) + jumpOver(1) + jumpOver(2) +
                             constant(10), invalid},
    {"switchCasesOutOfOrder", twoCases(2), invalid},
    {"blocksTooDeep", nestedSwitches(Decompiler::maxBlockDepth + 1), invalid},
    {"treeTooDeep", negations(Decompiler::maxTreeDepth), invalid},
    {"treeTooLargeThroughRegisters", doublings(maxDoublings + 1), invalid},
    {"readsTooDeepInIndexes", indexChain(maxIndexChain + 1), invalid},
    {"tooManyDistinctReads", distinctReads(maxDistinctReads + 1), invalid},
    {"shortCircuitsTooDeep", shortCircuits(maxShortCircuits + 1), invalid},
    {"choicesTooMany", choicesLoaded(maxChoicesLoaded + 1), invalid},
    {"callsTooMany", callsLoaded(maxCallsLoaded + 1), invalid},
    {"treeTooDeepThroughRegister", negations(Decompiler::maxTreeDepth - 1) + store(0) + load(0) + word(2, 0), invalid},
    {"callOutsideTable", constant(1) + word(30, 0x12, 0, 12), {"Function invalid not found",
                                                               "Db::Vm::Decompiler::call"}},
    {"popOfEmptyStack", constant(1) + plus, nullNode},
    {"registerNeverStored", load(1) + word(3, 0), nullNode},
    {"nopInExpression", constant(1) + tag + plus, nullNode},
    {"switchCaseNull",
     constant(1) + switchOf(1) + extension(std::uint64_t{1}) + jumpOver(1) + jumpOver(1) + load(9),
     {"Switch case expression is NULL", "Db::Vm::SwitchExpression::addCase"}},
    {"switchCaseTwice",
     constant(1) + switchOf(2) + extension(std::uint64_t{1}) + extension(std::uint64_t{1}) + jumpOver(2) +
         jumpOver(3) + jumpOver(3) + constant(10) + jumpOver(1) + constant(20),
     {"Failed to add case to switch statment", "Db::Vm::SwitchExpression::addCase"}},
    {"castTargetAbove2", constant(1) + word(1, typeI, 3),
     {"Bad Type Cast Instruction", "Db::Vm::CastExpression::CastExpression"}},
};

class RefusedTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTest, Throws)
{
    const Code& words = GetParam().words;
    EXPECT_EQ(Testing::thrown<Lang::Exception>([&] {
                  Decompiler decompiler(nullptr);
                  decompiler.execute(words.data(), words.data() + words.size());
              }),
              GetParam().thrown);
}

INSTANTIATE_TEST_SUITE_P(Words, RefusedTest, testing::ValuesIn(refusedCases),
                         [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST(DecompilerTest, NestingGoesToTheLimits)
{
    EXPECT_EQ(decoded(nestedSwitches(3)),
              "switch( 0) { default: switch( 1) { default: switch( 2) { default: 7; }; }; }");
    EXPECT_EQ(decoded(negations(2)), "- (- 1)");
    std::vector<Code> inputs{nestedSwitches(Decompiler::maxBlockDepth), negations(Decompiler::maxTreeDepth - 1)};
    for (const Code& words : largestAccepted())
        inputs.push_back(words);
    for (const Code& words : inputs) {
        Decompiler decompiler(nullptr);
        decompiler.execute(words.data(), words.data() + words.size());
        EXPECT_EQ(decompiler.size(), 1u);
    }
}

// The words the compiler writes for a tree within the bound decode within
// it: reads alike count once however often the words rebuild them, and the
// casts a call adds to its arguments count as the words that hold them do.
TEST(DecompilerTest, TreesWithinTheBoundCompileToWordsWithinIt)
{
    for (const Code& words : {choicesLoaded(200), choicesLoaded(maxChoicesLoaded), callsLoaded(maxCallsLoaded)}) {
        Decompiler decompiler(nullptr);
        decompiler.execute(words.data(), words.data() + words.size());
        const std::vector<Word> compiled = Compiler().compile(decompiler.pop());
        Decompiler again(nullptr);
        again.execute(compiled.data(), compiled.data() + compiled.size());
        ASSERT_EQ(again.size(), 1u) << words.size();
        EXPECT_EQ(Compiler().compile(again.pop()), compiled) << words.size();
    }
}

namespace {

// A figure of /proc/self/status in KiB ("VmHWM", "VmRSS"); -1 without one.
long statusKiB(const std::string& name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(name + ":", 0) == 0)
            return std::stol(line.substr(name.size() + 1));
    return -1;
}

} // namespace

// Each of the costliest trees accepted goes through the round trip of the
// byte-code harness within 64 MiB: decoded, printed and compiled, three
// times over. Memory is counted as the growth of the peak resident memory of
// a child that does nothing else (the sanitizers' quarantine of freed memory
// included); the alarm only ends a child that hangs.
TEST(DecompilerTest, AcceptedTreesGoThroughTheRoundTripInBoundedMemory)
{
    for (const Code& input : largestAccepted()) {
        const Testing::ChildResult result =
            Testing::runInChildBounded(std::filesystem::temp_directory_path(), 120, 0, [&input] {
                // Writing 5 resets the peak to the resident memory now.
                std::ofstream("/proc/self/clear_refs") << "5";
                const long before = std::max(statusKiB("VmHWM"), statusKiB("VmRSS"));
                std::vector<Word> words = input;
                for (int pass = 0; pass < 3; ++pass) {
                    Decompiler decompiler(nullptr);
                    decompiler.execute(words.data(), words.data() + words.size());
                    const ExpressionPointer tree = decompiler.pop();
                    std::ostringstream text;
                    tree->print(text);
                    words = Compiler().compile(tree);
                }
                const long grown = statusKiB("VmHWM") - before;
                std::cout << grown << " KiB";
                return before > 0 && grown < 64 * 1024 ? 0 : 1;
            });
        EXPECT_EQ(result.status, 0) << input.size() << " words: " << result.out << result.errors;
        RecordProperty("grown" + std::to_string(input.size()), result.out);
    }
}

// Compiling a decoded tree allocates in proportion to the words it writes:
// each place of a shared node takes one copy and one register load, and a
// read is keyed once, not again at each place and in each map that counts
// it. The doubling tree's leaves are all one read.
TEST(DecompilerTest, CompilingADoublingTreeAllocatesInProportionToItsWords)
{
    for (const int count : {maxDoublings - 1, maxDoublings}) {
        const Code input = doublings(count);
        Decompiler decompiler(nullptr);
        decompiler.execute(input.data(), input.data() + input.size());
        const ExpressionPointer tree = decompiler.pop();
        std::size_t allocations = 0;
        std::vector<Word> words;
        {
            const Testing::AllocationCount counted;
            words = Compiler().compile(tree);
            allocations = counted.count();
        }
        // The read, its move, 2^count loads and 2^count - 1 sums.
        EXPECT_EQ(words.size(), (std::size_t{2} << count) + 1) << count;
        // About two a word; keys made at each place and a hashed walk cost
        // nearly five.
        EXPECT_LE(allocations, 3 * words.size()) << count;
        RecordProperty("allocations" + std::to_string(count), std::to_string(allocations));
    }
}

// Which cells rebuild something, by opcode: the types and the forms.
struct CellRow {
    int opcode;
    const char* types; // the operand types of the handled cells
    const char* forms; // their forms
};

const CellRow handledCells[] = {
    {0, "iuf", "0123"},  {1, "iuf", "0123"},  {2, "iuf", "023"},   {3, "iuf", "0"},    {4, "iuf", "0"},
    {5, "iuf", "023"},   {6, "iuf", "023"},   {7, "iuf", "023"},   {8, "iuf", "023"},  {9, "iu", "023"},
    {10, "iu", "023"},   {11, "iu", "023"},   {12, "iu", "023"},   {13, "iu", "023"},  {14, "iu", "023"},
    {15, "iu", "023"},   {16, "iuf", "023"},  {17, "iuf", "023"},  {18, "iuf", "023"}, {19, "iuf", "023"},
    {20, "iuf", "023"},  {21, "iuf", "023"},  {22, "iuf", "023"},  {23, "iuf", "023"}, {24, "iuf", "023"},
    {25, "iuf", "0"},    {26, "i", "0"},      {27, "iuf", "0"},    {28, "iuf", "0"},   {29, "iuf", "0"},
    {30, "iuf", "02"},   {31, "iuf", "0"},
};

// A cell rebuilds something when its word, decoded over three operands,
// changes the stack or throws; a skip cell changes nothing. A word of the
// form 3 consumes the skip word that follows it.
TEST(DecompilerTest, CellsThatRebuildAndCellsThatSkip)
{
    const std::uint8_t formBits[4] = {0x00, 0x20, 0x10, 0x30};
    const Code operands = constant(1) + constant(2) + constant(3);
    const Code skipped = word(3, 0x20);
    int handled = 0;
    for (const CellRow& row : handledCells) {
        for (int type = 0; type < 3; ++type) {
            for (int form = 0; form < 4; ++form) {
                const Code words = word(static_cast<std::uint8_t>(row.opcode),
                                        static_cast<std::uint8_t>(type | formBits[form])) +
                                   skipped;
                Decompiler decompiler(nullptr);
                decompiler.execute(operands.data(), operands.data() + operands.size());
                const ExpressionPointer before = decompiler.top();
                bool changed = true;
                try {
                    decompiler.execute(words.data(), words.data() + words.size());
                    changed = decompiler.size() != 3 || decompiler.top() != before;
                } catch (const Lang::Exception&) {
                }
                const bool expected = std::string(row.types).find("iuf"[type]) != std::string::npos &&
                                      std::string(row.forms).find(static_cast<char>('0' + form)) != std::string::npos;
                EXPECT_EQ(changed, expected) << "opcode " << row.opcode << " type " << type << " form " << form;
                handled += changed ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(handled, 220);
}

// Words of any shape either decode or throw Lang::Exception; the sanitizer
// build shows that nothing is read outside the run.
TEST(DecompilerTest, RandomWordsDecodeOrThrow)
{
    std::mt19937 random(20240517);
    const std::uint8_t controls[] = {0x00, 0x01, 0x02, 0x10, 0x11, 0x12, 0x20, 0x30, 0x31, 0x32, 0x03, 0x40};
    for (int run = 0; run < 3000; ++run) {
        Code words;
        const int length = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i) {
            const std::uint32_t roll = random();
            const auto opcode = static_cast<std::uint8_t>(roll % 34);
            const std::uint8_t control = controls[(roll >> 8) % std::size(controls)];
            const auto operand16 = static_cast<std::uint16_t>(static_cast<int>((roll >> 12) % 12) - 2);
            const std::uint32_t operand32 = (roll >> 16) % 4 == 0 ? random() : (roll >> 18) % 14;
            words = words + word(opcode, control, operand16, operand32);
        }
        try {
            Decompiler decompiler(nullptr);
            decompiler.execute(words.data(), words.data() + words.size());
            while (decompiler.size() != 0)
                entryText(decompiler.pop());
        } catch (const Lang::Exception&) {
        }
    }
}

} // namespace
