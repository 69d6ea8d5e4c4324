// The struct conversion of the importer: a legacy struct's fragments become
// the fields of a struct type, nested structs types of their own.

#include "ImportVelkDb/ImportVelb.h"

#include "Db/Schema/Field.h"
#include "Db/Schema/Format.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/Catalogue.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/FieldTable.h"
#include "Db/Tables/FormatTable.h"
#include "Db/Tables/TypeTable.h"
#include "Diag/Db/Database.h"
#include "ImportVelkDb/LastEnclosingTaken.h"
#include "ImportVelkDb/StoredName.h"
#include "Rc/Heap.h"
#include "Xtl/FormatSpec.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>

namespace ImportVelkDb {
namespace {

// The base type of each legacy type code of a plain field.
constexpr std::array<std::int32_t, 18> baseTypeOfCode{
    ::Db::BuiltinTypeId::Bool,
    ::Db::BuiltinTypeId::Int8,
    ::Db::BuiltinTypeId::Uint8,
    ::Db::BuiltinTypeId::Int16,
    ::Db::BuiltinTypeId::Uint16,
    ::Db::BuiltinTypeId::Int32,
    ::Db::BuiltinTypeId::Uint32,
    ::Db::BuiltinTypeId::Int64,
    ::Db::BuiltinTypeId::Uint64,
    ::Db::BuiltinTypeId::Char8Array,
    ::Db::BuiltinTypeId::Char16Array,
    ::Db::BuiltinTypeId::Char8Array,
    ::Db::BuiltinTypeId::Char16Array,
    ::Db::BuiltinTypeId::Float32,
    ::Db::BuiltinTypeId::Float64,
    ::Db::BuiltinTypeId::Char8Array,
    ::Db::BuiltinTypeId::Char8Array,
    ::Db::BuiltinTypeId::Float64,
};

constexpr std::int32_t uint32TypeId = ::Db::BuiltinTypeId::Uint32; // what a field of an unknown enum holds
constexpr std::int32_t blobTypeId = ::Db::BuiltinTypeId::Blob;     // what a padding field holds

// The id class of the user range of a table's counter.
constexpr std::int32_t userIdClass = 3;

// The length-source, offset-source and byte-order bits of a field.
constexpr std::uint32_t lengthSourceMask = ::Db::FIELD_LENGTH_FIELD | ::Db::FIELD_LENGTH_FORMULA |
                                           ::Db::FIELD_LENGTH_INFERRED | ::Db::FIELD_LENGTH_PADDING;
constexpr std::uint32_t offsetSourceMask = 0x1E0;
constexpr std::uint32_t byteOrderMask = ::Db::FIELD_PACK_HI_LO | ::Db::FIELD_ENDIAN_BIG;
static_assert(lengthSourceMask == 0x1E00 && byteOrderMask == 0x180000);

constexpr std::int32_t bigEndianOrder = static_cast<std::int32_t>(byteOrderMask);
constexpr std::int32_t littleEndianOrder = 0;

// Bits of the padding to the next byte.
constexpr std::int32_t bytePaddingBits = 8;

// Sets one flag of the low half of a field's, type's or format's flags.
template <class Object>
void setLowFlag(Object& object, std::uint32_t flag)
{
    object.setFlags(flag, 0, flag, 0);
}

// The field's length becomes bits, from no other source.
void setOwnLength(::Db::Field& field, std::uint32_t bits)
{
    field.setFlags(0, 0, lengthSourceMask, 0);
    field.editRecord().length = static_cast<std::int32_t>(bits);
}

// A hidden Blob field that pads to a multiple of bits.
Rc::Pointer<::Db::Field> paddingField(const Rc::Pointer<::Db::Database>& database, std::int32_t bits)
{
    const Rc::Pointer<::Db::Field> field = ::Db::Field::create(::Db::NameText(), blobTypeId, database);
    field->setFlags(::Db::FIELD_LENGTH_PADDING, 0, lengthSourceMask, 0);
    field->editRecord().length = bits;
    setLowFlag(*field, ::Db::FIELD_HIDDEN);
    return field;
}

// Cuts the byte-order stack back to the size it had, however the struct ends.
class ByteOrderMark {
public:
    explicit ByteOrderMark(std::deque<std::int32_t>& stack) : m_stack(stack), m_size(stack.size()) {}
    ~ByteOrderMark()
    {
        while (m_stack.size() > m_size)
            m_stack.pop_back();
    }
    ByteOrderMark(const ByteOrderMark&) = delete;
    ByteOrderMark& operator=(const ByteOrderMark&) = delete;

private:
    std::deque<std::int32_t>& m_stack; // the importer's byte-order stack
    std::size_t m_size;                // its size when the struct began
};

} // namespace

std::int32_t ImportVelb::getFieldTypeId(const FieldRow& row)
{
    if (row.kind == 0)
        return row.type < baseTypeOfCode.size() ? baseTypeOfCode[row.type] : noTypeId;
    const auto enumId = static_cast<std::int32_t>(row.type);
    if (const auto known = m_enumTypeIds.find(enumId); known != m_enumTypeIds.end())
        return known->second;
    return importSingleEnum(enumId);
}

Rc::Pointer<::Db::Field> ImportVelb::convertField(const FieldRow& row)
{
    const Rc::Pointer<::Db::Database> database(m_pDiagDb);
    const Lang::String legacyName = row.name.value_or(Lang::String());
    const std::int32_t typeId = getFieldTypeId(row);
    // A field without type cannot be stored: an unknown enum keeps its
    // legacy size as an unsigned number.
    const bool typeless = typeId == noTypeId;
    const Rc::Pointer<::Db::Field> field =
        ::Db::Field::create(storedName(legacyName), typeless ? uint32TypeId : typeId, database);
    field->editRecord().id = m_pDiagDb->getFieldTable()->nextId(userIdClass);

    const bool text = row.type == 9 || row.type == 10 || row.type == 15;
    if (row.kind == 0 && text)
        setOwnLength(*field, row.sizeBits);
    if (row.sizeBits != FieldRow::unsized) {
        const Rc::Pointer<::Db::Type> type = typeless ? nullptr : field->getType();
        if (!type || static_cast<std::int64_t>(row.sizeBits) != type->getLengthInBits())
            setOwnLength(*field, row.sizeBits);
    }

    const std::int64_t order = m_byteOrderStack.empty() ? littleEndianOrder : m_byteOrderStack.back();
    field->setFlags(static_cast<std::uint32_t>(order), static_cast<std::uint32_t>(order >> 32), byteOrderMask, 0);

    Lang::String description;
    if (getDescriptionText(row.descriptionId, description))
        field->setDescription(description);
    if (row.internalFlag)
        setLowFlag(*field, ::Db::FIELD_INTERNAL);
    if (row.hexDisplay)
        field->setFormat(
            ::Db::Format::create(Xtl::FormatSpec<char>::hex(field->getFixedLength(), true, true), database));
    if (legacyName.find("Reserved") != Lang::String::npos)
        setLowFlag(*field, ::Db::FIELD_HIDDEN);
    return field;
}

Rc::Pointer<::Db::Type> ImportVelb::importStruct(std::uint32_t structId, Rc::Pointer<::Db::Type>& type,
                                                 std::deque<Rc::Pointer<::Db::Type>>& enclosing, bool inheritContext)
{
    // An outside call, with nothing around it, starts an entity's conversion.
    const bool outside = enclosing.empty();
    if (outside) {
        m_entityTypes = 0;
        m_entityTypesExceeded = false;
        m_searchMisses.clear();
    }
    if (const auto made = m_structTypes.find(structId);
        made != m_structTypes.end() && made->second && made->second->getRecord().parentTypeId == ::Db::noId) {
        type = made->second;
        return type;
    }
    m_structTypes.emplace(structId, type);

    const ByteOrderMark byteOrder(m_byteOrderStack);
    UnionState unions;
    for (std::uint64_t index = 0; index <= std::numeric_limits<std::uint32_t>::max(); ++index) {
        const auto fragment = m_structRows.find({structId, static_cast<std::uint32_t>(index)});
        if (fragment == m_structRows.end())
            break;
        const FragmentGrouping grouping = groupFragment(fragment->second, type, enclosing, unions);
        if (!importFragment(fragment->second, grouping, type, enclosing, inheritContext))
            break;
    }
    // The end of the struct, also an early one, closes an open union.
    if (unions.isOpen())
        finishUnion(type, enclosing, unions);
    // Its members are all there: one layout places them. The outside caller
    // lays its type out itself.
    if (!outside)
        type->calculateLength();
    return type;
}

bool ImportVelb::importFragment(const StructRow& fragment, const FragmentGrouping& grouping,
                                Rc::Pointer<::Db::Type>& type, std::deque<Rc::Pointer<::Db::Type>>& enclosing,
                                bool inheritContext)
{
    const Rc::Pointer<::Db::Database> database(m_pDiagDb);
    switch (fragment.elementKind) {
    case StructRow::fieldElement: {
        const auto legacy = m_fieldRows.find(fragment.elementId);
        if (legacy == m_fieldRows.end())
            return false;
        const Rc::Pointer<::Db::Field> field = convertField(legacy->second);
        if (fragment.offsetBits >= 0) {
            field->setFlags(::Db::FIELD_OFFSET_FIXED, 0, offsetSourceMask, 0);
            field->editRecord().offset = fragment.offsetBits;
        }
        applySpecifier(field, enclosing, fragment, type, grouping.caseValue, grouping.singleOptional, false);
        addGroupedField(type, field, grouping);
        break;
    }
    case StructRow::structElement: {
        const Rc::Pointer<::Db::Field> field = nestedStructField(fragment, grouping, type, enclosing, inheritContext);
        if (!field)
            return false;
        addGroupedField(type, field, grouping);
        break;
    }
    case StructRow::bitPadding: {
        const std::int32_t bits = static_cast<std::int32_t>(fragment.elementId);
        if (m_structRows.find({fragment.structId, fragment.index + 1}) == m_structRows.end() ||
            fragment.index == std::numeric_limits<std::uint32_t>::max()) {
            setLowFlag(*type, ::Db::TYPE_LENGTH_FIXED);
            type->setLength(bits);
        } else {
            const Rc::Pointer<::Db::Field> padding = paddingField(database, bits);
            applySpecifier(padding, enclosing, fragment, type, grouping.caseValue, false, false);
            addGroupedField(type, padding, grouping);
        }
        break;
    }
    case StructRow::lengthInBits:
        importLengthField(fragment, type, enclosing);
        break;
    case StructRow::lengthInBytes:
        setLowFlag(*type, ::Db::TYPE_LENGTH_UNIT_BYTES);
        importLengthField(fragment, type, enclosing);
        break;
    case StructRow::bytePadding:
        // No specifier; in a union it is a member of its case value.
        addGroupedField(type, paddingField(database, bytePaddingBits), grouping);
        break;
    case StructRow::bigEndian:
        m_byteOrderStack.push_back(bigEndianOrder);
        break;
    case StructRow::littleEndian:
        m_byteOrderStack.push_back(littleEndianOrder);
        break;
    default:
        break;
    }
    return true;
}

bool ImportVelb::countEntityType() noexcept
{
    if (m_entityTypes >= maxEntityTypes) {
        m_entityTypesExceeded = true;
        return false;
    }
    ++m_entityTypes;
    return true;
}

Rc::Pointer<::Db::Field> ImportVelb::nestedStructField(const StructRow& fragment, const FragmentGrouping& grouping,
                                                       const Rc::Pointer<::Db::Type>& type,
                                                       std::deque<Rc::Pointer<::Db::Type>>& enclosing,
                                                       bool inheritContext)
{
    if (!countEntityType())
        return nullptr;
    const Rc::Pointer<::Db::Database> database(m_pDiagDb);
    const Lang::String name = fragment.name.value_or(Lang::String());
    Rc::Pointer<::Db::Type> nested = Rc::Heap<::Db::Type>::create(database);
    nested->setName(storedName(name));
    nested->setId(m_pDiagDb->getTypeTable()->nextId(userIdClass));
    nested->setKind(::Db::TYPE_CLASS_STRUCT);

    if (!inheritContext)
        enclosing.push_back(type);
    importStruct(fragment.elementId, nested, enclosing, grouping.collapse);
    if (!inheritContext)
        enclosing.pop_back();

    // The nested handle may now hold a struct converted before.
    const Rc::Pointer<::Db::Field> field = ::Db::Field::create(storedName(name), nested);
    field->editRecord().id = m_pDiagDb->getFieldTable()->nextId(userIdClass);
    if (name.empty()) {
        field->editRecord().name = storedNameUtf8("id: " + std::to_string(field->getId()));
        const Rc::Pointer<::Db::Format> format = Rc::Heap<::Db::Format>::create(database);
        format->editRecord().id = m_pDiagDb->getFormatTable()->nextId(userIdClass);
        setLowFlag(*format, ::Db::FORMAT_HIDE_BRACKET);
        setLowFlag(*format, ::Db::FORMAT_INLINE);
        field->setFormat(format);
    }

    // With inherit context the field takes the place of the struct that
    // holds this one, so its references are looked up there.
    const bool forceFormula = inheritContext || grouping.collapse;
    if (!inheritContext || enclosing.empty()) {
        applySpecifier(field, enclosing, fragment, type, grouping.caseValue, grouping.singleOptional, forceFormula);
    } else {
        const LastEnclosingTaken context(enclosing);
        applySpecifier(field, enclosing, fragment, context.type(), grouping.caseValue, grouping.singleOptional,
                       forceFormula);
    }
    return grouping.collapse ? collapseStructField(field, nested) : field;
}

} // namespace ImportVelkDb
