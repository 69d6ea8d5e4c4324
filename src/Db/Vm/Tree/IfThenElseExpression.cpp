/*
 * Evaluates one of two branches, chosen by whether a condition is zero. Planning needs a fixed
 * order: collectDependencies stores the reads of each part, rewrite opens its scopes with those
 * maps, and repairMoves then walks the rewritten tree. The emitted code has the else branch first,
 * directly after the condition, and rewrite and repairMoves visit the operands in that same order.
 */
#include "Db/Vm/Tree/IfThenElseExpression.h"

#include "Db/Vm/Code/Opcode.h"
#include "Db/Vm/Tree/Compiler.h"
#include "Db/Vm/Tree/MoveRepair.h"
#include "Db/Vm/Tree/Promotion.h"
#include "Db/Vm/Tree/RegisterMap.h"
#include "Db/Vm/Tree/SharedReads.h"

#include "Db/Vm/Code/Word.h"
#include "Rc/Heap.h"

#include <ostream>
#include <utility>

namespace Db::Vm {

// promote may replace either branch by a cast, so m_type has to stay declared after m_then and
// m_else.
IfThenElseExpression::IfThenElseExpression(const ExpressionPointer& condition, const ExpressionPointer& thenBranch,
                                           const ExpressionPointer& elseBranch)
    : m_condition(condition), m_then(thenBranch), m_else(elseBranch), m_type(promote(m_then, m_else))
{
}

std::uint8_t IfThenElseExpression::getType() const { return m_type; }

std::int32_t IfThenElseExpression::precedence() const { return 12; }

std::ostream& IfThenElseExpression::print(std::ostream& stream) const
{
    // A switch binds as 12 under operators, whose texts key the registers
    // of formulas compiled before, but its "}" ends it as a condition.
    if (m_condition->precedence() >= precedence() && !m_condition->closesItsText())
        m_condition->print(stream << "(") << ")";
    else
        m_condition->print(stream);
    stream << " ? ";
    m_then->print(stream) << " : ";
    return m_else->print(stream);
}

void IfThenElseExpression::collectDependencies(DependencyMap& parent)
{
    m_dependencies.clear();
    m_elseDependencies.clear();
    m_thenDependencies.clear();
    if (!m_condition)
        return;
    if (m_else) {
        m_else->collectDependencies(m_elseDependencies);
        m_dependencies.mergeBranch(m_elseDependencies, 1);
    }
    if (m_then) {
        m_then->collectDependencies(m_thenDependencies);
        m_dependencies.mergeBranch(m_thenDependencies, 2);
    }
    m_condition->collectDependencies(m_dependencies);
    m_allDependencies = m_dependencies;
    m_dependencies.mergeInto(parent);
}

ExpressionPointer IfThenElseExpression::rewrite(RegisterMap& registers, SharedReads& shared)
{
    ExpressionPointer result = planMoves(registers);
    // Without a condition the branches see no enclosing read.
    SharedReads none;
    SharedReads& enclosing = m_condition ? shared : none;
    const DependencyMap noReads;
    const SharedReads::Scope scope(enclosing, m_condition ? m_allDependencies : noReads);
    if (m_condition)
        m_condition = m_condition->rewrite(registers, enclosing);
    // A branch may fill no register that the other branch or the code after
    // the choice relies on.
    if (m_else) {
        const SharedReads::Scope branch(enclosing, m_elseDependencies);
        m_else = m_else->rewrite(registers, enclosing);
        // This also clears what the condition filled, so the then branch starts with no register
        // counted as active.
        registers.deactivateAll();
    }
    if (m_then) {
        const SharedReads::Scope branch(enclosing, m_thenDependencies);
        m_then = m_then->rewrite(registers, enclosing);
        // Marks every register active, even one that a single branch filled; repairMoves later
        // adds a move where a load would find it unfilled.
        registers.activateAll();
    }
    return result;
}

void IfThenElseExpression::compile(std::vector<Word>& words, RegisterMap& registers)
{
    m_condition->compile(words, registers);
    std::vector<Word> thenCode;
    m_then->compile(thenCode, registers);
    std::vector<Word> elseCode;
    m_else->compile(elseCode, registers);
    // Pushed before elseCode is measured, so that the jump after the condition also passes this
    // one. With 3 words of else and 2 of then, this jump gets 2 and the conditional one 4.
    elseCode.push_back(Compiler::jumpWord(immediateBit, thenCode.size()));
    words.push_back(Compiler::jumpWord(0, elseCode.size()));
    words.insert(words.end(), elseCode.begin(), elseCode.end());
    words.insert(words.end(), thenCode.begin(), thenCode.end());
}

ExpressionPointer IfThenElseExpression::repairMoves(MoveRepair& repair)
{
    MoveRepair::Scope scope(repair, *this);
    if (m_condition)
        m_condition = m_condition->repairMoves(repair);
    const MoveRepair::Filled afterCondition = repair.filled();
    MoveRepair::Filled both;
    // Starts full and is cut down by each branch. If else fills 2 and 3 and then fills only 3,
    // just 3 is added to what the condition filled.
    both.set();
    for (ExpressionPointer* branch : {&m_else, &m_then}) {
        if (!*branch)
            continue;
        // Each branch starts from the condition's registers, and the moves its loads need go
        // inside the branch, not before the condition.
        const MoveRepair::Part part(repair, afterCondition);
        *branch = (*branch)->repairMoves(repair);
        both &= repair.filled();
    }
    repair.setFilled(afterCondition | both);
    return scope.finish();
}

void IfThenElseExpression::writeShape(std::string& shape) const
{
    appendShape(shape, '?', Word::instruction(static_cast<std::uint8_t>(Opcode::jump), m_type));
    appendOperandShape(shape, m_condition);
    appendOperandShape(shape, m_then);
    appendOperandShape(shape, m_else);
}

ExpressionPointer IfThenElseExpression::copy() const { return Rc::Heap<IfThenElseExpression>::create(*this); }

void IfThenElseExpression::forEachOperand(const std::function<void(ExpressionPointer&)>& visit)
{
    // This is the order the code runs in; visit gets the member itself and so can replace it.
    for (ExpressionPointer* operand : {&m_condition, &m_else, &m_then}) {
        if (*operand)
            visit(*operand);
    }
}

} // namespace Db::Vm
