/*
 * Converts one enumeration line to a row and back through a shared isValid rule.
 */
#include "Legacy/EnumRow.h"

#include "Legacy/LineBuilder.h"
#include "Legacy/LineFields.h"

bool EnumRow::parse(const Lang::String& line, LineNotes& notes)
{
    LineFields fields(line, columns, notes);
    // All four columns are required, so the flag in the last one is read below without a count
    // test of its own.
    if (fields.count() < minFields)
        return false;
    id = fields.readUnsigned(0);
    name = fields.readText(1);
    descriptionId = fields.readSignedOrQuoted(2, descriptionId);
    internalFlag = fields.readFlag(3);
    return isValid();
}

bool EnumRow::isValid() const
{
    return isNonEmpty(name) && descriptionId >= -1;
}

bool EnumRow::toLine(Lang::String& line) const
{
    return isValid() &&
           LineBuilder().unsignedNumber(id).text(name).signedNumber(descriptionId).flag(internalFlag).finish(line);
}
