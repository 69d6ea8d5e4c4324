/*
 * Implements the read of a field's attribute, with or without an object that names the field.
 * Construction marks the object and sets the word's operand to tell whether there is one. The
 * compiler then counts the whole read under a single key, and the rewrite looks that key up to
 * choose between a register load and the node itself.
 */
#include "Db/Vm/Tree/GetAttributeExpression.h"

#include "Db/Vm/Code/AttributeId.h"
#include "Db/Vm/Code/Opcode.h"
#include "Db/Vm/Tree/CastExpression.h"
#include "Db/Vm/Tree/GetFieldExpression.h"
#include "Db/Vm/Tree/MoveRepair.h"
#include "Db/Vm/Tree/RegisterMap.h"
#include "Db/Vm/Tree/SharedReads.h"
#include "Rc/Heap.h"

#include <ostream>
#include <string>

namespace Db::Vm {

namespace {

// The object, after it was told that it serves as one.
ExpressionPointer markedObject(const ExpressionPointer& object)
{
    if (!object)
        return object;
    // The cast gives null for an object that is not a field read, and the call through the null
    // pointer then throws, so no attribute node comes to stand over such an object.
    const Rc::Pointer<GetFieldExpression> field(dynamic_cast<GetFieldExpression*>(object.get()));
    field->markAsObject();
    return object;
}

} // namespace

// The object is marked while the members are initialised. The 16-bit operand is 1 with an object
// and 0 without.
GetAttributeExpression::GetAttributeExpression(std::uint16_t attributeId, const ExpressionPointer& object)
    : m_word(Word::instruction(static_cast<std::uint8_t>(Opcode::getAttribute), typeI, object ? 1 : 0, attributeId)),
      m_object(markedObject(object))
{
}

std::uint8_t GetAttributeExpression::getType() const { return typeI; }

std::int32_t GetAttributeExpression::precedence() const { return 0; }

std::ostream& GetAttributeExpression::print(std::ostream& stream) const
{
    if (m_object)
        m_object->print(stream);
    stream << ".@" << AttributeId(m_word.operand32()).name();
    if ((stream.flags() & std::ios_base::showpoint) != 0)
        stream << " (" << std::to_string(m_word.operand32()) << ")";
    return stream;
}

// The object is not walked, so neither it nor the reads in its index are counted on their own.
// This class puts nothing into its own map, which is why the rewrite plans no moves.
void GetAttributeExpression::collectDependencies(DependencyMap& parent) { countAsRead(parent); }

ExpressionPointer GetAttributeExpression::rewrite(RegisterMap& registers, SharedReads& shared)
{
    // Two equal attribute reads that both surely run count as {2, 2}, which makes the key shared,
    // and each can become a load of the same register.
    const ReadKey key = countedRead();
    if (shared.isShared(key))
        return CastExpression::registerLoad(registers, shared, key);
    return ExpressionPointer(this);
}

void GetAttributeExpression::compile(std::vector<Word>& words, RegisterMap& registers)
{
    // The object's words go before the attribute's word, which works on what they leave.
    if (m_object)
        m_object->compile(words, registers);
    words.push_back(m_word);
}

ExpressionPointer GetAttributeExpression::repairMoves(MoveRepair& repair)
{
    MoveRepair::Scope scope(repair, *this);
    // The repair may return another node in the object's place, so the slot has to take the
    // result.
    if (m_object)
        m_object = m_object->repairMoves(repair);
    return scope.finish();
}

void GetAttributeExpression::writeShape(std::string& shape) const
{
    // The word covers the attribute id and whether an object is set; the object's own shape
    // follows.
    appendShape(shape, 'a', m_word);
    appendOperandShape(shape, m_object);
}

ExpressionPointer GetAttributeExpression::copy() const { return Rc::Heap<GetAttributeExpression>::create(*this); }

void GetAttributeExpression::forEachOperand(const std::function<void(ExpressionPointer&)>& visit)
{
    if (m_object)
        visit(m_object);
}

} // namespace Db::Vm
