/*
 * Fills three tables that write an atom under a format record, one for each stream character type.
 * One class template supplies the entries of all three: scalars go from their typed getter to a
 * value printer, texts are converted to the stream's encoding and padded, and blobs borrow the
 * plain printer tables. Every entry writes to the stream named in the record and returns it.
 */
#include "Variant/AtomFormatTables.h"

#include "Variant/AtomPrinters.h"
#include "Xtl/ValuePrinters.h"

#include <cassert>
#include <cstdint>
#include <type_traits>

namespace Lang {
namespace {

template <class C>
using Stream = Xtl::BasicOstream<C>;

template <class C>
std::basic_string<C> textOf(const Atom& atom)
{
    if constexpr (std::is_same_v<C, char>)
        return atom.toString8();
    else if constexpr (std::is_same_v<C, char16_t>)
        return atom.toStringUtf16();
    else
        return atom.toStringUtf32();
}

// Only the branch for C is compiled; the other two tables take a different stream type and would
// not accept out.
template <class C>
Stream<C>& printPlain(Stream<C>& out, const Atom& atom)
{
    if constexpr (std::is_same_v<C, char>)
        atomPrinters8[atom.tableIndex()](out, atom, 0);
    else if constexpr (std::is_same_v<C, char16_t>)
        atomPrintersUtf16[atom.tableIndex()](out, atom, 0);
    else
        atomPrintersUtf32[atom.tableIndex()](out, atom, 0);
    return out;
}

template <class C>
struct Formatters {
    using Spec = Xtl::FormatSpec<C>;

    static Stream<C>& streamOf(Spec& spec)
    {
        // A build with NDEBUG drops this check, so the caller must have set the stream before
        // using any entry.
        assert(spec.m_stream != nullptr);
        return *spec.m_stream;
    }

    // The getter's value handed to a value printer.
    template <auto printer, typename T>
    static Stream<C>& print(Spec& spec, T value)
    {
        // The printer receives the address of the by-value parameter, which is valid only until
        // this call returns.
        return printer(spec, streamOf(spec), &value);
    }

    static Stream<C>& empty(Spec& spec, const Atom&)
    {
        // Spelled out unit by unit because a string literal has one fixed character type, while C
        // varies; the last C() is the terminating zero.
        const C text[] = {C('('), C('e'), C('m'), C('p'), C('t'), C('y'), C(')'), C()};
        spec.writePadded(streamOf(spec), text);
        return streamOf(spec);
    }
    static Stream<C>& boolean(Spec& spec, const Atom& atom)
    {
        return print<Xtl::formatBool<C>>(spec, atom.getBool());
    }
    static Stream<C>& int8(Spec& spec, const Atom& atom) { return print<Xtl::formatInt8<C>>(spec, atom.getInt8()); }
    static Stream<C>& int16(Spec& spec, const Atom& atom)
    {
        return print<Xtl::formatInt16<C>>(spec, atom.getInt16());
    }
    static Stream<C>& int32(Spec& spec, const Atom& atom)
    {
        return print<Xtl::formatInt32<C>>(spec, atom.getInt32());
    }
    static Stream<C>& int64(Spec& spec, const Atom& atom)
    {
        return print<Xtl::formatInt64<C>>(spec, atom.getInt64());
    }
    static Stream<C>& uint8(Spec& spec, const Atom& atom)
    {
        return print<Xtl::formatUint8<C>>(spec, atom.getUint8());
    }
    static Stream<C>& uint16(Spec& spec, const Atom& atom)
    {
        return print<Xtl::formatUint16<C>>(spec, atom.getUint16());
    }
    static Stream<C>& uint32(Spec& spec, const Atom& atom)
    {
        return print<Xtl::formatUint32<C>>(spec, atom.getUint32());
    }
    static Stream<C>& uint64(Spec& spec, const Atom& atom)
    {
        return print<Xtl::formatUint64<C>>(spec, atom.getUint64());
    }
    static Stream<C>& char8(Spec& spec, const Atom& atom)
    {
        return print<Xtl::formatChar8<C>>(spec, atom.getChar8());
    }
    static Stream<C>& char16(Spec& spec, const Atom& atom)
    {
        // The unit is zero-extended and passed on as a number: u'A' becomes 65, and 0xFFFF becomes
        // 65535 rather than -1.
        return print<Xtl::formatInt32<C>>(spec, static_cast<std::int32_t>(atom.getChar16()));
    }
    static Stream<C>& real32(Spec& spec, const Atom& atom)
    {
        // Every float is exactly representable as a double, so the widening loses nothing.
        return print<Xtl::formatDouble<C>>(spec, static_cast<double>(atom.getFloat()));
    }
    static Stream<C>& real64(Spec& spec, const Atom& atom)
    {
        return print<Xtl::formatDouble<C>>(spec, atom.getDouble());
    }
    static Stream<C>& text(Spec& spec, const Atom& atom)
    {
        // The local string keeps the units alive while writePadded reads them. Only a pointer is
        // passed, without a length, so a zero unit inside the text would end it there.
        std::basic_string<C> text = textOf<C>(atom);
        spec.writePadded(streamOf(spec), text.c_str());
        return streamOf(spec);
    }
    static Stream<C>& blob(Spec& spec, const Atom& atom)
    {
        Stream<C>& out = streamOf(spec);
        // The plain printer is not given the record, so the record's settings must be in the
        // stream before it runs; restoring them afterwards keeps them from affecting later output.
        Xtl::applyFormat(spec, out);
        printPlain(out, atom);
        spec.restoreStream(out);
        return out;
    }
    static Stream<C>& char32(Spec& spec, const Atom& atom)
    {
        return print<Xtl::formatChar32<C>>(spec, atom.getChar32());
    }
};

} // namespace

// The order must match Atom::tableIndex, from Empty at 0 to StringUtf32 at 18; String8 at 14,
// StringUtf16 at 15 and StringUtf32 share the text entry. A list that is too short would still
// compile and leave null entries at the end.
#define LANG_ATOM_FORMATTERS(C)                                                                       \
    {                                                                                                 \
        Formatters<C>::empty, Formatters<C>::boolean, Formatters<C>::int8, Formatters<C>::int16,      \
            Formatters<C>::int32, Formatters<C>::int64, Formatters<C>::uint8, Formatters<C>::uint16,  \
            Formatters<C>::uint32, Formatters<C>::uint64, Formatters<C>::char8, Formatters<C>::char16, \
            Formatters<C>::real32, Formatters<C>::real64, Formatters<C>::text, Formatters<C>::text,   \
            Formatters<C>::blob, Formatters<C>::char32, Formatters<C>::text                           \
    }

// A const object at namespace scope would be internal to this source; the extern declarations in
// the included header give these tables external linkage.
const AtomFormatter<char> atomFormatters8[Atom::TableSize] = LANG_ATOM_FORMATTERS(char);
const AtomFormatter<char16_t> atomFormattersUtf16[Atom::TableSize] = LANG_ATOM_FORMATTERS(char16_t);
const AtomFormatter<Char32> atomFormattersUtf32[Atom::TableSize] = LANG_ATOM_FORMATTERS(::Char32);

#undef LANG_ATOM_FORMATTERS

} // namespace Lang
