// Measures formula evaluation against muparser on formulas over three double
// variables a, b and c. Each formula is compiled from its text over a record
// type with the double fields a, b and c and evaluated over a record view of
// a record whose bytes change between evaluations, as over a record refilled
// in place; a second compiled column moves the record view to one of two
// buffers before each evaluation, as a reader of records does; a third column
// runs hand-written words that keep every variable in a register. Prints for
// each formula the time of one evaluation in each, the compiled and moved
// columns' ratios to muparser's time and whether they meet the goals (each
// within 1.5x, moved 2x), then the geometric means of the ratios against
// theirs (1x, moved 1.25x). A miss is reported, not failed; a disagreement between
// the results fails.
//
// Given a file of instruction counts (lines "<formula> <column> <count>",
// column compiled, moved or muparser), it prints a second table of the
// instructions per evaluation, their ratios to muparser's and the same
// goals; counts that are missing print as n/a. --count runs one column of one
// formula a number of times and nothing else, for an instruction counter to
// measure; --formulas prints the number of formulas.
//
// Usage: formula_bench [evaluations per run] [--instructions file]
//        formula_bench --count <formula> <column> <evaluations>
//        formula_bench --formulas

#include "Db/Schema/BuiltinType.h"
#include "Db/Tables/Database.h"
#include "Db/View/ContextFrame.h"
#include "Db/Schema/Field.h"
#include "Db/Schema/Formula.h"
#include "Db/View/Record.h"
#include "Db/Storage/RecordText.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Schema/Type.h"
#include "Db/Schema/TypeCache.h"
#include "Db/Vm/Evaluator.h"
#include "Db/Vm/Opcode.h"
#include "Db/Vm/Word.h"
#include "Variant/Atom.h"

#include <muParser.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Db::Vm::Opcode;
using Db::Vm::Word;
using Words = std::vector<Word>;

