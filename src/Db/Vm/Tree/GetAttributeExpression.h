#pragma once

#include "Db/Vm/Code/Word.h"
#include "Db/Vm/Tree/Expression.h"

#include <cstdint>

namespace Db::Vm {

// Reads an attribute (opcode 28: 0 size, 1 offset, 2 count, 3 index) of the
// field an object reads, or of the current record's field when there is no
// object. The value is of type i.
class GetAttributeExpression : public Expression {
public:
    // object may be null; otherwise it must be a GetFieldExpression, which is
    // marked as an object, and anything else throws the
    // Lang::NullPointerException of Rc::Pointer<GetFieldExpression>.
    GetAttributeExpression(std::uint16_t attributeId, const ExpressionPointer& object);

    // i.
    std::uint8_t getType() const override;
    // The object, ".@" and the attribute's name; with the stream's showpoint
    // flag set, " (" the id ")" follows.
    std::ostream& print(std::ostream& stream) const override;
    // 0.
    std::int32_t precedence() const override;

    void writeShape(std::string& shape) const override;
    ExpressionPointer copy() const override;
    void forEachOperand(const std::function<void(ExpressionPointer&)>& visit) override;

    void compile(std::vector<Word>& words, RegisterMap& registers) override;
    void collectDependencies(DependencyMap& parent) override;
    ExpressionPointer rewrite(RegisterMap& registers, SharedReads& shared) override;
    ExpressionPointer repairMoves(MoveRepair& repair) override;

    const Word& word() const { return m_word; }
    const ExpressionPointer& object() const { return m_object; }

private:
    Word m_word;                // the instruction
    ExpressionPointer m_object; // the field read whose attribute is read; may be null
};

LANG_TYPE_NAME(GetAttributeExpression, "class Db::Vm::GetAttributeExpression")

} // namespace Db::Vm
