// Measures formula evaluation against muparser on formulas over the members
// of a record: doubles, a float, integers of every width and sign, bit
// fields, a member off the byte boundary, a character, a struct of two
// doubles and an array of four. Each formula is compiled from
// its text over the record type and evaluated over a record view of a record
// refilled in place before each evaluation: its bytes arrive laid out, as a
// record read from a file does, and are copied in as one block; a second
// compiled column copies them into one of two buffers and moves a record view
// there before each evaluation, as a reader of records does; a third column runs
// hand-written words that keep every variable in a register (for the
// formulas over a, b and c only). muparser reads bound doubles (its integer
// parser where a formula takes bits apart). Prints for
// each formula the time of one evaluation in each, the compiled and moved
// columns' ratios to muparser's time and whether they meet the goals (each
// within 1.25x, moved 1.6x), then the geometric means of the ratios against
// theirs (0.8x, moved 1x). A miss is reported, not failed; a disagreement between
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
#include "Db/Schema/Field.h"
#include "Db/Schema/Formula.h"
#include "Db/Schema/Type.h"
#include "Db/Schema/TypeCache.h"
#include "Db/Storage/Catalogue.h"
#include "Db/Storage/RecordText.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/Database.h"
#include "Db/View/ContextFrame.h"
#include "Db/View/Record.h"
#include "Db/Vm/Code/Opcode.h"
#include "Db/Vm/Code/Word.h"
#include "Db/Vm/Run/Evaluator.h"
#include "Variant/Atom.h"

#include <muParser.h>
#include <muParserInt.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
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

// Where R's members lie in its bytes; lo and hi share a byte, and t, w and
// sb three bytes from bit 0 (3, 16 and 5 bits, w from the byte's bit 3).
namespace Layout {
constexpr std::size_t a = 0, b = 8, c = 16, x = 24, k = 28, n = 32, u = 40, ch = 41, px = 42, py = 50, v = 58;
constexpr std::size_t f = 90, i8 = 94, i16 = 95, u16 = 97, u64 = 99, lohi = 107, tw = 108;
constexpr std::size_t size = tw + 3;
} // namespace Layout

// The members of a record, as muparser's variables hold them, and the
// record's bytes as they arrive, laid out once when the set is made.
struct Values {
    std::uint8_t bytes[Layout::size]; // the members laid out as R, little-endian
    double a, b, c;
    std::uint32_t x;
    std::int32_t k;
    std::int64_t n;
    std::uint8_t u;
    char ch;
    double px, py; // p.x, p.y
    double v[4];
    float f;
    std::int8_t i8;
    std::int16_t i16;
    std::uint16_t u16;
    std::uint64_t u64;
    std::uint8_t lo, hi; // 4 bits each
    std::uint8_t t;      // 3 bits
    std::uint16_t w;
    std::int8_t sb; // 5 bits, signed
};

