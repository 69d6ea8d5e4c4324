/*
 * Gives each unary operation its own node type on top of BasicUnaryExpression, which receives N
 * together with the operand node or immediate value. The constructors differ only in the value
 * kinds they admit.
 */
#pragma once

#include "Db/Vm/Code/Opcode.h"
#include "Db/Vm/Tree/BasicUnaryExpression.h"
#include "Rc/Heap.h"

#include <cstdint>
#include <string>

namespace Db::Vm {

// Unary operation N: 2 "-", 3 "++", 4 "--", 10 "~", 16 "!". Every one takes
// an operand node; immediates exist for "-" (all six kinds), "~" (the integer
// kinds) and "!" (the unsigned kinds).
template <std::uint8_t N>
class UnaryExpression : public BasicUnaryExpression {
    static_assert(N == 2 || N == 3 || N == 4 || N == 10 || N == 16);

    // A constructor whose flag is false drops out of overload resolution. For N = 3 only the node
    // constructor is left; for N = 16 an int argument does not compile, being ambiguous between
    // the two unsigned widths.
    static constexpr bool takesSigned = N == 2 || N == 10;
    static constexpr bool takesUnsigned = N == 2 || N == 10 || N == 16;
    static constexpr bool takesReal = N == 2;

public:
    explicit UnaryExpression(const ExpressionPointer& operand) : BasicUnaryExpression(N, operand) {}

    explicit UnaryExpression(std::int32_t value)
        requires takesSigned
        : BasicUnaryExpression(N, value)
    {
    }
    explicit UnaryExpression(std::int64_t value)
        requires takesSigned
        : BasicUnaryExpression(N, value)
    {
    }
    explicit UnaryExpression(std::uint32_t value)
        requires takesUnsigned
        : BasicUnaryExpression(N, value)
    {
    }
    explicit UnaryExpression(std::uint64_t value)
        requires takesUnsigned
        : BasicUnaryExpression(N, value)
    {
    }
    explicit UnaryExpression(float value)
        requires takesReal
        : BasicUnaryExpression(N, value)
    {
    }
    explicit UnaryExpression(double value)
        requires takesReal
        : BasicUnaryExpression(N, value)
    {
    }

    // The class name here includes N, so the copy has the same operation type.
    ExpressionPointer copy() const override { return Rc::Heap<UnaryExpression>::create(*this); }
};

// The uint8_t is promoted to int by std::to_string, so N appears as a number: 16 gives "class
// Db::Vm::UnaryExpression<16>".
template <std::uint8_t N>
std::string typeNameOf(Lang::TypeTag<UnaryExpression<N>>)
{
    return "class Db::Vm::UnaryExpression<" + std::to_string(N) + ">";
}

} // namespace Db::Vm
