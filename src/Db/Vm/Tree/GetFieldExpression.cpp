/*
 * Implements the read of a field, of one element of it, or of the parent record. The constructors
 * all end in the first one, which settles the type and flags in the instruction word and marks the
 * object. For the compiler, the reads inside the index are counted and planned by this node, while
 * the read as a whole is counted in the parent's map. Counting has to come before the rewrite,
 * which relies on the kept key and on the node's own map. Code runs the index first, then the
 * object, then the read, and the walks that follow running order keep to that.
 */
#include "Db/Vm/Tree/GetFieldExpression.h"

#include "Db/Schema/Field.h"
#include "Db/Schema/Type.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/FieldTable.h"
#include "Db/Vm/Code/Opcode.h"
#include "Db/Vm/Code/WordFlags.h"
#include "Db/Vm/Tree/CastExpression.h"
#include "Db/Vm/Tree/MoveRepair.h"
#include "Db/Vm/Tree/RegisterMap.h"
#include "Db/Vm/Tree/SharedReads.h"
#include "Lang/NullPointerException.h"
#include "Lang/Throw.h"
#include "Rc/Heap.h"
#include "Xtl/VarcharCast.h"

#include <ostream>
#include <string>

namespace Db::Vm {

namespace {


// When the object is itself a field read, it is told that it serves as one.
void markObject(const ExpressionPointer& object)
{
    // Any other kind of object, or none, is accepted and left unmarked.
    if (auto* field = dynamic_cast<GetFieldExpression*>(object.get()))
        field->markAsObject();
}

// The field's id, given one first when it has none; refused before anything
// is built, so that the object is left unmarked. Without an id the read
// would name the parent record.
std::int32_t idOf(Db::Field& field)
{
    field.ensureId();
    if (field.getId() == GetFieldExpression::parentId)
        LANG_THROW(Lang::memberName<GetFieldExpression>("GetFieldExpression"),
                   Lang::NullPointerException(std::string("Field ID is NULL")));
    return field.getId();
}

// The field the database's field table holds under id; null without a
// database or its table, for the parent id and for an id not stored.
Rc::Pointer<Db::Field> storedField(const Db::Database* database, std::int32_t id)
{
    if (database == nullptr || id == GetFieldExpression::parentId)
        return nullptr;
    const Rc::Pointer<Db::FieldTable> table = database->getFieldTable();
    return table ? table->getField(id) : nullptr;
}

std::uint8_t typeOf(const Db::Database* database, std::int32_t id, std::uint8_t defaultType)
{
    const Rc::Pointer<Db::Field> field = storedField(database, id);
    // The storage type of a stored field wins over defaultType, which serves only when nothing is
    // stored or the storage type has no operand type.
    return field ? GetFieldExpression::valueType(field->getStorageType(), defaultType) : defaultType;
}

} // namespace

// With both an object and an index the flags start as 1 + 2 = 3. Flag 4 is not set here, since
// only a later parent can know of it.
GetFieldExpression::GetFieldExpression(const Db::Database* database, std::int32_t fieldId, std::uint8_t defaultType,
                                       const ExpressionPointer& object, const ExpressionPointer& index)
    : m_word(Word::instruction(static_cast<std::uint8_t>(Opcode::getField), typeOf(database, fieldId, defaultType),
                               static_cast<std::uint16_t>((object ? objectFlag : 0) | (index ? indexedFlag : 0)),
                               static_cast<std::uint32_t>(fieldId))),
      m_database(database), m_object(object), m_index(index)
{
    // This changes the object's word, not this node's: an object with flags 1 now has 5.
    markObject(m_object);
}

// The type worked out from the field is only the default for the first constructor, which looks
// the id up again in the database's table. It stands when there is no database or table, or the id
// is not stored there.
GetFieldExpression::GetFieldExpression(const Rc::Pointer<Db::Field>& field, const ExpressionPointer& object,
                                       const ExpressionPointer& index)
    : GetFieldExpression(field->getDatabase(), idOf(*field), valueType(field->getStorageType(), typeI), object, index)
{
}

// The parent id is not looked up, so defaultType is the type of the read.
GetFieldExpression::GetFieldExpression(const Db::Database* database, std::uint8_t defaultType,
                                       const ExpressionPointer& object)
    : GetFieldExpression(database, parentId, defaultType, object, nullptr)
{
}

std::uint8_t GetFieldExpression::valueType(std::int32_t storageType, std::uint8_t defaultType)
{
    // For example, 3 gives i, 6 gives u and 11 gives f, while -1 or 13 gives defaultType.
    if ((storageType >= 0 && storageType <= 4) || storageType == 9)
        return typeI;
    if ((storageType >= 5 && storageType <= 8) || storageType == 10)
        return typeU;
    if (storageType == 11 || storageType == 12)
        return typeF;
    return defaultType;
}

void GetFieldExpression::setIndex(const ExpressionPointer& index)
{
    m_index = index;
    // The other flags have to survive: 5 becomes 7 with an index and goes back to 5 without one.
    const std::uint16_t flags = m_word.operand16();
    m_word.setU16(1, static_cast<std::uint16_t>(index ? flags | indexedFlag : flags & ~indexedFlag));
}

void GetFieldExpression::markAsObject(bool servesAsObject)
{
    const std::uint16_t flags = m_word.operand16();
    m_word.setU16(1, static_cast<std::uint16_t>(servesAsObject ? flags | navigateFlag : flags & ~navigateFlag));
}

std::uint8_t GetFieldExpression::getType() const { return m_word.operandType(); }

std::int32_t GetFieldExpression::precedence() const { return 0; }

std::ostream& GetFieldExpression::print(std::ostream& stream) const
{
    if (m_object)
        m_object->print(stream);
    // The name is looked up at every print and not kept, so the text follows the table. An id that
    // is not stored prints as a number.
    const Rc::Pointer<Db::Field> field = storedField(m_database, fieldId());
    if (fieldId() == parentId)
        stream << ".^";
    else if (field)
        stream << ".\"" << Xtl::string_cast<Lang::String>(field->getName()) << "\"";
    else
        stream << ".{id:" << std::to_string(fieldId()) << "}";
    if (m_index)
        m_index->print(stream << "[") << "]";
    return stream;
}

void GetFieldExpression::collectDependencies(DependencyMap& parent)
{
    // A node reached twice is counted twice. If its index makes one read, the parent gets 1 + 1 =
    // 2 uses; without the clearing, the second visit would merge 2 and the parent would hold 3.
    m_dependencies.clear();
    if (m_index) {
        // The index's reads go into this node's map, for moves planned here, and on to the parent,
        // where they add up with equal reads elsewhere. The object is not walked; its path is part
        // of this read's key.
        m_index->collectDependencies(m_dependencies);
        m_dependencies.mergeInto(parent);
    }
    // The read itself goes to the parent only. In its own map it could lead the node to plan a
    // move for itself.
    countAsRead(parent);
}

ExpressionPointer GetFieldExpression::rewrite(RegisterMap& registers, SharedReads& shared)
{
    // Taken before the index is rewritten: a key made afresh afterwards would describe the
    // register loads and match no counted read.
    const ReadKey key = countedRead();
    // Moves for reads shared within the index are planned first, so that the index, rewritten
    // under the scope below, can load them.
    ExpressionPointer result = planMoves(registers);
    // Without an index the read's own map is empty.
    const SharedReads::Scope scope(shared, m_dependencies);
    if (m_index)
        m_index = m_index->rewrite(registers, shared);
    // The index is rewritten even when a load takes this node's place, because this may be the
    // very node that a move holds to fill the register.
    if (shared.isShared(key))
        return CastExpression::registerLoad(registers, shared, key);
    return result;
}

void GetFieldExpression::compile(std::vector<Word>& words, RegisterMap& registers)
{
    // The index runs before the object, although the text shows the object first. The moves are
    // repaired in the same order, so a change here needs the same change there.
    if (m_index)
        m_index->compile(words, registers);
    if (m_object)
        m_object->compile(words, registers);
    words.push_back(m_word);
}

ExpressionPointer GetFieldExpression::repairMoves(MoveRepair& repair)
{
    // Follows the order of compile, so that a register counts as filled only by code that has run
    // before.
    MoveRepair::Scope scope(repair, *this);
    if (m_index)
        m_index = m_index->repairMoves(repair);
    if (m_object)
        m_object = m_object->repairMoves(repair);
    return scope.finish();
}

void GetFieldExpression::writeShape(std::string& shape) const
{
    // Whether the read serves as an object is its parent's business.
    Word word = m_word;
    // Flags 5 and 1 then give the same shape, so a node marked through one parent still matches
    // its equal elsewhere.
    word.setU16(1, static_cast<std::uint16_t>(word.operand16() & ~navigateFlag));
    // The database's address is part of the shape, since the same id in two databases may name
    // different fields and still print alike.
    appendShape(shape, 'f', word, reinterpret_cast<std::uintptr_t>(m_database));
    appendOperandShape(shape, m_object);
    appendOperandShape(shape, m_index);
}

ExpressionPointer GetFieldExpression::copy() const { return Rc::Heap<GetFieldExpression>::create(*this); }

void GetFieldExpression::forEachOperand(const std::function<void(ExpressionPointer&)>& visit)
{
    if (m_index)
        visit(m_index);
    if (m_object)
        visit(m_object);
}

} // namespace Db::Vm
