// The specifiers of the struct conversion: fixed counts, counts from
// fields, differences and operations, conditions of fields counted 0 or 1
// times, and string lengths, as counts, count fields and formulas built
// from expression trees.

#include "ImportVelkDb/ImportVelb.h"

#include "Db/Schema/Field.h"
#include "Db/Schema/Formula.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Vm/Code/FunctionId.h"
#include "Db/Vm/Code/Opcode.h"
#include "Db/Vm/Code/Word.h"
#include "Db/Vm/Tree/BinaryExpression.h"
#include "Db/Vm/Tree/BooleanExpression.h"
#include "Db/Vm/Tree/CallExpression.h"
#include "Db/Vm/Tree/CastExpression.h"
#include "ImportVelkDb/StoredName.h"
#include "Rc/Heap.h"
#include "Variant/Atom.h"

#include <array>

namespace ImportVelkDb {
namespace {

using ExpressionPointer = Rc::Pointer<::Db::Vm::Expression>;

using ::Db::Vm::code;
using ::Db::Vm::Opcode;

// Condition operators "<", "<=", "=", "!=", ">=", ">", "%", "!%"; 0 for the
// two that no comparison gives.
constexpr std::array<std::int32_t, 8> conditionOpcodes{
    code(Opcode::less),         code(Opcode::lessEqual), code(Opcode::equal), code(Opcode::notEqual),
    code(Opcode::greaterEqual), code(Opcode::greater),   0,                   0};

// Operation operators "+", "-", "*", "/", "%", "min", "max": the opcode and
// the built-in function of a call (opcode 0).
struct OperationCode {
    // Opcode 0 selects a call in makeOperatorExpression, so functionId counts only then.
    std::int32_t opcode;     // 5 to 9, or 0 for a call
    std::int32_t functionId; // the function called; 0 for the others
};
// The position is the operator number, so the order must follow the list above: operator 1 is
// subtract, and operator 6, "max", is a call of function 4.
constexpr std::array<OperationCode, 7> operationCodes{{{code(Opcode::add), 0},
                                                       {code(Opcode::subtract), 0},
                                                       {code(Opcode::multiply), 0},
                                                       {code(Opcode::divide), 0},
                                                       {code(Opcode::remainder), 0},
                                                       {0, 3},
                                                       {0, 4}}};

// The string length units of specifier kinds 8, 9 and 10.
constexpr std::uint32_t lengthUnitMask = ::Db::FIELD_LENGTH_UNIT_BYTES | ::Db::FIELD_LENGTH_UNIT_CHARS;
// The two unit flags are bits 13 and 14. They are cleared together before one is set, so the mask
// must cover exactly this pair.
static_assert(lengthUnitMask == 0x6000);

// The opcode is part of the node's type, so it has to be known when compiling.
template <Opcode opcode, template <std::uint8_t> class Node>
ExpressionPointer make(const ExpressionPointer& left, const ExpressionPointer& right)
{
    return Rc::Heap<Node<code(opcode)>>::create(left, right);
}

// The specifier text read as a typed value reads it, its low 32 bits:
// "0x10" is 16, a text with nothing to read 0. The signed reading is taken:
// the unsigned one of nothing has every bit set, a count of -1.
std::uint32_t specifierNumber(const StructRow& fragment)
{
    // An absent text counts as an empty one.
    const Lang::String text = fragment.specifierText.value_or(Lang::String());
    return static_cast<std::uint32_t>(Lang::Atom(text).getInt32());
}

} // namespace

// Maps a legacy condition operator to its comparison opcode: 2 gives equal, while 6, 7, -1 and 8
// all give 0. The caller must treat 0 as "no comparison" and stop, because makeOperatorExpression
// takes opcode 0 for a function call.
std::int32_t ImportVelb::conditionOpcode(std::int32_t op) noexcept
{
    return op >= 0 && static_cast<std::size_t>(op) < conditionOpcodes.size() ? conditionOpcodes[op] : 0;
}

// Maps a legacy operation operator to an opcode and, for calls, a function. Operator 3 gives
// divide with function 0, operator 5 gives opcode 0 with function 3. An unknown operator such as 7
// gives -1 rather than 0, since 0 already means a call; makeOperatorExpression has no case for -1
// and returns null.
std::int32_t ImportVelb::operationOpcode(std::int32_t op, std::int32_t& functionId) noexcept
{
    // Set before the range check, so a rejected operator does not leave the caller's old value
    // standing.
    functionId = 0;
    if (op < 0 || static_cast<std::size_t>(op) >= operationCodes.size())
        return -1;
    functionId = operationCodes[op].functionId;
    return operationCodes[op].opcode;
}

// Joins two operands into one node: a call for opcode 0, a BinaryExpression for arithmetic, a
// BooleanExpression for comparisons. Null comes back for a missing operand, an invalid function or
// an unknown opcode. functionId is read only for opcode 0.
Rc::Pointer<::Db::Vm::Expression> ImportVelb::makeOperatorExpression(const Rc::Pointer<::Db::Vm::Expression>& left,
                                                                     const Rc::Pointer<::Db::Vm::Expression>& right,
                                                                     std::int32_t opcode, std::int32_t functionId)
{
    if (!left || !right)
        return nullptr;
    using ::Db::Vm::BinaryExpression;
    using ::Db::Vm::BooleanExpression;
    // The run-time opcode is turned into a template argument case by case, so an opcode added to
    // the tables above also needs a case here, or its formulas come out null.
    switch (opcode) {
    case 0:
        if (!::Db::Vm::FunctionId::isValid(::Db::Vm::FunctionId(functionId)))
            return nullptr;
        return Rc::Heap<::Db::Vm::CallExpression>::create(::Db::Vm::FunctionId(functionId), left, right);
    case code(Opcode::add):
        return make<Opcode::add, BinaryExpression>(left, right);
    case code(Opcode::subtract):
        return make<Opcode::subtract, BinaryExpression>(left, right);
    case code(Opcode::multiply):
        return make<Opcode::multiply, BinaryExpression>(left, right);
    case code(Opcode::divide):
        return make<Opcode::divide, BinaryExpression>(left, right);
    case code(Opcode::remainder):
        return make<Opcode::remainder, BinaryExpression>(left, right);
    case code(Opcode::equal):
        return make<Opcode::equal, BooleanExpression>(left, right);
    case code(Opcode::less):
        return make<Opcode::less, BooleanExpression>(left, right);
    case code(Opcode::greater):
        return make<Opcode::greater, BooleanExpression>(left, right);
    case code(Opcode::notEqual):
        return make<Opcode::notEqual, BooleanExpression>(left, right);
    case code(Opcode::lessEqual):
        return make<Opcode::lessEqual, BooleanExpression>(left, right);
    case code(Opcode::greaterEqual):
        return make<Opcode::greaterEqual, BooleanExpression>(left, right);
    default:
        return nullptr;
    }
}

// Changes field in place and returns the same pointer; the struct conversion ignores the result
// and relies on the change. A specifier whose rows or references are not found leaves the field as
// it was, without an error. References are resolved from context, and enclosing supplies the types
// around it. A caseValue of -1 means that none was given.
Rc::Pointer<::Db::Field> ImportVelb::applySpecifier(const Rc::Pointer<::Db::Field>& field,
                                                    std::deque<Rc::Pointer<::Db::Type>>& enclosing,
                                                    const StructRow& fragment,
                                                    const Rc::Pointer<::Db::Type>& context, std::int32_t caseValue,
                                                    bool singleOptional, bool forceFormula)
{
    if (!field || !context)
        return field;
    const Rc::Pointer<::Db::Database> database(m_pDiagDb);
    // resolveFieldReference needs a path to work with; nothing here reads it afterwards.
    FieldPath path;
    switch (fragment.specifierKind) {
    case StructRow::fixedCount:
        field->editRecord().count = static_cast<std::int32_t>(specifierNumber(fragment));
        break;
    case StructRow::countField: {
        // The specifier text is a legacy field id, not a count: "12" looks up legacy field 12, and
        // that row's name then finds the converted field.
        const FieldRow* legacy = legacyField(specifierNumber(fragment));
        if (legacy == nullptr)
            break;
        const ExpressionPointer read =
            resolveFieldReference(storedName(legacy->name.value_or(Lang::String())), context, enclosing, path);
        if (read)
            field->setCountFormula(::Db::Formula::fromExpression(database, read));
        break;
    }
    case StructRow::condition: {
        // The parsed form is kept apart from the fragment, under the fragment's key; without an
        // entry the field stays unconditional.
        const auto condition = m_conditionSpecifiers.find(fragment.key());
        if (condition == m_conditionSpecifiers.end())
            break;
        const ParsedSpecifier& specifier = condition->second;
        // Here the field stores only the value that selects it, and the operator is not looked at.
        // The grouping's case value wins over the specifier's: caseValue 3 with value 5 stores 3,
        // caseValue -1 with value 5 stores 5.
        if (!singleOptional) {
            field->setCondition(caseValue != -1 ? caseValue : static_cast<std::int32_t>(specifier.value));
            break;
        }
        const std::int32_t opcode = conditionOpcode(specifier.op);
        const FieldRow* legacy = legacyField(specifier.fieldId);
        // The operators "%" and "!%" end here too, so such a field gets no condition.
        if (opcode == 0 || legacy == nullptr)
            break;
        // A flag that holds 0 or 1 counts the field itself; a comparison with
        // another field always needs the formula.
        const Rc::Pointer<::Db::Field> discriminator =
            context->findFieldByName(storedName(legacy->name.value_or(Lang::String())));
        // With no case value, "flag = 1" qualifies and "flag = 2" does not; the latter gets a
        // formula that compares.
        const bool valueIsOne = caseValue == 1 || (caseValue == -1 && specifier.value == 1);
        // The shortcut needs the discriminator in context itself. One that is found only in an
        // enclosing type goes through the formula, whose operands are resolved with enclosing as
        // well.
        if (discriminator && opcode == code(Opcode::equal) && valueIsOne && !forceFormula && !specifier.valueIsField)
            field->setCountField(discriminator);
        else
            makeSpecifierFormula(specifier, field, context, opcode, 0, enclosing);
        break;
    }
    // The count is the second field minus the first: with 4 in the first and 10 in the second it
    // is 10 - 4 = 6. The operand order below must stay reversed.
    case StructRow::fieldDifference: {
        const auto pair = m_specifierFieldPairs.find(fragment.key());
        if (pair == m_specifierFieldPairs.end())
            break;
        const FieldRow* first = legacyField(pair->second.firstFieldId);
        const FieldRow* second = legacyField(pair->second.secondFieldId);
        if (first == nullptr || second == nullptr)
            break;
        // Both fields are looked up through context alone; enclosing is not consulted, unlike for
        // a count field.
        const Rc::Pointer<::Db::Field> subtracted =
            context->findFieldByName(storedName(first->name.value_or(Lang::String())));
        const Rc::Pointer<::Db::Field> from =
            context->findFieldByName(storedName(second->name.value_or(Lang::String())));
        if (!subtracted || !from)
            break;
        field->setCountFormula(::Db::Formula::fromExpression(
            database, makeOperatorExpression(makeGetFieldExpression(from), makeGetFieldExpression(subtracted),
                                             code(Opcode::subtract), 0)));
        break;
    }
    case StructRow::operation: {
        const auto operation = m_operationSpecifiers.find(fragment.key());
        if (operation == m_operationSpecifiers.end())
            break;
        std::int32_t functionId = 0;
        // An unknown operator gives -1, for which no expression is built, so the field keeps its
        // count.
        const std::int32_t opcode = operationOpcode(operation->second.op, functionId);
        makeSpecifierFormula(operation->second, field, context, opcode, functionId, enclosing);
        break;
    }
    // The three kinds build the same length formula and differ only in the unit flag.
    case StructRow::stringLength8:
    case StructRow::stringLength9:
    case StructRow::stringLength10: {
        const FieldRow* legacy = legacyField(specifierNumber(fragment));
        if (legacy == nullptr)
            break;
        const ExpressionPointer read =
            resolveFieldReference(storedName(legacy->name.value_or(Lang::String())), context, enclosing, path);
        // Leaving here also keeps the unit flags untouched: formula and unit change together or
        // not at all.
        if (!read)
            break;
        field->setLengthFormula(::Db::Formula::fromExpression(database, read));
        // Kind 8 sets neither flag.
        std::uint32_t unit = 0;
        if (fragment.specifierKind == StructRow::stringLength9)
            unit = ::Db::FIELD_LENGTH_UNIT_BYTES;
        else if (fragment.specifierKind == StructRow::stringLength10)
            unit = ::Db::FIELD_LENGTH_UNIT_CHARS;
        // The mask names both unit bits, so the one not chosen is cleared: kind 9 sets the bytes
        // flag and drops a chars flag set earlier.
        field->setFlags(unit, 0, lengthUnitMask, 0);
        break;
    }
    default:
        break;
    }
    return field;
}

// Builds "field operator value" as the count formula of field, for conditions and operations
// alike. The left operand is the field named by specifier.fieldId; the right one is a number or a
// second field. For "n * 2" the count is twice what n holds; for "n > 2" it is the outcome of the
// comparison. The same pointer is returned whether or not a formula was set.
Rc::Pointer<::Db::Field> ImportVelb::makeSpecifierFormula(const ParsedSpecifier& specifier,
                                                          const Rc::Pointer<::Db::Field>& field,
                                                          const Rc::Pointer<::Db::Type>& context, std::int32_t opcode,
                                                          std::int32_t functionId,
                                                          std::deque<Rc::Pointer<::Db::Type>>& enclosing)
{
    const FieldRow* legacy = legacyField(specifier.fieldId);
    if (!field || legacy == nullptr)
        return field;
    FieldPath path;
    const ExpressionPointer left =
        resolveFieldReference(storedName(legacy->name.value_or(Lang::String())), context, enclosing, path);
    ExpressionPointer right;
    // With valueIsField set, value is a legacy field id and must not be used as a number.
    if (specifier.valueIsField) {
        const FieldRow* other = legacyField(static_cast<std::uint32_t>(specifier.value));
        if (other == nullptr)
            return field;
        right = resolveFieldReference(storedName(other->name.value_or(Lang::String())), context, enclosing, path);
    } else {
        // A plain number becomes a constant node, since the operator nodes take expressions on
        // both sides.
        right = Rc::Heap<::Db::Vm::CastExpression>::create(specifier.value, ::Db::Vm::typeI);
    }
    // A missing operand leaves the field without this count.
    const ExpressionPointer expression = makeOperatorExpression(left, right, opcode, functionId);
    // An opcode or function that makeOperatorExpression rejects ends here as well, with the
    // earlier count kept.
    if (expression)
        field->setCountFormula(::Db::Formula::fromExpression(Rc::Pointer<::Db::Database>(m_pDiagDb), expression));
    return field;
}

} // namespace ImportVelkDb