Words operator+(Words left, const Words& right)
{
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

std::uint16_t length(const Words& words) { return static_cast<std::uint16_t>(words.size()); }

// The words of formula pieces, laid out as the formula compiler lays them out.
namespace Emit {

Words load(std::uint8_t reg)
{
    return {Word::instruction(code(Opcode::cast), 0x22, Db::Vm::typeF, std::uint32_t{reg} << 24)};
}

// An operation in the stack form, by default on doubles.
Words op(Opcode opcode, std::uint8_t type = Db::Vm::typeF) { return {Word::instruction(code(opcode), type)}; }

// An operation on doubles with a single-precision immediate.
Words opImm(Opcode opcode, float immediate)
{
    return {Word::instruction(code(opcode), 0x10 | Db::Vm::typeF, 0, std::bit_cast<std::uint32_t>(immediate))};
}

Words call(std::uint32_t function) { return {Word::instruction(code(Opcode::call), Db::Vm::typeF, 0, function)}; }

Words toDouble(std::uint8_t from) { return {Word::instruction(code(Opcode::cast), from, Db::Vm::typeF)}; }

// left && right, or left || right, on truth values of type i.
Words logical(Opcode opcode, const Words& left, const Words& right)
{
    const Words block = right + op(opcode, Db::Vm::typeI);
    const std::uint32_t flags = opcode == Opcode::logicalAnd ? 3 : 2; // keep; jump on zero, on non-zero
    return left + Words{Word::instruction(code(Opcode::jump), 0x00, length(block), flags)} + block;
}

Words ifThenElse(const Words& condition, const Words& then, const Words& otherwise)
{
    const Words elseBlock = otherwise + Words{Word::instruction(code(Opcode::jump), 0x10, length(then))};
    return condition + Words{Word::instruction(code(Opcode::jump), 0x00, length(elseBlock), 0)} + elseBlock + then;
}

} // namespace Emit

struct Values {
    double a, b, c;
};

// A formula's words: the output type tag, a prologue that moves each variable
// from a 64-bit constant into its register, then the body.
class Program {
public:
    explicit Program(const Words& body)
    {
        m_words.push_back(Word::instruction(0, Db::Vm::typeF));
        for (std::uint8_t reg = 0; reg < 3; ++reg) {
            m_words.push_back(Word::instruction(code(Opcode::cast), 0x30 | Db::Vm::typeF, Db::Vm::typeF));
            m_constants[reg] = m_words.size();
            m_words.push_back(Word::ofBits(0));
            m_words.push_back(Word::instruction(code(Opcode::mov), Db::Vm::typeF, 0, reg));
        }
        m_words.insert(m_words.end(), body.begin(), body.end());
    }

    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Writes the values into the prologue's constants and runs the words on
    // an evaluator made for this one evaluation.
    double evaluate(const Values& values)
    {
        m_words[m_constants[0]] = Word::ofBits(std::bit_cast<std::uint64_t>(values.a));
        m_words[m_constants[1]] = Word::ofBits(std::bit_cast<std::uint64_t>(values.b));
        m_words[m_constants[2]] = Word::ofBits(std::bit_cast<std::uint64_t>(values.c));
        Db::Vm::Evaluator evaluator;
        evaluator.execute(m_words.data(), m_words.data() + m_words.size());
        return evaluator.topSlot().asDouble();
    }

private:
    Words m_words;               // tag, prologue, body
    std::size_t m_constants[3]; // positions of the variables' constant words
};

// The record type R { a Float64; b Float64; c Float64 }, without a database.
class RecordType {
public:
    RecordType() : m_type(Rc::Heap<Db::Type>::create(nullptr))
    {
        m_type->setKind(Db::TYPE_CLASS_STRUCT);
        m_type->setName(name("R"));
        std::vector<Rc::Pointer<Db::Field>> fields;
        std::int32_t id = 1;
        for (const char* field : {"a", "b", "c"}) {
            fields.push_back(Db::Field::create(name(field), Db::getBuiltinType(float64, nullptr)));
            fields.back()->editRecord().id = id++;
        }
        m_type->addFields(fields);
    }

    // Members point back at their type.
    ~RecordType() { m_type->clearFieldList(); }

    RecordType(const RecordType&) = delete;
    RecordType& operator=(const RecordType&) = delete;

    const Rc::Pointer<Db::Type>& type() const { return m_type; }

private:
    static constexpr std::int32_t float64 = 12; // the built-in type id

    static Db::NameText name(const char* text)
    {
        Db::NameText result;
        result.assign(text);
        return result;
    }

    Rc::Pointer<Db::Type> m_type; // the record type
};

// A formula compiled from its text over R, evaluated over a record view of
// a record that views this object's bytes, or over a second record view that
// is moved to one of two other buffers before each evaluation.
class CompiledFormula {
public:
    CompiledFormula(const char* text, const RecordType& type)
        : m_formula(Db::Formula::compile(text, type.type(), nullptr))
    {
        Bit::Buffer buffer;
        buffer.attach(m_bytes, sizeof m_bytes * 8, 0);
        m_record = Rc::Heap<Db::Record>::create(type.type(), buffer);
        for (int i = 0; i < 2; ++i)
            m_buffers[i].attach(m_moved[i], sizeof m_moved[i] * 8, 0);
        m_movedRecord = Rc::Heap<Db::Record>::create(type.type(), m_buffers[0]);
    }

    CompiledFormula(const CompiledFormula&) = delete;
    CompiledFormula& operator=(const CompiledFormula&) = delete;

    double evaluate(const Values& values)
    {
        write(m_bytes, values);
        return number(m_formula->evaluate(m_record->getFrame()));
    }

    // As a reader of records does: the next record's bits, then the view
    // moved onto them.
    double evaluateMoved(const Values& values)
    {
        m_next ^= 1;
        write(m_moved[m_next], values);
        const Rc::Pointer<Db::ContextFrame>& frame = m_movedRecord->getFrame();
        frame->setBuffer(m_buffers[m_next]);
        return number(m_formula->evaluate(frame));
    }

private:
    // The result read as the kind the formula gives, as its reader would,
    // then as a double to compare: a truth value is not put through the
    // tagged value's general conversion.
    static double number(const Lang::Atom& result)
    {
        switch (result.kind()) {
        case Lang::Atom::Int64:
            return static_cast<double>(result.getInt64());
        case Lang::Atom::Uint64:
            return static_cast<double>(result.getUint64());
        default:
            return result.getDouble();
        }
    }

    static void write(std::uint8_t* bytes, const Values& values)
    {
        std::memcpy(bytes, &values.a, 8);
        std::memcpy(bytes + 8, &values.b, 8);
        std::memcpy(bytes + 16, &values.c, 8);
    }

    std::uint8_t m_bytes[24] = {};         // a, b and c, little-endian doubles
    std::uint8_t m_moved[2][24] = {};      // the same, for the moved view
    Bit::Buffer m_buffers[2];              // views of m_moved
    int m_next = 0;                        // the buffer the moved view shows
    Rc::Pointer<Db::Formula> m_formula;    // the compiled words
    Rc::Pointer<Db::Record> m_record;      // the record over m_bytes
    Rc::Pointer<Db::Record> m_movedRecord; // the record moved between m_buffers
};

// muparser over bound variables, set up once.
class Reference {
public:
    explicit Reference(const std::string& text)
    {
        m_parser.DefineVar("a", &m_values.a);
        m_parser.DefineVar("b", &m_values.b);
        m_parser.DefineVar("c", &m_values.c);
        m_parser.SetExpr(text);
    }

    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

    double evaluate(const Values& values)
    {
        m_values = values;
        return m_parser.Eval();
    }

private:
    Values m_values{}; // the variables the parser reads
    mu::Parser m_parser; // the parsed expression
};

struct Formula {
    const char* text;      // the formula, as printed
    const char* source;    // the same as formula text over R
    const char* reference; // the same in muparser's syntax
    Words body;            // the register form's words after the prologue
};

std::vector<Formula> formulas()
{
    using namespace Emit;
    const Words a = load(0), b = load(1), c = load(2);
    const auto positive = [](const Words& x) { return x + opImm(Opcode::greater, 0.0f); };
    return {
        {"(a + b) * 3 - c / 2", "(.a + .b) * 3 - .c / 2", "(a + b) * 3 - c / 2",
         a + b + op(Opcode::add) + opImm(Opcode::multiply, 3.0f) + c + opImm(Opcode::divide, 2.0f) +
             op(Opcode::subtract)},
        {"a < b ? (b < c ? b : c) : a", ".a < .b ? (.b < .c ? .b : .c) : .a",
         "a < b ? (b < c ? b : c) : a",
         ifThenElse(a + b + op(Opcode::less), ifThenElse(b + c + op(Opcode::less), b, c), a)},
        {"sqrt(a * a + b * b)", "sqrt(.a * .a + .b * .b)", "sqrt(a * a + b * b)",
         a + a + op(Opcode::multiply) + b + b + op(Opcode::multiply) + op(Opcode::add) + call(2)},
        {"min(a, b) + max(b, c)", "min(.a, .b) + max(.b, .c)", "min(a, b) + max(b, c)", a + b + call(3) + b + c + call(4) + op(Opcode::add)},
        {"(a > 0 && b > 0) || c > 0", "(.a > 0 && .b > 0) || .c > 0", "(a > 0 && b > 0) || c > 0",
         logical(Opcode::logicalOr, logical(Opcode::logicalAnd, positive(a), positive(b)), positive(c)) +
             toDouble(Db::Vm::typeI)},
    };
}

std::vector<Values> valueSets(std::size_t count)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> value(-10.0, 10.0);
    std::vector<Values> sets{{0.0, 0.0, 0.0}, {1.0, 2.0, 3.0}, {3.0, 2.0, 1.0}, {-1.0, -2.0, -3.0}, {2.0, -1.0, 0.0}};
    while (sets.size() < count)
        sets.push_back({value(random), value(random), value(random)});
    return sets;
}

