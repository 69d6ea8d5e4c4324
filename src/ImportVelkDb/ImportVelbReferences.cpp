// The field references of the struct conversion: a legacy field found by
// name among the fields made so far, in the type being filled, below its
// members or in the types that enclose it, and the read that reaches it.

#include "ImportVelkDb/ImportVelb.h"

#include "Db/Schema/Field.h"
#include "Db/Schema/FieldList.h"
#include "Db/Schema/Formula.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Vm/Code/Word.h"
#include "Db/Vm/Tree/GetFieldExpression.h"
#include "ImportVelkDb/SearchMisses.h"
#include "ImportVelkDb/StoredName.h"
#include "Mem/SharedPointer.h"
#include "Rc/Heap.h"

#include <unordered_map>

namespace ImportVelkDb {
namespace {

using TypePointer = Rc::Pointer<::Db::Type>;
using FieldPointer = Rc::Pointer<::Db::Field>;

// The type a member holds when the search goes down into it: a struct, or
// with intoUnions a union too. A member without type is not entered.
TypePointer aggregateOf(const ::Db::Field& member, bool intoUnions)
{
    if (member.getTypeId() == ::Db::noId)
        return nullptr;
    const std::int32_t typeClass = member.getTypeClass();
    if (typeClass != ::Db::TYPE_CLASS_STRUCT && !(intoUnions && typeClass == ::Db::TYPE_CLASS_UNION))
        return nullptr;
    return member.getType();
}

// One search for a name below types. A legacy struct used twice is one
// shared type, and one may even hold itself, so the types entered are
// remembered: one entered before held no match, or is on the way down now,
// and is not entered again. With misses, a converted type searched in vain
// by an earlier search is not entered either, and this search's own misses
// are noted there: those of types whose walk met no type being converted
// (the innermost types given, or one on the way down). The first match is
// the one a search of every path in field order finds.
class MemberSearch {
public:
    MemberSearch(const ::Db::NameText& name, bool intoUnions, ImportVelb::FieldPath* path, SearchMisses& misses,
                 const std::deque<TypePointer>* converting = nullptr, const ::Db::Type* current = nullptr)
        : m_name(name), m_intoUnions(intoUnions), m_path(path), m_misses(misses), m_converting(converting),
          m_current(current)
    {
    }
    MemberSearch(const MemberSearch&) = delete;
    MemberSearch& operator=(const MemberSearch&) = delete;

    // The field directly in type, else below its members.
    FieldPointer in(const TypePointer& type)
    {
        if (!type)
            return nullptr;
        if (const auto entered = m_entered.find(type.get()); entered != m_entered.end()) {
            // Still on the way down, or its miss rests on one that is.
            m_unsettled = m_unsettled || entered->second;
            return nullptr;
        }
        if (m_misses.holds(*type, m_name, m_intoUnions))
            return nullptr;
        const bool outer = m_unsettled;
        m_unsettled = m_converting == nullptr || isConverting(*type);
        m_entered[type.get()] = true;
        FieldPointer found = type->findFieldByName(m_name);
        if (!found)
            found = below(type, m_intoUnions);
        m_entered[type.get()] = m_unsettled;
        if (!found && !m_unsettled)
            m_misses.add(type, m_name, m_intoUnions);
        m_unsettled = outer || m_unsettled;
        return found;
    }

    // The field below the members of type that hold a struct (or, with
    // intoUnions, a union); the path holds the members leading to it.
    FieldPointer below(const TypePointer& type, bool intoUnions)
    {
        const Mem::SharedPointer<::Db::FieldList> list = type->getFieldList();
        if (list.get() == nullptr)
            return nullptr;
        for (std::size_t index = 0; index < list->entries().size(); ++index) {
            const FieldPointer member = list->entries()[index];
            if (!member)
                continue;
            const TypePointer inner = aggregateOf(*member, intoUnions);
            if (!inner)
                continue;
            if (m_path != nullptr)
                m_path->push_back(member);
            if (FieldPointer found = in(inner))
                return found;
            if (m_path != nullptr)
                m_path->pop_back();
        }
        return nullptr;
    }

private:
    // The current type or one of the enclosing types: its fields are still
    // being made.
    bool isConverting(const ::Db::Type& type) const
    {
        if (&type == m_current)
            return true;
        for (const TypePointer& enclosing : *m_converting)
            if (enclosing.get() == &type)
                return true;
        return false;
    }

