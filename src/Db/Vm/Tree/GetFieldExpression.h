#pragma once

#include "Db/Vm/Code/Word.h"
#include "Db/Vm/Tree/Expression.h"
#include "Rc/Pointer.h"

#include <cstdint>

namespace Db {
class Database;
class Field;
}

namespace Db::Vm {

// Reads a field (opcode 27) of the current record or, when an object is
// given, of the record the object reads; with an index, one element of it.
// The field id 0x80000000 reads the parent record instead.
//
// The word's 16-bit operand holds the flags: 1 an object is set, 2 an index
// is set, 4 this read is itself the object of another field or attribute
// read. The 32-bit operand is the field id.
class GetFieldExpression : public Expression {
public:
    // The id that reads the parent record.
    static constexpr std::int32_t parentId = static_cast<std::int32_t>(0x80000000u);

    // A read of field id; database, object and index may be null. The type
    // is that of the field the database's field table holds under the id
    // (valueType of its storage type), else defaultType. database is not
    // kept alive and must outlive the node's use.
    GetFieldExpression(const Db::Database* database, std::int32_t fieldId, std::uint8_t defaultType,
                       const ExpressionPointer& object, const ExpressionPointer& index);

    // A read of field, of its database, of the type its storage type gives
    // (i for a storage type without an operand type). A field without an id
    // is given one (Field::ensureId); one still without throws
    // Lang::NullPointerException "Field ID is NULL".
    explicit GetFieldExpression(const Rc::Pointer<Db::Field>& field, const ExpressionPointer& object = nullptr,
                                const ExpressionPointer& index = nullptr);

    // A read of the parent record of the current record, or of the record
    // object reads, of type defaultType.
    GetFieldExpression(const Db::Database* database, std::uint8_t defaultType,
                       const ExpressionPointer& object = nullptr);

    // The operand type of a field's value by its storage type code: i for
    // Bool, the signed integers and Char8 (0-4, 9), u for the unsigned
    // integers and Char16 (5-8, 10), f for Float32 and Float64 (11, 12);
    // otherwise defaultType.
    static std::uint8_t valueType(std::int32_t storageType, std::uint8_t defaultType);

    // Replaces the index (null: none) and sets or clears flag 2 to match.
    void setIndex(const ExpressionPointer& index);

    // Sets flag 4: the read is the object of another read; with false,
    // clears it.
    void markAsObject(bool servesAsObject = true);

    // The word's type.
    std::uint8_t getType() const override;
    // The object, then ".^" for the parent, a full stop and the name in
    // double quotes of a field the database's field table holds, or ".{id:"
    // the id "}", then "[" the index "]" when one is set:
    // .{id:7}.{id:12}[.{id:9}] without a database.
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
    std::int32_t fieldId() const { return static_cast<std::int32_t>(m_word.operand32()); }
    const Db::Database* database() const { return m_database; }
    const ExpressionPointer& object() const { return m_object; }
    const ExpressionPointer& index() const { return m_index; }

private:
    Word m_word;                   // the instruction
    const Db::Database* m_database; // names the field; not owned, may be null
    ExpressionPointer m_object;    // the record read from; null: the current one
    ExpressionPointer m_index;     // the element read; may be null
};

LANG_TYPE_NAME(GetFieldExpression, "class Db::Vm::GetFieldExpression")

} // namespace Db::Vm
