#include "Db/Vm/Tree/MoveExpression.h"

#include "Db/Vm/Code/CompiledCode.h"
#include "Db/Vm/Code/Opcode.h"
#include "Db/Vm/Tree/MoveRepair.h"
#include "Db/Vm/Tree/RegisterMap.h"
#include "Db/Vm/Tree/SharedReads.h"
#include "Rc/Heap.h"

#include <algorithm>
#include <set>

namespace Db::Vm {

MoveExpression::MoveExpression(const ExpressionPointer& body) : m_body(body) { m_body->getType(); }

std::uint8_t MoveExpression::getType() const { return m_body->getType(); }

std::ostream& MoveExpression::print(std::ostream& stream) const { return m_body->print(stream); }

std::int32_t MoveExpression::precedence() const { return m_body->precedence(); }

bool MoveExpression::closesItsText() const { return m_body->closesItsText(); }

void MoveExpression::collectDependencies(DependencyMap& parent) { m_body->collectDependencies(parent); }

ExpressionPointer MoveExpression::rewrite(RegisterMap& registers, SharedReads& shared)
{
    return m_body->rewrite(registers, shared);
}

namespace {

struct Move {
    std::int32_t reg;        // the register it fills
    std::vector<Word> code;  // the read and its mov
    std::set<int> loads;     // the registers its code loads
};

// The code of each move of body in the order they run.
template <class Each>
void forEachMove(const Expression& body, RegisterMap& registers, Each each)
{
    // One shared read can index another, so its code loads the other's
    // register; that move has to run first.
    std::vector<Move> pending;
    for (const auto& [read, node] : body.moves()) {
        Move move{registers.registerOf(read), {}, {}};
        node->compile(move.code, registers);
        move.loads = loadedRegisters(move.code);
        move.code.push_back(Word::instruction(static_cast<std::uint8_t>(Opcode::mov), node->getType(), 0,
                                              static_cast<std::uint8_t>(move.reg)));
        pending.push_back(std::move(move));
    }
    while (!pending.empty()) {
        auto ready = std::find_if(pending.begin(), pending.end(), [&](const Move& move) {
            return std::none_of(pending.begin(), pending.end(), [&](const Move& other) {
                return &other != &move && move.loads.count(other.reg) != 0;
            });
        });
        // Reads cannot depend on each other in a circle; take the first if so.
        if (ready == pending.end())
            ready = pending.begin();
        each(*ready);
        pending.erase(ready);
    }
}

} // namespace

void MoveExpression::compile(std::vector<Word>& words, RegisterMap& registers)
{
    forEachMove(*m_body, registers,
                [&](const Move& move) { words.insert(words.end(), move.code.begin(), move.code.end()); });
    m_body->compile(words, registers);
}

ExpressionPointer MoveExpression::repairMoves(MoveRepair& repair)
{
    // Moves added to the body join the ones this node runs.
    const MoveRepair::Scope scope(repair, *m_body, true);
    forEachMove(*m_body, repair.registers(), [&](const Move& move) { repair.move(move.code, move.reg); });
    m_body->repairMoves(repair);
    return ExpressionPointer(this);
}

void MoveExpression::writeShape(std::string& shape) const { m_body->writeShape(shape); }

ExpressionPointer MoveExpression::copy() const { return Rc::Heap<MoveExpression>::create(*this); }

void MoveExpression::forEachOperand(const std::function<void(ExpressionPointer&)>& visit) { visit(m_body); }

} // namespace Db::Vm
