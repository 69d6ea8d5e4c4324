/*
 * Runs the scanner over short texts and compares what it reports with tables written by hand. Two
 * helpers drive it the same way: they set a location to the start, call lex until it returns 0,
 * and join the results into one string, either names with values or locations. The caller owns the
 * location and the value and passes both to every call, so a scan depends on the location it was
 * given at the start. The last two tests call lex directly, to show what happens after the end and
 * which text the scanner reads.
 */
#include "Db/Vm/Text/Scanner.h"

#include "Db/Vm/Text/TokenText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Db::Vm::Location;
using Db::Vm::Scanner;

// Each scan needs a fresh location, because lex moves the one it is given forward from where it
// stands.
Location start() { return {1, 1, 1, 1}; }

// Every token before the end as its name and value, joined by ", ".
std::string tokens(const char* text)
{
    Scanner scanner(text);
    Location location = start();
    std::string out;
    Lang::Atom value;
    // The end returns 0 and adds nothing to the list, so a text that is all blanks or comments
    // gives an empty string.
    for (int code; (code = scanner.lex(value, location)) != 0;)
        out += (out.empty() ? "" : ", ") + Testing::tokenName(code) + ' ' + Testing::describeValue(value);
    return out;
}

// Lines and columns count from 1, and the last column is one past the match: the "." of ".a" is
// 1:1-1:2, and the "a" after it is 1:2-1:3.
std::string where(const Location& l)
{
    return std::to_string(l.first_line) + ':' + std::to_string(l.first_column) + '-' +
           std::to_string(l.last_line) + ':' + std::to_string(l.last_column);
}

// The location of every token, the end's last, joined by blanks.
std::string locations(const char* text)
{
    Scanner scanner(text);
    Location location = start();
    std::string out;
    Lang::Atom value;
    for (;;) {
        const int code = scanner.lex(value, location);
        if (!out.empty())
            out += ' ';
        out += where(location);
        // The test for the end comes after the location is appended, so even an empty text yields
        // one entry, "1:1-1:1".
        if (code == 0)
            return out;
    }
}

