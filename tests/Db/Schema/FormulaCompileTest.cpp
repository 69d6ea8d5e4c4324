// Formulas compiled from text: their values, the texts refused, the round
// trip through the decompiler, and random token soups.

#include "Db/Vm/Text/ReaderFixture.h"

#include "Db/Schema/Formula.h"
#include "Db/Vm/Tree/Compiler.h"
#include "Db/Vm/Tree/Decompiler.h"
#include "Db/Vm/Tree/Trees.h"
#include "Lang/Exception.h"
#include "Lang/NullPointerException.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

class FormulaCompileTest : public Testing::ReaderFixture {
protected:
    // The value of text compiled over Rec and evaluated against frame, as
    // "i -3", "u 2" or "f 0.5" (17 significant digits); the message when
    // it throws.
    std::string valueOf(const char* text, const Rc::Pointer<Db::ContextFrame>& frame = nullptr)
    {
        try {
            const Lang::Atom value = Db::Formula::compile(text, rec, nullptr)->evaluate(frame);
            char buffer[64];
            switch (value.kind()) {
            case Lang::Atom::Int64:
                return "i " + std::to_string(value.getInt64());
            case Lang::Atom::Uint64:
                return "u " + std::to_string(value.getUint64());
            default:
                std::snprintf(buffer, sizeof buffer, "f %.17g", value.getDouble());
                return buffer;
            }
        } catch (const Lang::Exception& e) {
            return e.what();
        }
    }
};

