#include "Db/Vm/Text/ScannerRules.h"

#include "Db/Vm/Text/Token.h"

// Every rule and character class leaves out the zero byte, and the zero byte
// is a rule of its own, so that no match runs past the end of the text.

namespace Db::Vm {

namespace {

Lexeme lexeme(LexemeKind kind, Token token, const unsigned char* end) noexcept
{
    return {kind, static_cast<int>(token), reinterpret_cast<const char*>(end)};
}

Lexeme lexeme(LexemeKind kind, const unsigned char* end) noexcept
{
    return {kind, 0, reinterpret_cast<const char*>(end)};
}

Lexeme character(char code, const unsigned char* end) noexcept
{
    return {LexemeKind::Token, code, reinterpret_cast<const char*>(end)};
}

Lexeme token(Token code, const unsigned char* end) noexcept
{
    return lexeme(LexemeKind::Token, code, end);
}

} // namespace

Lexeme matchLexeme(const char* text) noexcept
{
    const unsigned char* YYCURSOR = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* YYMARKER = YYCURSOR;

    /*!re2c
        re2c:define:YYCTYPE = "unsigned char";
        re2c:yyfill:enable = 0;
        re2c:indent:top = 1;

        digit = [0-9];
        octal = [0-7];
        hex = [0-9a-fA-F];
        letter = [a-zA-Z_];
        length = [lL] | "i64" | "I64";
        integerSuffix = [uU] length? | length [uU]?;
        exponent = [eE] [+-]? digit+;
        floatingSuffix = [fFlL];

        "\x00" { return lexeme(LexemeKind::End, reinterpret_cast<const unsigned char*>(text)); }

        "\n" { return lexeme(LexemeKind::Newline, YYCURSOR); }
        [ \t\v\f\r]+ { return lexeme(LexemeKind::Skipped, YYCURSOR); }
        "//" [^\n\x00]* "\n"? { return lexeme(LexemeKind::Skipped, YYCURSOR); }
        "/*" [^\n\x00]* "*/" { return lexeme(LexemeKind::Skipped, YYCURSOR); }

        "{" | "<%" { return character('{', YYCURSOR); }
        "}" | "%>" { return character('}', YYCURSOR); }
        "[" | "<:" { return character('[', YYCURSOR); }
        "]" | ":>" { return character(']', YYCURSOR); }
        "(" { return character('(', YYCURSOR); }
        ")" { return character(')', YYCURSOR); }
        ";" { return character(';', YYCURSOR); }
        ":" { return character(':', YYCURSOR); }
        "..." { return token(Token::ELLIPSIS, YYCURSOR); }
        "?" { return character('?', YYCURSOR); }
        "." { return character('.', YYCURSOR); }
        "+" { return character('+', YYCURSOR); }
        "-" { return character('-', YYCURSOR); }
        "*" { return character('*', YYCURSOR); }
        "/" { return character('/', YYCURSOR); }
        "%" { return character('%', YYCURSOR); }
        "^" { return character('^', YYCURSOR); }
        "&" { return character('&', YYCURSOR); }
        "|" { return character('|', YYCURSOR); }
        "~" { return character('~', YYCURSOR); }
        "!" { return character('!', YYCURSOR); }
        "=" { return character('=', YYCURSOR); }
        "<" { return character('<', YYCURSOR); }
        ">" { return character('>', YYCURSOR); }

        "+=" { return token(Token::ADDEQ, YYCURSOR); }
        "-=" { return token(Token::SUBEQ, YYCURSOR); }
        "*=" { return token(Token::MULEQ, YYCURSOR); }
        "/=" { return token(Token::DIVEQ, YYCURSOR); }
        "%=" { return token(Token::MODEQ, YYCURSOR); }
        "^=" { return token(Token::XOREQ, YYCURSOR); }
        "&=" { return token(Token::ANDEQ, YYCURSOR); }
        "|=" { return token(Token::OREQ, YYCURSOR); }
        "<<" { return token(Token::SL, YYCURSOR); }
        ">>" { return token(Token::SR, YYCURSOR); }
        "<<=" { return token(Token::SLEQ, YYCURSOR); }
        ">>=" { return token(Token::SREQ, YYCURSOR); }
        "==" { return token(Token::EQ, YYCURSOR); }
        "!=" { return token(Token::NOTEQ, YYCURSOR); }
        "<=" { return token(Token::LTEQ, YYCURSOR); }
        ">=" { return token(Token::GTEQ, YYCURSOR); }
        "&&" { return token(Token::ANDAND, YYCURSOR); }
        "||" { return token(Token::OROR, YYCURSOR); }
        "++" { return token(Token::PLUSPLUS, YYCURSOR); }
        "--" { return token(Token::MINUSMINUS, YYCURSOR); }
        "," { return character(',', YYCURSOR); }
        "->" { return token(Token::ARROW, YYCURSOR); }

        "auto" { return token(Token::AUTO, YYCURSOR); }
        "break" { return token(Token::BREAK, YYCURSOR); }
        "case" { return token(Token::CASE, YYCURSOR); }
        "char" { return token(Token::CHAR, YYCURSOR); }
        "const" { return token(Token::CONST, YYCURSOR); }
        "continue" { return token(Token::CONTINUE, YYCURSOR); }
        "default" { return token(Token::DEFAULT, YYCURSOR); }
        "defined" { return token(Token::DEFINED, YYCURSOR); }
        "do" { return token(Token::DO, YYCURSOR); }
        "double" { return token(Token::DOUBLE, YYCURSOR); }
        "else" { return token(Token::ELSE, YYCURSOR); }
        "enum" { return token(Token::ENUM, YYCURSOR); }
        "extern" { return token(Token::EXTERN, YYCURSOR); }
        "float" { return token(Token::FLOAT, YYCURSOR); }
        "for" { return token(Token::FOR, YYCURSOR); }
        "goto" { return token(Token::GOTO, YYCURSOR); }
        "if" { return token(Token::IF, YYCURSOR); }
        "int" { return token(Token::INT, YYCURSOR); }
        "__int64" { return token(Token::INT64, YYCURSOR); }
        "long" { return token(Token::LONG, YYCURSOR); }
        "register" { return token(Token::REGISTER, YYCURSOR); }
        "return" { return token(Token::RETURN, YYCURSOR); }
        "short" { return token(Token::SHORT, YYCURSOR); }
        "signed" { return token(Token::SIGNED, YYCURSOR); }
        "static" { return token(Token::STATIC, YYCURSOR); }
        "struct" { return token(Token::STRUCT, YYCURSOR); }
        "switch" { return token(Token::SWITCH, YYCURSOR); }
        "typedef" { return token(Token::TYPEDEF, YYCURSOR); }
        "union" { return token(Token::UNION, YYCURSOR); }
        "unsigned" { return token(Token::UNSIGNED, YYCURSOR); }
        "void" { return token(Token::VOID, YYCURSOR); }
        "volatile" { return token(Token::VOLATILE, YYCURSOR); }
        "while" { return token(Token::WHILE, YYCURSOR); }
        "sizeof" { return token(Token::SIZEOF, YYCURSOR); }
        "@index" { return token(Token::AT_INDEX, YYCURSOR); }
        "@count" { return token(Token::AT_COUNT, YYCURSOR); }

        letter (letter | digit)* { return token(Token::IDENTIFIER, YYCURSOR); }

        "0" [xX] hex+ integerSuffix? { return lexeme(LexemeKind::HexInteger, Token::INTEGER, YYCURSOR); }
        "0" octal+ integerSuffix? { return lexeme(LexemeKind::OctalInteger, Token::INTEGER, YYCURSOR); }
        digit+ integerSuffix? { return lexeme(LexemeKind::DecimalInteger, Token::INTEGER, YYCURSOR); }
        (digit* "." digit+ | digit+ ".") exponent? floatingSuffix? {
            return lexeme(LexemeKind::PointFloating, Token::FLOATING, YYCURSOR);
        }
        digit+ exponent floatingSuffix? { return lexeme(LexemeKind::ExponentFloating, Token::FLOATING, YYCURSOR); }

        "L"? "'" ([^'\\\x00] | "\\" [^\x00])* "'" { return token(Token::CHARACTER, YYCURSOR); }
        "L"? "\"" ([^"\\\x00] | "\\" [^\x00])* "\"" { return token(Token::STRING, YYCURSOR); }

        * { return lexeme(LexemeKind::Skipped, YYCURSOR); }
    */
}

} // namespace Db::Vm