// Lays the members of values out in its bytes.
void write(Values& values)
{
    std::uint8_t* const bytes = values.bytes;
    std::memcpy(bytes + Layout::a, &values.a, 8);
    std::memcpy(bytes + Layout::b, &values.b, 8);
    std::memcpy(bytes + Layout::c, &values.c, 8);
    std::memcpy(bytes + Layout::x, &values.x, 4);
    std::memcpy(bytes + Layout::k, &values.k, 4);
    std::memcpy(bytes + Layout::n, &values.n, 8);
    bytes[Layout::u] = values.u;
    bytes[Layout::ch] = static_cast<std::uint8_t>(values.ch);
    std::memcpy(bytes + Layout::px, &values.px, 8);
    std::memcpy(bytes + Layout::py, &values.py, 8);
    std::memcpy(bytes + Layout::v, values.v, sizeof values.v);
    std::memcpy(bytes + Layout::f, &values.f, 4);
    std::memcpy(bytes + Layout::i8, &values.i8, 1);
    std::memcpy(bytes + Layout::i16, &values.i16, 2);
    std::memcpy(bytes + Layout::u16, &values.u16, 2);
    std::memcpy(bytes + Layout::u64, &values.u64, 8);
    bytes[Layout::lohi] = static_cast<std::uint8_t>(values.lo | values.hi << 4);
    // Fields are packed from each byte's low bit up.
    const std::uint32_t tw = values.t | std::uint32_t{values.w} << 3 | (static_cast<std::uint32_t>(values.sb) & 0x1F) << 19;
    for (int k = 0; k < 3; ++k)
        bytes[Layout::tw + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(tw >> (8 * k));
}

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

// The record type R { a, b, c Float64; x Uint32; k Int32; n Int64; u Uint8;
// ch Char8; p P; v Float64[4]; f Float32; i8 Int8; i16 Int16; u16 Uint16;
// u64 Uint64; lo, hi Uint8 : 4; t Uint8 : 3; w Uint16; sb Int8 : 5 } with
// P { x, y Float64 }, without a database.
// Its members lie one after the other, at the byte offsets of Layout.
class RecordType {
public:
    RecordType() : m_point(Rc::Heap<Db::Type>::create(nullptr)), m_type(Rc::Heap<Db::Type>::create(nullptr))
    {
        m_point->setKind(Db::TYPE_CLASS_STRUCT);
        m_point->setName(name("P"));
        m_point->addFields({member("x", Db::BuiltinTypeId::Float64, 1), member("y", Db::BuiltinTypeId::Float64, 2)});

        m_type->setKind(Db::TYPE_CLASS_STRUCT);
        m_type->setName(name("R"));
        std::vector<Rc::Pointer<Db::Field>> fields;
        std::int32_t id = 1;
        for (const char* field : {"a", "b", "c"})
            fields.push_back(member(field, Db::BuiltinTypeId::Float64, id++));
        fields.push_back(member("x", Db::BuiltinTypeId::Uint32, id++));
        fields.push_back(member("k", Db::BuiltinTypeId::Int32, id++));
        fields.push_back(member("n", Db::BuiltinTypeId::Int64, id++));
        fields.push_back(member("u", Db::BuiltinTypeId::Uint8, id++));
        fields.push_back(member("ch", Db::BuiltinTypeId::Char8, id++));
        fields.push_back(Db::Field::create(name("p"), m_point));
        fields.back()->editRecord().id = id++;
        fields.push_back(member("v", Db::BuiltinTypeId::Float64, id++));
        fields.back()->editRecord().count = 4;
        fields.push_back(member("f", Db::BuiltinTypeId::Float32, id++));
        fields.push_back(member("i8", Db::BuiltinTypeId::Int8, id++));
        fields.push_back(member("i16", Db::BuiltinTypeId::Int16, id++));
        fields.push_back(member("u16", Db::BuiltinTypeId::Uint16, id++));
        fields.push_back(member("u64", Db::BuiltinTypeId::Uint64, id++));
        fields.push_back(member("lo", Db::BuiltinTypeId::Uint8, id++, 4));
        fields.push_back(member("hi", Db::BuiltinTypeId::Uint8, id++, 4));
        fields.push_back(member("t", Db::BuiltinTypeId::Uint8, id++, 3));
        fields.push_back(member("w", Db::BuiltinTypeId::Uint16, id++));
        fields.push_back(member("sb", Db::BuiltinTypeId::Int8, id++, 5));
        m_type->addFields(fields);
    }

    // Members point back at their type.
    ~RecordType()
    {
        m_type->clearFieldList();
        m_point->clearFieldList();
    }

    RecordType(const RecordType&) = delete;
    RecordType& operator=(const RecordType&) = delete;

    const Rc::Pointer<Db::Type>& type() const { return m_type; }

private:
    static Db::NameText name(const char* text)
    {
        Db::NameText result;
        result.assign(text);
        return result;
    }

    // A member of the built-in type, of that many bits (0: the type's).
    static Rc::Pointer<Db::Field> member(const char* text, std::int32_t builtin, std::int32_t id,
                                         std::int32_t bits = 0)
    {
        const Rc::Pointer<Db::Field> field = Db::Field::create(name(text), Db::getBuiltinType(builtin, nullptr));
        field->editRecord().id = id;
        field->editRecord().length = bits;
        return field;
    }

    Rc::Pointer<Db::Type> m_point; // P
    Rc::Pointer<Db::Type> m_type;  // the record type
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

    // Both columns out of line, as a reader calls them: inlined into main's
    // counting loop, the refill's copy was compiled otherwise there, at about
    // seventy instructions more an evaluation.
    [[gnu::noinline]] double evaluate(const Values& values)
    {
        refill(m_bytes, values);
        return number(m_formula->evaluate(m_record->getFrame()));
    }

    // As a reader of records does: the next record's bits, then the view
    // moved onto them.
    [[gnu::noinline]] double evaluateMoved(const Values& values)
    {
        m_next ^= 1;
        refill(m_moved[m_next], values);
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

    // One block of a fixed length, which the compiler copies inline: in two
    // parts, since a copy of more than 96 bytes is a call.
    static void refill(std::uint8_t (&bytes)[Layout::size], const Values& values)
    {
        static_assert(Layout::size > 96 && Layout::size <= 192);
        std::memcpy(bytes, values.bytes, 96);
        std::memcpy(bytes + 96, values.bytes + 96, Layout::size - 96);
    }

    std::uint8_t m_bytes[Layout::size] = {};    // R's members, little-endian
    std::uint8_t m_moved[2][Layout::size] = {}; // the same, for the moved view
    Bit::Buffer m_buffers[2];              // views of m_moved
    int m_next = 0;                        // the buffer the moved view shows
    Rc::Pointer<Db::Formula> m_formula;    // the compiled words
    Rc::Pointer<Db::Record> m_record;      // the record over m_bytes
    Rc::Pointer<Db::Record> m_movedRecord; // the record moved between m_buffers
};

// muparser over bound variables, set up once; its integer parser, which
// rounds every value to an integer, for integer formulas.
class Reference {
public:
    Reference(const std::string& text, bool integer)
    {
        if (integer)
            m_parser = std::make_unique<mu::ParserInt>();
        else
            m_parser = std::make_unique<mu::Parser>();
        const std::pair<const char*, double*> variables[] = {
            {"a", &m_a},   {"b", &m_b},   {"c", &m_c},   {"x", &m_x},   {"k", &m_k},
            {"n", &m_n},   {"u", &m_u},   {"ch", &m_ch}, {"px", &m_px}, {"py", &m_py},
            {"v0", &m_v[0]}, {"v1", &m_v[1]}, {"v2", &m_v[2]}, {"v3", &m_v[3]},
            {"f", &m_f},   {"i8", &m_i8}, {"i16", &m_i16}, {"u16", &m_u16}, {"u64", &m_u64},
            {"lo", &m_lo}, {"hi", &m_hi}, {"t", &m_t},     {"w", &m_w},     {"sb", &m_sb}};
        for (const auto& [name, variable] : variables)
            m_parser->DefineVar(name, variable);
        m_parser->SetExpr(text);
    }

    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

    double evaluate(const Values& values)
    {
        m_a = values.a;
        m_b = values.b;
        m_c = values.c;
        m_x = values.x;
        m_k = values.k;
        m_n = static_cast<double>(values.n);
        m_u = values.u;
        m_ch = static_cast<unsigned char>(values.ch);
        m_px = values.px;
        m_py = values.py;
        for (int i = 0; i < 4; ++i)
            m_v[i] = values.v[i];
        m_f = values.f;
        m_i8 = values.i8;
        m_i16 = values.i16;
        m_u16 = values.u16;
        m_u64 = static_cast<double>(values.u64);
        m_lo = values.lo;
        m_hi = values.hi;
        m_t = values.t;
        m_w = values.w;
        m_sb = values.sb;
        return m_parser->Eval();
    }

private:
    double m_a = 0, m_b = 0, m_c = 0, m_x = 0, m_k = 0, m_n = 0, m_u = 0, m_ch = 0, m_px = 0, m_py = 0;
    double m_f = 0, m_i8 = 0, m_i16 = 0, m_u16 = 0, m_u64 = 0, m_lo = 0, m_hi = 0, m_t = 0, m_w = 0, m_sb = 0;
    double m_v[4] = {};                     // the variables the parser reads
    std::unique_ptr<mu::ParserBase> m_parser; // the parsed expression
};

struct Formula {
    const char* text;      // the formula, as printed
    const char* source;    // the same as formula text over R
    const char* reference; // the same in muparser's syntax
    Words body;            // the register form's words after the prologue; none for members other than a, b and c
    bool integer = false;  // muparser's integer parser reads it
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
        // Integers, a character, a nested member and array elements.
        {"(x >> 4) & 0xF", "(.x >> 4) & 0xF", "(x >> 4) & 0xF", {}, true},
        {"switch (k) 0: a, 1: b, 2: c", "switch (.k) { case 0: .a; case 1: .b; case 2: .c; default: 0; }",
         "k == 0 ? a : k == 1 ? b : k == 2 ? c : 0", {}},
        {"sqrt(p.x * p.x + p.y * p.y)", "sqrt(.p.x * .p.x + .p.y * .p.y)", "sqrt(px * px + py * py)", {}},
        {"n * 3 + u", ".n * 3 + .u", "n * 3 + u", {}},
        {"u < 128 ? a : b", ".u < 128 ? .a : .b", "u < 128 ? a : b", {}},
        {"v[0] + v[1] * v[2]", ".v[0] + .v[1] * .v[2]", "v0 + v1 * v2", {}},
        {"v[k] * 2", ".v[.k] * 2", "(k == 0 ? v0 : k == 1 ? v1 : k == 2 ? v2 : v3) * 2", {}},
        {"ch == 'A' ? a : b", ".ch == 'A' ? .a : .b", "ch == 65 ? a : b", {}},
        // A float, integers of the other widths, bit fields and a member
        // off the byte boundary.
        {"f * 2.5 + a", ".f * 2.5 + .a", "f * 2.5 + a", {}},
        {"x + k * 2", ".x + .k * 2", "x + k * 2", {}},
        {"i8 + i16", ".i8 + .i16", "i8 + i16", {}},
        {"u16 * 3 + u64", ".u16 * 3 + .u64", "u16 * 3 + u64", {}},
        {"lo + hi * 16", ".lo + .hi * 16", "lo + hi * 16", {}},
        {"w + t * 3", ".w + .t * 3", "w + t * 3", {}},
        {"sb * 3 + i8", ".sb * 3 + .i8", "sb * 3 + i8", {}},
    };
}

std::vector<Values> valueSets(std::size_t count)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> value(-10.0, 10.0);
    std::uniform_int_distribution<std::uint32_t> bits(0, 0x7FFFFFFF); // muparser's integers are int
    std::uniform_int_distribution<std::int32_t> index(0, 3);
    std::uniform_int_distribution<std::int64_t> number(0, 1000000); // n * 3 + u is unsigned
    std::uniform_int_distribution<int> byte(0, 255);
    const char letters[] = {'A', 'B', 'a', 'Z'};
    std::vector<Values> sets;
    const double fixed[][3] = {{0.0, 0.0, 0.0}, {1.0, 2.0, 3.0}, {3.0, 2.0, 1.0}, {-1.0, -2.0, -3.0}, {2.0, -1.0, 0.0}};
    while (sets.size() < count) {
        Values v{};
        if (sets.size() < std::size(fixed)) {
            v.a = fixed[sets.size()][0];
            v.b = fixed[sets.size()][1];
            v.c = fixed[sets.size()][2];
        } else {
            v.a = value(random);
            v.b = value(random);
            v.c = value(random);
        }
        v.x = bits(random);
        v.k = index(random);
        v.n = number(random);
        v.u = static_cast<std::uint8_t>(byte(random));
        v.ch = letters[index(random)];
        v.px = value(random);
        v.py = value(random);
        for (double& element : v.v)
            element = value(random);
        v.f = static_cast<float>(value(random));
        v.i8 = static_cast<std::int8_t>(byte(random) - 128);
        v.i16 = static_cast<std::int16_t>(bits(random) & 0xFFFF);
        v.u16 = static_cast<std::uint16_t>(bits(random));
        v.u64 = std::uint64_t{bits(random)} << 20; // whole in a double
        v.lo = static_cast<std::uint8_t>(byte(random) & 15);
        v.hi = static_cast<std::uint8_t>(byte(random) >> 4);
        v.t = static_cast<std::uint8_t>(byte(random) & 7);
        v.w = static_cast<std::uint16_t>(bits(random));
        v.sb = static_cast<std::int8_t>((byte(random) & 31) - 16);
        write(v);
        sets.push_back(v);
    }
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
    std::array<std::array<double, columns>, 32> m_counts = filled();

    static std::array<std::array<double, columns>, 32> filled()
    {
        std::array<std::array<double, columns>, 32> counts;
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

// The goals both tables grade against: each formula within 1.25x muparser
// and the geometric mean at or below 0.8x; with the view moved, each within
// 1.6x and the mean within 1x.
constexpr double formulaGoal = 1.25, movedFormulaGoal = 1.6, meanGoal = 0.8, movedMeanGoal = 1.0;
constexpr const char* goalsHeading = "goals (1.25x, 1.6x moved; mean 0.8x, 1x moved)";

std::string goals(double ratio, double movedRatio)
{
    return std::string(ratio <= formulaGoal ? "yes" : "no") + ", " + (movedRatio <= movedFormulaGoal ? "yes" : "no");
}

std::string meanGoals(double mean, double movedMean)
{
    return std::string(mean <= meanGoal ? "within 0.8x" : "not within 0.8x") + ", " +
           (movedMean <= movedMeanGoal ? "within 1x" : "not within 1x");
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
    Reference reference(all[formula].reference, all[formula].integer);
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
            const bool registers = !formula.body.empty();
            Reference reference(formula.reference, formula.integer);
            for (std::size_t i = 0; i < 64; ++i) {
                const double theirs = reference.evaluate(sets[i]);
                std::vector<double> ours = {compiled.evaluate(sets[i]), compiled.evaluateMoved(sets[i])};
                if (registers)
                    ours.push_back(program.evaluate(sets[i]));
                for (const double result : ours) {
                    if (!agree(result, theirs)) {
                        std::printf("%-30s disagree at set %zu: vm %.17g, muparser %.17g\n", formula.text, i, result,
                                    theirs);
                        failed = true;
                    }
                }
            }
            double sums[4] = {};
            const double ours =
                bestNanoseconds([&](const Values& v) { return compiled.evaluate(v); }, sets, count, sums[0]);
            const double moved =
                bestNanoseconds([&](const Values& v) { return compiled.evaluateMoved(v); }, sets, count, sums[1]);
            const double registerTime =
                registers ? bestNanoseconds([&](const Values& v) { return program.evaluate(v); }, sets, count, sums[2])
                          : std::numeric_limits<double>::quiet_NaN();
            const double theirs =
                bestNanoseconds([&](const Values& v) { return reference.evaluate(v); }, sets, count, sums[3]);
            const double ratio = ours / theirs, movedRatio = moved / theirs;
            logRatios += std::log(ratio);
            logMovedRatios += std::log(movedRatio);
            ++measured;
            std::printf("%-30s %11.1f %11.1f %11s %12.1f %7.2f %7.2f  %-10s (sums %.6g, %.6g, %.6g, %.6g)\n",
                        formula.text, ours, moved, counted(registerTime, "%.1f").c_str(), theirs, ratio, movedRatio,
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
