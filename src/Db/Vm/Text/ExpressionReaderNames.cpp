// The reader's name resolution: fields of the record and of fields, parent
// references, enum values and fields of globals.

#include "Db/Vm/Text/ExpressionReader.h"

#include "Db/Schema/EnumValue.h"
#include "Db/Schema/Field.h"
#include "Db/Schema/Global.h"
#include "Db/Schema/Type.h"
#include "Db/Schema/TypeCache.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/FieldTable.h"
#include "Db/Tables/GlobalTable.h"
#include "Db/Tables/TypeTable.h"
#include "Db/Vm/Tree/GetFieldExpression.h"
#include "Db/Vm/Tree/GetGlobalExpression.h"
#include "Lang/Exception.h"
#include "Lang/NullPointerException.h"
#include "Lang/Throw.h"
#include "Rc/Heap.h"
#include "Xtl/VarcharCast.h"

#include <stdexcept>
#include <string>

namespace Db::Vm {

namespace {

std::string function(const char* operation) { return std::string("Db::Vm::ExpressionReader::") + operation; }

// The atom's text as a stored name, cut at its 256 bytes. A character that
// would straddle the end is refused as a Lang::Exception, like any other bad
// text.
Db::NameText nameOf(const Lang::Atom& atom, const char* operation)
{
    const std::string text = atom.toString8();
    Db::NameText name;
    try {
        name.assign(text.c_str());
    } catch (const std::invalid_argument& error) {
        LANG_THROW(function(operation), Lang::Exception(error.what()));
    }
    return name;
}

std::string textOf(const Db::NameText& name) { return Xtl::string_cast<Lang::String>(name); }

std::string quoted(const Db::NameText& name)
{
    std::string text = "\"";
    text += textOf(name);
    text += '"';
    return text;
}

} // namespace

Rc::Pointer<Db::Field> ExpressionReader::findField(const Rc::Pointer<Db::Type>& type, const Db::NameText& name,
                                                   const Lang::String& location)
{
    if (type)
        return type->findFieldByName(name);
    publish(1, location, "No type context available",
            "Type info not available to find field " + quoted(name) + ". Performing global search.");
    if (!m_database)
        return nullptr;
    const Rc::Pointer<Db::FieldTable> fields = m_database->getFieldTable();
    return fields ? fields->findByName(name) : nullptr;
}

void ExpressionReader::pushFieldRead(const Rc::Pointer<Db::Field>& field, const ExpressionPointer& object,
                                     const char* operation)
{
    if (field->getId() == Db::noId)
        field->ensureId();
    if (field->getId() == Db::noId)
        LANG_THROW(function(operation), Lang::NullPointerException(std::string("Field ID is NULL")));
    Rc::Pointer<Db::Type> type = lookupById(m_cache, field->getTypeId());
    if (!type)
        type = field->getType();
    push(Rc::Heap<GetFieldExpression>::create(field, object, nullptr), type);
}

void ExpressionReader::pushMissingField(const ExpressionPointer& object)
{
    push(Rc::Heap<GetFieldExpression>::create(m_database.get(), typeI, object));
}

void ExpressionReader::onGetThisFieldExpression(const Lang::Atom& nameAtom)
{
    const Db::NameText name = nameOf(nameAtom, "onGetThisFieldExpression");
    const Rc::Pointer<Db::Field> field =
        findField(m_defaultType, name, LANG_HERE(function("onGetThisFieldExpression")));
    if (!field) {
        publish(1, LANG_HERE(function("onGetThisFieldExpression")), "Field not found",
                "Unable to find field " + quoted(name));
        pushMissingField(nullptr);
        return;
    }
    pushFieldRead(field, nullptr, "onGetThisFieldExpression");
}

void ExpressionReader::onGetFieldExpression(const Lang::Atom& nameAtom)
{
    if (m_stack.empty())
        return;
    const Db::NameText name = nameOf(nameAtom, "onGetFieldExpression");
    const Rc::Pointer<Db::Type> type = currentType();
    const ExpressionPointer left = pop();
    const bool leftIsField = dynamic_cast<const GetFieldExpression*>(left.get()) != nullptr;
    if (!leftIsField)
        publish(1, LANG_HERE(function("onGetFieldExpression")), "Invalid LHS expression for get parent op", "");
    const ExpressionPointer object = leftIsField ? left : nullptr;
    const Rc::Pointer<Db::Field> field = findField(type, name, LANG_HERE(function("onGetFieldExpression")));
    if (!field) {
        publish(1, LANG_HERE(function("onGetFieldExpression")), "Field not found",
                "Unable to find field " + quoted(name));
        pushMissingField(object);
        return;
    }
    pushFieldRead(field, object, "onGetFieldExpression");
}

void ExpressionReader::onGetArrayFieldExpression()
{
    if (m_stack.empty())
        return;
    const ExpressionPointer index = pop();
    auto* read = dynamic_cast<GetFieldExpression*>(top().get());
    if (read != nullptr)
        read->setIndex(index);
    else
        publish(1, LANG_HERE(function("onGetArrayFieldExpression")), "Invalid LHS expression for indexer", "");
}

Rc::Pointer<Db::Type> ExpressionReader::parentOf(const Rc::Pointer<Db::Type>& type) const
{
    const Rc::Pointer<Db::Type> cached = lookupById(m_cache, type->getRecord().parentTypeId);
    return cached ? cached : type->getParentType();
}

void ExpressionReader::publishNoParent(const Rc::Pointer<Db::Type>& type, const Lang::String& location)
{
    publish(1, location, "Could not get parent type info",
            "Parent type info not available for type " + (type ? textOf(type->getName()) : std::string()) +
                ". Please check that the parentTypeId field has been properly set.");
}

void ExpressionReader::onGetThisFieldParentExpression()
{
    const Rc::Pointer<Db::Type> parent = parentOf(m_defaultType);
    if (!parent)
        publishNoParent(m_defaultType, LANG_HERE(function("onGetThisFieldParentExpression")));
    push(Rc::Heap<GetFieldExpression>::create(m_database.get(), typeI, nullptr), parent);
}

void ExpressionReader::onGetFieldParentExpression()
{
    if (m_stack.empty())
        return;
    const Rc::Pointer<Db::Type> type = currentType();
    const ExpressionPointer left = pop();
    const auto* read = dynamic_cast<const GetFieldExpression*>(left.get());
    if (read == nullptr || read->fieldId() != GetFieldExpression::parentId)
        publish(1, LANG_HERE(function("onGetFieldParentExpression")), "Invalid LHS expression for get parent op",
                "");
    Rc::Pointer<Db::Type> parent;
    if (!type) {
        publishNoParent(m_defaultType, LANG_HERE(function("onGetFieldParentExpression")));
    } else {
        parent = parentOf(type);
        if (!parent)
            publishNoParent(type, LANG_HERE(function("onGetFieldParentExpression")));
    }
    push(Rc::Heap<GetFieldExpression>::create(m_database.get(), typeI, read != nullptr ? left : nullptr), parent);
}

void ExpressionReader::onEnumOrGlobalValue(const Lang::Atom& leftAtom, const Lang::Atom& rightAtom)
{
    const Db::NameText left = nameOf(leftAtom, "onEnumOrGlobalValue");
    const Db::NameText right = nameOf(rightAtom, "onEnumOrGlobalValue");
    Rc::Pointer<Db::Type> type = lookupByName(m_cache, left);
    if (!type && m_database && m_database->getTypeTable())
        type = m_database->getTypeTable()->findByName(left);
    if (type && type->getKind() == Db::TYPE_CLASS_ENUM) {
        const Rc::Pointer<Db::EnumValue> value = type->findEnumValueByName(right);
        if (value) {
            onIntegerConstant(Lang::Atom(value->getRecord().value));
            return;
        }
        publish(2, LANG_HERE(function("onEnumOrGlobalValue")),
                "Unknown Value: " + textOf(type->getName()) + "." + textOf(right),
                "Type " + quoted(type->getName()) + " does not have a value named " + quoted(right));
        return;
    }
    Rc::Pointer<Db::Global> global;
    if (m_database && m_database->getGlobalTable())
        global = m_database->getGlobalTable()->findByName(left);
    if (!global) {
        publish(2, LANG_HERE(function("onEnumOrGlobalValue")), textOf(left) + " is not an enum type or global name",
                "");
        return;
    }
    Rc::Pointer<Db::Type> globalType = lookupById(m_cache, global->getRow().typeId);
    if (!globalType)
        globalType = global->getType();
    const Rc::Pointer<Db::Field> field = globalType->findFieldByName(right);
    if (!field) {
        publish(2, LANG_HERE(function("onEnumOrGlobalValue")),
                textOf(global->getRow().name) + " does not contain field " + quoted(right), "");
        return;
    }
    push(Rc::Heap<GetFieldExpression>::create(
        field, Rc::Heap<GetGlobalExpression>::create(m_database.get(), global->getId()), nullptr));
}

} // namespace Db::Vm
