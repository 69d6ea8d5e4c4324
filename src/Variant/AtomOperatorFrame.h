#pragma once

// What the operator tables share: the number each operand kind stands for,
// the common kind of two numbers, the wrap-around integer arithmetic, and the
// building of a table from an operator's choice of cell for each pair of
// operand types (the types of Variant/AtomType.h).

#include "Variant/AtomCellTable.h"
#include "Variant/AtomOperators.h"
#include "Variant/AtomReports.h"
#include "Variant/AtomType.h"

#include <type_traits>

namespace Lang {

// Bool, the integer kinds and the character kinds.
template <class T>
inline constexpr bool isIntegerLikeType = isNumericAtomType<T> && !std::is_floating_point_v<T>;

// The number an operand of numeric type T stands for.
template <class T>
NumberOf<T> numberOf(const Atom& operand) noexcept
{
    return static_cast<NumberOf<T>>(AtomType<T>::read(operand));
}

// The widened type of an integer-like operand and the common type of two
// numeric ones: the promotions and usual arithmetic conversions of the
// language, whose int is 32 bits wide here.
template <class T>
using Widened = decltype(+std::declval<NumberOf<T>>());
template <class L, class R>
using Common = decltype(std::declval<NumberOf<L>>() + std::declval<NumberOf<R>>());

static_assert(sizeof(int) == 4 && sizeof(long) == 8);
static_assert(std::is_same_v<Common<bool, char16_t>, std::int32_t>);
static_assert(std::is_same_v<Common<std::int32_t, std::uint32_t>, std::uint32_t>);
static_assert(std::is_same_v<Common<std::uint32_t, std::int64_t>, std::int64_t>);
static_assert(std::is_same_v<Common<std::int64_t, std::uint64_t>, std::uint64_t>);
static_assert(std::is_same_v<Common<std::uint64_t, float>, float>);
static_assert(std::is_same_v<Widened<::Char32>, std::int32_t>);

// The operand's number in the common type C: integers wrap into an unsigned
// C, an integer meeting a floating C is rounded to it.
template <class C, class T>
C commonNumber(const Atom& operand) noexcept
{
    return static_cast<C>(numberOf<T>(operand));
}

// Integer arithmetic modulo 2^width of T, also for a signed T.
template <class T>
T wrappingAdd(T a, T b) noexcept
{
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(a) + static_cast<U>(b));
}
template <class T>
T wrappingSubtract(T a, T b) noexcept
{
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(a) - static_cast<U>(b));
}
template <class T>
T wrappingMultiply(T a, T b) noexcept
{
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(a) * static_cast<U>(b));
}

// Stores a number of one of the result types (Int32, Uint32, Int64, Uint64,
// Float, Double, Bool) in the result.
template <class T>
void storeNumber(Atom& result, T value)
{
    AtomType<T>::store(result, value);
}

// The numeric cell of an operator Op that applies Op::apply to both operands
// in their common kind and gives its result in that kind.
template <class Op>
struct InCommonKind {
    template <class L, class R>
    static void numbers(Atom& result, const Atom& left, const Atom& right)
    {
        using C = Common<L, R>;
        storeNumber(result, Op::apply(commonNumber<C, L>(left), commonNumber<C, R>(right)));
    }
};

// The invalid-pair cell of operator Op, reporting under Op::name.
template <class Op>
void refusedPair(Atom& result, const Atom& left, const Atom& right)
{
    invalidPair(Op::name, result, left, right);
}

// The cell choice of an operator Op that takes integer-like operands only
// (Op::numbers<L, R>) and refuses every other pair.
template <class Op>
struct IntegerOperands {
    static constexpr bool refuses = true;

    template <class L, class R>
    static constexpr Atom::Cell cell()
    {
        if constexpr (isIntegerLikeType<L> && isIntegerLikeType<R>)
            return &Op::template numbers<L, R>;
        else
            return &refusedPair<Op>;
    }
};

// Builds an operator Op. Op gives:
//   static constexpr char name[];     its name
//   static constexpr bool refuses;    whether it has an invalid-pair cell
//   template <class L, class R> static constexpr Atom::Cell cell();
//                                     the cell for operand types L and R,
//                                     refusedPair<Op> for a refused pair.
// Empty and Blob rows and columns get Lang::invalidOperands.
template <class Op>
constexpr AtomOperator makeAtomOperator()
{
    Atom::Cell refusal = nullptr;
    if constexpr (Op::refuses)
        refusal = &refusedPair<Op>;
    return {Op::name, refusal, makeAtomCellTable<Op>()};
}

} // namespace Lang
