#pragma once

// The cells that per-kind tables share for operands they do not accept.
// Their reports go into a stream of their own that is discarded: they are
// composed, but reach no output and no caller.

#include "Lang/Strings.h"
#include "Variant/Atom.h"

namespace Lang {

// The cell of the Empty and Blob rows and columns: the result stays Empty and
// nothing is reported.
void invalidOperands(Atom& result, const Atom& first, const Atom& second) noexcept;

// The heading, "(", both operands printed with their kind labels and
// separated by ", ", ")" and a line end, as a text-mode stream writes it.
String operandReport(const String& heading, const Atom& first, const Atom& second);

// The operand report headed "Invalid: " and the operator's name.
String invalidPairReport(const char* operatorName, const Atom& first, const Atom& second);

// The cell for a pair of kinds an operator refuses: the result stays Empty;
// the invalid-pair report is written into a discarded stream.
void invalidPair(const char* operatorName, Atom& result, const Atom& first, const Atom& second);

} // namespace Lang
