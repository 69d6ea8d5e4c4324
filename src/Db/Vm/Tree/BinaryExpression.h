/*
 * Fixes the opcode of an arithmetic or bitwise node at compile time and leaves storage, printing
 * and compiling to BasicBinaryExpression.
 */
#pragma once

#include "Db/Vm/Tree/BasicBinaryExpression.h"
#include "Rc/Heap.h"

#include <cstdint>
#include <string>

namespace Db::Vm {

// Arithmetic and bitwise operation N: 5 "+", 6 "-", 7 "*", 8 "/", 9 "%",
// 11 ">>", 12 "<<", 13 "&", 14 "|", 15 "^". "%" and the bitwise operations
// take only integer immediates.
template <std::uint8_t N>
class BinaryExpression : public BasicBinaryExpression {
    // The gap at 10 is "~", which takes one operand.
    static_assert((N >= 5 && N <= 9) || (N >= 11 && N <= 15));

    // For N = 9 and above the float and double constructors drop out. A float argument then
    // converts equally well to all four integer types, so the call is ambiguous and does not
    // compile.
    static constexpr bool takesReal = N <= 8;

public:
    BinaryExpression(const ExpressionPointer& left, const ExpressionPointer& right)
        : BasicBinaryExpression(N, left, right)
    {
    }
    BinaryExpression(const ExpressionPointer& left, std::int32_t value) : BasicBinaryExpression(N, left, value) {}
    BinaryExpression(const ExpressionPointer& left, std::uint32_t value) : BasicBinaryExpression(N, left, value) {}
    BinaryExpression(const ExpressionPointer& left, std::int64_t value) : BasicBinaryExpression(N, left, value) {}
    BinaryExpression(const ExpressionPointer& left, std::uint64_t value) : BasicBinaryExpression(N, left, value) {}
    BinaryExpression(const ExpressionPointer& left, float value)
        requires takesReal
        : BasicBinaryExpression(N, left, value)
    {
    }
    BinaryExpression(const ExpressionPointer& left, double value)
        requires takesReal
        : BasicBinaryExpression(N, left, value)
    {
    }

    // The copy shares its operand nodes with the original.
    ExpressionPointer copy() const override { return Rc::Heap<BinaryExpression>::create(*this); }
};

// to_string takes N as an int, so 5 gives "5" and not a character.
template <std::uint8_t N>
std::string typeNameOf(Lang::TypeTag<BinaryExpression<N>>)
{
    return "class Db::Vm::BinaryExpression<" + std::to_string(N) + ">";
}

} // namespace Db::Vm
