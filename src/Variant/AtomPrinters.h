#pragma once

// The printer tables of Lang::Atom: for each stream width, one entry per kind
// (indexed by Atom::tableIndex) that writes an atom's value, behind its kind
// label when asked. Lang::Atom::print writes through the narrow table without
// label; the reporters of invalid operations write both operands with labels.

#include "Variant/Atom.h"
#include "Xtl/BasicOstream.h"

#include <ostream>

namespace Lang {

// An entry writes the label when the low byte of label is nonzero, then the
// value: integers through the stream's own insertion (its base, width and
// fill apply), floating-point values through the system's double-to-text
// conversion, texts through the stream's text insertion, and a blob as its
// bit length in the label and its bits ("0"/"1" from bit 0 of each byte on)
// or, when the stream's hexadecimal flag is set, its bytes in upper-case
// hexadecimal; blob bytes are separated by one blank. Every entry returns the
// stream it was given.
using AtomPrinter8 = std::ostream& (*)(std::ostream& out, const Atom& atom, int label);
using AtomPrinterUtf16 = Xtl::BasicOstream<char16_t>& (*)(Xtl::BasicOstream<char16_t>& out, const Atom& atom,
                                                            int label);
using AtomPrinterUtf32 = Xtl::BasicOstream<Char32>& (*)(Xtl::BasicOstream<Char32>& out, const Atom& atom,
                                                          int label);

// The narrow table: characters of the three character kinds as one narrow
// character (a wider unit by its low byte), texts as narrow text.
extern const AtomPrinter8 atomPrinters8[Atom::TableSize];
// The UTF-16 table: characters of the three character kinds as the number of
// their UTF-16 unit, texts as UTF-16 text.
extern const AtomPrinterUtf16 atomPrintersUtf16[Atom::TableSize];
// The UTF-32 table: characters as one UTF-32 unit, texts as UTF-32 units
// written one at a time (no width or padding).
extern const AtomPrinterUtf32 atomPrintersUtf32[Atom::TableSize];

} // namespace Lang
