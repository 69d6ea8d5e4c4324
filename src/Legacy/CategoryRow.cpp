/*
 * Converts one category line to a row and back, with parse and toLine both ending in the same
 * isValid rule.
 */
#include "Legacy/CategoryRow.h"

#include "Legacy/LineBuilder.h"
#include "Legacy/LineFields.h"

bool CategoryRow::parse(const Lang::String& line, LineNotes& notes)
{
    LineFields fields(line, columns, notes);
    // Tested before the first read, so a short line leaves the row untouched; a line refused by
    // isValid leaves it filled.
    if (fields.count() < minFields)
        return false;
    id = fields.readUnsigned(0);
    name = fields.readText(1);
    descriptionId = fields.readSignedOrQuoted(2, descriptionId);
    parentId = fields.readSigned(3);
    return isValid();
}

bool CategoryRow::isValid() const
{
    return isNonEmpty(name) && parentId >= -1 && descriptionId >= -1;
}

bool CategoryRow::toLine(Lang::String& line) const
{
    return isValid() &&
           LineBuilder().unsignedNumber(id).text(name).signedNumber(descriptionId).signedNumber(parentId).finish(line);
}
