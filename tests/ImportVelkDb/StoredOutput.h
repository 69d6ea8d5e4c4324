#pragma once

// The converter's output read back through the library, in lines a test
// can compare with what it expects: records, types with their fields,
// categories and enum values, and members reached by name.

#include "Db/Schema/Description.h"
#include "Db/Schema/Field.h"
#include "Db/Schema/Format.h"
#include "Db/Schema/Schema.h"
#include "Db/Schema/Type.h"
#include "Db/Tables/CategoryTable.h"
#include "Db/Tables/DescriptionTable.h"
#include "Db/Tables/EnumValueTable.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/Table.h"
#include "Db/Tables/TypeTable.h"
#include "Db/View/ContextFrame.h"
#include "Diag/Db/Catalogue.h"
#include "Diag/Db/Database.h"
#include "Diag/Db/EntityRecord.h"
#include "Lang/BufferCast.h"
#include "Rc/Heap.h"
#include "System/HostPath.h"
#include "Support/StoredIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace Testing::Stored {

using Lines = std::vector<std::string>;

// The file opened as an existing database, for reading only.
inline Rc::Pointer<Diag::Db::Database> openForReading(const std::filesystem::path& file)
{
    const Rc::Pointer<Diag::Db::Database> database = Rc::Heap<Diag::Db::Database>::create();
    std::uint32_t mode = 3;
    std::uint32_t access = 1;
    std::uint32_t share = 0;
    database->open(System::systemPath(file.string()), mode, access, share);
    return database;
}

