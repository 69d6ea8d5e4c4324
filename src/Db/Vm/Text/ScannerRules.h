#pragma once

// The lexical rules of formula text as one matcher, generated from
// ScannerRules.re (tools/formula/generate writes ScannerRules.cpp).

namespace Db::Vm {

// What the longest match at a position is, when several rules match it the
// one listed first.
enum class LexemeKind {
    End,              // the zero byte that ends the text; nothing consumed
    Newline,          // a line feed
    Skipped,          // white space, a comment or a byte that starts no token
    Token,            // a token returned with its text as value
    HexInteger,       // INTEGER written "0x..."
    OctalInteger,     // INTEGER written "0..." in octal digits
    DecimalInteger,   // INTEGER in decimal digits
    PointFloating,    // FLOATING with a decimal point
    ExponentFloating, // FLOATING with an exponent and no point
};

struct Lexeme {
    LexemeKind kind; // which sort of match
    int token;       // the token code for Token and the literals, else 0
    const char* end; // one past the match; the start for End
};

// The match that starts at text.
// REQUIRES: text lies within a text that ends in a zero byte; the matcher
// reads no byte past that zero.
Lexeme matchLexeme(const char* text) noexcept;

} // namespace Db::Vm
