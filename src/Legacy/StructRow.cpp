/*
 * Reads, checks and writes struct fragments, and moves them to another database's ids. parse fills
 * the row and then asks isValid; toLine asks it before formatting. translateIds starts with the
 * same check, maps the struct id, the element id and the ids inside the specifier text, then
 * copies the result through its line so that it is checked again. A failure along that path gives
 * a default row, which is invalid because its element kind is -1.
 */
#include "Legacy/StructRow.h"

#include "Legacy/LineBuilder.h"
#include "Legacy/LineFields.h"
#include "Legacy/RowCopy.h"
#include "Legacy/StructSpecifiers.h"
#include "Xtl/Format.h"

#include <optional>

namespace {

std::optional<std::uint32_t> lookUp(const MergeIdMap& map, std::uint32_t id)
{
    // Uses find, because a missing id must be reported and not added to the map or taken as 0.
    const auto found = map.find(id);
    if (found == map.end())
        return std::nullopt;
    return found->second;
}

using SpecifierParser = bool (*)(const RowText&, std::uint32_t&, std::int32_t&, std::int64_t&, bool&);
using SpecifierFormatter = Lang::String (*)(std::uint32_t, std::int32_t, std::int64_t, bool);

// A condition or operation text with its field ids mapped; nothing when it
// does not read or an id has no mapping.
std::optional<Lang::String> translateParsed(const RowText& text, const MergeIdMap& fieldMap, SpecifierParser parse,
                                            SpecifierFormatter format)
{
    std::uint32_t fieldId = 0;
    std::int32_t op = 0;
    std::int64_t value = 0;
    bool valueIsField = false;
    if (!parse(text, fieldId, op, value, valueIsField))
        return std::nullopt;
    const auto newField = lookUp(fieldMap, fieldId);
    if (!newField)
        return std::nullopt;
    if (valueIsField) {
        // Checked before narrowing: 4294967296 would be cut to 0 and wrongly take the mapping of
        // field 0.
        if (value < 0 || value > 0xFFFFFFFFll)
            return std::nullopt;
        const auto newValue = lookUp(fieldMap, static_cast<std::uint32_t>(value));
        if (!newValue)
            return std::nullopt;
        value = *newValue;
    }
    // Only ids change. With 12 mapped to 40, a condition on field 12 against the constant 5
    // becomes one on field 40, still against 5; with valueIsField set, the 5 would be mapped too.
    return format(*newField, op, value, valueIsField);
}

// The specifier text of fragment with its field ids mapped.
std::optional<Lang::String> translateSpecifier(const StructRow& fragment, const MergeIdMap& fieldMap)
{
    // The dereference relies on translateIds having called isValid, which requires the text to be
    // present.
    const Lang::String& text = *fragment.specifierText;
    switch (fragment.specifierKind) {
    case StructRow::countField:
    case StructRow::stringLength8:
    case StructRow::stringLength9:
    case StructRow::stringLength10: {
        const auto id = lookUp(fieldMap, readSpecifierFieldId(text));
        if (!id)
            return std::nullopt;
        return Xtl::format("%u", *id);
    }
    case StructRow::fieldDifference: {
        const IdList ids = readFieldDifferenceIds(text);
        // The order of the two ids is kept, since the second is subtracted from the first: 12 and
        // 7, mapped to 40 and 41, give "40 41".
        if (ids.size() != 2)
            return std::nullopt;
        const auto first = lookUp(fieldMap, ids[0]);
        const auto second = lookUp(fieldMap, ids[1]);
        if (!first || !second)
            return std::nullopt;
        return Xtl::format("%u %u", *first, *second);
    }
    case StructRow::condition:
        return translateParsed(fragment.specifierText, fieldMap, parseConditionSpecifier, formatConditionSpecifier);
    case StructRow::operation:
        return translateParsed(fragment.specifierText, fieldMap, parseOperationSpecifier, formatOperationSpecifier);
    default:
        // For a valid row these are kinds 0, 1, 3 and 4: no text, a plain count, or text that is
        // not read, hence no id to map.
        return text;
    }
}

} // namespace

