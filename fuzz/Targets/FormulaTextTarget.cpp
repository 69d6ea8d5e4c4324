#include "Targets/FormulaTextTarget.h"

#include "Targets/FormulaSchema.h"
#include "Targets/FuzzInput.h"
#include "Targets/RunOutcome.h"
#include "Targets/WordBehaviour.h"

#include "Db/Schema/Formula.h"
#include "Db/Vm/Code/Opcode.h"
#include "Db/Vm/Text/ExpressionInterface.h"
#include "Db/Vm/Text/ExpressionReader.h"
#include "Db/Vm/Text/FormulaGrammar.h"
#include "Db/Vm/Text/Scanner.h"
#include "Db/Vm/Tree/Compiler.h"
#include "Db/Vm/Tree/Decompiler.h"
#include "Lang/Exception.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace Fuzz {
namespace {

using Db::Vm::Opcode;
using Db::Vm::Word;
using Words = Db::Formula::Instructions;

// Takes every construct without building anything and counts the errors.
class ErrorCounter : public Db::ExpressionInterface {
public:
    void onError(const Db::Vm::Location&, const char*) override { ++errors; }

    int errors = 0; // onError calls so far
};

void scanToEnd(const std::string& text)
{
    Db::Vm::Scanner scanner(text.c_str());
    Db::Vm::Location location{1, 1, 1, 1};
    Lang::Atom value;
    auto previous = std::make_tuple(1, 1);
    for (std::size_t calls = 1;; ++calls) {
        const int code = scanner.lex(value, location);
        const auto first = std::make_tuple(location.first_line, location.first_column);
        const auto last = std::make_tuple(location.last_line, location.last_column);
        if (last < previous)
            broken("the scanner's location never goes back");
        if (code == 0)
            break;
        if (first < previous)
            broken("a token starts where the one before it ended or later");
        previous = last;
        if (calls > text.size())
            broken("the scanner reaches the end within a call per byte");
    }
    if (scanner.lex(value, location) != 0)
        broken("the scanner stays at the end");
}

// The parser's result, checked against its error reports.
int parse(const std::string& text)
{
    ErrorCounter reader;
    Db::Vm::Scanner scanner(text.c_str());
    const int result = yyparse(reader, scanner);
    if (result < 0 || result > 2)
        broken("the parser returns 0, 1 or 2");
    if (reader.errors != (result == 0 ? 0 : 1))
        broken("the parser reports exactly one error when it fails, none when it succeeds");
    return result;
}

// The formula of a text read completely over Rec; null for an incomplete
// read. The reader's exceptions pass through.
Rc::Pointer<Db::Formula> compileComplete(const FormulaSchema& schema, const std::string& text)
{
    Db::Vm::ExpressionPointer expression;
    {
        Db::Vm::ExpressionReader over(schema.database(), nullptr, schema.record());
        expression = over.read(text.c_str());
        if (!expression || !over.succeeded())
            return nullptr;
    }
    try {
        return Db::Formula::fromExpression(schema.database(), expression);
    } catch (const Lang::Exception& error) {
        std::fprintf(stderr, "refused: %s\n", error.what());
        broken("a complete read compiles");
    }
}

// What printing a compiled formula and reading the text again may change,
// by the printer's documented limits.
enum class Reprint {
    same,    // nothing: the text compiles to the same words
    value,   // the words (a 64-bit immediate that fits 32 bits, a double
             // printed to 15 digits that reads back as a float, a negative
             // 32-bit constant, which prints as a negation), never the value
    type,    // the type or value too (an unsigned 32-bit constant prints
             // without a suffix, a double that 15 digits do not hold): the
             // text compiles to words that print and compile to themselves
    nothing, // the text does not read back (a size attribute prints as
             // ".@size", which reads as a field; a non-finite constant), or
             // the words cannot be decoded (a switch without cases, an
             // operator over a type it has no behaviour for, such as a
             // shift of a double, which the decompiler passes over)
};

// A double that 15 significant digits give back exactly.
bool holdsIn15Digits(double value)
{
    char text[40];
    const int length = std::snprintf(text, sizeof text, "%.15g", value);
    double back = 0;
    std::from_chars(text, text + length, back);
    return back == value;
}

Reprint reprintOf(const Word& word, const Word* extension)
{
    const auto opcode = static_cast<Opcode>(word.opcode());
    if (!hasBehaviour(word))
        return Reprint::nothing;
    if (opcode == Opcode::getAttribute && (word.operand32() & 0xFFFF) == 0)
        return Reprint::nothing;
    if (opcode == Opcode::switchCase && word.operand16() == 0)
        return Reprint::nothing;
    const bool immediate = word.form() == Db::Vm::formImm || word.form() == Db::Vm::formImm64;
    if (!immediate || opcode == Opcode::nop || opcode == Opcode::jump || opcode == Opcode::call)
        return Reprint::same;
    const bool wide = word.form() == Db::Vm::formImm64;
    const std::uint64_t bits = wide ? (extension ? extension->bits() : 0) : word.operand32();
    switch (word.operandType()) {
    case Db::Vm::typeI:
        // The most negative number prints as a minus sign before its own
        // digits, which read back as that same number: each reprint adds a
        // negation.
        if (wide)
            return static_cast<std::int64_t>(bits) == INT64_MIN ? Reprint::nothing : Reprint::value;
        // A negative one prints as a negation, in decimal or hexadecimal.
        return static_cast<std::int32_t>(bits) < 0 ? Reprint::value : Reprint::same;
    case Db::Vm::typeU:
        return wide ? Reprint::value : Reprint::type;
    default: {
        const double value = wide ? std::bit_cast<double>(bits)
                                  : static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
        if (!std::isfinite(value))
            return Reprint::nothing;
        return !wide || holdsIn15Digits(value) ? Reprint::value : Reprint::type;
    }
    }
}

// The most that reprinting the words may change. Case values and the
// extension words of 64-bit immediates are data, not instructions.
Reprint reprintOf(const Words& words)
{
    Reprint most = Reprint::same;
    for (std::size_t at = 0; at < words.size(); ++at) {
        const Word& word = words[at];
        const bool wide = word.form() == Db::Vm::formImm64 && word.opcode() != 0;
        const Reprint one = reprintOf(word, wide && at + 1 < words.size() ? &words[at + 1] : nullptr);
        if (one > most)
            most = one;
        if (wide)
            ++at;
        else if (static_cast<Opcode>(word.opcode()) == Opcode::switchCase)
            at += std::size_t{word.operand16()} * 2;
    }
    return most;
}

// The formula text of the compiled words, decoded over the schema's
// database, so that fields and globals print by name.
std::string printDecoded(const FormulaSchema& schema, const Words& words)
{
    try {
        Db::Vm::Decompiler decompiler(schema.database());
        decompiler.execute(words.data(), words.data() + words.size());
        const Db::Vm::ExpressionPointer tree = decompiler.pop();
        if (!tree)
            broken("a compiled formula decodes to an expression");
        std::ostringstream stream;
        tree->print(stream);
        return stream.str();
    } catch (const Lang::Exception&) {
        broken("the decompiler decodes and prints a compiled formula");
    }
}

// An evaluation's outcome: the value, or nothing when it threw.
std::optional<Lang::Atom> evaluate(const FormulaSchema& schema, const Db::Formula& formula)
{
    try {
        return formula.evaluate(schema.frame());
    } catch (const Lang::Exception&) {
        return std::nullopt;
    }
}

bool sameOutcome(const std::optional<Lang::Atom>& a, const std::optional<Lang::Atom>& b)
{
    if (!a || !b)
        return !a && !b;
    if (a->kind() != b->kind())
        return false;
    if (a->kind() != Lang::Atom::Kind::Float && a->kind() != Lang::Atom::Kind::Double)
        return a->getUint64() == b->getUint64();
    const double x = a->getDouble(), y = b->getDouble();
    if (std::isnan(x) || std::isnan(y))
        return std::isnan(x) && std::isnan(y);
    return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
}

// The bits of a value evaluate gives: an Int64, a Uint64 or a Double.
std::uint64_t bitsOf(const Lang::Atom& value)
{
    if (value.kind() == Lang::Atom::Kind::Double)
        return std::bit_cast<std::uint64_t>(value.getDouble());
    if (value.kind() == Lang::Atom::Kind::Int64)
        return static_cast<std::uint64_t>(value.getInt64());
    return value.getUint64();
}

// A broken promise, with the printed text it showed in.
[[noreturn]] void brokenIn(const std::string& printed, const char* promise)
{
    std::fprintf(stderr, "printed as: %s\n", printed.c_str());
    broken(promise);
}

// Decompiles the formula and compiles the decoded tree itself, which holds
// one node for each read the words kept in a register: the same words.
void recompileDecoded(const FormulaSchema& schema, const Words& words)
{
    std::vector<Word> again;
    try {
        Db::Vm::Decompiler decompiler(schema.database());
        decompiler.execute(words.data() + 1, words.data() + words.size()); // past the tag
        again = Db::Vm::Compiler().compile(decompiler.pop());
    } catch (const Lang::Exception& error) {
        std::fprintf(stderr, "refused: %s\n", error.what());
        broken("the decoded tree of a compiled formula compiles");
    }
    if (!std::equal(again.begin(), again.end(), words.begin() + 1, words.end()))
        brokenIn(printDecoded(schema, words), "the decoded tree of a compiled formula compiles to its words");
}

// Decompiles the formula, prints it and compiles the text again: the same
// words, or what the printer's limits leave of them.
void reprint(const FormulaSchema& schema, const Db::Formula& formula)
{
    const Words& words = formula.getInstructions();
    const Reprint limit = reprintOf(words);
    if (limit == Reprint::nothing)
        return;
    recompileDecoded(schema, words);
    const std::string printed = printDecoded(schema, words);
    Rc::Pointer<Db::Formula> again;
    try {
        again = compileComplete(schema, printed);
    } catch (const Lang::Exception&) {
        if (limit == Reprint::same)
            brokenIn(printed, "the printed text of a compiled formula reads back");
        return; // a negation for each negative constant may pass the reader's bound
    }
    if (!again) {
        // Parentheses the printer adds may fill the parser's stacks.
        if (parse(printed) == 2)
            return;
        brokenIn(printed, "the printed text of a compiled formula reads back");
    }
    if (again->getInstructions() == words)
        return;
    switch (limit) {
    case Reprint::same:
        brokenIn(printed, "the printed text of a compiled formula compiles to the same words");
    case Reprint::value: {
        const std::optional<Lang::Atom> before = evaluate(schema, formula), after = evaluate(schema, *again);
        if (!sameOutcome(before, after)) {
            std::fprintf(stderr, "values: %s, %s\n", before ? before->toString8().c_str() : "none",
                         after ? after->toString8().c_str() : "none");
            brokenIn(printed, "the printed text of a compiled formula compiles to the same value");
        }
        return;
    }
    default: {
        const std::string reprinted = printDecoded(schema, again->getInstructions());
        Rc::Pointer<Db::Formula> third;
        try {
            third = compileComplete(schema, reprinted);
        } catch (const Lang::Exception&) {
            return;
        }
        if (third && third->getInstructions() != again->getInstructions())
            brokenIn(printed, "a reprinted formula's text compiles to its own words");
        return;
    }
    }
}

void compile(const std::string& text)
{
    const FormulaSchema& schema = FormulaSchema::forNextText();
    Rc::Pointer<Db::Formula> formula;
    try {
        formula = compileComplete(schema, text);
    } catch (const Lang::Exception&) {
        return; // the reader's refusals
    }
    if (!formula)
        return;
    if (formula->getInstructions().empty() || formula->getInstructions().front().opcode() != 0)
        broken("a compiled formula starts with its output type tag");
    const std::optional<Lang::Atom> value = evaluate(schema, *formula);
    const RunOutcome ran = checkedRunAgrees(schema.frame(), formula->getInstructions());
    // evaluate gives the top the words leave, read as the output type tag says.
    if (value.has_value() != (ran.thrown.empty() && ran.top >= 0) || (value && bitsOf(*value) != ran.value)) {
        std::fprintf(stderr, "evaluated: %s, word by word: %s %d %llx\n", value ? value->toString8().c_str() : "none",
                     ran.thrown.c_str(), ran.top, static_cast<unsigned long long>(ran.value));
        broken("a formula evaluates to the value its words leave");
    }
    reprint(schema, *formula);
}

} // namespace

void runFormulaText(const std::uint8_t* data, std::size_t size)
{
    if (size > maxInputSize)
        return;
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    scanToEnd(text);
    parse(text);
    compile(text);
}

} // namespace Fuzz