TEST_F(FormulaCompileTest, ConstantTextsEvaluateAsTheLanguageSays)
{
    struct Case {
        const char* text;
        const char* value;
    };
    const Case cases[] = {
        {"-7 / 2", "i -3"},
        {"7 % -2", "i 1"},
        {"-1 >> 1", "i 9223372036854775807"},
        {"-1 < 1u", "i 0"},
        {"2u - 3", "u 18446744073709551615"},
        {"1 ? -1 : 2u", "u 18446744073709551615"},
        {"4294967296i64 + 1", "i 4294967297"},
        {"1.3f + 0", "f 1.2999999523162842"},
        {"0.1 + 0.2", "f 0.30000000000000004"},
        {"!(-0.0)", "i 0"},
        {"min(1, 0.0 / 0)", "f 1"},
        {"switch(2){case 1: 10; case 2: 20; default: 30;}", "i 20"},
        {"switch(3){case 1: 10; case 2: 20; default: 30;}", "i 30"},
        {"'A' + L'\\x01'", "i 66"},
        {"5 / 0", "Divide by zero"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(valueOf(c.text), c.value) << c.text;
}

// A switch without a default pushes nothing when no case matches: its value
// under another operation runs when a case matches, and a miss fails where
// the value is taken.
TEST_F(FormulaCompileTest, SwitchesWithoutDefaultAreOperands)
{
    struct Case {
        const char* text;
        Testing::Thrown value; // the value as valueOf shows it, or the exception
    };
    const Testing::Thrown underflow{"Stack underflow", "Db::Vm::Evaluator::pop"};
    const Case cases[] = {
        {"switch (4) { case 4: 1; case 0: 2; }", {"i 1", ""}},
        {"1 + switch (4) { case 4: 1; case 0: 2; }", {"i 2", ""}},
        {"switch (4) { case 4: 1; } + 1", {"i 2", ""}},
        {"sqrt(switch (4) { case 4: 16; case 0: 1; })", {"f 4", ""}},
        {"(switch (4) { case 4: 16; case 0: 1; }) ? 1 : 2", {"i 1", ""}},
        {"1 + switch (2) { case 4: 1; default: 2; }", {"i 3", ""}},
        {"switch (1) { case 1: switch (3) { case 3: 5; }; default: 0; } * 2", {"i 10", ""}},
        {"min(2, switch (0) { case 0: 1; case 4: 3; })", {"f 1", ""}},
        {"1 + switch (3) { case 4: 1; case 0: 2; }", underflow},
        {"switch (5) { case 4: 1; } + 1", underflow},
        {"sqrt(switch (2) { case 4: 16; case 0: 1; })", underflow},
        {"(switch (1) { case 4: 16; }) ? 1 : 2", underflow},
        {"switch (1) { case 1: switch (2) { case 3: 5; }; default: 0; } * 2", underflow},
    };
    for (const Case& c : cases) {
        const Rc::Pointer<Db::Formula> formula = Db::Formula::compile(c.text, nullptr, nullptr);
        if (c.value.second.empty()) {
            EXPECT_EQ(valueOf(c.text), c.value.first) << c.text;
        } else {
            EXPECT_EQ(Testing::thrown<Lang::Exception>([&] { formula->evaluate(nullptr); }), c.value) << c.text;
        }
    }
}

TEST_F(FormulaCompileTest, RecordTextsReadTheRecord)
{
    struct Case {
        const char* text;
        const char* value;
    };
    const Case cases[] = {
        {".a + .b", "u 2"},
        {".a < .b", "i 0"},
        {".a + .a", "i -6"},
        {".f * 4", "f 2"},
        {".length + 2", "u 9"},
        {".timeLengthFlag == 0", "i 1"},
        {".arr[.i]", "u 20"},
        {".arr[.i + 1] - .arr[0]", "u 20"},
        {".s.x", "u 7"},
        {".arr.@count", "i 3"},
        {"E.V * .a", "i -9"},
        {"switch(.i){case 1: .b; default: 0;}", "u 5"},
        // Reads whose indexes differ only in how their conditionals nest.
        {"(.a ? 0 : .i) ? 1 : 2", "i 2"},
        {".arr[(.a ? 0 : .i) ? 1 : 2] + .arr[.a ? 0 : .i ? 1 : 2]", "u 40"},
    };
    const Rc::Pointer<Db::ContextFrame> frame = record();
    for (const Case& c : cases)
        EXPECT_EQ(valueOf(c.text, frame), c.value) << c.text;
}

// Chains of 200 terms: every term runs in order until one decides, and the
// last one decides here (a is -3, b is 5).
TEST_F(FormulaCompileTest, LongShortCircuitChainsCompileAndEvaluate)
{
    const auto chain = [](const char* op, const std::string& last) {
        std::string text;
        for (int k = 1; k < 200; ++k)
            text += (op[0] == '&' ? ".a < " : ".a > ") + std::to_string(k) + " " + op + " ";
        return text + last;
    };
    struct Case {
        std::string text;
        const char* value;
    };
    const Case cases[] = {
        {chain("&&", ".b == 5"), "i 1"},
        {chain("&&", ".b == 4"), "i 0"},
        {chain("||", ".b == 5"), "i 1"},
        {chain("||", ".b == 4"), "i 0"},
        {"(" + chain("&&", ".b == 5") + ") ? .b + .b : .a", "u 10"},
    };
    const Rc::Pointer<Db::ContextFrame> frame = record();
    for (const Case& c : cases)
        EXPECT_EQ(valueOf(c.text.c_str(), frame), c.value) << c.text.substr(0, 40);
}

// Chains of "&&" and "||" whose operands repeat one read, alone and twice
// under another operator: only some operands of a chain always run, so a
// register may be filled in one part and loaded in another. Each outcome is
// what C gives the text, "&&" binding tighter than "||" and evaluation
// stopping at the operand that decides; the record has no value for the
// global, so a chain that reaches it stops there.
TEST_F(FormulaCompileTest, ChainsOverARepeatedReadEvaluateAsWritten)
{
    struct Read {
        const char* text;
        std::int64_t value; // in the record; -1: reading it fails
    };
    const Read reads[] = {{".i", 1}, {".i + .i", 2}, {".arr[.i]", 20}, {".s.x", 7}, {"G.n", -1}};
    const std::string noGlobal = "Invalid operand \"Rec\".\"G\".\"n\"";
    struct Operand {
        const char* form; // R stands for the read
        std::int64_t (*value)(std::int64_t read);
    };
    const Operand operands[] = {
        {"1", [](std::int64_t) -> std::int64_t { return 1; }},
        {"R", [](std::int64_t r) { return r; }},
        {"R | R", [](std::int64_t r) { return r; }},
        {"R & R", [](std::int64_t r) { return r; }},
        {"R + R", [](std::int64_t r) { return r + r; }},
        {"0", [](std::int64_t) -> std::int64_t { return 0; }},
        {"3", [](std::int64_t) -> std::int64_t { return 3; }},
    };
    // The operators between the operands, repeated: all "&&", all "||", or
    // alternating from either.
    const char* const shapes[] = {"&&", "||", "&&||", "||&&"};
    const Rc::Pointer<Db::ContextFrame> frame = record();
    for (const Read& read : reads) {
        for (int length = 3; length <= 8; ++length) {
            for (const std::string shape : shapes) {
                for (std::size_t first = 0; first < std::size(operands); ++first) {
                    std::string text;
                    std::string outcome;   // set once an operand decides or a read fails
                    bool group = true;     // the "&&" terms so far since the last "||"
                    for (int k = 0; k < length; ++k) {
                        const Operand& operand = operands[(first + static_cast<std::size_t>(k) * 3) % std::size(operands)];
                        const std::string op = k == 0 ? "" : shape.substr(shape.size() == 2 ? 0 : (k - 1) % 2 * 2, 2);
                        if (k > 0 && op == "||") {
                            if (group && outcome.empty())
                                outcome = "i 1";
                            group = true;
                        }
                        if (k > 0)
                            text += " " + op + " ";
                        std::string form = operand.form;
                        const bool reads = form.find('R') != std::string::npos;
                        for (std::size_t at; (at = form.find('R')) != std::string::npos;)
                            form.replace(at, 1, read.text);
                        text += "(" + form + ")";
                        if (!group || !outcome.empty())
                            continue; // not evaluated
                        if (reads && read.value < 0)
                            outcome = noGlobal;
                        else
                            group = operand.value(read.value) != 0;
                    }
                    if (outcome.empty())
                        outcome = group ? "i 1" : "i 0";
                    EXPECT_EQ(valueOf(text.c_str(), frame), outcome) << text;
                }
            }
        }
    }
}

TEST_F(FormulaCompileTest, CompiledFormulaIsNewAndTagged)
{
    const Rc::Pointer<Db::Formula> formula = Db::Formula::compile(".length + 2", rec, nullptr);
    EXPECT_EQ(formula->getDatabase(), database.get());
    EXPECT_TRUE(formula->isModified());
    EXPECT_EQ(formula->getId(), Db::noId);
    ASSERT_FALSE(formula->getInstructions().empty());
    EXPECT_EQ(formula->getInstructions().front().opcode(), 0);
}

TEST_F(FormulaCompileTest, IncompleteReadsAreRefused)
{
    std::string longSum = "1";
    for (int term = 1; term < 2000; ++term)
        longSum += " + 1";
    // Past the parser's stack, with and without an operand on each level.
    const std::string deep = std::string(198, '(') + ".a" + std::string(198, ')');
    std::string deepSum = ".a";
    for (int level = 0; level < 300; ++level)
        deepSum = "(1 + " + deepSum + ")";
    struct Case {
        std::string text;
        Testing::Thrown thrown;
    };
    const Case cases[] = {
        {".a +", {"Failed to compile formula \".a +\"", "Db::Formula::compile"}},
        {".x", {"Failed to compile formula \".x\"", "Db::Formula::compile"}},
        {".a.b", {"Failed to compile formula \".a.b\"", "Db::Formula::compile"}},
        {"(5).b", {"Failed to compile formula \"(5).b\"", "Db::Formula::compile"}},
        {"switch(E.W){default: 1;}", {"Failed to compile formula \"switch(E.W){default: 1;}\"", "Db::Formula::compile"}},
        {"E.W", {"Failed to compile formula \"E.W\"", "Db::Formula::compile"}},
        {"", {"Failed to compile formula \"\": it holds no expression", "Db::Formula::compile"}},
        {"  ", {"Failed to compile formula \"  \": it holds no expression", "Db::Formula::compile"}},
        {"--.i", {"Failed to compile formula \"--.i\": an operator without operand", "Db::Formula::compile"}},
        {".a + (&& 1)", {"Failed to compile formula \".a + (&& 1)\": an operator without operand",
                         "Db::Formula::compile"}},
        {deep, {"Failed to compile formula \"" + deep + "\": it nests too deep", "Db::Formula::compile"}},
        {deepSum, {"Failed to compile formula \"" + deepSum + "\": it nests too deep", "Db::Formula::compile"}},
        {longSum, {"Formula expression is too large", "Db::Vm::ExpressionReader::push"}},
        {"foo(.a)", {"Function foo not found", "Db::Vm::ExpressionReader::onFunctionCall"}},
        // A name without "." is no field; each operator here has its operands.
        {"zz % 2", {"Failed to compile formula \"zz % 2\": \"zz\" names no field, global or function",
                    "Db::Formula::compile"}},
        {"(zz) ? 1 : 2", {"Failed to compile formula \"(zz) ? 1 : 2\": \"zz\" names no field, global or function",
                          "Db::Formula::compile"}},
        {"(a) % (b)", {"Failed to compile formula \"(a) % (b)\": \"a\" names no field, global or function",
                       "Db::Formula::compile"}},
        {".a + b", {"Failed to compile formula \".a + b\": \"b\" names no field, global or function",
                    "Db::Formula::compile"}},
        {"b", {"Failed to compile formula \"b\": \"b\" names no field, global or function", "Db::Formula::compile"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Testing::thrown<Lang::Exception>([&] { Db::Formula::compile(c.text.c_str(), rec, nullptr); }),
                  c.thrown)
            << c.text;
}

// Read, compile, decode the words and print: the same text, which reads
// back to the same words, and so does the decoded tree.
TEST_F(FormulaCompileTest, TextsSurviveTheDecompiler)
{
    // The fields print by id here; by name the printed text reads again.
    const auto named = [this](std::string text) {
        for (const Rc::Pointer<Db::Type>& type : keep) {
            if (type->getKind() != Db::TYPE_CLASS_STRUCT)
                continue;
            for (auto member = type->fieldsBegin(); member != type->fieldsEnd(); ++member) {
                const std::string id = "{id:" + std::to_string((*member)->getId()) + "}";
                const Db::NameText& name = (*member)->getName();
                for (std::size_t at; (at = text.find(id)) != std::string::npos;)
                    text.replace(at, id.size(), std::string(name.data(), name.length()));
            }
        }
        return text;
    };
    struct Case {
        const char* text;
        bool rereads = true; // whether the printed text reads back to the same words
    };
    const Case cases[] = {
        {".length + 2"},
        {".a + .a * .b"},
        {".s[.i].x * 2"},
        {".arr[.i] + .arr[.i]"},
        {".^.p - .^"},
        {"switch(.i){case 1: 10; case 5: .a; default: .f;}"},
        {".a ? .b : .f"},
        {".a && .b || !.i"},
        // An enum value is a 64-bit constant; its text reads as 32 bits.
        {"G.f + E.V", false},
        {"pow(.a, 2) + sqrt(.f) + min(.a, .b)"},
        {"1.3f * .f - 0.1"},
        {"~.a ^ .b << 3 >> 1 | .i & 4294967296i64"},
        {".@index + .s.@count"},
        // A conditional is the left operand of a right-associative operator.
        {"(.a ? .b : .i) ? 1 : 2"},
        {"((.a ? .b : .i) ? .f : 2) ? 3 : 4"},
        {".a ? .b : .i ? 1 : 2"},
        {".a ? (.b ? 1 : 2) : 3"},
        {"(.a ? .b : .i) + 1 < -(.a ? 1 : .f)"},
        {".a || .b ? 1 : .i && .a"},
        {"switch(.i){case 1: .a;} ? 1 : 2"},
        {".arr[(.a ? 0 : .i) ? 1 : 2] + .arr[.a ? 0 : .i ? 1 : 2]"},
    };
    for (const Case& c : cases) {
        const char* text = c.text;
        Db::Vm::ExpressionReader reader(database, nullptr, rec);
        const Db::Vm::ExpressionPointer tree = reader.read(text);
        ASSERT_TRUE(reader.succeeded()) << text;
        const std::string printed = Testing::text(tree);
        const Rc::Pointer<Db::Formula> formula = Db::Formula::compile(text, rec, nullptr);
        const std::vector<Db::Vm::Word>& words = formula->getInstructions();

        Db::Vm::Decompiler decompiler(database);
        decompiler.execute(words.data() + 1, words.data() + words.size()); // past the tag
        ASSERT_EQ(decompiler.size(), 1u) << text;
        const Db::Vm::ExpressionPointer decoded = decompiler.pop();
        EXPECT_EQ(Testing::text(decoded), printed) << text;
        const std::vector<Db::Vm::Word> again = Db::Vm::Compiler().compile(decoded);
        EXPECT_EQ(Testing::hex(again), Testing::hex(std::vector<Db::Vm::Word>(words.begin() + 1, words.end())))
            << text;
        if (c.rereads) {
            const Rc::Pointer<Db::Formula> reread = Db::Formula::compile(named(printed).c_str(), rec, nullptr);
            EXPECT_EQ(Testing::hex(reread->getInstructions()), Testing::hex(words)) << printed;
        }
    }
}

// Random soups of the language's tokens over Rec: each read and compile
// returns or throws a Lang::Exception, and what compiles evaluates or throws
// one.
TEST_F(FormulaCompileTest, TokenSoupsReturnOrThrowCleanly)
{
    const char* tokens[] = {
        ".",      "a",     "b",      "f",  "s",    "x",    "i",     "arr", "p",   "E",   "V",   "W",   "G",
        "M",      "^",     "@index", "@count", "(", ")",  "[",     "]",   "+",   "-",   "*",   "/",   "%",
        "<<",     ">>",    "&",      "|",  "&&",   "||",   "!",     "~",   "?",   ":",   "==",  "!=",  "<",
        ">=",     "switch", "{",     "}",  "case", "default", ";",  ",",   "sqrt", "pow", "min", "foo",
        "sizeof", "1",     "0",      "2u", "4294967296i64", "2.5", "0.1f", "'a'", "L'\\x7F'", "\"length\"",
        "(int)",  "defined",
    };
    std::mt19937 random(20261216u);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(tokens) - 1);
    std::uniform_int_distribution<int> length(1, 24);
    const Rc::Pointer<Db::ContextFrame> frame = record();
    int compiled = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (int n = length(random); n > 0; --n)
            text += std::string(tokens[pick(random)]) + (random() % 3 == 0 ? " " : "");
        try {
            const Rc::Pointer<Db::Formula> formula = Db::Formula::compile(text.c_str(), rec, nullptr);
            ++compiled;
            formula->evaluate(frame);
        } catch (const Lang::Exception&) {
        }
    }
    EXPECT_GT(compiled, 0); // the soups reach the compiler and the evaluator
}

} // namespace
