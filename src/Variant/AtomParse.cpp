#include "Variant/Atom.h"

#include "Lang/NumberParser.h"

namespace Lang {
namespace {

template <typename Unit>
Atom atomOf(const NumberReading<Unit>& reading, const Unit** end)
{
    using Kind = typename NumberReading<Unit>::Kind;
    if (end && reading.stop)
        *end = reading.stop;
    switch (reading.kind) {
    case Kind::Integer:
        return Atom(reading.integer);
    case Kind::Real:
        return Atom(reading.real);
    case Kind::Nothing:
        break;
    }
    return Atom();
}

} // namespace

// UTF-32 text is parsed in its own units rather than through a UTF-16 copy:
// the readings are the same, since every unit that can take part in a number
// is ASCII, and a unit that has no UTF-16 form cannot make parsing fail.

Atom Atom::parseString8(const char* first, const char* last, const char** end)
{
    return atomOf(parseNumberText(first, last), end);
}

Atom Atom::parseStringUtf16Number(const char16_t* text, const char16_t** end)
{
    return atomOf(parseNumberText(text), end);
}

Atom Atom::parseStringUtf32Number(const ::Char32* text)
{
    return atomOf<::Char32>(parseNumberText(text), nullptr);
}

std::int64_t Atom::parseString8Int64(const char* text)
{
    return parseNumberText(text).toInt64();
}

std::int64_t Atom::parseUtf16Int64(const char16_t* text)
{
    return parseNumberText(text).toInt64();
}

std::int64_t Atom::parseUtf32Int64(const ::Char32* text)
{
    return parseNumberText(text).toInt64();
}

std::uint64_t Atom::parseUtf16Uint64(const char16_t* text)
{
    return parseNumberText(text).toUint64();
}

std::uint64_t Atom::parseUtf32Uint64(const ::Char32* text)
{
    return parseNumberText(text).toUint64();
}

double Atom::parseString8Double(const char* text)
{
    return parseNumberText(text).toDouble();
}

double Atom::parseUtf16Double(const char16_t* text)
{
    return parseNumberText(text).toDouble();
}

double Atom::parseUtf32Double(const ::Char32* text)
{
    return parseNumberText(text).toDouble();
}

} // namespace Lang
