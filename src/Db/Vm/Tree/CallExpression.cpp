/*
 * Represents a call of a built-in function, whose id sits in the instruction word and leads to the
 * argument count and types. Arguments are checked and cast as they are appended, so the later
 * passes can take the list as it is. collectDependencies must run before rewrite, which opens a
 * scope on the map it fills. rewrite, repairMoves and compile all visit the arguments in call
 * order; keep them alike, since a register filled in one argument may be loaded in a later one.
 */
#include "Db/Vm/Tree/CallExpression.h"

#include "Db/Vm/Code/Opcode.h"
#include "Db/Vm/Tree/MoveRepair.h"
#include "Db/Vm/Tree/Promotion.h"
#include "Db/Vm/Tree/RegisterMap.h"
#include "Db/Vm/Tree/SharedReads.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"
#include "Mem/CheckedPointer.h"
#include "Rc/Heap.h"

#include <ostream>

namespace Db::Vm {

namespace {

std::uint8_t resultType(FunctionId function)
{
    const FunctionId::Info* info = FunctionId::getInfo(function);
    return info != nullptr ? info->resultType : typeF;
}

} // namespace

CallExpression::CallExpression(FunctionId function, const ExpressionPointer& first, const ExpressionPointer& second)
    : m_word(Word::instruction(static_cast<std::uint8_t>(Opcode::call),
                               static_cast<std::uint8_t>(immediateBit + resultType(function)), 0,
                               static_cast<std::uint32_t>(function.value())))
{
    // m_word is already set here, which appendArgument needs to find the function. A null first
    // with a set second puts second at position 0.
    if (first)
        appendArgument(first);
    if (second)
        appendArgument(second);
}

void CallExpression::appendArgument(const ExpressionPointer& argument)
{
    const Mem::CheckedPointer<const FunctionId::Info> info(FunctionId::getInfo(getFunctionId()));
    const std::size_t position = m_arguments.size();
    // With two parameters, positions 0 and 1 pass; a third argument arrives at position 2 and
    // throws before the list is touched.
    if (position >= info->argumentCount)
        LANG_THROW(Lang::memberName<CallExpression>("appendArgument"),
                   Lang::Exception("Too many arguments to function " + getFunctionId().toString()));
    // compile adds no conversions of its own, so the argument has to get its type here.
    m_arguments.push_back(castTo(argument, info->argumentTypes[position]));
}

FunctionId CallExpression::getFunctionId() const { return FunctionId(static_cast<std::int32_t>(m_word.operand32())); }

std::uint8_t CallExpression::getType() const { return resultType(getFunctionId()); }

// The text ends in its own ")", so the call asks for no parentheses from a parent whose precedence
// is above 0.
std::int32_t CallExpression::precedence() const { return 0; }

std::ostream& CallExpression::print(std::ostream& stream) const
{
    stream << getFunctionId().toString() << "(";
    // Empty until one argument is printed, so a call without arguments gives "()".
    const char* separator = "";
    for (const ExpressionPointer& argument : m_arguments) {
        argument->print(stream << separator);
        separator = ", ";
    }
    return stream << ")";
}

void CallExpression::collectDependencies(DependencyMap& parent)
{
    m_dependencies.clear();
    for (const ExpressionPointer& argument : m_arguments)
        argument->collectDependencies(m_dependencies);
    m_dependencies.mergeInto(parent);
}

ExpressionPointer CallExpression::rewrite(RegisterMap& registers, SharedReads& shared)
{
    ExpressionPointer result = planMoves(registers);
    // Stays open until the return, so one scope spans all the arguments.
    const SharedReads::Scope scope(shared, m_dependencies);
    for (ExpressionPointer& argument : m_arguments)
        argument = argument->rewrite(registers, shared);
    return result;
}

void CallExpression::compile(std::vector<Word>& words, RegisterMap& registers)
{
    // Keeps the immediate bit in the upper half and sets the type in the lower: for a result of
    // type f, 0x10 | 2 gives 0x12.
    m_word.bytes[1] = static_cast<std::uint8_t>((m_word.bytes[1] & 0xF0) | getType());
    for (const ExpressionPointer& argument : m_arguments)
        argument->compile(words, registers);
    words.push_back(m_word);
}

ExpressionPointer CallExpression::repairMoves(MoveRepair& repair)
{
    MoveRepair::Scope scope(repair, *this);
    for (ExpressionPointer& argument : m_arguments)
        argument = argument->repairMoves(repair);
    return scope.finish();
}

void CallExpression::writeShape(std::string& shape) const
{
    // Compiling sets the word's type, which the function gives.
    appendShape(shape, '(', Word::instruction(static_cast<std::uint8_t>(Opcode::call), 0, 0, m_word.operand32()),
                m_arguments.size());
    for (const ExpressionPointer& argument : m_arguments)
        appendOperandShape(shape, argument);
}

// The copy has its own list but shares the argument nodes.
ExpressionPointer CallExpression::copy() const { return Rc::Heap<CallExpression>::create(*this); }

void CallExpression::forEachOperand(const std::function<void(ExpressionPointer&)>& visit)
{
    // Visits the slot by reference, so the visitor can put another node in it, as the compiler
    // does for shared nodes.
    for (ExpressionPointer& argument : m_arguments) {
        if (argument)
            visit(argument);
    }
}

} // namespace Db::Vm
