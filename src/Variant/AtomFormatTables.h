#pragma once

// The FormatSpec tables of Lang::Atom: for each stream width, one entry per
// kind (indexed by Atom::tableIndex) that writes an atom under a FormatSpec
// record, into the stream the record names.

#include "Variant/Atom.h"
#include "Xtl/FormatSpec.h"

namespace Lang {

// REQUIRES: context.m_stream is set.
// An entry hands the value of its kind's typed getter to the value printer
// of that type (Xtl/ValuePrinters.h): Char16 as a 32-bit signed number,
// Float widened to double. Empty writes "(empty)" and the text kinds their
// text in the stream's width, both padded to the context's width; a Blob is
// written by the plain printer of the stream under the context applied to
// the stream, which is restored afterwards. Returns the context's stream.
template <class C>
using AtomFormatter = Xtl::BasicOstream<C>& (*)(Xtl::FormatSpec<C>& context, const Atom& atom);

extern const AtomFormatter<char> atomFormatters8[Atom::TableSize];
extern const AtomFormatter<char16_t> atomFormattersUtf16[Atom::TableSize];
extern const AtomFormatter<Char32> atomFormattersUtf32[Atom::TableSize];

} // namespace Lang