TEST(Scanner, CutsTextIntoLongestMatchesWithTheirValues)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // The value's kind follows from size and the unsigned suffix. 2147483648 is one past the
    // largest Int32 and becomes an Int64, while 4294967296u no longer fits a Uint32 and becomes a
    // Uint64. A 64-bit suffix does not widen by itself: "017i64" is octal 15 and stays an Int32. A
    // suffix that cannot be taken whole is cut: "123uu" gives the number with one "u" and then an
    // identifier "u".
    const Case cases[] = {
        {"a.b", R"(IDENTIFIER "a", '.' ".", IDENTIFIER "b")"},
        {".x[1]", R"('.' ".", IDENTIFIER "x", '[' "[", INTEGER Int32 1, ']' "]")"},
        {".^ .@index", R"('.' ".", '^' "^", '.' ".", AT_INDEX "@index")"},
        // A longer match that fails backs up to the last accepting position.
        {"0x", R"(INTEGER Int32 0, IDENTIFIER "x")"},
        {"0x1g", R"(INTEGER Int32 1, IDENTIFIER "g")"},
        {"1e", R"(INTEGER Int32 1, IDENTIFIER "e")"},
        {"1.5E", R"(FLOATING Float 1.5, IDENTIFIER "E")"},
        {"1e+", R"(INTEGER Int32 1, IDENTIFIER "e", '+' "+")"},
        {"1..2", R"(FLOATING Float 1, FLOATING Double 0.20000000000000001)"},
        {"1.a", R"(FLOATING Float 1, IDENTIFIER "a")"},
        {"0x1.5", R"(INTEGER Int32 1, FLOATING Float 0.5)"},
        {"5.e+2 .5 1.", R"(FLOATING Float 500, FLOATING Float 0.5, FLOATING Float 1)"},
        {"1e5 1e5f 0.1 0.1f", R"(FLOATING Double 100000, FLOATING Float 100000, FLOATING Double 0.10000000000000001, )"
                              R"(FLOATING Float 0.100000001)"},
        // Octal only in octal digits: "08" and "019" are decimal.
        {"010 08 019 00 0", "INTEGER Int32 8, INTEGER Int32 8, INTEGER Int32 19, INTEGER Int32 0, INTEGER Int32 0"},
        {"123uu", R"(INTEGER Uint32 123, IDENTIFIER "u")"},
        {"123lI64", R"(INTEGER Int32 123, IDENTIFIER "I64")"},
        {"123I64U 123Lu 0x10ui64", "INTEGER Uint32 123, INTEGER Uint32 123, INTEGER Uint32 16"},
        {"4294967296i64 0x100000000ui64 017i64", "INTEGER Int64 4294967296, INTEGER Uint64 4294967296, INTEGER Int32 15"},
        {"2147483648 0xFFFFFFFF 4294967296u", "INTEGER Int64 2147483648, INTEGER Int64 4294967295, INTEGER Uint64 4294967296"},
        {"--1", R"(MINUSMINUS "--", INTEGER Int32 1)"},
        {"- -1", R"('-' "-", '-' "-", INTEGER Int32 1)"},
        {"a<<=b>>c", R"(IDENTIFIER "a", SLEQ "<<=", IDENTIFIER "b", SR ">>", IDENTIFIER "c")"},
        {"+= -= *= /= %= ^= &= |=", R"(ADDEQ "+=", SUBEQ "-=", MULEQ "*=", DIVEQ "/=", MODEQ "%=", XOREQ "^=", )"
                                    R"(ANDEQ "&=", OREQ "|=")"},
        {"== != <= >= && || ++ -> ,", R"(EQ "==", NOTEQ "!=", LTEQ "<=", GTEQ ">=", ANDAND "&&", OROR "||", )"
                                      R"(PLUSPLUS "++", ARROW "->", ',' ",")"},
        {"<% %> <: :> ... ..", R"('{' "<%", '}' "%>", '[' "<:", ']' ":>", ELLIPSIS "...", '.' ".", '.' ".")"},
        // Comments: rule 4 keeps to one line and ends at its last "*/".
        {"/* a */ x /* b */", ""},
        {"/* a */ x */ y", R"(IDENTIFIER "y")"},
        {"/* a */ x\n*/", R"(IDENTIFIER "x", '*' "*", '/' "/")"},
        {"/* a\n", R"('/' "/", '*' "*", IDENTIFIER "a")"},
        {"// c", ""},
        {"// c\nx", R"(IDENTIFIER "x")"},
        // Character constants and strings: a backslash takes the next byte.
        {"'a'b'", R"(CHARACTER "'a'", IDENTIFIER "b")"},
        {R"('\'' '' L'x')", R"(CHARACTER "'\''", CHARACTER "''", CHARACTER "L'x'")"},
        {R"("a\"b" "" L"y")", R"(STRING ""a\"b"", STRING """", STRING "L"y"")"},
        {R"("a\\" x")", R"(STRING ""a\\"", IDENTIFIER "x")"},
        {"\"a\nb\" 'c\nd'", "STRING \"\"a\nb\"\", CHARACTER \"'c\nd'\""},
        {"L 'x", R"(IDENTIFIER "L", IDENTIFIER "x")"},
        {"@indexx @size @count", R"(AT_INDEX "@index", IDENTIFIER "x", IDENTIFIER "size", AT_COUNT "@count")"},
        {"\x80\xff#$\\`\x01\x7f" "x", R"(IDENTIFIER "x")"},
        // Keywords are case-sensitive and whole.
        {"Switch switch __int64 int64 pow sqrt sizeof", R"(IDENTIFIER "Switch", SWITCH "switch", INT64 "__int64", )"
                                                       R"(IDENTIFIER "int64", IDENTIFIER "pow", IDENTIFIER "sqrt", )"
                                                       R"(SIZEOF "sizeof")"},
        {"case defaults defined int_ _1", R"(CASE "case", IDENTIFIER "defaults", DEFINED "defined", )"
                                          R"(IDENTIFIER "int_", IDENTIFIER "_1")"},
        {"auto break char const continue do double else enum extern float for goto if int long register return "
         "short signed static struct typedef union unsigned void volatile while",
         R"(AUTO "auto", BREAK "break", CHAR "char", CONST "const", CONTINUE "continue", DO "do", DOUBLE "double", )"
         R"(ELSE "else", ENUM "enum", EXTERN "extern", FLOAT "float", FOR "for", GOTO "goto", IF "if", INT "int", )"
         R"(LONG "long", REGISTER "register", RETURN "return", SHORT "short", SIGNED "signed", STATIC "static", )"
         R"(STRUCT "struct", TYPEDEF "typedef", UNION "union", UNSIGNED "unsigned", VOID "void", )"
         R"(VOLATILE "volatile", WHILE "while")"},
        {"( ) ; : ? + - * / % ^ & | ~ ! = < > { } [ ]",
         R"x('(' "(", ')' ")", ';' ";", ':' ":", '?' "?", '+' "+", '-' "-", '*' "*", '/' "/", '%' "%", '^' "^", )x"
         R"('&' "&", '|' "|", '~' "~", '!' "!", '=' "=", '<' "<", '>' ">", '{' "{", '}' "}", '[' "[", ']' "]")"},
        {"", ""},
        {" \t\v\f\r\n", ""},
    };
    // The text is printed on failure because the rows have no names, and a failed row does not
    // stop the ones after it.
    for (const Case& c : cases)
        EXPECT_EQ(tokens(c.text), c.expected) << c.text;
}

TEST(Scanner, LocationsCountBytesAndLinesOfEveryMatch)
{
    struct Case {
        const char* text;
        const char* expected; // each token's location, the end's last
    };
    const Case cases[] = {
        {".a + .b", "1:1-1:2 1:2-1:3 1:4-1:5 1:6-1:7 1:7-1:8 1:7-1:8"},
        // The end is no match: it keeps the last match's columns.
        {".a +", "1:1-1:2 1:2-1:3 1:4-1:5 1:4-1:5"},
        {".a + ", "1:1-1:2 1:2-1:3 1:4-1:5 1:5-1:6"},
        {"", "1:1-1:1"},
        {"a\nb", "1:1-1:2 2:1-2:2 2:1-2:2"},
        // After a newline the first column is the previous line's last one.
        {"a\n", "1:1-1:2 2:2-2:1"},
        {"\n\n  x", "3:3-3:4 3:3-3:4"},
        {"// c\nx", "1:6-1:7 1:6-1:7"},
        {"// c", "1:1-1:5"},
        {"/* a */ x", "1:9-1:10 1:9-1:10"},
        {"'a\nb' x", "1:1-1:6 1:7-1:8 1:7-1:8"},
        {"\"a\nb\"\nx", "1:1-1:6 2:1-2:2 2:1-2:2"},
        // Skipped bytes move the columns one by one.
        {"\t\x80@x", "1:4-1:5 1:4-1:5"},
        {"'ab", "1:2-1:4 1:2-1:4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(locations(c.text), c.expected) << c.text;
}

TEST(Scanner, EndsAtTheFirstZeroByteAndStaysThere)
{
    // The array also holds a "b" behind the zero byte. The scanner gets only a pointer and no
    // length, so the first zero is its end.
    const char text[] = "a\0b";
    Scanner scanner(text);
    Location location = start();
    Lang::Atom value;
    EXPECT_EQ(scanner.lex(value, location), static_cast<int>(Db::Vm::Token::IDENTIFIER));
    // Further calls at the end must change neither the location nor the value, so both still
    // describe the "a".
    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(scanner.lex(value, location), 0);
        EXPECT_EQ(where(location), "1:1-1:2");
        EXPECT_EQ(Testing::describeValue(value), R"("a")");
    }
}

TEST(Scanner, ReadsItsOwnCopyOfTheText)
{
    std::string text = ".a";
    Scanner scanner(text.c_str());
    text = "??";
    // A null text is scanned as an empty one, without any token.
    EXPECT_EQ(tokens(nullptr), "");
    Location location = start();
    Lang::Atom value;
    EXPECT_EQ(scanner.lex(value, location), '.');
    EXPECT_EQ(scanner.lex(value, location), static_cast<int>(Db::Vm::Token::IDENTIFIER));
    EXPECT_EQ(Testing::describeValue(value), R"("a")");
}

} // namespace
