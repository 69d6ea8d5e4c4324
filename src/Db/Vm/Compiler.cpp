/*
 * Turns an expression tree into byte code: it collects dependencies, rewrites the tree against
 * them and a register map, repairs moves, then emits words. The same register map passes through
 * every step from the rewrite on, so their order matters. The finished words are checked for stack
 * depth and unset registers before they are returned; a formula that breaks a limit ends in an
 * exception.
 */
#include "Db/Vm/Compiler.h"

#include "Db/Vm/CompiledCode.h"
#include "Db/Vm/Evaluator.h"
#include "Db/Vm/MoveRepair.h"
#include "Db/Vm/Opcode.h"
#include "Lang/Exception.h"
#include "Lang/NullPointerException.h"
#include "Lang/Throw.h"

#include <string>

namespace Db::Vm {

std::vector<Word> Compiler::compile(const ExpressionPointer& expression) const
{
    DependencyMap dependencies;
    RegisterMap registers;
    std::vector<Word> words;
    analyze(expression, dependencies);
    ExpressionPointer rewritten = rewrite(expression, registers, dependencies);
    // Tested after the rewrite, which is handed the map to change, and before any word is emitted.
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
    // This test covers the later steps too: rewrite dereferences the expression without one of its
    // own.
    if (!expression)
        LANG_THROW(Lang::memberName<Compiler>("analyze"),
                   Lang::NullPointerException(std::string("Formula Expression is NULL")));
    expression->collectDependencies(dependencies);
}

ExpressionPointer Compiler::rewrite(const ExpressionPointer& expression, RegisterMap& registers,
                                    const DependencyMap& dependencies) const
{
    return expression->rewrite(registers, dependencies);
}

Word Compiler::jumpWord(std::uint8_t control, std::size_t offset, std::uint8_t flags)
{
    // The offset is read back as a signed 16-bit number, so 32768 would turn into -32768 and point
    // backwards.
    if (offset > 32767)
        LANG_THROW(Lang::memberName<Compiler>("jumpWord"), Lang::Exception("Formula branch too long"));
    return Word::instruction(static_cast<std::uint8_t>(Opcode::jump), control, static_cast<std::uint16_t>(offset),
                             flags);
}

} // namespace Db::Vm
