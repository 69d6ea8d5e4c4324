/*
 * Gives expression nodes their shared behaviour: text by printing into a string, and the planning
 * of moves that put shared subexpressions into registers.
 */
#include "Db/Vm/Expression.h"

#include "Db/Vm/MoveExpression.h"
#include "Db/Vm/MoveRepair.h"
#include "Db/Vm/RegisterMap.h"
#include "Rc/Heap.h"

#include <sstream>

namespace Db::Vm {

bool Expression::exportDependencies(RegisterMap& registers, DependencyMap)
{
    bool added = false;
    for (const auto& [text, info] : m_dependencies) {
        // Only a text that is shared, not yet active and backed by a node is moved.
        if (!m_dependencies.isShared(text) || registers.isActive(text) || !info.node)
            continue;
        if (!registers.contains(text))
            registers.allocate(text);
        // A register that already exists for the text is reused; the move is recorded either way.
        m_moves.emplace(text, info.node);
        added = true;
    }
    return added;
}

bool Expression::closesItsText() const { return false; }

std::string Expression::text() const
{
    std::ostringstream stream;
    print(stream);
    return stream.str();
}

ExpressionPointer Expression::repairMoves(MoveRepair& repair)
{
    MoveRepair::Scope scope(repair, *this);
    return scope.finish();
}

ExpressionPointer Expression::planMoves(RegisterMap& registers)
{
    // The node is wrapped only when a move was added; otherwise it returns itself.
    if (exportDependencies(registers, m_dependencies))
        return Rc::Heap<MoveExpression>::create(ExpressionPointer(this));
    return ExpressionPointer(this);
}

} // namespace Db::Vm
