/*
 * Pins down what the formula parser accepts, what it reports for bad input and which reader calls
 * it makes. Most tests are tables run through parse, which gives each text its own scanner and
 * recording reader and returns the parser's result beside what the reader was told. Result 0 goes
 * with no message, 1 with a syntax error and 2 with full stacks. The last test calls yyparse
 * itself, because it needs a reader that throws and must look at that reader afterwards.
 */
#include "Db/Vm/Text/FormulaGrammar.h"

#include "Db/Vm/Text/RecordingReader.h"
#include "Db/Vm/Text/Scanner.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using Testing::RecordingReader;

struct Parsed {
    int result;           // what the parser returned
    RecordingReader reader; // what it was told
};

Parsed parse(const std::string& text)
{
    // The result starts at -1, which no test expects, so it cannot pass for an outcome of yyparse.
    Parsed parsed{-1, {}};
    Db::Vm::Scanner scanner(text.c_str());
    parsed.result = yyparse(parsed.reader, scanner);
    return parsed;
}

std::string repeat(const std::string& piece, int times)
{
    std::string out;
    for (int n = 0; n < times; ++n)
        out += piece;
    return out;
}

// Blanks matter between signs: "- -1" is two minus signs and stands here, while "--1" is one
// MINUSMINUS token and is rejected. Comparisons may be chained, as in ".a < .b < .c".
TEST(FormulaGrammar, AcceptsTheFormulaLanguage)
{
    const char* const texts[] = {
        ".a + .b", ".a[2].c", "1 ? 2 : 3", "A.B.C", "(.a).b", "(1).a", "-.a.b", "!f(.a)", ".^.^", ".a.^",
        ".@index", ".a.@count", "sizeof sizeof .a", "() .a", "switch(.x){case 1: 2; case 2: 3;}",
        "switch(.x){case 1: 2; default: 3;}", "switch(.x){default: 3;}", "- -1", "-(t).x", "!-.a",
        ".a == .b == .c", ".a < .b < .c", "sizeof (.a)", "sizeof .a.b", "sizeof (x)", "sizeof ()", ".\"x\"",
        "\"T\".\"v\"", "defined X", "defined (X)", ".a[1].b[2].@count", "pow(.a, 2)", ".a && .b || !.c",
        "1 << 2 >> 3 <= 4 >= 5 != 6", "'c' & 1.5 ^ 2 | 3 % 4 / 5 * 6", ".a ? 1 : .b ? 2 : 3", "(t).x",
        "~*&.a", "/* note */ .a // rest",
    };
    for (const char* text : texts) {
        const Parsed parsed = parse(text);
        EXPECT_EQ(parsed.result, 0) << text;
        // front() runs only when the check fails, since the message after the macro is evaluated
        // for failures alone; on an empty list it would be undefined.
        EXPECT_TRUE(parsed.reader.errors.empty()) << text << ": " << parsed.reader.errors.front();
    }
}

