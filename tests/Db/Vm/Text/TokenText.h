/*
 * Turns token codes and atom values into strings that a test can compare with a literal. The two
 * functions are independent and hold no state; a caller joins their results as it likes. Unknown
 * codes and kinds give their number as text instead of failing, so a mismatch stays readable.
 */
#pragma once

// Readable forms of formula tokens and their values for test tables.

#include "Db/Vm/Text/Token.h"
#include "Variant/Atom.h"

#include <cstdio>
#include <string>

namespace Testing {

// The grammar's name of a token code: "IDENTIFIER", "'.'", "$end".
inline std::string tokenName(int code)
{
    // The position in this table is the code minus 258, so the order must follow the token
    // numbering: 260 gives named[2], "INTEGER".
    static const char* const named[] = {
        "IDENTIFIER", "TYPEDEF_NAME", "INTEGER", "FLOATING", "CHARACTER", "STRING", "ELLIPSIS", "ADDEQ",
        "SUBEQ", "MULEQ", "DIVEQ", "MODEQ", "XOREQ", "ANDEQ", "OREQ", "SL", "SR", "SLEQ", "SREQ", "EQ",
        "NOTEQ", "LTEQ", "GTEQ", "ANDAND", "OROR", "PLUSPLUS", "MINUSMINUS", "ARROW", "AUTO", "BREAK", "CASE",
        "CHAR", "CONST", "CONTINUE", "DEFAULT", "DEFINED", "DO", "DOUBLE", "ELSE", "ENUM", "EXTERN", "FLOAT",
        "FOR", "GOTO", "IF", "INT", "INT64", "LONG", "REGISTER", "RETURN", "SHORT", "SIGNED", "SIZEOF",
        "STATIC", "STRUCT", "SWITCH", "TYPEDEF", "UNION", "UNSIGNED", "VOID", "VOLATILE", "WHILE", "OFFSETOF",
        "LOG10", "POW", "SQRT", "AT_INDEX", "AT_COUNT", "SIN", "COS", "TAN", "ARCSIN", "ARCCOS", "ARCTAN",
        "CONDITIONAL", "TYPECAST", "OP_DELETE", "OP_NEW", "INDIRECTION", "ADDRESSOF", "POS", "NEG", "PREDEC",
        "PREINC", "ARRAY_INDEX", "FUNCTION_CALL", "POSTDEC", "POSTINC",
    };
    // This catches a name left out or added, but not two names swapped.
    static_assert(sizeof named / sizeof *named == 345 - 258 + 1);
    if (code == 0)
        return "$end";
    if (code >= 258 && code <= 345)
        return named[code - 258];
    // A token of one character has that character as its code: 46 gives "'.'".
    if (code > 0 && code < 128)
        return std::string("'") + static_cast<char>(code) + "'";
    return "code " + std::to_string(code);
}

// A token value as its kind and its exact value: "Int32 15", "Float 1.5",
// "\"text\"" for a String8.
inline std::string describeValue(const Lang::Atom& value)
{
    // The longest text is a negative double with a three-digit exponent, 31 characters with its
    // prefix.
    char number[40];
    switch (value.kind()) {
    case Lang::Atom::String8:
        // The quotes are added around the text unescaped, so a string token that keeps its own
        // quotes shows them doubled.
        return '"' + value.toString8() + '"';
    case Lang::Atom::Int32:
        return "Int32 " + std::to_string(value.getInt32());
    case Lang::Atom::Int64:
        return "Int64 " + std::to_string(value.getInt64());
    case Lang::Atom::Uint32:
        return "Uint32 " + std::to_string(value.getUint32());
    case Lang::Atom::Uint64:
        return "Uint64 " + std::to_string(value.getUint64());
    case Lang::Atom::Float:
        // Nine significant digits tell any two floats apart, as seventeen do for doubles, so
        // rounding in the text hides no difference.
        std::snprintf(number, sizeof number, "Float %.9g", static_cast<double>(value.getFloat()));
        return number;
    case Lang::Atom::Double:
        std::snprintf(number, sizeof number, "Double %.17g", value.getDouble());
        return number;
    default:
        return "kind " + std::to_string(value.kind());
    }
}

} // namespace Testing
