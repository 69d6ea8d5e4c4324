// The union steps of the struct conversion: consecutive conditional fragments
// that test one field become the members of a union type selected by it, a
// versioned struct gets its version members, and a conditional nested struct
// that holds nothing but another one gives way to it.

#include "ImportVelkDb/ImportVelb.h"

#include "Db/Schema/Field.h"
#include "Db/Schema/Format.h"
#include "Db/Schema/Formula.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/Catalogue.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/FieldTable.h"
#include "Db/Tables/FormatTable.h"
#include "Db/Tables/TypeTable.h"
#include "Db/Vm/Code/Opcode.h"
#include "Db/Vm/Code/Word.h"
#include "Db/Vm/Tree/AndLExpression.h"
#include "Db/Vm/Tree/CastExpression.h"
#include "Db/Vm/Tree/Decompiler.h"
#include "Db/Vm/Tree/IfThenElseExpression.h"
#include "Diag/Db/Database.h"
#include "ImportVelkDb/LastEnclosingTaken.h"
#include "ImportVelkDb/StoredName.h"
#include "Rc/Heap.h"

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ImportVelkDb {
namespace {

// Opcodes are narrowed to the width in which UnionState keeps them, so that they compare directly
// with its set and its condition list.
constexpr auto equalOpcode = static_cast<std::uint8_t>(::Db::Vm::Opcode::equal);
constexpr auto notEqualOpcode = static_cast<std::uint8_t>(::Db::Vm::Opcode::notEqual);
constexpr auto lessEqualOpcode = static_cast<std::uint8_t>(::Db::Vm::Opcode::lessEqual);
constexpr auto greaterEqualOpcode = static_cast<std::uint8_t>(::Db::Vm::Opcode::greaterEqual);

// The id class of the user range of a table's counter.
constexpr std::int32_t userIdClass = 3;

constexpr std::int32_t uint8TypeId = ::Db::BuiltinTypeId::Uint8; // what "Unsupported Version" holds
constexpr std::int32_t voidTypeId = ::Db::BuiltinTypeId::Void;   // what the default member holds

// The count-source bits of a field.
constexpr std::uint32_t countSourceMask = 0x78000;
constexpr std::uint32_t formatBaseMask = 0x700;
// The format flag the version member's format takes besides base and zeros.
constexpr std::uint32_t versionFormatFlag = 0x2000000;

// The view points into the name's own characters. It must not outlive the name, so callers that
// keep the text copy it into a std::string.
std::string_view textOf(const ::Db::NameText& name)
{
    return std::string_view(name.data(), name.length());
}

// A 32-bit integer constant.
Rc::Pointer<::Db::Vm::Expression> constant(std::int32_t value)
{
    return Rc::Heap<::Db::Vm::CastExpression>::create(value, ::Db::Vm::typeI);
}

// The tree a stored formula's words rebuild, taken off the decoder.
Rc::Pointer<::Db::Vm::Expression> decoded(::Db::Vm::Decompiler& decompiler, const ::Db::Formula& formula)
{
    // The decoder takes the words as a begin and end pointer. Popping the result lets the same
    // decoder be used for another formula, as collapseStructField does.
    const ::Db::Formula::Instructions& words = formula.getInstructions();
    decompiler.execute(words.data(), words.data() + words.size());
    return decompiler.pop();
}

// The member a union chooses for value before it has a default; null for
// none. A member without id (padding) takes one, so that it can be named.
Rc::Pointer<::Db::Field> memberWithId(::Db::Type& unionType, std::int32_t value)
{
    const Rc::Pointer<::Db::Field> member = unionType.getUnionMember(value);
    // The default member is recorded by id, so a member that can't get one is of no use here, and
    // the caller then sets no default.
    if (member && member->getId() == ::Db::noId && !member->ensureId())
        return nullptr;
    return member;
}

} // namespace

// Decides where the fragment's field goes before the caller adds it. Opening a union makes type
// the union and pushes its struct onto enclosing; closing one reverses this. The result carries
// the case value for addGroupedField and says whether the field is optional on its own.
ImportVelb::FragmentGrouping ImportVelb::groupFragment(const StructRow& fragment, Rc::Pointer<::Db::Type>& type,
                                                       std::deque<Rc::Pointer<::Db::Type>>& enclosing,
                                                       UnionState& unions)
{
    FragmentGrouping grouping;
    if (fragment.specifierKind != StructRow::condition) {
        // An unconditional fragment ends the run of cases, so the union is completed first and
        // type is the struct again when the field is added.
        if (unions.isOpen() && type->getKind() == ::Db::TYPE_CLASS_UNION)
            closeUnion(type, enclosing, unions);
        return grouping;
    }

    // Outside a union the fragment stands alone, counted 0 or 1 times.
    grouping.singleOptional = true;
    const auto specifier = m_conditionSpecifiers.find(fragment.key());
    // Without a specifier or its field, the discriminator stays null. An open union is then
    // finished and the fragment stands alone.
    const FieldRow* legacy = specifier == m_conditionSpecifiers.end() ? nullptr : legacyField(specifier->second.fieldId);
    UnionState::Condition condition;
    Rc::Pointer<::Db::Field> discriminator;
    bool direct = true;
    if (legacy) {
        const ParsedSpecifier& parsed = specifier->second;
        condition = UnionState::normalise(static_cast<std::uint8_t>(conditionOpcode(parsed.op)), parsed.value,
                                          parsed.valueIsField);
        const ::Db::NameText name = storedName(legacy->name.value_or(Lang::String()));
        // The nearest field wins: first a member of type, then one nested inside it, then one in
        // the enclosing types. While a union is open, type is that union, so its struct's members
        // are reached through enclosing and direct becomes false. A union opened next then gets an
        // explicit formula for its discriminator.
        discriminator = type->findFieldByName(name);
        if (!discriminator) {
            direct = false;
            discriminator = findFieldDeep(type, name);
            if (!discriminator)
                discriminator = findFieldInEnclosing(name, enclosing);
        }
    }

    if (unions.isOpen()) {
        // The field objects are compared, not their names, so an equally named field elsewhere
        // can't join this union.
        if (discriminator && unions.accepts(condition) &&
            discriminator == unions.unionField()->getDescriminatorField()) {
            grouping.caseValue = condition.caseValue;
            grouping.singleOptional = false;
            grouping.unionMember = true;
            unions.append(condition.caseValue, condition.opcode);
            return grouping;
        }
        // This restores type to the struct that held the union. The checks below and any new union
        // must work on that struct, not on the finished union.
        finishUnion(type, enclosing, unions);
    }
    // A modulo test never opens a union, nor does a field that none of the
    // searches finds.
    if (!discriminator || condition.opcode == 0)
        return finishGrouping(fragment, grouping);

    const bool versions = textOf(discriminator->getName()) == "Version";
    if (!opensUnion(fragment, condition, discriminator, versions, type, enclosing))
        return finishGrouping(fragment, grouping);

    const Rc::Pointer<::Db::Database> database(m_pDiagDb);
    // A discriminator called "Type" gives a union called "Type_union"; the same text names both
    // the union type and its field.
    const StoredNameText unionName =
        storedNameUtf8(versions ? std::string("Versions") : std::string(textOf(discriminator->getName())) + "_union");
    const Rc::Pointer<::Db::Type> unionType = Rc::Heap<::Db::Type>::create(database);
    unionType->setKind(::Db::TYPE_CLASS_UNION);
    unionType->setId(m_pDiagDb->getTypeTable()->nextId(userIdClass));
    unionType->setReferencedType(type->getId());
    unionType->setName(unionName);
    // The struct has to be pushed before type is replaced, because finishUnion takes it back from
    // the end of enclosing.
    enclosing.push_back(type);
    type = unionType;

    // The union field isn't added to the struct yet; finishUnion does that once the members are
    // known. Its discriminator is set now because the next fragment is compared with it.
    const Rc::Pointer<::Db::Field> unionField = ::Db::Field::create(unionName, unionType);
    unionField->setDescriminatorField(discriminator);
    unions.open(unionField, direct, condition.comparand);
    unions.setDiscriminatorName(std::string(textOf(discriminator->getName())));
    unions.setVersions(versions);
    unions.append(condition.caseValue, condition.opcode);
    grouping.caseValue = condition.caseValue;
    grouping.singleOptional = false;
    grouping.unionMember = true;
    return grouping;
}

// Looks one fragment ahead: a union is worth opening only if the next fragment tests the same
// field in a way that fits beside this condition. Nothing is changed, so a refusal leaves the
// fragment as a plain optional field.
bool ImportVelb::opensUnion(const StructRow& fragment, const UnionState::Condition& condition,
                            const Rc::Pointer<::Db::Field>& discriminator, bool versions,
                            const Rc::Pointer<::Db::Type>& type, std::deque<Rc::Pointer<::Db::Type>>& enclosing)
{
    // Adding 1 to the largest index would wrap to 0 and find the struct's first fragment instead
    // of none.
    const auto next = fragment.index == std::numeric_limits<std::uint32_t>::max()
                          ? m_structRows.end()
                          : m_structRows.find({fragment.structId, fragment.index + 1});
    // A lone "Version" condition still makes a union, of one member.
    if (next == m_structRows.end() || next->second.specifierKind != StructRow::condition)
        return versions;

    const auto specifier = m_conditionSpecifiers.find(next->second.key());
    const FieldRow* legacy = specifier == m_conditionSpecifiers.end() ? nullptr : legacyField(specifier->second.fieldId);
    if (!legacy)
        return false;
    const ::Db::NameText name = storedName(legacy->name.value_or(Lang::String()));
    Rc::Pointer<::Db::Field> nextDiscriminator = findFieldInEnclosing(name, enclosing);
    if (!nextDiscriminator)
        nextDiscriminator = findFieldDeep(type, name);
    if (nextDiscriminator != discriminator)
        return false;

    // Both sides compare without the "!=" member's own case value.
    const ParsedSpecifier& parsed = specifier->second;
    const UnionState::Condition nextCondition = UnionState::normalise(
        static_cast<std::uint8_t>(conditionOpcode(parsed.op)), parsed.value, parsed.valueIsField, false);
    // A throwaway state holding just this condition applies the same acceptance rule that
    // groupFragment will use later, without touching the real union. It needs no field, as none is
    // read from it.
    UnionState scratch;
    scratch.open(nullptr, true, condition.comparand);
    scratch.append(condition.value, condition.opcode);
    return scratch.accepts(nextCondition);
}

ImportVelb::FragmentGrouping ImportVelb::finishGrouping(const StructRow& fragment, FragmentGrouping grouping)
{
    // A union member is never collapsed, because its optional count is what would be merged with
    // the nested one.
    grouping.collapse = grouping.singleOptional && fragment.elementKind == StructRow::structElement &&
                        isCollapsibleStruct(fragment.elementId);
    return grouping;
}

void ImportVelb::addGroupedField(const Rc::Pointer<::Db::Type>& type, const Rc::Pointer<::Db::Field>& field,
                                 const FragmentGrouping& grouping)
{
    // A case value of -1 is a member's own ("x < 0"), not the absence of
    // one, which would let a condition's value stand in for it.
    if (grouping.unionMember)
        field->setCondition(grouping.caseValue);
    // The struct or union is laid out once its members are all there.
    type->appendField(field);
}

// Closes the union at an unconditional fragment. With enclosing holding just S, finishUnion makes
// S current and leaves the list empty; after a "Versions" union S is put back, so it's both
// current and the last enclosing type.
void ImportVelb::closeUnion(Rc::Pointer<::Db::Type>& type, std::deque<Rc::Pointer<::Db::Type>>& enclosing,
                            UnionState& unions)
{
    // The struct is remembered first, since finishUnion removes it from enclosing.
    const Rc::Pointer<::Db::Type> holder = enclosing.back();
    const bool versions = unions.isVersions();
    finishUnion(type, enclosing, unions);
    if (enclosing.empty() && versions)
        enclosing.push_back(holder);
}

// Completes the open union in order: the discriminator formula, the default member, the layout,
// then the field in the holding struct. It needs an open union and its struct at the end of
// enclosing.
void ImportVelb::finishUnion(Rc::Pointer<::Db::Type>& type, std::deque<Rc::Pointer<::Db::Type>>& enclosing,
                             UnionState& unions)
{
    const Rc::Pointer<::Db::Database> database(m_pDiagDb);
    const Rc::Pointer<::Db::Field> unionField = unions.unionField();
    const Rc::Pointer<::Db::Type> unionType = unionField->getType();
    const Rc::Pointer<::Db::Field> discriminator = unionField->getDescriminatorField();
    const std::set<std::uint8_t>& opcodes = unions.opcodes();
    const std::vector<UnionState::CaseCondition>& conditions = unions.conditions();

    // The fields the formula reads are looked up from the struct that holds
    // the union, as the record view evaluates it there.
    const auto resolved = [&](const ::Db::NameText& name) {
        // The struct is taken from enclosing for the lookup, so that it's the starting point and
        // not also one of its own parents. It must be back at the end afterwards, as the union
        // field is added there.
        const LastEnclosingTaken holder(enclosing);
        FieldPath path;
        return resolveFieldReference(name, holder.type(), enclosing, path);
    };

    // E: what the discriminator formulas read; a field read when it is a
    // member of the struct itself.
    Rc::Pointer<::Db::Vm::Expression> read =
        unions.isDirect() ? makeGetFieldExpression(discriminator) : resolved(discriminator->getName());
    // A direct discriminator needs no formula while its plain value selects the member. A field
    // found elsewhere must be read explicitly, even for plain "==" cases.
    Rc::Pointer<::Db::Vm::Expression> formula = unions.isDirect() ? nullptr : read;

    const bool equalsOnly = opcodes.size() == 1 && *opcodes.begin() == equalOpcode;
    // A comparand is the id of another field, with -1 for none. The formula is then the comparison
    // itself, so the union is selected by its outcome and not by the discriminator's value.
    if (unions.comparand() != -1) {
        const FieldRow* legacy = legacyField(static_cast<std::uint32_t>(unions.comparand()));
        const Rc::Pointer<::Db::Vm::Expression> other =
            legacy ? resolved(storedName(legacy->name.value_or(Lang::String()))) : nullptr;
        formula = makeOperatorExpression(read, other, conditions.front().second, 0);
        // Unequal compares as 0, which no member has.
        if (opcodes.count(notEqualOpcode) != 0)
            if (const Rc::Pointer<::Db::Field> member =
                    memberWithId(*unionType, conditions[unions.findCondition(notEqualOpcode, 0)].first))
                unionType->setDefaultField(member->getId());
    } else if (!equalsOnly) {
        const bool rangesOnly = std::all_of(opcodes.begin(), opcodes.end(), [](std::uint8_t opcode) {
            return opcode == lessEqualOpcode || opcode == greaterEqualOpcode;
        });
        // Ranges alone, or more than two kinds of test, can't be told apart by one substitution,
        // so each condition gets its own step in a chain.
        if (opcodes.size() > 2 || rangesOnly) {
            formula = read ? makeCaseChain(unions, 0, read) : nullptr;
        } else if (opcodes.count(notEqualOpcode) != 0) {
            // The "!=" member becomes the default. With "x == 1" and "x != 1", 1 selects the first
            // and 4, which has no case, falls to the second, so no test is needed in the formula.
            if (const Rc::Pointer<::Db::Field> member =
                    memberWithId(*unionType, conditions[unions.findCondition(notEqualOpcode, 0)].first))
                unionType->setDefaultField(member->getId());
        } else if (opcodes.size() == 2) {
            // One range beside the "==" values: the range maps to its bound.
            const UnionState::CaseCondition& range =
                *std::find_if(conditions.begin(), conditions.end(),
                              [](const UnionState::CaseCondition& c) { return c.second != equalOpcode; });
            // With "x == 1", "x == 2" and "x >= 5" the formula is x >= 5 ? 5 : x. A value of 7
            // becomes 5 and selects the range's member, while 2 stays 2.
            const Rc::Pointer<::Db::Vm::Expression> bound = constant(range.first);
            const Rc::Pointer<::Db::Vm::Expression> test = makeOperatorExpression(read, bound, range.second, 0);
            formula = test ? Rc::Heap<::Db::Vm::IfThenElseExpression>::create(test, bound, read) : nullptr;
        }
    }
    if (formula)
        unionField->setDescriminatorFormula(::Db::Formula::fromExpression(database, formula));

    // A union of "==" cases alone covers just the listed values, so it gets an extra member for
    // the rest. The other kinds get none here.
    if (equalsOnly) {
        Rc::Pointer<::Db::Field> member;
        if (unions.isVersions()) {
            member = ::Db::Field::create(storedName("Unsupported Version"), uint8TypeId, database);
            member->setFlags(::Db::FIELD_COUNT_INFERRED, 0, countSourceMask, 0);
            member->editRecord().id = m_pDiagDb->getFieldTable()->nextId(userIdClass);
            const Rc::Pointer<::Db::Format> format = Rc::Heap<::Db::Format>::create(database);
            format->editRecord().id = m_pDiagDb->getFormatTable()->nextId(userIdClass);
            format->setFlags(::Db::FORMAT_BASE_HEX, 0, formatBaseMask, 0);
            format->setFlags(::Db::FORMAT_SHOW_LEADING_0, 0, ::Db::FORMAT_SHOW_LEADING_0, 0);
            format->setFlags(versionFormatFlag, 0, versionFormatFlag, 0);
            member->setFormat(format);
        } else {
            member = ::Db::Field::create(storedName("default"), voidTypeId, database);
            member->editRecord().id = m_pDiagDb->getFieldTable()->nextId(userIdClass);
        }
        // The default takes a case value above the listed ones: cases 1, 2 and 5 give 6, and with
        // negative cases only it's 1. The sum is made in 64 bits because the highest case may be
        // the largest 32-bit value.
        member->setCondition(
            UnionState::wrap(std::int64_t{std::max(unions.highestCaseValue(), std::int32_t{0})} + 1));
        // The members are renamed after their case values, so case 2 becomes "V2". This runs
        // before the default is appended, which therefore keeps its own name.
        if (unions.isVersions())
            for (auto it = unionType->fieldsBegin(); it != unionType->fieldsEnd(); ++it)
                if (*it) {
                    std::string name = "V";
                    name += std::to_string((*it)->getCondition());
                    (*it)->editRecord().name = storedNameUtf8(name);
                }
        unionType->appendField(member);
        unionType->setDefaultField(member->getId());
    }
    // The length depends on the members, so it's calculated after the default has joined and
    // before the struct receives the union.
    unionType->calculateLength();

    const Rc::Pointer<::Db::Type> holder = enclosing.back();
    holder->appendField(unionField);
    // The opcodes and conditions used above are references into this state, so it may be cleared
    // only after their last use.
    unions.reset();
    type = holder;
    enclosing.pop_back();
}

// Builds nested choices from index onward, the first matching condition winning. For "x <= 3" and
// "x >= 10" it gives x <= 3 ? 3 : (x >= 10 ? 10 : 11): 12 becomes 10, and 5 becomes 11, which is
// no member's case.
Rc::Pointer<::Db::Vm::Expression> ImportVelb::makeCaseChain(const UnionState& unions, std::size_t index,
                                                           const Rc::Pointer<::Db::Vm::Expression>& read)
{
    const std::vector<UnionState::CaseCondition>& conditions = unions.conditions();
    // The limit on the list also bounds the depth of the recursion. A longer list yields null, and
    // finishUnion then sets no formula.
    if (index > conditions.size() || conditions.size() > maxCaseChain)
        return nullptr;
    // Past the last condition: a value no member has.
    if (index == conditions.size())
        return constant(UnionState::wrap(std::int64_t{unions.highestCaseValue()} + 1));
    const Rc::Pointer<::Db::Vm::Expression> value = constant(conditions[index].first);
    const Rc::Pointer<::Db::Vm::Expression> test = makeOperatorExpression(read, value, conditions[index].second, 0);
    const Rc::Pointer<::Db::Vm::Expression> rest = makeCaseChain(unions, index + 1, read);
    // One part that can't be built voids the whole chain; a partial one would send some values to
    // the wrong member.
    if (!test || !rest)
        return nullptr;
    return Rc::Heap<::Db::Vm::IfThenElseExpression>::create(test, value, rest);
}

// The struct must have exactly one row: index 0 is present and index 1 is not. That row must be a
// nested struct under a condition.
bool ImportVelb::isCollapsibleStruct(std::uint32_t structId) const
{
    const auto first = m_structRows.find({structId, 0});
    if (first == m_structRows.end())
        return false;
    const auto second = m_structRows.find({structId, 1});
    return second == m_structRows.end() && first->second.elementKind == StructRow::structElement &&
           first->second.specifierKind == StructRow::condition;
}

// Replaces a conditional struct and its one conditional member by a single field counted by both
// tests. An outer "a == 1" and an inner "b == 2" become a == 1 && b == 2. If either count isn't a
// formula, the field is returned unchanged.
Rc::Pointer<::Db::Field> ImportVelb::collapseStructField(const Rc::Pointer<::Db::Field>& field,
                                                         const Rc::Pointer<::Db::Type>& nested)
{
    const Rc::Pointer<::Db::Field> inner = nested->getFieldAt(0);
    if (!inner || !field->isCountFormula() || !inner->isCountFormula())
        return field;
    const Rc::Pointer<::Db::Formula> outerCount = field->getCountFormula();
    const Rc::Pointer<::Db::Formula> innerCount = inner->getCountFormula();
    if (!outerCount || !innerCount)
        return field;

    ::Db::Vm::Decompiler decompiler(nullptr);
    const Rc::Pointer<::Db::Vm::Expression> a = decoded(decompiler, *outerCount);
    const Rc::Pointer<::Db::Vm::Expression> b = decoded(decompiler, *innerCount);

    const Rc::Pointer<::Db::Database> database(m_pDiagDb);
    // The new field takes the inner field's record, but the outer field's id, since it stands in
    // the outer field's place.
    const Rc::Pointer<::Db::Field> collapsed = Rc::Heap<::Db::Field>::create(inner->getRecord(), database);
    collapsed->editRecord().id = field->getId();
    collapsed->setType(inner->getType());
    // The record names the inner field's format, which is stored only
    // through the object that holds it.
    collapsed->setFormat(inner->getFormat());
    // This replaces the count that came with the inner record, which would otherwise lose the
    // outer condition.
    collapsed->setCountFormula(
        ::Db::Formula::fromExpression(database, Rc::Heap<::Db::Vm::AndLExpression>::create(a, b)));
    return collapsed;
}

} // namespace ImportVelkDb
