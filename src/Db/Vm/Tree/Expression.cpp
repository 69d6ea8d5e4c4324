/*
 * Holds what expression nodes have in common: making the key of a read, counting it, and planning
 * the moves that fill registers. Counting comes first, since the planning goes by the counts in
 * the node's map. The key used for counting is kept in the node, so a rewrite finds the same entry
 * even when operands have been replaced in between.
 */
#include "Db/Vm/Tree/Expression.h"

#include "Db/Vm/Tree/MoveExpression.h"
#include "Db/Vm/Tree/MoveRepair.h"
#include "Db/Vm/Tree/RegisterMap.h"
#include "Rc/Heap.h"

#include <sstream>
#include <utility>

namespace Db::Vm {

bool Expression::exportDependencies(RegisterMap& registers)
{
    bool added = false;
    for (const auto& [read, info] : m_dependencies) {
        if (!m_dependencies.isShared(read) || registers.isActive(read) || !info.node)
            continue;
        // A read that has a register from an earlier plan keeps it.
        if (!registers.contains(read))
            registers.allocate(read);
        m_moves.emplace(read, info.node);
        added = true;
    }
    return added;
}

bool Expression::closesItsText() const { return false; }

void Expression::forEachOperand(const std::function<void(ExpressionPointer&)>&) {}

void Expression::appendShape(std::string& shape, char tag, const Word& word, std::uint64_t value)
{
    // Each node adds its tag and 16 raw bytes, so the fixed length keeps neighbouring nodes apart
    // without separators.
    const std::uint64_t parts[2] = {word.bits(), value};
    shape += tag;
    shape.append(reinterpret_cast<const char*>(parts), sizeof parts);
}

void Expression::appendOperandShape(std::string& shape, const ExpressionPointer& operand)
{
    if (operand)
        operand->writeShape(shape);
    else
        shape += '-';
}

ReadKey Expression::readKey() const
{
    std::ostringstream stream;
    print(stream);
    // The key takes a copy; the bytes are written where earlier keys were.
    thread_local std::string shape;
    shape.clear();
    writeShape(shape);
    return ReadKey::pooled(stream.view(), shape);
}

void Expression::countAsRead(DependencyMap& parent)
{
    m_countedRead = readKey();
    parent.countUse(m_countedRead, this);
}

ReadKey Expression::countedRead() const
{
    if (m_countedRead.text().empty() && m_countedRead.shape().empty())
        return readKey();
    return m_countedRead;
}

ExpressionPointer Expression::repairMoves(MoveRepair& repair)
{
    // Nodes with operands repair them between opening the scope and finishing it.
    MoveRepair::Scope scope(repair, *this);
    return scope.finish();
}

ExpressionPointer Expression::planMoves(RegisterMap& registers)
{
    // The moves have to run before this node, so a move node holding it takes its place in the
    // tree.
    if (exportDependencies(registers))
        return Rc::Heap<MoveExpression>::create(ExpressionPointer(this));
    return ExpressionPointer(this);
}

} // namespace Db::Vm
