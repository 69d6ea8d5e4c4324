#pragma once

// Types and fields built in memory for schema tests. A Schema keeps every
// structure and union it makes and empties their member lists when it goes,
// which breaks the counted cycles between a type and its members.

#include "Db/Schema/BuiltinType.h"
#include "Db/Schema/Field.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/RecordText.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/Database.h"
#include "Rc/Heap.h"
#include "Rc/Pointer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Testing {

inline Db::NameText nameOf(const char* text)
{
    Db::NameText name;
    name.assign(text);
    return name;
}

inline std::string textOf(const Db::NameText& name)
{
    return std::string(name.data(), name.length());
}

// The built-in types used by the tests.
namespace Builtin {
constexpr std::int32_t Bool = 0;
constexpr std::int32_t Int8 = 1;
constexpr std::int32_t Int16 = 2;
constexpr std::int32_t Int32 = 3;
constexpr std::int32_t Uint8 = 5;
constexpr std::int32_t Uint16 = 6;
constexpr std::int32_t Uint32 = 7;
constexpr std::int32_t Char8 = 9;
constexpr std::int32_t Float32 = 11;
constexpr std::int32_t Char8Array = 13;
constexpr std::int32_t Char16Array = 14;
constexpr std::int32_t Blob = 15;
constexpr std::int32_t Void = 33;
} // namespace Builtin

class Schema {
public:
    // Types and fields of database (null: none).
    explicit Schema(Db::Database* database = nullptr) : m_database(database) {}
    Schema(const Schema&) = delete;
    Schema& operator=(const Schema&) = delete;

    ~Schema()
    {
        for (const Rc::Pointer<Db::Type>& type : m_aggregates)
            type->clearFieldList();
    }

    // A new type of class kind named name.
    Rc::Pointer<Db::Type> type(std::int32_t kind, const char* name, std::uint16_t packing = 1)
    {
        Rc::Pointer<Db::Type> type = Rc::Heap<Db::Type>::create(m_database);
        type->setKind(kind);
        type->setName(nameOf(name));
        type->editRecord().packing = packing;
        if (kind == Db::TYPE_CLASS_STRUCT || kind == Db::TYPE_CLASS_UNION)
            m_aggregates.push_back(type);
        return type;
    }

    // Built-in type id as an object.
    Rc::Pointer<Db::Type> builtin(std::int32_t id) const { return Db::getBuiltinType(id, m_database); }

    // A field named name of built-in type id, with that length (0: the
    // type's) and those flags.
    Rc::Pointer<Db::Field> field(const char* name, std::int32_t typeId, std::int32_t length = 0,
                                 std::int64_t flags = 0) const
    {
        return field(name, builtin(typeId), length, flags);
    }

    Rc::Pointer<Db::Field> field(const char* name, const Rc::Pointer<Db::Type>& type, std::int32_t length = 0,
                                 std::int64_t flags = 0) const
    {
        Rc::Pointer<Db::Field> field = Db::Field::create(nameOf(name), type);
        field->setDatabase(m_database);
        field->editRecord().length = length;
        field->editRecord().flags = flags;
        return field;
    }

private:
    Db::Database* m_database;                       // not counted
    std::vector<Rc::Pointer<Db::Type>> m_aggregates; // emptied on destruction
};

} // namespace Testing