inline std::string hex(std::int64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

inline std::string typeNameOf(Diag::Db::Database& database, std::int32_t typeId)
{
    if (typeId == none)
        return "-";
    const Rc::Pointer<Db::Type> type = database.getTypeTable()->getType(typeId);
    return type ? textOf(type->getName()) : "<no type " + std::to_string(typeId) + ">";
}

inline std::string descriptionOf(Diag::Db::Database& database, std::int32_t descId)
{
    if (descId == none)
        return "-";
    return database.getDescriptionTable()->getDescription(descId)->getText();
}

// A record as "id name category flags type-name description-text".
inline Lines recordsOf(Diag::Db::Database& database, const Rc::Pointer<Db::Table>& table)
{
    std::vector<Diag::Db::EntityRecord> records;
    if (!table) {
        ADD_FAILURE() << "no table";
        return {};
    }
    for (auto it = table->begin(); !(it == table->end()); ++it)
        records.push_back(
            Lang::buffer_load<Diag::Db::EntityRecord>(it.getReadOnly(), it.getListIterator().getEntryLength()));
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    Lines lines;
    for (const Diag::Db::EntityRecord& record : records) {
        const std::string category = record.categoryId == none ? "-" : std::to_string(record.categoryId);
        lines.push_back(std::to_string(record.id) + " " + textOf(record.name) + " " + category + " " +
                        std::to_string(record.flags) + " " + typeNameOf(database, record.typeId) + " " +
                        descriptionOf(database, record.descId));
    }
    return lines;
}

// Field flags that the conversion decides: offset, length and count
// sources, length units, byte order, internal and hidden.
constexpr std::int64_t decidedFieldFlags = 0x1E0 | 0x1E00 | 0x6000 | 0x78000 | 0x180000 | 0x20000000 | 0x40000000;

// A field as "name type length flags", then "@offset" for a fixed offset,
// "#n", "#field" or "#f" for a count other than 1, by a field or by a
// formula, "len=f" for a length formula, "hexN" or "inline" for its format
// and "desc=..." for its description, "?field" or "?f" for the
// discriminator of a union, "=n" for the condition of a union member. A
// base type shows as its id, a type of the file as its name in quotes; "-"
// is no name.
inline std::string shownField(Diag::Db::Database& database, Db::Field& field, bool member)
{
    const Db::FieldRecord& record = field.getRecord();
    const std::string name = textOf(record.name);
    std::string type = record.typeId < 1000000 ? std::to_string(record.typeId)
                                               : "'" + typeNameOf(database, record.typeId) + "'";
    std::string text = (name.empty() ? "-" : name) + " " + type + " ";
    text += (record.flags & Db::FIELD_LENGTH_FORMULA) != 0 ? "f" : std::to_string(record.length);
    text += " " + hex(record.flags & decidedFieldFlags);
    if ((record.flags & Db::FIELD_OFFSET_FIXED) != 0)
        text += " @" + std::to_string(record.offset);
    if ((record.flags & Db::FIELD_COUNT_FIELD) != 0) {
        const Rc::Pointer<Db::Field> source = field.getCountField();
        text += " #" + (source ? textOf(source->getName()) : std::string("<none>"));
    } else if ((record.flags & Db::FIELD_COUNT_FORMULA) != 0) {
        text += " #f";
    } else if (record.count != 1) {
        text += " #" + std::to_string(record.count);
    }
    if (const Rc::Pointer<Db::Format> format = field.getFormat()) {
        const Db::FormatRecord& shown = format->getRecord();
        if ((shown.flags & Db::FORMAT_BASE_HEX) != 0 && (shown.flags & Db::FORMAT_SHOW_BASE) != 0)
            text += " hex" + std::to_string(shown.precision);
        else if ((shown.flags & (Db::FORMAT_HIDE_BRACKET | Db::FORMAT_INLINE)) ==
                 (Db::FORMAT_HIDE_BRACKET | Db::FORMAT_INLINE))
            text += " inline";
        else
            text += " format " + hex(shown.flags);
    }
    if (const Rc::Pointer<Db::Description> description = field.getDescription())
        text += " desc=" + description->getText();
    if (field.getType() && field.getType()->getKind() == Db::TYPE_CLASS_UNION) {
        const Rc::Pointer<Db::Field> selector = field.getDescriminatorField();
        text += field.getDescriminatorFormula() ? std::string(" ?f")
                                                : " ?" + (selector ? textOf(selector->getName()) : std::string("-"));
    }
    if (member)
        text += " =" + std::to_string(field.getCondition());
    return text;
}

// Type flags of the length: fixed, field, formula, inferred, units.
constexpr std::int64_t lengthTypeFlags = 0x1F8;

// "name class" with the length flags in hexadecimal when set, then the
// fixed length or the length field's name, "^parent" for a parent type and
// "default=member" for a union's default member, then one line per field.
inline Lines typeLines(Diag::Db::Database& database, const Rc::Pointer<Db::Type>& type)
{
    if (!type)
        return {"missing"};
    const Db::TypeRecord& record = type->getRecord();
    std::string head = textOf(record.name) + " " + std::to_string(record.typeClass);
    if ((record.flags & lengthTypeFlags) != 0)
        head += " " + hex(record.flags & lengthTypeFlags);
    if ((record.flags & Db::TYPE_LENGTH_FIXED) != 0)
        head += " " + std::to_string(record.length);
    if ((record.flags & Db::TYPE_LENGTH_FIELD) != 0) {
        const Rc::Pointer<Db::Field> source = type->getLengthField();
        head += " " + (source ? textOf(source->getName()) : std::string("<none>"));
    }
    if (record.parentTypeId != none)
        head += " ^" + typeNameOf(database, record.parentTypeId);
    if (record.typeClass == Db::TYPE_CLASS_UNION) {
        std::string name = "-";
        for (auto it = type->fieldsBegin(); it != type->fieldsEnd(); ++it)
            if (*it && (*it)->getId() == type->getDefaultField())
                name = textOf((*it)->getName());
        head += " default=" + name;
    }
    Lines lines{head};
    for (auto it = type->fieldsBegin(); it != type->fieldsEnd(); ++it)
        lines.push_back(*it ? shownField(database, **it, record.typeClass == Db::TYPE_CLASS_UNION) : "gap");
    return lines;
}

inline Lines typeLines(Diag::Db::Database& database, std::int32_t typeId)
{
    return typeLines(database, database.getTypeTable()->getType(typeId));
}

// The frame reached from frame through members named by path.
inline Rc::Pointer<Db::ContextFrame> memberPath(Rc::Pointer<Db::ContextFrame> frame, const std::vector<const char*>& path)
{
    for (const char* name : path) {
        const Rc::Pointer<Db::Type> type = frame ? frame->getType() : nullptr;
        const Rc::Pointer<Db::Field> field = type ? type->findFieldByName(Testing::nameOf(name)) : nullptr;
        if (!field) {
            ADD_FAILURE() << "no member " << name;
            return nullptr;
        }
        frame = frame->getField(field);
    }
    return frame;
}

// The type id of the record of that id in table; none without one.
inline std::int32_t recordTypeId(const Rc::Pointer<Db::Table>& table, std::int32_t recordId)
{
    for (auto it = table->begin(); !(it == table->end()); ++it) {
        const auto record =
            Lang::buffer_load<Diag::Db::EntityRecord>(it.getReadOnly(), it.getListIterator().getEntryLength());
        if (record.id == recordId)
            return record.typeId;
    }
    return none;
}

// A category as "id parent name"; "missing" when the file has none.
inline std::string shownCategory(Diag::Db::Database& database, std::int32_t id)
{
    const Rc::Pointer<Db::CategoryTable> categories = database.getCategoryTable();
    auto found = categories->find(id);
    if (found == categories->end(Db::Table::primaryKey))
        return "missing";
    const Db::CategoryRecord& record = found->getRecord();
    return std::to_string(record.id) + " " + std::to_string(record.parent) + " " + textOf(record.name);
}

// The categories of the user range, in id order.
inline Lines userCategories(Diag::Db::Database& database)
{
    Lines lines;
    for (std::int32_t id = 2000001; shownCategory(database, id) != "missing"; ++id)
        lines.push_back(shownCategory(database, id));
    return lines;
}

// The catalogue's category roots 1000001 to 1000009.
inline Lines categoryRoots(Diag::Db::Database& database)
{
    Lines lines;
    for (std::int32_t id = 1000001; id <= 1000009; ++id)
        lines.push_back(shownCategory(database, id));
    return lines;
}

// What the bundled sample's categories become: its trees in the user range,
// and the roots its legacy roots renamed (1000004 is not used).
inline const Lines sampleUserCategories = {
    "2000001 1000001 Radio logs",
    "2000002 1000001 Sensor logs",
    "2000003 1000002 Power events",
    "2000004 1000002 Link events",
    "2000005 1000003 Radio messages",
    "2000006 1000005 Status requests",
    "2000007 1000005 Control requests",
    "2000008 1000006 Status responses",
    "2000009 1000006 Control responses",
    "2000010 1000007 Sensor hub requests",
    "2000011 1000007 Power requests",
    "2000012 1000008 Sensor hub responses",
    "2000013 1000009 Display settings",
};
inline const Lines sampleCategoryRoots = {
    "1000001 2 Logs",
    "1000002 2 Events",
    "1000003 2 Messages",
    "1000004 2 Known Messages (By Level)",
    "1000005 2 Requests",
    "1000006 2 Responses",
    "1000007 2 Subsystem requests",
    "1000008 2 Subsystem responses",
    "1000009 2 Settings",
};

// The values of an enum type in id order, as "value name"; those of the
// catalogue left out.
inline Lines enumValues(Diag::Db::Database& database, std::int32_t typeId)
{
    Lang::Atom parent;
    parent.setInt32(typeId);
    std::vector<Db::EnumValueRecord> rows;
    const Rc::Pointer<Db::EnumValueTable> table = database.getEnumValueTable();
    for (auto [it, last] = table->equalRange(parent, Db::EnumValueTable::parentIdField); !(it == last); ++it)
        if (it->getRecord().id > 1000000 + static_cast<std::int32_t>(Diag::Db::catalogueEnumValueCount))
            rows.push_back(it->getRecord());
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    Lines lines;
    for (const Db::EnumValueRecord& row : rows)
        lines.push_back(std::to_string(row.value) + " " + textOf(row.name));
    return lines;
}
} // namespace Testing::Stored