bool StructRow::parse(const Lang::String& line, LineNotes& notes)
{
    LineFields fields(line, columns, notes);
    if (fields.count() < minFields)
        return false;
    // Fields are stored before the rule is checked, so a row that fails isValid still holds what
    // was read; copyThroughLine drops such a row.
    structId = fields.readUnsigned(0);
    index = fields.readUnsigned(1);
    elementKind = fields.readSigned(2);
    elementId = fields.readUnsigned(3);
    name = fields.readText(4);
    offsetBits = fields.readSigned(5);
    specifierKind = fields.readSigned(6);
    specifierText = fields.readText(7);
    return isValid();
}

bool StructRow::isValid() const
{
    // Also rejects the default row, whose kind is -1, which lets callers use a default row as the
    // sign of failure.
    if (elementKind < fieldElement || elementKind > littleEndian)
        return false;
    if (!name.has_value() || !specifierText.has_value())
        return false;
    if ((elementKind == bigEndian || elementKind == littleEndian) && index != 0)
        return false;
    // A padding of 2^31 bits or more is no length a record can hold, and
    // would turn negative as a stored bit count.
    if (elementKind == bitPadding && (elementId == 0 || elementId > 0x7FFFFFFFu))
        return false;
    // Only presence and the element kind are tested here. A condition whose text cannot be parsed
    // still passes, and fails later in translateIds.
    switch (specifierKind) {
    case noSpecifier:
        return specifierText->empty();
    case unchecked3:
    case unchecked4:
        return true;
    case fixedCount:
    case countField:
    case condition:
    case fieldDifference:
    case operation:
        return !specifierText->empty();
    case stringLength8:
    case stringLength9:
    case stringLength10:
        return !specifierText->empty() && elementKind == fieldElement;
    default:
        return false;
    }
}

bool StructRow::toLine(Lang::String& line) const
{
    // The calls follow the column order that parse reads by number, 0 to 7; moving one here means
    // moving it there.
    return isValid() && LineBuilder()
                            .unsignedNumber(structId)
                            .unsignedNumber(index)
                            .signedNumber(elementKind)
                            .unsignedNumber(elementId)
                            .text(name)
                            .signedNumber(offsetBits)
                            .signedNumber(specifierKind)
                            .text(specifierText)
                            .finish(line);
}

StructRow StructRow::translateIds(const MergeIdMap& fieldMap, const MergeIdMap& structMap) const
{
    if (!isValid())
        return StructRow();
    // Changes go to the copy, while lookups keep using this row's old ids; looking up an already
    // mapped id could find a different entry.
    StructRow translated = *this;
    const auto newStruct = lookUp(structMap, structId);
    if (!newStruct)
        return StructRow();
    translated.structId = *newStruct;
    // A length field is a field too: left alone it would name a field of
    // the other database.
    const MergeIdMap* elementMap = nullptr;
    if (elementKind == fieldElement || elementKind == lengthInBits || elementKind == lengthInBytes)
        elementMap = &fieldMap;
    else if (elementKind == structElement)
        elementMap = &structMap;
    // The map stays null for padding and byte order kinds. For bit padding elementId is a length,
    // so 8 bits must stay 8 even when a field 8 has a mapping.
    if (elementMap != nullptr) {
        const auto newElement = lookUp(*elementMap, elementId);
        if (!newElement)
            return StructRow();
        translated.elementId = *newElement;
    }
    const auto text = translateSpecifier(*this, fieldMap);
    if (!text)
        return StructRow();
    translated.specifierText = *text;
    // The round trip applies the rule to the mapped row and gives a default row if its line cannot
    // be written or read back.
    return copyThroughLine(translated);
}
