/*
 * Builds a few types, a global and one record in a temporary database, and hands the same instance
 * out for text after text. The constructor commits each type before another refers to it, then
 * lays a fixed byte array under the record type to get the frame. Last it notes the type cache's
 * size, which forNextText compares on each call to decide whether the instance can be reused.
 */
#include "Targets/FormulaSchema.h"

#include "Bit/Buffer.h"
#include "Db/Schema/BuiltinType.h"
#include "Db/Schema/EnumValue.h"
#include "Db/Schema/Field.h"
#include "Db/Schema/Global.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/GlobalTable.h"
#include "Db/Tables/TypeTable.h"
#include "Db/View/Record.h"
#include "Rc/Heap.h"
#include "System/Path.h"

#include <memory>
#include <stdexcept>

namespace Fuzz {
namespace {

Db::NameText nameOf(const char* text)
{
    Db::NameText name;
    name.assign(text);
    return name;
}

constexpr std::int32_t applicationCategory = 2;

// A field of type; its commit gives it an id.
Rc::Pointer<Db::Field> field(Db::Database& database, const char* name, const Rc::Pointer<Db::Type>& type)
{
    const Rc::Pointer<Db::Field> made = Db::Field::create(nameOf(name), type);
    made->setDatabase(&database);
    return made;
}

// A field of built-in type builtin.
Rc::Pointer<Db::Field> field(Db::Database& database, const char* name, std::int32_t builtin)
{
    return field(database, name, Db::getBuiltinType(builtin, &database));
}

} // namespace

FormulaSchema::FormulaSchema() : m_database(Rc::Heap<Db::Database>::create(4096u))
{
    std::uint32_t disposition = 2, access = 3, share = 0; // create always, read and write, exclusive
    m_database->open(System::Path(), disposition, access, share);
    Db::Database& database = *m_database;
    // Committed, so that the field table knows the members by id and a
    // decompiled formula prints their names.
    const Rc::Pointer<Db::Type> s = type(Db::TYPE_CLASS_STRUCT, "S");
    s->addField(field(database, "x", 5));
    commit(s);
    const Rc::Pointer<Db::Type> p = type(Db::TYPE_CLASS_STRUCT, "P");
    p->addField(field(database, "p", 3));
    commit(p);
    m_record = type(Db::TYPE_CLASS_STRUCT, "Rec");
    // The parent is stored by id, so P must be committed before this reads it.
    m_record->setReferencedType(p->getId());
    m_record->addField(field(database, "a", 3));
    m_record->addField(field(database, "b", 6));
    m_record->addField(field(database, "f", 11));
    m_record->addField(field(database, "i", 5));
    const Rc::Pointer<Db::Field> arr = field(database, "arr", 5);
    arr->editRecord().count = 3;
    m_record->addField(arr);
    m_record->addField(field(database, "s", s));
    commit(m_record);
    const Rc::Pointer<Db::Type> e = type(Db::TYPE_CLASS_ENUM, "E");
    e->addEnumValue(Db::EnumValue::create(3, nameOf("V")));
    commit(e);
    const Rc::Pointer<Db::Global> global = Rc::Heap<Db::Global>::create(m_database);
    global->editRow().name = nameOf("G");
    global->setType(s);
    m_database->getGlobalTable()->addGlobal(global);

    // Rec's members in order, without padding and low byte first: four bytes for a (0xFFFFFFFD is
    // -3), two for b, four for f (0x3F000000 is 0.5), one for i, three for arr, one for s.x, 15 in
    // all. A change to the fields above needs a matching change here.
    static const std::uint8_t bytes[] = {0xFD, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0, 0, 0x3F, 1, 10, 20, 30, 7};
    m_frame = Rc::Heap<Db::Record>::create(m_record, Bit::Buffer::fromBits(bytes, sizeof bytes * 8, 0))->getFrame();
    // Taken last, so that whatever building the schema cached belongs to the baseline.
    m_cachedTypes = m_database->getTypeTable()->getCacheSize();
}

FormulaSchema::~FormulaSchema()
{
    // The frame is let go while the types still have their fields; emptying the lists then breaks
    // the cycles that reference counting alone would never free.
    m_frame = nullptr;
    for (const Rc::Pointer<Db::Type>& made : m_types)
        made->clearFieldList();
}

FormulaSchema& FormulaSchema::forNextText()
{
    static std::unique_ptr<FormulaSchema> schema;
    if (!schema || schema->m_database->getTypeTable()->getCacheSize() != schema->m_cachedTypes) {
        // Destroys the old schema before the new one is built, so references from earlier calls
        // end here. If building throws, the pointer stays null and the next call tries again.
        schema.reset();
        schema = std::make_unique<FormulaSchema>();
    }
    return *schema;
}

Rc::Pointer<Db::Type> FormulaSchema::type(std::int32_t kind, const char* name)
{
    const Rc::Pointer<Db::Type> made = Rc::Heap<Db::Type>::create(m_database);
    made->setKind(kind);
    made->setName(nameOf(name));
    made->editRecord().categoryId = applicationCategory;
    m_types.push_back(made);
    return made;
}

void FormulaSchema::commit(const Rc::Pointer<Db::Type>& type)
{
    if (!type->commit())
        throw std::runtime_error("the formula schema's types commit");
}

} // namespace Fuzz