// Some rows follow from how the text is cut into tokens: "A.1" is A followed by the number .1, so
// the message names FLOATING and still expects '.', and "1.a" is the number 1. followed by a. When
// more than four tokens could follow, as after ".a +", the message leaves the list out.
TEST(FormulaGrammar, RejectsWithOneMessageNamingTheLookaheadAndUpToFourExpectedTokens)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"", "syntax error, unexpected $end"},
        {".a +", "syntax error, unexpected $end"},
        {"a", "syntax error, unexpected $end, expecting '.'"},
        {"a b", "syntax error, unexpected IDENTIFIER, expecting '.'"},
        {"x[1]", "syntax error, unexpected '[', expecting '.'"},
        {"f()", "syntax error, unexpected ')'"},
        {"f(1", "syntax error, unexpected $end, expecting ',' or ')'"},
        {"A.", "syntax error, unexpected $end, expecting IDENTIFIER or STRING"},
        {"A.1", "syntax error, unexpected FLOATING, expecting '.'"},
        {"1.a", "syntax error, unexpected IDENTIFIER, expecting $end"},
        {"1 2", "syntax error, unexpected INTEGER, expecting $end"},
        {".a = 1", "syntax error, unexpected '=', expecting $end"},
        {"1,2", "syntax error, unexpected ',', expecting $end"},
        {"--1", "syntax error, unexpected MINUSMINUS"},
        {"int", "syntax error, unexpected INT"},
        {"(int).a", "syntax error, unexpected INT, expecting ')'"},
        {"@index", "syntax error, unexpected AT_INDEX"},
        {"f(.a).b", "syntax error, unexpected '.', expecting $end"},
        {"switch(.x){default: 1;}.a", "syntax error, unexpected '.', expecting $end"},
        {"switch(.x){}", "syntax error, unexpected '}', expecting CASE or DEFAULT"},
        {"switch(.x){default: 2; case 1: 3;}", "syntax error, unexpected CASE, expecting '}'"},
        {"switch(.x){case .a: 1;}", "syntax error, unexpected '.', expecting INTEGER"},
        {"switch(.x){case 1: 2}", "syntax error, unexpected '}', expecting ';'"},
        {"1 ? 2", "syntax error, unexpected $end, expecting ':'"},
        {"1 ?", "syntax error, unexpected $end"},
        {"sizeof (x) .a", "syntax error, unexpected '.', expecting $end"},
        // Default reductions come first: "a" is already a type name here.
        {"(a b)", "syntax error, unexpected IDENTIFIER, expecting ')'"},
    };
    for (const Case& c : cases) {
        const Parsed parsed = parse(c.text);
        EXPECT_EQ(parsed.result, 1) << c.text;
        // Stops the test unless there is exactly one message, because errors[0] on an empty list
        // is undefined; the result check above only notes its failure and goes on.
        ASSERT_EQ(parsed.reader.errors.size(), 1u) << c.text;
        EXPECT_EQ(parsed.reader.errors[0], c.message) << c.text;
    }
}

// Columns count from 1 and the last one is past the token's end: the plus sign in ".a +" covers 4
// to 5. The unexpected $end brings no location of its own, so the message carries that of the plus
// sign. In the second text the unexpected token is itself the last one read.
TEST(FormulaGrammar, ReportsTheLocationOfTheLastTokenRead)
{
    const Parsed atEnd = parse(".a +");
    EXPECT_EQ(atEnd.reader.errorLocation.first_column, 4);
    EXPECT_EQ(atEnd.reader.errorLocation.last_column, 5);
    const Parsed onLineTwo = parse(".a\n  1");
    ASSERT_EQ(onLineTwo.reader.errors.size(), 1u);
    EXPECT_EQ(onLineTwo.reader.errors[0], "syntax error, unexpected INTEGER, expecting $end");
    const Db::Vm::Location& l = onLineTwo.reader.errorLocation;
    // One joined string shows all four numbers together on failure.
    EXPECT_EQ(std::to_string(l.first_line) + ":" + std::to_string(l.first_column) + "-" +
                  std::to_string(l.last_line) + ":" + std::to_string(l.last_column),
              "2:3-2:4");
    // Without a token read, the location is the one every parse starts with.
    const Parsed empty = parse("");
    EXPECT_EQ(empty.reader.errorLocation.first_line, 1);
    EXPECT_EQ(empty.reader.errorLocation.last_column, 1);
}

