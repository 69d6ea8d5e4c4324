/*
 * Builds the Add, Subtract and Multiply operator tables, choosing a routine for a pair of operand
 * types at compile time. Each operation supplies its name, an apply for two values already in one
 * type, and a cell function that picks the routine. With a text operand the operations part ways:
 * Add joins, the other two refuse.
 */
#include "Variant/AtomOperatorFrame.h"
#include "Variant/AtomTextJoin.h"

#include <type_traits>

namespace Lang {

namespace {

// Sum, difference or product of two numbers in their common kind; integer
// results wrap in the result's width, also in the signed kinds.

struct AddOp : InCommonKind<AddOp> {
    static constexpr char name[] = "Add";
    static constexpr bool refuses = false;

    template <class T>
    static T apply(T a, T b) noexcept
    {
        // Signed overflow is undefined for a plain a + b, so integers take the wrapping helper: as
        // std::int32_t, 2147483647 + 1 gives -2147483648.
        if constexpr (std::is_integral_v<T>)
            return wrappingAdd(a, b);
        else
            return a + b;
    }

    template <class L, class R>
    static constexpr Atom::Cell cell()
    {
        if constexpr (isNumericAtomType<L> && isNumericAtomType<R>)
            return &numbers<L, R>;
        else
            return &joinTexts;
    }
};

// Subtract and Multiply refuse every pair with a text.
template <class Op>
struct NumbersOnly : InCommonKind<Op> {
    static constexpr bool refuses = true;

    template <class L, class R>
    static constexpr Atom::Cell cell()
    {
        // The base depends on Op, so numbers needs both the qualification and the template keyword
        // to parse.
        if constexpr (isNumericAtomType<L> && isNumericAtomType<R>)
            return &InCommonKind<Op>::template numbers<L, R>;
        else
            return &refusedPair<Op>;
    }
};

struct SubtractOp : NumbersOnly<SubtractOp> {
    static constexpr char name[] = "Subtract";

    template <class T>
    static T apply(T a, T b) noexcept
    {
        if constexpr (std::is_integral_v<T>)
            return wrappingSubtract(a, b);
        else
            return a - b;
    }
};

struct MultiplyOp : NumbersOnly<MultiplyOp> {
    static constexpr char name[] = "Multiply";

    template <class T>
    static T apply(T a, T b) noexcept
    {
        // Unsigned operands need the helper too: std::uint16_t promotes to int, where 65535 *
        // 65535 would overflow.
        if constexpr (std::is_integral_v<T>)
            return wrappingMultiply(a, b);
        else
            return a * b;
    }
};

} // namespace

// constinit rejects an initializer that needs run time, so static constructors elsewhere can
// already use these tables.
constinit const AtomOperator AtomOperators::Add = makeAtomOperator<AddOp>();
constinit const AtomOperator AtomOperators::Subtract = makeAtomOperator<SubtractOp>();
constinit const AtomOperator AtomOperators::Multiply = makeAtomOperator<MultiplyOp>();

} // namespace Lang
