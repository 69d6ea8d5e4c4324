#include "Variant/AtomPrinters.h"

#include "Bit/Buffer.h"
#include "Lang/Platform/Windows1252.h"
#include "Variant/TextStreamWriters.h"
#include "Xtl/BasicOstringStream.h"
#include "Xtl/StreamInsert.h"
#include "Xtl/UnitEncoding.h"

#include <cstdint>
#include <ios>
#include <string>

namespace Lang {
namespace {

// How each table writes the parts of an entry into its kind of stream.

struct Narrow {
    using Stream = std::ostream;

    static void label(Stream& out, const std::string& text) { out << text; }
    template <typename T>
    static void number(Stream& out, T value)
    {
        out << value;
    }
    static void truth(Stream& out, bool value) { out << value; }
    static void real(Stream& out, double value)
    {
        // The system's conversion, in a stream of its own that takes over the
        // flags and precision; the finished text is padded as a whole.
        Xtl::BasicOstringStream<Platform::Windows1252> text;
        text.flags(out.flags());
        text.precision(out.precision());
        text.insertDouble(value);
        out << text.str();
    }
    static void character(Stream& out, const Atom& atom) { out << atom.getChar8(); }
    static void text(Stream& out, const Atom& atom) { out << atom.toString8(); }
    static void blobText(Stream& out, const String& text) { out << text; }
};

// Labels are ASCII, so the narrow-to-unit widening keeps them as they are.
template <typename C>
void insertAscii(Xtl::BasicOstream<C>& out, const std::string& text)
{
    const std::basic_string<C> units = Xtl::fromNarrowText<C>(text);
    Xtl::insertText(out, units.data(), units.size());
}

struct Utf16 {
    using Stream = Xtl::BasicOstream<char16_t>;

    static void label(Stream& out, const std::string& text) { insertAscii(out, text); }
    template <typename T>
    static void number(Stream& out, T value)
    {
        Xtl::insertInteger(out, value);
    }
    static void truth(Stream& out, bool value) { Xtl::insertBool(out, value); }
    static void real(Stream& out, double value) { out.insertDouble(value); }
    static void character(Stream& out, const Atom& atom)
    {
        Xtl::insertInteger(out, static_cast<std::uint16_t>(atom.getChar16()));
    }
    static void text(Stream& out, const Atom& atom)
    {
        StringUtf16 text = atom.toStringUtf16();
        Xtl::insertText(out, text.data(), text.size());
    }
    static void blobText(Stream& out, const String& text)
    {
        const char* position = text.data();
        writeUtf8RangeToWide(position, text.data() + text.size(), nullptr, out);
    }
};

struct Utf32 {
    using Stream = Xtl::BasicOstream<Char32>;

    static void label(Stream& out, const std::string& text) { insertAscii(out, text); }
    template <typename T>
    static void number(Stream& out, T value)
    {
        Xtl::insertInteger(out, value);
    }
    static void truth(Stream& out, bool value) { Xtl::insertBool(out, value); }
    static void real(Stream& out, double value) { out.insertDouble(value); }
    static void character(Stream& out, const Atom& atom)
    {
        ::Char32 unit = atom.getChar32();
        Xtl::insertText(out, &unit, 1);
    }
    static void text(Stream& out, const Atom& atom)
    {
        for (::Char32 unit : atom.toStringUtf32())
            out.put(unit);
    }
    static void blobText(Stream& out, const String& text)
    {
        const char* position = text.data();
        writeUtf8RangeToUtf32(position, text.data() + text.size(), nullptr, out);
    }
};

bool wantsLabel(int label)
{
    return (label & 0xFF) != 0;
}

template <typename P>
void labelled(typename P::Stream& out, int label, const char* text)
{
    if (wantsLabel(label))
        P::label(out, text);
}

template <typename P>
typename P::Stream& printEmpty(typename P::Stream& out, const Atom&, int label)
{
    labelled<P>(out, label, "Empty: ");
    P::label(out, "(empty)");
    return out;
}

template <typename P>
typename P::Stream& printBlob(typename P::Stream& out, const Atom& atom, int label)
{
    Bit::Buffer buffer = atom.toBuffer();
    if (wantsLabel(label))
        P::label(out, "blob<" + std::to_string(buffer.length()) + ">: ");
    bool hexadecimal = (out.flags() & std::ios_base::hex) != 0;
    P::blobText(out, buffer.toString8(hexadecimal ? 0 : 1));
    return out;
}

// The label of each kind, indexed by Atom::tableIndex; Empty and Blob write
// labels of their own.
constexpr const char* kindLabels[Atom::TableSize] = {
    nullptr,              // Empty
    "bool: ",             // Bool
    "Int8: ",             // Int8
    "short: ",            // Int16
    "int: ",              // Int32
    "__int64: ",          // Int64
    "Uint8: ",            // Uint8
    "unsigned short: ",   // Uint16
    "unsigned int: ",     // Uint32
    "unsigned __int64: ", // Uint64
    "Char8: ",            // Char8
    "Char16: ",           // Char16
    "float: ",            // Float
    "double: ",           // Double
    "String8: ",          // String8
    "Lang::StringUtf16: ", // StringUtf16
    nullptr,              // Blob
    "Char32: ",           // Char32
    "Lang::StringUtf32: ", // StringUtf32
};

// The table of one stream kind, in the order of the kind tags.
template <typename P>
struct Table {
    using Stream = typename P::Stream;
    using Value = void (*)(Stream&, const Atom&);

