/*
 * Brings operands to a common type by wrapping the narrower one in a cast, counted per thread.
 */
#include "Db/Vm/Tree/Promotion.h"

#include "Db/Vm/Tree/CastExpression.h"
#include "Rc/Heap.h"

namespace Db::Vm {

namespace {

thread_local std::int64_t casts = 0; // castsMade()

} // namespace

ExpressionPointer castTo(const ExpressionPointer& operand, std::uint8_t type)
{
    if (operand->getType() == type)
        return operand;
    ++casts;
    return Rc::Heap<CastExpression>::create(operand, type);
}

std::int64_t castsMade() { return casts; }

std::uint8_t promote(ExpressionPointer& first, ExpressionPointer& second)
{
    // Wider types compare greater. For i and f, first becomes a cast to f, and the second test
    // then finds equal types.
    if (first->getType() < second->getType())
        first = castTo(first, second->getType());
    if (second->getType() < first->getType())
        second = castTo(second, first->getType());
    return first->getType();
}

} // namespace Db::Vm
