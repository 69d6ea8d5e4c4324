#include "Db/Vm/Tree/Compiler.h"

#include "Db/Vm/Code/CompiledCode.h"
#include "Db/Vm/Code/Opcode.h"
#include "Db/Vm/Run/Evaluator.h"
#include "Db/Vm/Tree/GetAttributeExpression.h"
#include "Db/Vm/Tree/GetFieldExpression.h"
#include "Db/Vm/Tree/MoveRepair.h"
#include "Db/Vm/Tree/SharedReads.h"
#include "Lang/Exception.h"
#include "Lang/NullPointerException.h"
#include "Lang/Throw.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace Db::Vm {

namespace {

// Whether operand is the object slot of node, a field or attribute read.
bool isObjectOf(Expression& node, const ExpressionPointer& operand)
{
    if (const auto* field = dynamic_cast<const GetFieldExpression*>(&node))
        return &field->object() == &operand;
    if (const auto* attribute = dynamic_cast<const GetAttributeExpression*>(&node))
        return &attribute->object() == &operand;
    return false;
}

// Each pass plans a node for the place it stands in, and rewriting changes
// the node itself, so a node met a second time (a decoded tree holds what its
// words kept in a register at each place it is loaded) is replaced by a copy,
// whose operands are met a second time in turn. A field read's flag that it
// serves as an object then follows its place, not what else a shared node
// served as. Trees without shared nodes are left as they are.
void giveEachPlaceItsNode(Expression& node, std::uint64_t walk)
{
    node.forEachOperand([&node, walk](ExpressionPointer& operand) {
        if (operand->meet(walk))
            operand = operand->copy(); // met in the walk too: a copy can be met again through a copy of its parent
        if (auto* field = dynamic_cast<GetFieldExpression*>(operand.get()))
            field->markAsObject(isObjectOf(node, operand));
        giveEachPlaceItsNode(*operand, walk);
    });
}

// A number no walk has had before.
std::uint64_t newWalk()
{
    static std::atomic<std::uint64_t> walks{0};
    return ++walks;
}

} // namespace

std::vector<Word> Compiler::compile(const ExpressionPointer& expression) const
{
    const ReadKey::Pool keys; // a read is keyed once, however many places make it
    DependencyMap dependencies;
    RegisterMap registers;
    std::vector<Word> words;
    if (expression) {
        if (auto* field = dynamic_cast<GetFieldExpression*>(expression.get()))
            field->markAsObject(false);
        const std::uint64_t walk = newWalk();
        expression->meet(walk);
        giveEachPlaceItsNode(*expression, walk);
    }
    analyze(expression, dependencies);
    ExpressionPointer rewritten = rewrite(expression, registers, dependencies);
    if (registers.size() > Evaluator::registerCount)
        LANG_THROW(Lang::memberName<Compiler>("compile"), Lang::Exception("Formula needs more than 32 registers"));
    MoveRepair repair(registers);
    rewritten = rewritten->repairMoves(repair);
    rewritten->compile(words, registers);
    if (maxStackDepth(words) > Evaluator::stackSize)
        LANG_THROW(Lang::memberName<Compiler>("compile"), Lang::Exception("Formula needs more than 64 stack slots"));
    // The guard of the planning above: words that load a register some path
    // has not filled are never given out.
    if (loadsUnsetRegister(words))
        LANG_THROW(Lang::memberName<Compiler>("compile"),
                   Lang::Exception("Formula reads a register before it is set"));
    return words;
}

void Compiler::analyze(const ExpressionPointer& expression, DependencyMap& dependencies) const
{
    if (!expression)
        LANG_THROW(Lang::memberName<Compiler>("analyze"),
                   Lang::NullPointerException(std::string("Formula Expression is NULL")));
    expression->collectDependencies(dependencies);
}

ExpressionPointer Compiler::rewrite(const ExpressionPointer& expression, RegisterMap& registers,
                                    const DependencyMap& dependencies) const
{
    SharedReads shared(dependencies);
    return expression->rewrite(registers, shared);
}

Word Compiler::jumpWord(std::uint8_t control, std::size_t offset, std::uint8_t flags)
{
    if (offset > 32767)
        LANG_THROW(Lang::memberName<Compiler>("jumpWord"), Lang::Exception("Formula branch too long"));
    return Word::instruction(static_cast<std::uint8_t>(Opcode::jump), control, static_cast<std::uint16_t>(offset),
                             flags);
}

} // namespace Db::Vm
