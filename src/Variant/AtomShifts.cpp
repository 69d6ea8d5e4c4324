#include "Variant/AtomOperatorFrame.h"

#include <cassert>
#include <cstdint>
#include <type_traits>

namespace Lang {

namespace {

// The left operand, widened, is shifted by the low byte of the right one;
// its widened kind is the result kind.
template <class Op>
struct Shift : IntegerOperands<Op> {
    template <class L, class R>
    static void numbers(Atom& result, const Atom& left, const Atom& right)
    {
        using W = Widened<L>;
        const W value = numberOf<L>(left);
        const auto count = static_cast<std::uint8_t>(numberOf<R>(right));
        if constexpr (sizeof(W) == 4) {
            // A 32-bit value shifts by the count modulo 32.
            storeNumber(result, Op::shift(value, static_cast<unsigned>(count & 31u)));
        } else if (count < 64) {
            storeNumber(result, Op::shift(value, count));
        } else {
            storeNumber(result, Op::beyondWidth(value));
        }
    }
};

struct ShiftRightOp : Shift<ShiftRightOp> {
    static constexpr char name[] = "ShiftRight";

    // REQUIRES: count below the width of T. Signed values shift in their sign.
    template <class T>
    static T shift(T value, unsigned count) noexcept
    {
        assert(count < sizeof(T) * 8);
        return static_cast<T>(value >> count);
    }
    template <class T>
    static T beyondWidth(T value) noexcept
    {
        return value < 0 ? T(-1) : T(0);
    }
};

struct ShiftLeftOp : Shift<ShiftLeftOp> {
    static constexpr char name[] = "ShiftLeft";

    // REQUIRES: count below the width of T. Bits moved past the top are lost.
    template <class T>
    static T shift(T value, unsigned count) noexcept
    {
        assert(count < sizeof(T) * 8);
        using U = std::make_unsigned_t<T>;
        return static_cast<T>(static_cast<U>(static_cast<U>(value) << count));
    }
    template <class T>
    static T beyondWidth(T) noexcept
    {
        return T(0);
    }
};

} // namespace

constinit const AtomOperator AtomOperators::ShiftRight = makeAtomOperator<ShiftRightOp>();
constinit const AtomOperator AtomOperators::ShiftLeft = makeAtomOperator<ShiftLeftOp>();

} // namespace Lang
