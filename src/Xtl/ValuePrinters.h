#pragma once

// The value printers: one per value type, each for narrow, UTF-16 and UTF-32
// streams. Each writes the value that value points to into stream under spec
// and returns stream; every printer that applies spec to the stream restores
// the stream before it returns.
// REQUIRES: value points to an object of the type the printer names.

#include <cstdint>

#include "Xtl/BasicOstream.h"
#include "Xtl/FormatSpec.h"

namespace Xtl {

template <class C>
using ValuePrinter = BasicOstream<C>& (*)(FormatSpec<C>& spec, BasicOstream<C>& stream, const void* value);

// bool: the stream's words under BoolAsWords, else an 8-bit 0 or 1.
template <class C>
BasicOstream<C>& formatBool(FormatSpec<C>& spec, BasicOstream<C>& stream, const void* value);

// std::int8_t to std::uint64_t: FormatSpec::writeInteger.
template <class C>
BasicOstream<C>& formatInt8(FormatSpec<C>& spec, BasicOstream<C>& stream, const void* value);
template <class C>
BasicOstream<C>& formatInt16(FormatSpec<C>& spec, BasicOstream<C>& stream, const void* value);
template <class C>
BasicOstream<C>& formatInt32(FormatSpec<C>& spec, BasicOstream<C>& stream, const void* value);
template <class C>
BasicOstream<C>& formatInt64(FormatSpec<C>& spec, BasicOstream<C>& stream, const void* value);
template <class C>
BasicOstream<C>& formatUint8(FormatSpec<C>& spec, BasicOstream<C>& stream, const void* value);
template <class C>
BasicOstream<C>& formatUint16(FormatSpec<C>& spec, BasicOstream<C>& stream, const void* value);
template <class C>
BasicOstream<C>& formatUint32(FormatSpec<C>& spec, BasicOstream<C>& stream, const void* value);
template <class C>
BasicOstream<C>& formatUint64(FormatSpec<C>& spec, BasicOstream<C>& stream, const void* value);

// char (an 8-bit character): the byte as one character in a narrow stream;
// in a UTF-16 stream the byte sign-extended to 16 bits as an unsigned decimal
// number (0xFF prints 65535); in a UTF-32 stream the byte sign-extended to
// one 32-bit unit.
template <class C>
BasicOstream<C>& formatChar8(FormatSpec<C>& spec, BasicOstream<C>& stream, const void* value);

// Char32 (a code point): encoded in Windows-1252 (a numeric reference where
// the code page lacks it) or UTF-16, or one UTF-32 unit. Throws what the
// encoding throws for a value outside the code points.
template <class C>
BasicOstream<C>& formatChar32(FormatSpec<C>& spec, BasicOstream<C>& stream, const void* value);

// double: m_nan or m_infinity for the special values, otherwise the printf
// form "%[+][#].*{f|e|E|g|G}" chosen by ShowPositive, ShowPoint, Fixed,
// Scientific and UpperCase, with m_precision (6 when negative); padded.
template <class C>
BasicOstream<C>& formatDouble(FormatSpec<C>& spec, BasicOstream<C>& stream, const void* value);

// Writes each unit of the zero-terminated UTF-32 text with the stream's
// single-character insertion (so only the first one is padded to the width).
BasicOstream<Char32>& writeUtf32String(BasicOstream<Char32>& stream, const Char32* text);

} // namespace Xtl
