#include "Variant/AtomCast.h"

#include "Lang/FloatNarrowing.h"
#include "Lang/NumberParser.h"
#include "Lang/Truncation.h"
#include "Variant/AtomCastEntry.h"
#include "Variant/AtomCellTable.h"
#include "Variant/AtomReports.h"
#include "Variant/AtomType.h"
#include "Variant/NumberCast.h"
#include "Variant/TextForms.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Lang {

namespace {

// The first unit of a text; a null text reads as the empty text.
template <class Unit>
Unit firstUnit(const Unit* text) noexcept
{
    return text ? *text : Unit{};
}

// Text to a number: the integer kinds keep the low bits of the 64-bit
// reading, Float rounds the double reading. A text that does not parse gives
// -9223372036854775808, all bits set, or negative infinity; a null text 0.
template <class Target, class Unit>
Target parsedNumber(const Unit* text)
{
    const NumberReading<Unit> reading = parseNumberText(text);
    if constexpr (std::is_same_v<Target, float>)
        return narrowToFloat(reading.toDouble());
    else if constexpr (std::is_floating_point_v<Target>)
        return reading.toDouble();
    else if constexpr (std::is_signed_v<Target>)
        return castNumber<Target>(reading.toInt64());
    else
        return castNumber<Target>(reading.toUint64());
}

// Text to Bool: Empty when the text does not parse, else whether the reading
// (a real one truncated toward zero) is not zero; a null text is false.
template <class Unit>
void parseTruth(Atom& result, const Unit* text)
{
    const NumberReading<Unit> reading = parseNumberText(text);
    switch (reading.kind) {
    case NumberReading<Unit>::Kind::Nothing:
        break;
    case NumberReading<Unit>::Kind::Integer:
        result.setBool(reading.integer != 0);
        break;
    case NumberReading<Unit>::Kind::Real:
        result.setBool(truncateToInt64(reading.real) != 0);
        break;
    }
}

// The text a number or character becomes in the text kind Text.
template <class Text, class Source>
Text numberText(Source value)
{
    using Unit = typename Text::value_type;
    if constexpr (std::is_same_v<Source, bool>) {
        return truthText<Text>(value);
    } else if constexpr (std::is_same_v<Source, char>) {
        // The byte's value as one unit, not decoded as Windows-1252.
        const Unit unit = static_cast<Unit>(static_cast<unsigned char>(value));
        return unitsText<Text>(&unit, 1);
    } else if constexpr (std::is_same_v<Source, char16_t>) {
        if constexpr (std::is_same_v<Text, String>)
            return narrowForm(value);
        else
            return unsignedText<Text>(value);
    } else if constexpr (std::is_same_v<Source, ::Char32>) {
        if constexpr (std::is_same_v<Text, String>)
            return narrowForm(value);
        else if constexpr (std::is_same_v<Text, StringUtf16>)
            return utf16Form(value);
        else
            return unitsText<Text>(&value, 1);
    } else if constexpr (std::is_floating_point_v<Source>) {
        return realText<Text>(value);
    } else if constexpr (std::is_signed_v<Source>) {
        return signedText<Text>(value);
    } else {
        return unsignedText<Text>(value);
    }
}

// A text of another kind in Text's encoding.
template <class Text, class Unit>
Text recodedText(const Unit* text)
{
    if constexpr (std::is_same_v<Text, String>)
        return narrowText(text);
    else if constexpr (std::is_same_v<Text, StringUtf16>)
        return utf16Text(text);
    else
        return utf32Text(text);
}

} // namespace