// Each text is one token that fails in first position. More than four tokens can begin a formula,
// so no expecting list follows. The words sizeof, defined and switch, and signs with a unary form
// such as "-" and "&", are not in the table because they can begin one. The digraphs "<%" and ":>"
// are reported under the signs they stand for.
TEST(FormulaGrammar, TokensThatCannotBeginAFormulaAreNamedAlone)
{
    struct Case {
        const char* text;
        const char* name;
    };
    const Case cases[] = {
        {"...", "ELLIPSIS"}, {"+=", "ADDEQ"}, {"-=", "SUBEQ"}, {"*=", "MULEQ"}, {"/=", "DIVEQ"},
        {"%=", "MODEQ"}, {"^=", "XOREQ"}, {"&=", "ANDEQ"}, {"|=", "OREQ"}, {"<<", "SL"}, {">>", "SR"},
        {"<<=", "SLEQ"}, {">>=", "SREQ"}, {"==", "EQ"}, {"!=", "NOTEQ"}, {"<=", "LTEQ"}, {">=", "GTEQ"},
        {"&&", "ANDAND"}, {"||", "OROR"}, {"++", "PLUSPLUS"}, {"--", "MINUSMINUS"}, {"->", "ARROW"},
        {"auto", "AUTO"}, {"break", "BREAK"}, {"case", "CASE"}, {"char", "CHAR"}, {"const", "CONST"},
        {"continue", "CONTINUE"}, {"default", "DEFAULT"}, {"do", "DO"}, {"double", "DOUBLE"},
        {"else", "ELSE"}, {"enum", "ENUM"}, {"extern", "EXTERN"}, {"float", "FLOAT"}, {"for", "FOR"},
        {"goto", "GOTO"}, {"if", "IF"}, {"int", "INT"}, {"__int64", "INT64"}, {"long", "LONG"},
        {"register", "REGISTER"}, {"return", "RETURN"}, {"short", "SHORT"}, {"signed", "SIGNED"},
        {"static", "STATIC"}, {"struct", "STRUCT"}, {"typedef", "TYPEDEF"}, {"union", "UNION"},
        {"unsigned", "UNSIGNED"}, {"void", "VOID"}, {"volatile", "VOLATILE"}, {"while", "WHILE"},
        {"@index", "AT_INDEX"}, {"@count", "AT_COUNT"}, {",", "','"}, {"=", "'='"}, {"|", "'|'"},
        {"^", "'^'"}, {">", "'>'"}, {"<", "'<'"}, {"%", "'%'"}, {"/", "'/'"}, {")", "')'"}, {"[", "'['"},
        {"]", "']'"}, {"?", "'?'"}, {":", "':'"}, {"{", "'{'"}, {"}", "'}'"}, {";", "';'"}, {"<%", "'{'"},
        {":>", "']'"},
    };
    for (const Case& c : cases) {
        const Parsed parsed = parse(c.text);
        EXPECT_EQ(parsed.result, 1) << c.text;
        ASSERT_EQ(parsed.reader.errors.size(), 1u) << c.text;
        EXPECT_EQ(parsed.reader.errors[0], std::string("syntax error, unexpected ") + c.name) << c.text;
    }
}

// The limits fit a stack that is full at 200 entries. With 196 parentheses the start state, the
// opening signs, the number and the first closing sign make 199; one more pair makes 200. A
// conditional keeps two entries per level, the condition and its '?', so 97 levels peak at 1 + 194
// + 3 = 198 and 98 levels reach 200. An index level keeps the field and its '[', so 98 levels peak
// at 1 + 196 + 2 = 199.
TEST(FormulaGrammar, FullStacksEndTheParseWithMemoryExhausted)
{
    struct Case {
        // Printed on failure in place of the text, which is hundreds of characters long.
        const char* what;
        std::string text;
        int result;
    };
    const Case cases[] = {
        {"196 parentheses", repeat("(", 196) + "1" + repeat(")", 196), 0},
        {"197 parentheses", repeat("(", 197) + "1" + repeat(")", 197), 2},
        {"conditional 97 deep", repeat("1?", 97) + "1" + repeat(":1", 97), 0},
        {"conditional 98 deep", repeat("1?", 98) + "1" + repeat(":1", 98), 2},
        {"index 98 deep", repeat(".a[", 98) + "1" + repeat("]", 98), 0},
        {"index 99 deep", repeat(".a[", 99) + "1" + repeat("]", 99), 2},
    };
    for (const Case& c : cases) {
        const Parsed parsed = parse(c.text);
        EXPECT_EQ(parsed.result, c.result) << c.what;
        if (c.result == 2) {
            ASSERT_EQ(parsed.reader.errors.size(), 1u) << c.what;
            EXPECT_EQ(parsed.reader.errors[0], "memory exhausted") << c.what;
        } else {
            EXPECT_TRUE(parsed.reader.errors.empty()) << c.what;
        }
    }
}