bool agree(double x, double y)
{
    if (std::isnan(x) || std::isnan(y))
        return std::isnan(x) && std::isnan(y);
    return std::fabs(x - y) <= 1e-12 * std::max({1.0, std::fabs(x), std::fabs(y)});
}

// Instructions of one evaluation by formula and column, as counted outside.
class InstructionCounts {
public:
    static constexpr int columns = 3; // compiled, moved, muparser

    // Reads the lines "<formula> <column> <count>" of path; a missing file
    // gives no counts.
    explicit InstructionCounts(const char* path)
    {
        std::FILE* file = path != nullptr ? std::fopen(path, "r") : nullptr;
        if (file == nullptr)
            return;
        unsigned formula = 0;
        char column[16] = {};
        double count = 0.0;
        while (std::fscanf(file, "%u %15s %lf", &formula, column, &count) == 3) {
            const int index = columnIndex(column);
            if (index >= 0 && formula < m_counts.size())
                m_counts[formula][static_cast<std::size_t>(index)] = count;
        }
        std::fclose(file);
    }

    // 0 compiled, 1 moved, 2 muparser; -1 for another name.
    static int columnIndex(const std::string& name)
    {
        const char* const names[columns] = {"compiled", "moved", "muparser"};
        for (int i = 0; i < columns; ++i)
            if (name == names[i])
                return i;
        return -1;
    }