// Every cell outside the Empty and Blob rows and columns. Target and Source
// are types of Variant/AtomType.h; the cell sets the target kind itself.
template <class Target, class Source>
struct Cast {
    static void apply(Atom& result, const Atom& target, const Atom& source)
    {
        using To = AtomType<Target>;
        using From = AtomType<Source>;
        if constexpr (std::is_same_v<Target, Source>) {
            result = source;
        } else if constexpr (isNumericAtomType<Target> && isNumericAtomType<Source>) {
            To::store(result, castNumber<Target>(From::read(source)));
        } else if constexpr (isTextAtomType<Target> && isTextAtomType<Source>) {
            To::store(result, recodedText<Target>(From::read(source)));
        } else if constexpr (isTextAtomType<Target>) {
            To::store(result, numberText<Target, Source>(From::read(source)));
        } else if constexpr (isCharacterAtomType<Target>) {
            // The first unit of the text; the narrower text kinds have no
            // conversion to the wider character kinds.
            constexpr bool defined = std::is_same_v<Target, char> ||
                                     (std::is_same_v<Target, char16_t> && !std::is_same_v<Source, String>) ||
                                     std::is_same_v<Source, StringUtf32>;
            if constexpr (defined)
                To::store(result, castNumber<Target>(firstUnit(From::read(source))));
            else
                invalidPair("Cast", result, target, source);
        } else if constexpr (std::is_same_v<Target, bool>) {
            parseTruth(result, From::read(source));
        } else {
            To::store(result, parsedNumber<Target>(From::read(source)));
        }
    }
};

namespace {

// Every pair of operand types converts through its Cast.
struct CastChoice {
    template <class Target, class Source>
    static constexpr Atom::Cell cell()
    {
        return &Cast<Target, Source>::apply;
    }
};

using CastRow = AtomCellTable::value_type;
using CastMatrix = AtomCellTable;

// [target index][source index]. Every cell is set here; the first conversion
// still gives any cell left without a routine the undefined cast. Both the
// matrix and the entry are set before any constructor of the program runs.
constinit CastMatrix matrix = makeAtomCellTable<CastChoice>();

} // namespace

void undefinedCast(Atom&, const Atom& target, const Atom& source)
{
    undefinedCastReport(target, source);
}

String undefinedCastReport(const Atom& target, const Atom& source)
{
    return operandReport("Undefined: " + typeName<Cast<void, void>>(), target, source);
}

namespace {

template <class Source>
String narrowTextOf(const Atom& source)
{
    String text = numberText<String, Source>(AtomType<Source>::read(source));
    // The atom the cell makes holds its text to the first zero unit.
    const std::size_t zero = text.find('\0');
    if (zero != String::npos)
        text.resize(zero);
    return text;
}

} // namespace

bool narrowNumberText(const Atom& source, String& text)
{
    switch (source.kind()) {
    case Atom::Bool: text = narrowTextOf<bool>(source); return true;
    case Atom::Int8: text = narrowTextOf<std::int8_t>(source); return true;
    case Atom::Int16: text = narrowTextOf<std::int16_t>(source); return true;
    case Atom::Int32: text = narrowTextOf<std::int32_t>(source); return true;
    case Atom::Int64: text = narrowTextOf<std::int64_t>(source); return true;
    case Atom::Uint8: text = narrowTextOf<std::uint8_t>(source); return true;
    case Atom::Uint16: text = narrowTextOf<std::uint16_t>(source); return true;
    case Atom::Uint32: text = narrowTextOf<std::uint32_t>(source); return true;
    case Atom::Uint64: text = narrowTextOf<std::uint64_t>(source); return true;
    case Atom::Char8: text = narrowTextOf<char>(source); return true;
    case Atom::Char16: text = narrowTextOf<char16_t>(source); return true;
    case Atom::Char32: text = narrowTextOf<::Char32>(source); return true;
    case Atom::Float: text = narrowTextOf<float>(source); return true;
    case Atom::Double: text = narrowTextOf<double>(source); return true;
    default: return false;
    }
}

void castDispatch(Atom& result, const Atom& target, const Atom& source)
{
    Atom converted;
    matrix[target.tableIndex()][source.tableIndex()](converted, target, source);
    result = converted;
}

void castDispatchInit(Atom& result, const Atom& target, const Atom& source)
{
    for (CastRow& row : matrix)
        for (Atom::Cell& cell : row)
            if (!cell)
                cell = &undefinedCast;
    atomCastEntry = &castDispatch;
    atomCastEntry(result, target, source);
}

constinit Atom::Cell atomCastEntry = &castDispatchInit;

} // namespace Lang
