#pragma once

// The 19 x 19 tables of cells that the conversion matrix and the operator
// tables share in shape: built at compile time from a choice of cell for
// each pair of operand types, with Empty and Blob rows and columns that
// yield Empty.

#include "Variant/AtomReports.h"
#include "Variant/AtomType.h"

#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace Lang {

// Cells indexed [first operand's table index][second operand's table index]
// (Atom::tableIndex: kind + 1, 0 for Empty and for any tag outside 0 to 17).
using AtomCellTable = std::array<std::array<Atom::Cell, Atom::TableSize>, Atom::TableSize>;

// Operand types: every kind but Empty and Blob.
template <class T>
inline constexpr bool isOperandType = !std::is_void_v<T> && !std::is_same_v<T, Bit::Buffer>;

// The table whose cell for two operand types First and Second (the types of
// Variant/AtomType.h) is Choice::template cell<First, Second>(), and whose
// Empty and Blob rows and columns hold Lang::invalidOperands.
template <class Choice>
class AtomCellTableBuilder {
    template <std::size_t First, std::size_t Second>
    static constexpr Atom::Cell cell()
    {
        using FirstType = TypeAt<First>;
        using SecondType = TypeAt<Second>;
        if constexpr (isOperandType<FirstType> && isOperandType<SecondType>)
            return Choice::template cell<FirstType, SecondType>();
        else
            return &invalidOperands;
    }

    template <std::size_t First, std::size_t... Second>
    static constexpr std::array<Atom::Cell, Atom::TableSize> row(std::index_sequence<Second...>)
    {
        return {cell<First, Second>()...};
    }

    template <std::size_t... First>
    static constexpr AtomCellTable table(std::index_sequence<First...>)
    {
        return {row<First>(std::make_index_sequence<Atom::TableSize>{})...};
    }

public:
    static constexpr AtomCellTable make() { return table(std::make_index_sequence<Atom::TableSize>{}); }
};

template <class Choice>
constexpr AtomCellTable makeAtomCellTable()
{
    return AtomCellTableBuilder<Choice>::make();
}

} // namespace Lang