    const ::Db::NameText& m_name;                         // the name looked for
    bool m_intoUnions;                                    // unions are entered below the first level
    ImportVelb::FieldPath* m_path;                        // receives the members on the way; may be null
    SearchMisses& m_misses;                               // the misses of earlier searches
    const std::deque<TypePointer>* m_converting;          // the enclosing types; null: misses are not noted
    const ::Db::Type* m_current;                          // the current type; may be null
    std::unordered_map<const ::Db::Type*, bool> m_entered; // the types entered: true while unsettled
    bool m_unsettled = false;                             // the walk of the type being searched met one unsettled
};

// The enclosing types searched innermost first: each directly, then below
// its struct members (into unions further down with intoUnions). Those
// between the innermost and the holder get the next outer type as their
// parent. The stack itself is not changed.
FieldPointer searchEnclosing(const ::Db::NameText& name, bool intoUnions, ImportVelb::FieldPath* path,
                             const std::deque<TypePointer>& enclosing, std::size_t* levels, SearchMisses& misses)
{
    MemberSearch search(name, intoUnions, path, misses, &enclosing);
    for (std::size_t holder = enclosing.size(); holder-- > 0;) {
        const TypePointer& type = enclosing[holder];
        if (!type)
            continue;
        FieldPointer found = type->findFieldByName(name);
        if (!found)
            found = search.below(type, false);
        if (!found)
            continue;
        if (path != nullptr)
            path->push_back(found);
        for (std::size_t climbed = holder + 1; climbed < enclosing.size(); ++climbed)
            if (enclosing[climbed])
                enclosing[climbed]->setReferencedType(enclosing[climbed - 1] ? enclosing[climbed - 1]->getId()
                                                                             : ::Db::noId);
        if (levels != nullptr)
            *levels = enclosing.size() - holder;
        return found;
    }
    return nullptr;
}

// type takes holder as its parent, unless it has another one; false then,
// and for a holder without id.
bool adoptParent(::Db::Type& type, const TypePointer& holder)
{
    const std::int32_t holderId = holder ? holder->getId() : ::Db::noId;
    if (holderId == ::Db::noId)
        return false;
    const std::int32_t parentId = type.getRecord().parentTypeId;
    if (parentId == ::Db::noId) {
        type.setReferencedType(holderId);
        return true;
    }
    return parentId == holderId;
}

} // namespace

Rc::Pointer<::Db::Field> ImportVelb::findFieldPath(const Rc::Pointer<::Db::Type>& type, const ::Db::NameText& name,
                                                   FieldPath& path)
{
    MemberSearch search(name, true, &path, m_searchMisses);
    return search.in(type);
}

Rc::Pointer<::Db::Field> ImportVelb::findFieldDeep(const Rc::Pointer<::Db::Type>& type, const ::Db::NameText& name)
{
    MemberSearch search(name, false, nullptr, m_searchMisses);
    return search.in(type);
}

Rc::Pointer<::Db::Field> ImportVelb::findFieldPathInEnclosing(const ::Db::NameText& name, FieldPath& path,
                                                              std::deque<Rc::Pointer<::Db::Type>>& enclosing,
                                                              std::size_t* levels)
{
    return searchEnclosing(name, true, &path, enclosing, levels, m_searchMisses);
}

Rc::Pointer<::Db::Field> ImportVelb::findFieldInEnclosing(const ::Db::NameText& name,
                                                          std::deque<Rc::Pointer<::Db::Type>>& enclosing,
                                                          FieldPath* path, std::size_t* levels)
{
    return searchEnclosing(name, false, path, enclosing, levels, m_searchMisses);
}

Rc::Pointer<::Db::Vm::Expression> ImportVelb::resolveFieldReference(const ::Db::NameText& name,
                                                                    const Rc::Pointer<::Db::Type>& type,
                                                                    std::deque<Rc::Pointer<::Db::Type>>& enclosing,
                                                                    FieldPath& path)
{
    path.clear();
    if (!type)
        return nullptr;
    MemberSearch search(name, true, &path, m_searchMisses, &enclosing, type.get());
    if (const FieldPointer found = search.in(type)) {
        path.push_back(found);
        return makeFieldPathExpression(path);
    }
    std::size_t levels = 0;
    if (!findFieldPathInEnclosing(name, path, enclosing, &levels) || !adoptParent(*type, enclosing.back())) {
        path.clear();
        return nullptr;
    }
    return makeFieldPathExpression(path, levels);
}

Rc::Pointer<::Db::Field> ImportVelb::findLengthField(std::uint32_t legacyId, const Rc::Pointer<::Db::Type>& type,
                                                     std::deque<Rc::Pointer<::Db::Type>>& enclosing, FieldPath& path,
                                                     std::size_t& levels)
{
    path.clear();
    levels = 0;
    const FieldRow* legacy = legacyField(legacyId);
    if (legacy == nullptr || !type)
        return nullptr;
    const ::Db::NameText name = storedName(legacy->name.value_or(Lang::String()));
    if (FieldPointer found = type->findFieldByName(name))
        return found;
    return findFieldInEnclosing(name, enclosing, &path, &levels);
}

void ImportVelb::importLengthField(const StructRow& fragment, const Rc::Pointer<::Db::Type>& type,
                                   std::deque<Rc::Pointer<::Db::Type>>& enclosing)
{
    FieldPath path;
    std::size_t levels = 0;
    const FieldPointer found = findLengthField(fragment.elementId, type, enclosing, path, levels);
    if (found && levels == 0) {
        type->setLengthField(found);
        return;
    }
    // The record view looks a length field up among the type's own members:
    // one of an enclosing type is read by a formula through the parent frames.
    if (found && adoptParent(*type, enclosing.back())) {
        type->setLengthFormula(
            ::Db::Formula::fromExpression(Rc::Pointer<::Db::Database>(m_pDiagDb), makeFieldPathExpression(path, levels)));
        return;
    }
    type->setLengthField(nullptr);
}

Rc::Pointer<::Db::Vm::Expression> ImportVelb::makeFieldPathExpression(FieldPath& path, std::size_t parentSteps)
{
    Rc::Pointer<::Db::Vm::Expression> read;
    if (!path.empty()) {
        const ::Db::Database* database = path.front() ? path.front()->getDatabase() : nullptr;
        for (std::size_t step = 0; step < parentSteps; ++step)
            read = Rc::Heap<::Db::Vm::GetFieldExpression>::create(database, ::Db::Vm::typeI, read);
        for (const FieldPointer& field : path)
            read = makeGetFieldExpression(field, read);
    }
    path.clear();
    return read;
}

Rc::Pointer<::Db::Vm::Expression> ImportVelb::makeGetFieldExpression(const Rc::Pointer<::Db::Field>& field,
                                                                     const Rc::Pointer<::Db::Vm::Expression>& object)
{
    return Rc::Heap<::Db::Vm::GetFieldExpression>::create(field, object);
}

const FieldRow* ImportVelb::legacyField(std::uint32_t legacyId) const
{
    const auto found = m_fieldRows.find(legacyId);
    return found == m_fieldRows.end() ? nullptr : &found->second;
}

} // namespace ImportVelkDb