// Operands are reported before the operator that joins them, so ".a + .b * .c" gives a, b, c,
// multiply, add. The operators && and || make an extra call between their operands. A switch
// reports its case bodies in text order, then the cases from last to first: with cases 1, 2 and a
// default, the default comes first, then 2, then 1. Without a default the last case arrives as
// onCaseStatement and the earlier ones as onCaseList.
TEST(FormulaGrammar, CallsTheReaderInPostfixOrderWithTheRulesValues)
{
    struct Case {
        const char* text;
        const char* calls;
    };
    // A function arrives as onFunctionCall after its arguments, even sqrt. A cast reports the type
    // name before its operand and again with the cast itself; "() .x" has no name, so onTypeName
    // is not called and the cast gets a value printed as kind -1.
    const Case cases[] = {
        {".a + .b * .c", R"(onGetThisFieldExpression("a") onGetThisFieldExpression("b") )"
                         R"(onGetThisFieldExpression("c") onMultiplyExpression onAddExpression)"},
        {".a - .b - .c", R"(onGetThisFieldExpression("a") onGetThisFieldExpression("b") onSubtractExpression )"
                         R"(onGetThisFieldExpression("c") onSubtractExpression)"},
        {"switch(.s){case 1: .a; case 2: .b; default: .c;}",
         R"(onGetThisFieldExpression("s") onGetThisFieldExpression("a") onGetThisFieldExpression("b") )"
         R"(onGetThisFieldExpression("c") onDefaultCaseStatement onCaseList(Int32 2) onCaseList(Int32 1) )"
         R"(onSwitchExpression)"},
        {"switch(.s){case 1: .a; case 2: .b;}",
         R"(onGetThisFieldExpression("s") onGetThisFieldExpression("a") onGetThisFieldExpression("b") )"
         R"(onCaseStatement(Int32 2) onCaseList(Int32 1) onSwitchExpression)"},
        {".a && .b", R"(onGetThisFieldExpression("a") onLogicalAndOperator onGetThisFieldExpression("b") )"
                     R"(onLogicalAndExpression)"},
        {".a || .b", R"(onGetThisFieldExpression("a") onLogicalOrOperator onGetThisFieldExpression("b") )"
                     R"(onLogicalOrExpression)"},
        // A quoted name loses its quotes; a leading L and the quote after it stay.
        {".\"x\"", R"(onGetThisFieldExpression("x"))"},
        {".L\"x\"", R"(onGetThisFieldExpression("L"x"))"},
        {".\"\"", R"(onGetThisFieldExpression("""))"},
        {"\"T\".v.\"f\"", R"(onEnumOrGlobalValue("T", "v") onGetFieldExpression("f"))"},
        {"f(1, 2, 3)", "onIntegerConstant(Int32 1) onIntegerConstant(Int32 2) onIntegerConstant(Int32 3) "
                       R"(onFunctionCall("f", Int32 3))"},
        {"sqrt(.a)", R"(onGetThisFieldExpression("a") onFunctionCall("sqrt", Int32 1))"},
        {"(t).x", R"(onTypeName("t") onGetThisFieldExpression("x") onCastExpression("t"))"},
        {"() .x", R"(onGetThisFieldExpression("x") onCastExpression(kind -1))"},
        {"defined (X)", R"(onTypeName("X") onDefinedExpression)"},
        {"defined X", R"(onTypeName("X") onDefinedExpression)"},
        {"sizeof (T)", R"(onTypeName("T") onSizeofTypeExpression)"},
        {"sizeof .a", R"(onGetThisFieldExpression("a") onSizeofExpression)"},
        {"1 ? 'c' : 2.5", R"(onIntegerConstant(Int32 1) onCharacterConstant("'c'") onFloatingConstant(Float 2.5) )"
                          "onConditionalExpression"},
        {"(1)", "onIntegerConstant(Int32 1) onParenthesizedExpression"},
        {".^.^", "onGetThisFieldParentExpression onGetFieldParentExpression"},
        {".@index.@count", "onGetThisIndexExpression onGetFieldCountExpression"},
        {".@count.@index", "onGetThisCountExpression onGetFieldIndexExpression"},
        {".a[.i]", R"(onGetThisFieldExpression("a") onGetThisFieldExpression("i") onGetArrayFieldExpression)"},
        {"&*+-~!.a", R"(onGetThisFieldExpression("a") onNotExpression onComplementExpression onNegateExpression )"
                     "onUnaryPlusExpression onIndirectionExpression onAddressOfExpression"},
        {".a / .b % .c", R"(onGetThisFieldExpression("a") onGetThisFieldExpression("b") onDivideExpression )"
                         R"(onGetThisFieldExpression("c") onModuloExpression)"},
        {"1 << 2 >> 3", "onIntegerConstant(Int32 1) onIntegerConstant(Int32 2) onShiftLeftExpression "
                        "onIntegerConstant(Int32 3) onShiftRightExpression"},
        {"1 < 2 > 3 <= 4 >= 5",
         "onIntegerConstant(Int32 1) onIntegerConstant(Int32 2) onLessExpression onIntegerConstant(Int32 3) "
         "onGreaterExpression onIntegerConstant(Int32 4) onLessEqualExpression onIntegerConstant(Int32 5) "
         "onGreaterEqualExpression"},
        {"1 == 2 != 3", "onIntegerConstant(Int32 1) onIntegerConstant(Int32 2) onEqualExpression "
                        "onIntegerConstant(Int32 3) onNotEqualExpression"},
        {"1 | 2 ^ 3 & 4", "onIntegerConstant(Int32 1) onIntegerConstant(Int32 2) onIntegerConstant(Int32 3) "
                          "onIntegerConstant(Int32 4) onAndExpression onXorExpression onOrExpression"},
    };
    for (const Case& c : cases) {
        const Parsed parsed = parse(c.text);
        EXPECT_EQ(parsed.result, 0) << c.text;
        // Comparing the whole log also catches extra, lost and reordered calls.
        EXPECT_EQ(parsed.reader.log(), c.calls) << c.text;
    }
}

