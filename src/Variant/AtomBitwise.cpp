/*
 * Builds the BinaryAnd, BinaryOr and BinaryXor operator tables from types that differ only in name
 * and apply, with the operand handling inherited through Bitwise.
 */
#include "Variant/AtomOperatorFrame.h"

namespace Lang {

namespace {

// Both operands in their common kind, each extended by its own signedness,
// combined bit by bit.
template <class Op>
struct Bitwise : IntegerOperands<Op>, InCommonKind<Op> {};

struct BinaryAndOp : Bitwise<BinaryAndOp> {
    static constexpr char name[] = "BinaryAnd";
    template <class T>
    static T apply(T a, T b) noexcept
    {
        // For a T narrower than int the result is an int; returning it as T loses nothing, as its
        // upper bits only extend the value.
        return a & b;
    }
};

struct BinaryOrOp : Bitwise<BinaryOrOp> {
    static constexpr char name[] = "BinaryOr";
    template <class T>
    static T apply(T a, T b) noexcept
    {
        return a | b;
    }
};

struct BinaryXorOp : Bitwise<BinaryXorOp> {
    static constexpr char name[] = "BinaryXor";
    template <class T>
    static T apply(T a, T b) noexcept
    {
        // An Int8 of -1 extends to all ones, so with an Int32 of 1 the result is -2.
        return a ^ b;
    }
};

} // namespace

constinit const AtomOperator AtomOperators::BinaryAnd = makeAtomOperator<BinaryAndOp>();
constinit const AtomOperator AtomOperators::BinaryOr = makeAtomOperator<BinaryOrOp>();
constinit const AtomOperator AtomOperators::BinaryXor = makeAtomOperator<BinaryXorOp>();

} // namespace Lang