    // The kind's label when labels are asked for, then its value.
    template <Atom::Kind K, Value write>
    static Stream& entry(Stream& out, const Atom& atom, int label)
    {
        labelled<P>(out, label, kindLabels[Atom::tableIndex(K)]);
        write(out, atom);
        return out;
    }

    // Int8 and Uint8 print as numbers, not characters.
    static void truth(Stream& out, const Atom& atom) { P::truth(out, atom.getBool()); }
    static void int8(Stream& out, const Atom& atom) { P::number(out, static_cast<std::int16_t>(atom.getInt8())); }
    static void int16(Stream& out, const Atom& atom) { P::number(out, atom.getInt16()); }
    static void int32(Stream& out, const Atom& atom) { P::number(out, atom.getInt32()); }
    static void int64(Stream& out, const Atom& atom) { P::number(out, atom.getInt64()); }
    static void uint8(Stream& out, const Atom& atom) { P::number(out, static_cast<std::uint16_t>(atom.getUint8())); }
    static void uint16(Stream& out, const Atom& atom) { P::number(out, atom.getUint16()); }
    static void uint32(Stream& out, const Atom& atom) { P::number(out, atom.getUint32()); }
    static void uint64(Stream& out, const Atom& atom) { P::number(out, atom.getUint64()); }
    static void real32(Stream& out, const Atom& atom) { P::real(out, static_cast<double>(atom.getFloat())); }
    static void real64(Stream& out, const Atom& atom) { P::real(out, atom.getDouble()); }

    static Stream& empty(Stream& out, const Atom& atom, int label) { return printEmpty<P>(out, atom, label); }
    static Stream& blob(Stream& out, const Atom& atom, int label) { return printBlob<P>(out, atom, label); }
};

} // namespace

#define LANG_ATOM_PRINTERS(P)                                                                                \
    {                                                                                                        \
        Table<P>::empty, Table<P>::entry<Atom::Bool, Table<P>::truth>, Table<P>::entry<Atom::Int8, Table<P>::int8>, \
            Table<P>::entry<Atom::Int16, Table<P>::int16>, Table<P>::entry<Atom::Int32, Table<P>::int32>,      \
            Table<P>::entry<Atom::Int64, Table<P>::int64>, Table<P>::entry<Atom::Uint8, Table<P>::uint8>,      \
            Table<P>::entry<Atom::Uint16, Table<P>::uint16>, Table<P>::entry<Atom::Uint32, Table<P>::uint32>,  \
            Table<P>::entry<Atom::Uint64, Table<P>::uint64>, Table<P>::entry<Atom::Char8, P::character>,       \
            Table<P>::entry<Atom::Char16, P::character>, Table<P>::entry<Atom::Float, Table<P>::real32>,       \
            Table<P>::entry<Atom::Double, Table<P>::real64>, Table<P>::entry<Atom::String8, P::text>,          \
            Table<P>::entry<Atom::StringUtf16, P::text>, Table<P>::blob, Table<P>::entry<Atom::Char32, P::character>, \
            Table<P>::entry<Atom::StringUtf32, P::text>                                                        \
    }

const AtomPrinter8 atomPrinters8[Atom::TableSize] = LANG_ATOM_PRINTERS(Narrow);
const AtomPrinterUtf16 atomPrintersUtf16[Atom::TableSize] = LANG_ATOM_PRINTERS(Utf16);
const AtomPrinterUtf32 atomPrintersUtf32[Atom::TableSize] = LANG_ATOM_PRINTERS(Utf32);

#undef LANG_ATOM_PRINTERS

std::ostream& Atom::print(std::ostream& out) const
{
    return atomPrinters8[tableIndex()](out, *this, 0);
}

} // namespace Lang
