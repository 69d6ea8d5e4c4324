/*
 * A conditional node whose value type is promoted from its two branches; the condition has no part
 * in it.
 */
#include "Db/Vm/IfThenElseExpression.h"

#include "Db/Vm/Promotion.h"

#include <ostream>

namespace Db::Vm {

// The type is computed from the members, so m_then and m_else must be declared before m_type.
IfThenElseExpression::IfThenElseExpression(const ExpressionPointer& condition, const ExpressionPointer& thenBranch,
                                           const ExpressionPointer& elseBranch)
    : m_condition(condition), m_then(thenBranch), m_else(elseBranch), m_type(promote(m_then, m_else))
{
}

std::uint8_t IfThenElseExpression::getType() const { return m_type; }

// A high number, since the conditional binds loosely.
std::int32_t IfThenElseExpression::precedence() const { return 12; }

std::ostream& IfThenElseExpression::print(std::ostream& stream) const
{
    m_condition->print(stream) << " ? ";
    m_then->print(stream) << " : ";
    return m_else->print(stream);
}

} // namespace Db::Vm