    // The count, not a number when it is missing.
    double get(std::size_t formula, int column) const
    {
        return formula < m_counts.size() ? m_counts[formula][static_cast<std::size_t>(column)] : nan;
    }

private:
    static constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    std::array<std::array<double, columns>, 16> m_counts = filled();

    static std::array<std::array<double, columns>, 16> filled()
    {
        std::array<std::array<double, columns>, 16> counts;
        for (auto& row : counts)
            row.fill(nan);
        return counts;
    }
};

std::string counted(double value, const char* format)
{
    if (std::isnan(value))
        return "n/a";
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The goals both tables grade against: each formula within 1.5x muparser and
// the geometric mean at or below 1x; with the view moved, each within 2x and
// the mean within 1.25x.
constexpr double formulaGoal = 1.5, movedFormulaGoal = 2.0, meanGoal = 1.0, movedMeanGoal = 1.25;
constexpr const char* goalsHeading = "goals (1.5x, 2x moved; mean 1x, 1.25x moved)";

std::string goals(double ratio, double movedRatio)
{
    return std::string(ratio <= formulaGoal ? "yes" : "no") + ", " + (movedRatio <= movedFormulaGoal ? "yes" : "no");
}

std::string meanGoals(double mean, double movedMean)
{
    return std::string(mean <= meanGoal ? "within 1x" : "not within 1x") + ", " +
           (movedMean <= movedMeanGoal ? "within 1.25x" : "not within 1.25x");
}

// Runs one column of formula evaluations times, for an outside counter.
int countOnly(const std::vector<Formula>& all, const char* formulaText, const char* columnText, const char* timesText)
{
    const std::size_t formula = std::strtoull(formulaText, nullptr, 10);
    const int column = InstructionCounts::columnIndex(columnText);
    const std::size_t times = std::strtoull(timesText, nullptr, 10);
    if (formula >= all.size() || column < 0) {
        std::fprintf(stderr, "usage: formula_bench --count <formula> <column> <evaluations>\n");
        return 2;
    }
    const std::vector<Values> sets = valueSets(4096);
    const RecordType type;
    CompiledFormula compiled(all[formula].source, type);
    Reference reference(all[formula].reference);
    double sum = 0.0;
    for (std::size_t i = 0; i < times; ++i) {
        const Values& values = sets[i % sets.size()];
        sum += column == 0 ? compiled.evaluate(values)
               : column == 1 ? compiled.evaluateMoved(values)
                             : reference.evaluate(values);
    }
    std::printf("%.17g\n", sum);
    return 0;
}

// The best time of one evaluation over several runs, in nanoseconds; the
// results of every evaluation are added to sum.
template <class Evaluate>
double bestNanoseconds(Evaluate evaluate, const std::vector<Values>& sets, std::size_t count, double& sum)
{
    constexpr int runs = 7;
    double best = std::numeric_limits<double>::infinity();
    for (int run = 0; run < runs; ++run) {
        double results = 0.0;
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < count; ++i)
            results += evaluate(sets[i % sets.size()]);
        const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count() / static_cast<double>(count));
        sum += results;
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<Formula> all = formulas();
    if (argc == 2 && std::strcmp(argv[1], "--formulas") == 0) {
        std::printf("%zu\n", all.size());
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "--count") == 0)
        return countOnly(all, argv[2], argv[3], argv[4]);
    std::size_t count = 200000;
    const char* instructionFile = nullptr;
    bool usage = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--instructions") == 0 && i + 1 < argc)
            instructionFile = argv[++i];
        else if ((count = std::strtoull(argv[i], nullptr, 10)) == 0)
            usage = true;
    }
    if (usage) {
        std::fprintf(stderr, "usage: formula_bench [evaluations per run] [--instructions file]\n");
        return 2;
    }
    const InstructionCounts instructions(instructionFile);
    const std::vector<Values> sets = valueSets(4096);
    const RecordType type;
    bool failed = false;
    double logRatios = 0.0, logMovedRatios = 0.0;
    int measured = 0;
    std::printf("Time of one evaluation, ns\n");
    std::printf("%-30s %11s %11s %11s %12s %7s %7s  %s\n", "formula", "compiled", "moved", "register",
                "muparser", "ratio", "moved", goalsHeading);
    for (const Formula& formula : all) {
        try {
            CompiledFormula compiled(formula.source, type);
            Program program(formula.body);
            Reference reference(formula.reference);
            for (std::size_t i = 0; i < 16; ++i) {
                const double theirs = reference.evaluate(sets[i]);
                for (const double ours :
                     {compiled.evaluate(sets[i]), compiled.evaluateMoved(sets[i]), program.evaluate(sets[i])}) {
                    if (!agree(ours, theirs)) {
                        std::printf("%-30s disagree at a=%g b=%g c=%g: vm %.17g, muparser %.17g\n", formula.text,
                                    sets[i].a, sets[i].b, sets[i].c, ours, theirs);
                        failed = true;
                    }
                }
            }
            double sums[4] = {};
            const double ours =
                bestNanoseconds([&](const Values& v) { return compiled.evaluate(v); }, sets, count, sums[0]);
            const double moved =
                bestNanoseconds([&](const Values& v) { return compiled.evaluateMoved(v); }, sets, count, sums[1]);
            const double registers =
                bestNanoseconds([&](const Values& v) { return program.evaluate(v); }, sets, count, sums[2]);
            const double theirs =
                bestNanoseconds([&](const Values& v) { return reference.evaluate(v); }, sets, count, sums[3]);
            const double ratio = ours / theirs, movedRatio = moved / theirs;
            logRatios += std::log(ratio);
            logMovedRatios += std::log(movedRatio);
            ++measured;
            std::printf("%-30s %11.1f %11.1f %11.1f %12.1f %7.2f %7.2f  %-10s (sums %.6g, %.6g, %.6g, %.6g)\n",
                        formula.text, ours, moved, registers, theirs, ratio, movedRatio,
                        goals(ratio, movedRatio).c_str(), sums[0], sums[1], sums[2], sums[3]);
        } catch (const mu::Parser::exception_type& e) {
            std::printf("%-30s muparser: %s\n", formula.text, e.GetMsg().c_str());
            failed = true;
        } catch (const std::exception& e) {
            std::printf("%-30s %s\n", formula.text, e.what());
            failed = true;
        }
    }
    if (measured > 0) {
        const double mean = std::exp(logRatios / measured), movedMean = std::exp(logMovedRatios / measured);
        std::printf("%-30s %47s %7.2f %7.2f  %s\n", "geometric mean", "", mean, movedMean,
                    meanGoals(mean, movedMean).c_str());
    }

    std::printf("\nInstructions per evaluation (callgrind)\n");
    std::printf("%-30s %10s %10s %10s %7s %7s  %s\n", "formula", "compiled", "moved", "muparser", "ratio", "moved",
                goalsHeading);
    double logCompiled = 0.0, logMoved = 0.0;
    bool allCounted = true;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const double ours = instructions.get(i, 0), moved = instructions.get(i, 1), theirs = instructions.get(i, 2);
        const double ratio = ours / theirs, movedRatio = moved / theirs;
        allCounted = allCounted && !std::isnan(ratio) && !std::isnan(movedRatio);
        logCompiled += std::log(ratio);
        logMoved += std::log(movedRatio);
        const std::string met = !std::isnan(ratio) && !std::isnan(movedRatio) ? goals(ratio, movedRatio) : "n/a";
        std::printf("%-30s %10s %10s %10s %7s %7s  %s\n", all[i].text, counted(ours, "%.0f").c_str(),
                    counted(moved, "%.0f").c_str(), counted(theirs, "%.0f").c_str(), counted(ratio, "%.2f").c_str(),
                    counted(movedRatio, "%.2f").c_str(), met.c_str());
    }
    const double n = static_cast<double>(all.size());
    const double compiledMean = allCounted ? std::exp(logCompiled / n) : std::numeric_limits<double>::quiet_NaN();
    const double movedMean = allCounted ? std::exp(logMoved / n) : std::numeric_limits<double>::quiet_NaN();
    std::printf("%-30s %10s %10s %10s %7s %7s  %s\n", "geometric mean", "", "", "",
                counted(compiledMean, "%.2f").c_str(), counted(movedMean, "%.2f").c_str(),
                allCounted ? meanGoals(compiledMean, movedMean).c_str() : "n/a");
    return failed ? 1 : 0;
}