// Throws from the first call that reads a field.
class ThrowingReader : public RecordingReader {
protected:
    void record(std::string call) override
    {
        // With start 0, rfind can match only at the beginning, so this tests for a prefix and
        // ignores the argument. The throw comes before the base method runs, so the refused call
        // is not logged.
        if (call.rfind("onGetThisFieldExpression", 0) == 0)
            throw std::runtime_error("Field " + call + " not found");
        RecordingReader::record(std::move(call));
    }
};

TEST(FormulaGrammar, AnExceptionFromTheReaderReachesTheCaller)
{
    // Texts stand on the stacks when the call throws; the sanitizer build's
    // leak check sees whether unwinding released them.
    ThrowingReader reader;
    // When .field is reached, the enum or global value, the type name, the number and the cast
    // have been reported, while the function call and the addition are still open.
    Db::Vm::Scanner scanner("f(\"quoted\".\"name\", (t) 1, .field + 2)");
    try {
        yyparse(reader, scanner);
        // Reached only if yyparse returns; FAIL then leaves the test, so the log check below is
        // skipped.
        FAIL() << "nothing thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), R"(Field onGetThisFieldExpression("field") not found)");
    }
    // The log ends with the cast: neither the refused field nor the 2, the sum or the function
    // call was reported.
    EXPECT_EQ(reader.log(), R"(onEnumOrGlobalValue("quoted", "name") onTypeName("t") onIntegerConstant(Int32 1) )"
                            R"(onCastExpression("t"))");
}

} // namespace
