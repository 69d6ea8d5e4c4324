/*
 * Converts one enumeration value line to a row and back, remembering whether the number was
 * hexadecimal so that toLine can write it the same way.
 */
#include "Legacy/EnumEntryRow.h"

#include "Legacy/LineBuilder.h"
#include "Legacy/LineFields.h"
#include "Legacy/StrictNumbers.h"

bool EnumEntryRow::parse(const Lang::String& line, LineNotes& notes)
{
    LineFields fields(line, columns, notes);
    if (fields.count() < minFields)
        return false;
    enumId = fields.readUnsigned(0);
    const char* valueText = fields.field(1);
    // Set before the number is read, so 0xZZ leaves hexValue true with value -1.
    hexValue = valueText[0] == '0' && (valueText[1] == 'x' || valueText[1] == 'X');
    if (!parseInt32Auto(valueText, value)) {
        value = -1;
        fields.noteInvalidNumber(valueText, "-1");
    }
    name = fields.readText(2);
    if (fields.count() > 3)
        descriptionId = fields.readSigned(3);
    return isValid();
}

bool EnumEntryRow::isValid() const
{
    return isNonEmpty(name) && descriptionId >= -1;
}

bool EnumEntryRow::toLine(Lang::String& line) const
{
    if (!isValid())
        return false;
    LineBuilder builder;
    builder.unsignedNumber(enumId);
    // The cast keeps the bits of a negative value: -1 is handed over as 4294967295, which is
    // FFFFFFFF in hexadecimal.
    if (hexValue)
        builder.hexNumber(static_cast<std::uint32_t>(value));
    else
        builder.signedNumber(value);
    return builder.text(name).signedNumber(descriptionId).finish(line);
}
