#pragma once

#include "Variant/Atom.h"

namespace Lang {

// The cell of Add for a text on either side (the other operand a number or a
// text; neither Empty nor Blob): the left text followed by the right one, in
// the result kind and with the line-end rule that AtomOperators::Add states.
// A text atom holding no text joins as the empty text; the result always
// holds a text. Exceptions of the text conversions pass through.
void joinTexts(Atom& result, const Atom& left, const Atom& right);

} // namespace Lang
