#pragma once

// The conversion matrix of Lang::Atom: for every pair (target kind, source
// kind) one cell that makes a new atom of the target kind from the source,
// or leaves the result Empty where the pair has no conversion. Rows are the
// target kind's table index, columns the source's. Lang::Atom::convert
// reaches it through Lang::atomCastEntry.

#include "Lang/TypeName.h"
#include "Variant/Atom.h"

namespace Lang {

// The cell converting an atom of the kind that stands for Source into the
// kind that stands for Target (see Variant/AtomType.h). Cast<void, void> is
// the name under which a pair without a routine is reported.
template <class Target, class Source>
struct Cast;

template <class Target, class Source>
std::string typeNameOf(TypeTag<Cast<Target, Source>>)
{
    return "struct Lang::Cast<" + templateArgumentNames<Target, Source>() + ">";
}

// The matrix's entries: Empty and Blob cells yield Empty and report nothing;
// the three text-to-character pairs without a conversion (String8 to Char16
// and Char32, StringUtf16 to Char32) go through the discarded "Cast"
// invalid-pair report; every other cell converts.
// REQUIRES: target has the target kind and a zero payload.
// result receives the new atom (what it held is released); neither target
// nor source is changed. Nothing is thrown for a pair of kinds, but
// exceptions of the text encodings pass through.
void castDispatch(Atom& result, const Atom& target, const Atom& source);

// The text of a truth value, number or character kind as its cell to
// String8 gives it, up to its first zero unit, into text without an atom of
// it made first; false, text unchanged, for the text, blob and Empty kinds.
// Exceptions of the encodings pass through.
bool narrowNumberText(const Atom& source, String& text);

// The dispatch entry's first value: gives every cell without a routine the
// undefined cast, points Lang::atomCastEntry at castDispatch and converts
// through it.
void castDispatchInit(Atom& result, const Atom& target, const Atom& source);

// The cell for a pair without a routine: the result stays Empty; the report
// that undefinedCastReport gives is written into a stream that is discarded.
void undefinedCast(Atom& result, const Atom& target, const Atom& source);

// "Undefined: struct Lang::Cast<void,void>(", the target and the source
// printed with their kind labels and separated by ", ", ")" and a line end.
String undefinedCastReport(const Atom& target, const Atom& source);

} // namespace Lang
