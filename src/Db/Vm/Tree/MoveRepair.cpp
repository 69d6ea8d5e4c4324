/*
 * Follows the filled registers through the tree with a stack of frames, one for each open node. A
 * node opens a Scope, reports its loads and moves in the order its code runs, and calls finish
 * while the Scope still lives. An unfilled load goes from load to addMove, which hangs the read on
 * the first frame of the innermost Part.
 */
#include "Db/Vm/Tree/MoveRepair.h"

#include "Db/Vm/Code/CompiledCode.h"
#include "Db/Vm/Tree/MoveExpression.h"
#include "Db/Vm/Tree/RegisterMap.h"
#include "Rc/Heap.h"

namespace Db::Vm {

MoveRepair::MoveRepair(RegisterMap& registers) : m_registers(registers)
{
    // Points at the map's own keys, so the map must keep them while the walk lasts; a number
    // without a read stays null.
    for (const auto& [read, info] : registers) {
        const auto number = static_cast<std::size_t>(info.number);
        if (m_reads.size() <= number)
            m_reads.resize(number + 1);
        m_reads[number] = &read;
    }
}

MoveRepair::Scope::Scope(MoveRepair& repair, Expression& node, bool wrapped)
    : m_repair(repair), m_node(node), m_frame(repair.m_frames.size())
{
    repair.m_frames.push_back({&node, repair.m_filled, wrapped});
}

MoveRepair::Scope::~Scope() { m_repair.m_frames.pop_back(); }

ExpressionPointer MoveRepair::Scope::finish()
{
    const Frame& frame = m_repair.m_frames[m_frame];
    if (frame.added && !frame.wrapped)
        return Rc::Heap<MoveExpression>::create(ExpressionPointer(&m_node));
    return ExpressionPointer(&m_node);
}

MoveRepair::Part::Part(MoveRepair& repair, const Filled& start) : m_repair(repair), m_enclosing(repair.m_partStart)
{
    repair.m_partStart = repair.m_frames.size();
    repair.m_filled = start;
}

// m_filled still holds what this part filled; the caller sets it for the code after the part.
MoveRepair::Part::~Part() { m_repair.m_partStart = m_enclosing; }

void MoveRepair::load(std::int32_t number)
{
    if (number < 0 || static_cast<std::size_t>(number) >= m_filled.size() || m_filled[static_cast<std::size_t>(number)])
        return;
    if (m_partStart < m_frames.size())
        addMove(m_partStart, number);
}

void MoveRepair::move(const std::vector<Word>& code, std::int32_t number)
{
    for (const int loaded : unsetLoads(code, m_filled))
        load(loaded);
    if (number >= 0 && static_cast<std::size_t>(number) < m_filled.size())
        m_filled.set(static_cast<std::size_t>(number));
}

void MoveRepair::addMove(std::size_t frame, std::int32_t number)
{
    const auto at = static_cast<std::size_t>(number);
    if (at >= m_reads.size() || m_reads[at] == nullptr)
        return;
    const ReadKey& read = *m_reads[at];
    // Every node counts the reads below it; the nearest one holds the read.
    ExpressionPointer held;
    for (std::size_t k = m_frames.size(); !held && k-- > 0;)
        held = m_frames[k].node->m_dependencies.heldExpression(read);
    if (!held)
        return;
    Frame& target = m_frames[frame];
    target.node->m_moves.emplace(read, held);
    target.added = true;
    // The move runs before this node and those inside it: with frame 1 of 3, frames 1 and 2 now
    // start with the register filled and frame 0 does not.
    for (std::size_t k = frame; k < m_frames.size(); ++k)
        m_frames[k].start.set(at);
    m_filled.set(at);
    // The read runs before the node: what it loads must be filled there.
    std::vector<Word> code;
    held->compile(code, m_registers);
    // The register was marked in start beforehand, so a read that leads back to itself ends the
    // recursion.
    for (const int loaded : unsetLoads(code, target.start))
        addMove(frame, loaded);
}

} // namespace Db::Vm
