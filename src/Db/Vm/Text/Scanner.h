#pragma once

#include "Db/Vm/Text/Location.h"
#include "Variant/Atom.h"

#include <cstddef>
#include <memory>

namespace Db::Vm {

// Cuts one formula text into the tokens of the formula grammar (Token.h).
// Each scanner reads its own copy of one text; scanners share nothing.
class Scanner {
public:
    // Copies text up to its first zero byte; a null text reads as empty.
    // Throws std::bad_alloc when the copy cannot be made.
    explicit Scanner(const char* text);

    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    // The code of the next token: a character's code for a one-character
    // token, a Token for a named one, 0 at the end of the text and on every
    // call after it. At each match, the longest one and among equals the
    // earliest rule, white space and comments included, the location moves on:
    // its first line and column take the last ones, and the last column grows
    // by the match's length; a newline starts the next line at column 1. The
    // location is the caller's running state: a text starts at (1, 1, 1, 1).
    // value receives the token's text as String8, or the number of an
    // INTEGER or FLOATING token; at the end value and location are left as
    // they are. Throws std::bad_alloc when a value cannot be made.
    int lex(Lang::Atom& value, Location& location);

private:
    std::unique_ptr<char[]> m_text; // the copy, followed by two zero bytes
    const char* m_cursor;           // where the next match starts
};

} // namespace Db::Vm
