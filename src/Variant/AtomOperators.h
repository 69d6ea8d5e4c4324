#pragma once

// The twelve binary operators of Lang::Atom, each a constant table of cells
// over the pair of operand kinds. Every cell is set when the program starts.

#include "Variant/Atom.h"
#include "Variant/AtomCellTable.h"

namespace Lang {

// Cells indexed [left operand's table index][right operand's table index].
using AtomOperatorTable = AtomCellTable;

// One operator: its table and the cell with which it refuses pairs of kinds.
//
// What every table holds:
// - Empty or Blob on either side: Lang::invalidOperands, an Empty result
//   without a report;
// - a pair the operator refuses: refusal, which composes and drops the report
//   "Invalid: " name "(" left ", " right ")" and leaves the result Empty;
// - any other pair: a new atom of the operator's result kind.
// Numeric operands take part as the numbers their kinds stand for (Bool an
// unsigned 8-bit 0 or 1, Char8 a signed 8-bit, Char16 an unsigned 16-bit and
// Char32 a signed 32-bit integer), converted to the common kind of the usual
// arithmetic conversions of a machine with a 32-bit int: Double, else Float,
// else the later of the widened kinds in the order Int32, Uint32, Int64,
// Uint64 (every kind narrower than 32 bits, and Char32, widens to Int32).
// An integer meeting a floating kind is first rounded to that kind. No cell
// throws for a pair of kinds; exceptions of text conversions pass through.
struct AtomOperator {
    const char* name;        // the operator's name, as reports write it
    Atom::Cell refusal;      // the invalid-pair cell; null when no pair is refused
    AtomOperatorTable cells; // [left index][right index]

    // The cell for the operands' kinds applied to them; the operands are
    // left unchanged.
    Atom operator()(const Atom& left, const Atom& right) const;
};

struct AtomOperators {
    AtomOperators() = delete;

    // Comparisons give a Bool. Numbers compare in their common kind (NaN is
    // neither equal nor less; -0 equals +0). A text on either side makes both
    // sides texts, compared unit by unit, a proper beginning ordering first:
    // - String8 with String8 or a number: narrow text, bytes unsigned;
    // - StringUtf16 with String8 or a number: UTF-16, units unsigned;
    // - StringUtf32 with any other kind: UTF-32, units signed;
    // - StringUtf16 with StringUtf16, StringUtf32 with StringUtf32: their
    //   Windows-1252 forms (numeric references for what the code page lacks),
    //   bytes unsigned.
    // A number becomes the text the conversion matrix gives it; a text atom
    // holding no text compares as the empty text.
    static const AtomOperator Equal;
    static const AtomOperator Less;

    // Numbers: sum, difference (left minus right) and product in the common
    // kind; integers wrap in the result's width, floating results follow IEEE.
    // Add joins texts, the left one first, and refuses nothing:
    //   left \ right  number       String8      StringUtf16  StringUtf32
    //   number        (numeric)    String8      StringUtf16  StringUtf16
    //   String8       String8      String8      StringUtf16  StringUtf32
    //   StringUtf16   StringUtf16  StringUtf16  StringUtf16  StringUtf32
    //   StringUtf32   StringUtf16  StringUtf32  StringUtf32  StringUtf16
    // A number contributes its text in the result's encoding (a UTF-16 result
    // with StringUtf32 takes the number's UTF-32 text, a surrogate or a unit
    // above U+10FFFF becoming U+FFFD); StringUtf32 texts joined into UTF-16
    // are re-encoded as they stand. String8 joined with String8 is written
    // through a text-mode stream: carriage returns are dropped and line feeds
    // become carriage return and line feed. No other join touches line ends.
    // Subtract and Multiply refuse every pair with a text.
    static const AtomOperator Add;
    static const AtomOperator Subtract;
    static const AtomOperator Multiply;

    // Numbers in the common kind. Integer quotients truncate toward zero and
    // remainders take the dividend's sign; a zero divisor gives Empty, and
    // the minimum of Int32 or Int64 divided by -1 gives that minimum, with
    // remainder 0. Floating division follows IEEE (x / 0 is an infinity, 0 / 0
    // NaN). Divide refuses texts, Modulus texts, Float and Double.
    static const AtomOperator Divide;
    static const AtomOperator Modulus;

    // Integer-like operands only (Bool, the integer kinds, the character
    // kinds); the others are refused. The left operand's widened kind is the
    // result kind; the count is the low byte d of the right operand. A 32-bit
    // value shifts by d mod 32; a 64-bit one by d when d < 64, else it becomes
    // 0 (-1 for a negative Int64 shifted right). Right shifts of signed kinds
    // bring in copies of the sign bit.
    static const AtomOperator ShiftRight;
    static const AtomOperator ShiftLeft;

    // Integer-like operands only, in their common kind, each extended by its
    // own signedness first.
    static const AtomOperator BinaryAnd;
    static const AtomOperator BinaryOr;
    static const AtomOperator BinaryXor;
};

} // namespace Lang
