#include "Variant/AtomOperatorFrame.h"

#include <limits>
#include <type_traits>

namespace Lang {

namespace {

// An integer quotient or remainder has no value for a zero divisor: the
// result stays Empty, as for any pair a table cannot compute. The minimum of
// a signed kind divided by -1 wraps to itself, with remainder 0.
template <class T>
bool isMinimumByMinusOne(T dividend, T divisor) noexcept
{
    if constexpr (std::is_signed_v<T>)
        return dividend == std::numeric_limits<T>::min() && divisor == T(-1);
    else
        return false;
}

struct DivideOp {
    static constexpr char name[] = "Divide";
    static constexpr bool refuses = true;

    template <class L, class R>
    static void numbers(Atom& result, const Atom& left, const Atom& right)
    {
        using C = Common<L, R>;
        const C dividend = commonNumber<C, L>(left);
        const C divisor = commonNumber<C, R>(right);
        if constexpr (std::is_floating_point_v<C>) {
            storeNumber(result, dividend / divisor);
        } else if (divisor != 0) {
            storeNumber(result, isMinimumByMinusOne(dividend, divisor) ? dividend : C(dividend / divisor));
        }
    }

    template <class L, class R>
    static constexpr Atom::Cell cell()
    {
        if constexpr (isNumericAtomType<L> && isNumericAtomType<R>)
            return &numbers<L, R>;
        else
            return &refusedPair<DivideOp>;
    }
};

struct ModulusOp : IntegerOperands<ModulusOp> {
    static constexpr char name[] = "Modulus";

    template <class L, class R>
    static void numbers(Atom& result, const Atom& left, const Atom& right)
    {
        using C = Common<L, R>;
        const C dividend = commonNumber<C, L>(left);
        const C divisor = commonNumber<C, R>(right);
        if (divisor != 0)
            storeNumber(result, isMinimumByMinusOne(dividend, divisor) ? C(0) : C(dividend % divisor));
    }
};

} // namespace

constinit const AtomOperator AtomOperators::Divide = makeAtomOperator<DivideOp>();
constinit const AtomOperator AtomOperators::Modulus = makeAtomOperator<ModulusOp>();

} // namespace Lang
