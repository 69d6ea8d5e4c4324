/*
 * Holds the branches of a switch at one common type and prints them. The default and every case
 * pass through unify, which casts whichever side has the lower type number up to the higher one,
 * so branches may arrive in any order. The selector is stored apart and has no effect on the
 * result type.
 */
#include "Db/Vm/SwitchExpression.h"

#include "Db/Vm/Promotion.h"
#include "Db/Vm/Word.h"
#include "Lang/Exception.h"
#include "Lang/NullPointerException.h"
#include "Lang/Throw.h"

#include <ostream>
#include <string>

namespace Db::Vm {

SwitchExpression::SwitchExpression(const ExpressionPointer& selector, const ExpressionPointer& defaultBranch)
{
    setSelector(selector);
    setDefault(defaultBranch);
}

void SwitchExpression::setSelector(const ExpressionPointer& selector)
{
    // Case labels are unsigned 64-bit integers, so a float selector is cast to typeU. A null
    // selector is kept, which lets a node exist before its selector is known.
    if (selector.get() != nullptr && selector->getType() == typeF)
        m_selector = castTo(selector, typeU);
    else
        m_selector = selector;
}

void SwitchExpression::setDefault(const ExpressionPointer& defaultBranch)
{
    // unify dereferences its argument, so null bypasses it and means there is no default.
    m_default = defaultBranch.get() != nullptr ? unify(defaultBranch) : defaultBranch;
}

void SwitchExpression::addCase(std::uint64_t value, const ExpressionPointer& branch)
{
    if (branch.get() == nullptr)
        LANG_THROW(Lang::memberName<SwitchExpression>("addCase"),
                   Lang::NullPointerException(std::string("Switch case expression is NULL")));
    const ExpressionPointer unified = unify(branch);
    // For a repeated label emplace keeps the first branch and reports false, which becomes the
    // exception.
    if (!m_cases.emplace(value, unified).second)
        LANG_THROW(Lang::memberName<SwitchExpression>("addCase"),
                   Lang::Exception("Failed to add case to switch statment"));
}

// m_type never falls here. If it is 1 and a branch of type 2 arrives, it becomes 2 and the stored
// cases and default are recast; a later branch of type 1 is then cast to 2 on its way in.
ExpressionPointer SwitchExpression::unify(const ExpressionPointer& branch)
{
    const std::uint8_t type = branch->getType();
    if (type < m_type)
        return castTo(branch, m_type);
    if (type > m_type) {
        m_type = type;
        for (auto& entry : m_cases)
            entry.second = castTo(entry.second, m_type);
        if (m_default.get() != nullptr)
            m_default = castTo(m_default, m_type);
    }
    return branch;
}

std::uint8_t SwitchExpression::getType() const { return m_type; }

std::int32_t SwitchExpression::precedence() const { return 12; }

std::ostream& SwitchExpression::print(std::ostream& stream) const
{
    m_selector->print(stream << "switch( ") << ") {";
    for (const auto& [value, branch] : m_cases)
        branch->print(stream << " case " << std::to_string(value) << ": ") << ";";
    if (m_default.get() != nullptr)
        m_default->print(stream << " default: ") << ";";
    return stream << " }";
}

} // namespace Db::Vm
